// The block cache's index from block number to slot: an open-addressing hash
// table with linear probing, at most half full, whose deletions shift later
// entries back so that no tombstones build up. Its table is a counted block.
#pragma once

#include <cstdint>

#include "engine/memory.h"

namespace engine {

class BlockIndex {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  // Room for `capacity` entries; false when memory is short.
  bool Init(uint32_t capacity) {
    uint32_t bits = 2;
    while ((uint64_t{1} << bits) < uint64_t{2} * capacity) ++bits;
    shift_ = 32 - bits;
    mask_ = (uint32_t{1} << bits) - 1;
    return table_.Allocate(size_t{mask_} + 1);
  }

  // The slot holding `block` (never 0), or kNone.
  uint32_t Find(uint32_t block) const {
    for (uint32_t i = Home(block);; i = (i + 1) & mask_) {
      if (table_[i].block == block) return table_[i].slot;
      if (table_[i].block == 0) return kNone;
    }
  }

  // `block` must not be present yet.
  void Insert(uint32_t block, uint32_t slot) {
    uint32_t i = Home(block);
    while (table_[i].block != 0) i = (i + 1) & mask_;
    table_[i] = {block, slot};
  }

  void Erase(uint32_t block) {
    uint32_t i = Home(block);
    while (table_[i].block != block) {
      if (table_[i].block == 0) return;
      i = (i + 1) & mask_;
    }
    // Move back each later entry of the run whose home does not lie in (i, j].
    for (uint32_t j = (i + 1) & mask_; table_[j].block != 0; j = (j + 1) & mask_) {
      uint32_t home = Home(table_[j].block);
      bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
      if (stays) continue;
      table_[i] = table_[j];
      i = j;
    }
    table_[i] = {0, 0};
  }

 private:
  struct Entry {
    uint32_t block;  // 0: empty (block numbers count from 1)
    uint32_t slot;
  };

  uint32_t Home(uint32_t block) const { return (block * 0x9E3779B1u) >> shift_; }

  CountedArray<Entry> table_;
  uint32_t mask_ = 0;
  uint32_t shift_ = 0;
};

}  // namespace engine
