// The block cache's slots, LRU list, read-ahead and write-back (see
// block_cache.h for the rules they keep).
#include "engine/block_cache.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/pin_table.h"
#include "orm/result_codes.h"
#include "orm/tables.h"

namespace engine {
namespace {

const orm::TextFileOpsTable& Ops(void* textFile) {
  return *orm::TextFileOpsOf(textFile);
}
orm::TextFile* File(void* textFile) {
  return static_cast<orm::TextFile*>(textFile);
}

}  // namespace

// All arrays and the index are sized for the full capacity here, so later calls need no memory
// except for the scratch buffer. If one allocation fails, the half-built cache is deleted and null
// returned.
BlockCache* BlockCache::Create(uint8_t id, void* textFile, uint32_t capacity) {
  BlockCache* cache = engine::New<BlockCache>();
  if (cache == nullptr) return nullptr;
  cache->id_ = id;
  cache->textFile_ = textFile;
  cache->capacity_ = capacity;
  if (!cache->slots_.Allocate(capacity) || !cache->data_.Allocate(size_t{capacity} * kBlockSize) ||
      !cache->order_.Allocate(capacity) || !cache->index_.Init(capacity)) {
    engine::Delete(cache);
    return nullptr;
  }
  return cache;
}

void BlockCache::Destroy(BlockCache* cache) {
  if (cache == nullptr) return;
  // Pins name the cache by its id, so they are ended while the cache still exists.
  if (cache->livePins_ != 0) PinEndAll(cache->id_);
  engine::Delete(cache);
}

// ---------------------------------------------------------------- lists

void BlockCache::LruPushHead(uint32_t slot) {
  Slot& s = slots_[slot];
  s.prev = kNil;
  s.next = lruHead_;
  // In an empty list both ends are kNil, so the first slot becomes the tail as well.
  if (lruHead_ != kNil)
    slots_[lruHead_].prev = slot;
  else
    lruTail_ = slot;
  lruHead_ = slot;
  s.onLru = 1;
  ++lruCount_;
}

// The slot must be on the list. One that is not has kNil on both sides, and unlinking it would
// empty both ends of the list and lose every other slot.
void BlockCache::LruUnlink(uint32_t slot) {
  Slot& s = slots_[slot];
  if (s.prev != kNil)
    slots_[s.prev].next = s.next;
  else
    lruHead_ = s.next;
  if (s.next != kNil)
    slots_[s.next].prev = s.prev;
  else
    lruTail_ = s.prev;
  s.prev = s.next = kNil;
  s.onLru = 0;
  --lruCount_;
}

// The slot must already be out of the index and off the LRU list. Resetting it to block 0 keeps
// Flush from writing it.
void BlockCache::FreePush(uint32_t slot) {
  Slot& s = slots_[slot];
  s = Slot{0, kNil, freeHead_, 0, 0, 0};
  freeHead_ = slot;
  ++freeCount_;
}

// Slots never used come first, then freed ones, then the least recently used. The slot returned is
// on no list, so the caller must give it a block or hand it back with FreePush.
uint16_t BlockCache::TakeSlot(uint32_t* slot, bool required) {
  if (used_ < capacity_) {
    *slot = used_++;
    return orm::kOk;
  }
  if (freeHead_ != kNil) {
    *slot = freeHead_;
    freeHead_ = slots_[freeHead_].next;
    --freeCount_;
    return orm::kOk;
  }
  // With no free slot and an empty LRU list, every slot is pinned or already taken by the running
  // request.
  if (lruTail_ == kNil) return orm::kEngCacheFull;
  uint32_t victim = lruTail_;
  if (slots_[victim].modified != 0) {
    // Reading ahead never writes. A block that must go is written back with
    // every other modified block, in ascending runs: fewer, larger writes,
    // and the file grows in order.
    if (!required) return orm::kEngCacheFull;
    uint16_t result = Flush();
    // Only the victim matters here: if its own write succeeded, a failure of some other block does
    // not stop the eviction, and that block stays modified.
    if (slots_[victim].modified != 0) return result != orm::kOk ? result : orm::kEngIoError;
  }
  LruUnlink(victim);
  // The old block must leave the index before the slot is refilled, or a later lookup would find
  // another block's data.
  index_.Erase(slots_[victim].block);
  slots_[victim].block = 0;
  *slot = victim;
  return orm::kOk;
}

// ---------------------------------------------------------------- pins

uint16_t BlockCache::PinFound(uint32_t slot, uint16_t* pin, void** data) {
  uint16_t handle = PinIssue(id_, slot);
  if (handle == 0) return orm::kEngCacheFull;
  Slot& s = slots_[slot];
  // A pinned block is kept off the LRU list, which is what protects it from eviction; further pins
  // only raise the count.
  if (s.onLru != 0) LruUnlink(slot);
  ++s.pins;
  ++livePins_;
  *pin = handle;
  *data = Data(slot);
  return orm::kOk;
}

void BlockCache::Release(uint32_t slot, bool modified) {
  Slot& s = slots_[slot];
  // The mark is only ever set here, so a later release without changes does not cancel an earlier
  // one with them.
  if (modified) s.modified = 1;
  --livePins_;
  if (--s.pins == 0) LruPushHead(slot);
}

uint16_t BlockCache::Get(uint32_t block, uint16_t* pin, void** data) {
  // Checked before anything is loaded: if no pin could be issued afterwards, the new slot would be
  // neither pinned nor on a list and could not be reclaimed.
  if (!PinAvailable()) return orm::kEngCacheFull;
  // Block 8 after block 7 is forward, block 8 after block 9 backward. The bounds keep the initial
  // 0 in lastBlock_ from passing for a neighbour: block 1 asked for first is no forward scan, and
  // block + 1 cannot wrap to 0.
  const bool forward = block > 1 && lastBlock_ == block - 1;
  const bool backward = block < UINT32_MAX && lastBlock_ == block + 1;
  lastBlock_ = block;
  uint32_t found = index_.Find(block);
  if (found != BlockIndex::kNone) return PinFound(found, pin, data);

  // How far to read: the run ends before the first cached block, and takes
  // no more slots than are free or unpinned. Reading backwards, the run
  // ends with the block asked for.
  uint16_t run = 1;
  if (forward) {
    // The last bound keeps block + run from wrapping past the highest block number.
    uint32_t limit = std::min<uint32_t>({kMaxRun, Available(), UINT32_MAX - block + 1});
    while (run < limit && index_.Find(block + run) == BlockIndex::kNone) ++run;
  } else if (backward) {
    // Bounded by the block number, the run stops at block 1: going back from block 3 it covers at
    // most 1 to 3.
    uint32_t limit = std::min<uint32_t>({kMaxRun, Available(), block});
    while (run < limit && index_.Find(block - run) == BlockIndex::kNone) ++run;
  }
  uint32_t taken[kMaxRun];
  // Only the slot for the block asked for is required and may cause a write-back. The others are
  // optional, and the run is cut short at the first one not to be had.
  uint16_t result = TakeSlot(&taken[0], true);
  if (result != orm::kOk) return result;
  uint16_t count = 1;
  while (count < run && TakeSlot(&taken[count], false) == orm::kOk) ++count;
  // Backwards the slots go to the blocks in ascending order, so that slots
  // side by side take the run straight from the file.
  const uint32_t first = backward ? block - (count - 1) : block;
  if (backward)
    for (uint16_t i = 1; i < count; ++i)
      for (uint16_t j = i; j > 0 && taken[j - 1] > taken[j]; --j) std::swap(taken[j - 1], taken[j]);

  uint8_t* buffer = Data(taken[0]);
  bool viaScratch = false;
  if (count > 1 && !Contiguous(taken, count)) {
    if (EnsureScratch()) {
      buffer = scratch_.data();
      viaScratch = true;
    } else {
      // Only the block asked for: the first slot when reading forwards, the
      // last backwards.
      const uint32_t keep = backward ? taken[count - 1] : taken[0];
      for (uint16_t i = 0; i < count; ++i)
        if (taken[i] != keep) FreePush(taken[i]);
      taken[0] = keep;
      count = 1;
      buffer = Data(keep);
    }
  }
  const uint32_t start = count == 1 ? block : first;
  result = count == 1 ? Ops(textFile_).readBlock(File(textFile_), block, buffer)
                      : Ops(textFile_).readBlocks(File(textFile_), start, buffer, count);
  if (result != orm::kOk) {
    // The slots are already out of the index and off the LRU list, so they go to the free list;
    // the blocks evicted for them are no longer cached.
    for (uint16_t i = 0; i < count; ++i) FreePush(taken[i]);
    return result;
  }
  uint32_t wanted = taken[0];
  for (uint16_t i = 0; i < count; ++i) {
    if (viaScratch) std::memcpy(Data(taken[i]), buffer + size_t{i} * kBlockSize, kBlockSize);
    slots_[taken[i]] = Slot{start + i, kNil, kNil, 0, 0, 0};
    index_.Insert(start + i, taken[i]);
    // The blocks read ahead or behind enter the LRU list in ascending order
    // of their numbers: behind, the one a backward scan needs next is
    // evicted last.
    if (start + i == block)
      wanted = taken[i];
    else if (!backward)
      LruPushHead(taken[i]);
  }
  // The last entry is the block asked for and is left out, since it is pinned next. For 17 to 20,
  // block 19 is pushed last and ends up nearest the head.
  if (backward)
    for (uint16_t i = 0; i + 1 < count; ++i) LruPushHead(taken[i]);
  return PinFound(wanted, pin, data);
}

uint16_t BlockCache::New(uint32_t block, uint16_t* pin, void** data) {
  if (!PinAvailable()) return orm::kEngCacheFull;
  // A new block counts as a request too, so getting the block after it reads ahead.
  lastBlock_ = block;
  uint32_t found = index_.Find(block);
  if (found != BlockIndex::kNone) return PinFound(found, pin, data);
  uint32_t slot;
  uint16_t result = TakeSlot(&slot, true);
  if (result != orm::kOk) return result;
  // The blanks are not marked modified; they reach the file only if the pin is released as
  // modified.
  std::memset(Data(slot), ' ', kBlockSize);
  slots_[slot] = Slot{block, kNil, kNil, 0, 0, 0};
  index_.Insert(block, slot);
  return PinFound(slot, pin, data);
}

// ---------------------------------------------------------------- writing

bool BlockCache::Contiguous(const uint32_t* slots, uint16_t count) const {
  for (uint16_t i = 1; i < count; ++i)
    if (slots[i] != slots[0] + i) return false;
  return true;
}

bool BlockCache::EnsureScratch() {
  // Once allocated, the buffer is kept for later runs. After a failure the next call tries again,
  // and both callers can do without it.
  return scratch_ || scratch_.Allocate(size_t{kMaxRun} * kBlockSize);
}

uint16_t BlockCache::WriteOne(uint32_t slot) {
  return Ops(textFile_).writeBlock(File(textFile_), slots_[slot].block, Data(slot));
}

// The slots must hold consecutive blocks in ascending order, as only the first block's number is
// passed on.
uint16_t BlockCache::WriteRun(const uint32_t* slots, uint16_t count) {
  if (count == 1) return WriteOne(slots[0]);
  uint32_t first = slots_[slots[0]].block;
  if (Contiguous(slots, count))
    return Ops(textFile_).writeBlocks(File(textFile_), first, Data(slots[0]), count);
  if (!EnsureScratch()) {
    // No room to gather the run: write its blocks one by one.
    uint16_t failed = orm::kOk;
    // A failed block does not stop the others. Those written are marked clean here, because Flush
    // clears the marks only when the whole run succeeds.
    for (uint16_t i = 0; i < count; ++i) {
      uint16_t result = WriteOne(slots[i]);
      if (result == orm::kOk)
        slots_[slots[i]].modified = 0;
      else if (failed == orm::kOk)
        failed = result;
    }
    return failed;
  }
  for (uint16_t i = 0; i < count; ++i)
    std::memcpy(scratch_.data() + size_t{i} * kBlockSize, Data(slots[i]), kBlockSize);
  return Ops(textFile_).writeBlocks(File(textFile_), first, scratch_.data(), count);
}

uint16_t BlockCache::Flush() {
  uint32_t dirty = 0;
  // Pinned blocks are written too if they are marked modified; each slot enters at most once, so
  // order_ has room for all.
  for (uint32_t slot = 0; slot < used_; ++slot)
    if (slots_[slot].block != 0 && slots_[slot].modified != 0) order_[dirty++] = slot;
  if (dirty == 0) return orm::kOk;
  std::sort(order_.data(), order_.data() + dirty,
            [this](uint32_t a, uint32_t b) { return slots_[a].block < slots_[b].block; });

  // On wrapping round, 0 is skipped because WritePass uses it for "not writing".
  if (++passes_ == 0) passes_ = 1;
  writing_ = true;
  uint16_t first = orm::kOk;
  for (uint32_t i = 0; i < dirty;) {
    uint32_t end = i + 1;
    // Modified blocks 4, 5, 6 and 9 make two runs, 4 to 6 and 9 alone; 16 blocks in a row are
    // split into 15 and 1.
    while (end < dirty && end - i < kMaxRun && slots_[order_[end]].block == slots_[order_[end - 1]].block + 1)
      ++end;
    auto count = static_cast<uint16_t>(end - i);
    uint16_t result = WriteRun(&order_[i], count);
    if (result == orm::kOk) {
      for (uint32_t k = i; k < end; ++k) slots_[order_[k]].modified = 0;
    } else if (first == orm::kOk) {
      // Later runs are still tried after a failure, and only the first error code is kept for the
      // caller.
      first = result;
    }
    i = end;
  }
  writing_ = false;
  return first;
}

}  // namespace engine
