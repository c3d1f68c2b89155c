// One block cache: a bounded set of 4096-byte blocks of one text file.
//
// The cache reads and writes blocks only through the text file's four block
// operations (TextFileOpsOf). A block is found through a hash index; unpinned
// blocks sit on an intrusive LRU list, the least recently used at its tail,
// and are evicted from there; evicting a modified block writes back every
// modified block first, as a flush does (reading ahead takes only blocks
// that need no writing). A get of
// block n right after a request for block n - 1 reads ahead: one ReadBlocks of
// up to 15 blocks, as far as the cache can take them without evicting pinned
// blocks and stopping before the first block already cached; a get of block
// n right after one of n + 1 reads behind the same way, a run that ends with
// block n, for scans that go backwards. A flush writes
// every modified block in ascending order, runs of consecutive blocks (at
// most 15) with one WriteBlocks; while it writes, the text file can ask
// which write-back it is part of (WritePass), so that the runs of one share
// what is checked before the first. Runs whose slots happen to lie side by side
// move straight from the cache's own memory; others pass through a scratch
// buffer of 15 blocks, allocated on first need.
//
// All memory is counted (engine/memory.h). Pins are issued by the pin table.
#pragma once

#include <cstdint>

#include "engine/block_index.h"
#include "engine/memory.h"

namespace engine {

class BlockCache {
 public:
  static constexpr uint32_t kBlockSize = 4096;
  static constexpr uint16_t kMaxRun = 15;

  // A cache of `capacity` (at least 2) blocks; null when memory is short.
  static BlockCache* Create(uint8_t id, void* textFile, uint32_t capacity);
  // Frees the cache, ending any pins still held; does not flush.
  static void Destroy(BlockCache* cache);

  // Pins block n, reading it when it is not cached.
  uint16_t Get(uint32_t block, uint16_t* pin, void** data);
  // Pins block n without reading it: 4096 blanks unless it is cached.
  uint16_t New(uint32_t block, uint16_t* pin, void** data);
  // Ends one pin of the slot; `modified` marks its block for writing back.
  void Release(uint32_t slot, bool modified);
  // Writes back every modified block; the first failure is returned, and
  // blocks whose write failed stay modified.
  uint16_t Flush();
  // While Flush writes, the number of that write-back (from 1); else 0.
  uint32_t WritePass() const { return writing_ ? passes_ : 0; }

  BlockCache() noexcept = default;
  BlockCache(const BlockCache&) = delete;
  BlockCache& operator=(const BlockCache&) = delete;

 private:
  static constexpr uint32_t kNil = UINT32_MAX;

  struct Slot {
    uint32_t block;  // 0: empty
    uint32_t prev;   // LRU neighbours (towards the head, the most recent)
    uint32_t next;   // or, for a free slot, the next free one
    uint16_t pins;
    uint8_t modified;
    uint8_t onLru;
  };

  uint8_t* Data(uint32_t slot) const { return data_.data() + size_t{slot} * kBlockSize; }
  uint32_t Available() const { return (capacity_ - used_) + freeCount_ + lruCount_; }

  void LruPushHead(uint32_t slot);
  void LruUnlink(uint32_t slot);
  void FreePush(uint32_t slot);
  // A free slot, or the LRU victim written back if need be. `required`: a
  // failed write-back is returned (else the slot is simply not taken).
  uint16_t TakeSlot(uint32_t* slot, bool required);
  uint16_t PinFound(uint32_t slot, uint16_t* pin, void** data);
  uint16_t WriteOne(uint32_t slot);
  uint16_t WriteRun(const uint32_t* slots, uint16_t count);
  bool Contiguous(const uint32_t* slots, uint16_t count) const;
  bool EnsureScratch();

  uint8_t id_ = 0;
  void* textFile_ = nullptr;
  uint32_t capacity_ = 0;
  uint32_t used_ = 0;  // slots below this index have been handed out at least once
  uint32_t freeHead_ = kNil;
  uint32_t freeCount_ = 0;
  uint32_t lruHead_ = kNil;
  uint32_t lruTail_ = kNil;
  uint32_t lruCount_ = 0;
  uint32_t livePins_ = 0;
  uint32_t passes_ = 0;  // write-backs begun
  bool writing_ = false;
  uint32_t lastBlock_ = 0;  // the block asked for last, 0 before the first request
  CountedArray<Slot> slots_;
  CountedArray<uint8_t> data_;
  CountedArray<uint32_t> order_;  // flush order, one entry per slot
  CountedArray<uint8_t> scratch_;
  BlockIndex index_;
};

}  // namespace engine
