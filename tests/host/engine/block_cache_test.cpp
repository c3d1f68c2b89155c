// The block cache over a fake text file: bytes stay right through reads,
// writes and evictions; sequential gets read ahead with ReadBlocks and random
// ones use ReadBlock; write-back failures are reported and retried; pins and
// a full cache behave.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine_test.h"
#include "fake_text_file.h"

namespace enginetest {
namespace {

using Calls = std::vector<BlockCall>;

class BlockCacheTest : public EngineTest {
 protected:
  void TearDown() override {
    for (uint8_t id : open_) EngCacheClose(id);
    EngHostSetCacheBlocks(64);
    EngineTest::TearDown();
  }

  uint8_t Open(FakeTextFile& file, uint16_t blocks) {
    EngHostSetCacheBlocks(blocks);
    uint8_t id = 0;
    EXPECT_EQ(EngCacheOpen(&file, 4, &id, 0), orm::kOk);
    open_.push_back(id);
    return id;
  }
  uint16_t Close(uint8_t id) {
    open_.erase(std::remove(open_.begin(), open_.end(), id), open_.end());
    return EngCacheClose(id);
  }

  // Gets block n, checks its bytes against the file as it was made, releases it.
  void ReadAndRelease(uint8_t id, uint32_t n) {
    uint16_t pin = 0;
    void* data = nullptr;
    ASSERT_EQ(EngBlockGet(id, n, &pin, &data, 1), orm::kOk) << "block " << n;
    const auto* bytes = static_cast<const char*>(data);
    size_t wrong = 0;
    for (size_t i = 0; i < 4096; ++i) wrong += bytes[i] != FakeTextFile::Pattern(size_t{n - 1} * 4096 + i);
    EXPECT_EQ(wrong, 0u) << "block " << n;
    EXPECT_EQ(EngBlockRelease(pin), orm::kOk);
  }

  // Gets block n, writes `c` over its first bytes and releases it modified.
  void Modify(uint8_t id, uint32_t n, char c, bool fresh = false) {
    uint16_t pin = 0;
    void* data = nullptr;
    ASSERT_EQ(fresh ? EngBlockNew(id, n, &pin, &data, 1) : EngBlockGet(id, n, &pin, &data, 1), orm::kOk);
    std::memset(data, c, 16);
    EXPECT_EQ(EngBlockReleaseModified(pin, 0, 1), orm::kOk);
  }

  std::vector<uint8_t> open_;
};

// A long deterministic mix of gets, appended blocks, modifications, flushes
// and sequential runs through a cache of two blocks: every block matches a
// model of the file, and after the close the file equals the model.
TEST_F(BlockCacheTest, TwoBlocksKeepEveryByteThroughEvictions) {
  FakeTextFile file(40);
  std::string model = file.bytes;
  uint8_t id = Open(file, 2);
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % range;
  };
  uint32_t run = 0;  // blocks left in a sequential run
  uint32_t n = 1;
  for (int step = 0; step < 4000; ++step) {
    auto blocks = static_cast<uint32_t>(model.size() / 4096);
    if (run > 0) {
      --run;
      ++n;
    } else {
      n = 1 + next(blocks);
      if (next(4) == 0) run = 5 + next(30);
    }
    if (n > blocks + 1) n = blocks + 1;
    // As the driver does, a block past the end is made new and always written.
    bool append = n == blocks + 1;
    uint16_t pin = 0;
    void* data = nullptr;
    ASSERT_EQ(append ? EngBlockNew(id, n, &pin, &data, 1) : EngBlockGet(id, n, &pin, &data, 1), orm::kOk)
        << "step " << step << " block " << n;
    if (append) model.resize(size_t{n} * 4096, ' ');
    auto* bytes = static_cast<char*>(data);
    char* expected = model.data() + size_t{n - 1} * 4096;
    ASSERT_EQ(std::memcmp(bytes, expected, 4096), 0) << "step " << step << " block " << n;
    if (append || next(3) == 0) {
      size_t at = next(4096 - 64);
      for (size_t i = 0; i < 64; ++i) bytes[at + i] = expected[at + i] = static_cast<char>('A' + next(26));
      ASSERT_EQ(EngBlockReleaseModified(pin, 0, 1), orm::kOk);
    } else {
      ASSERT_EQ(EngBlockRelease(pin), orm::kOk);
    }
    if (next(50) == 0) {
      ASSERT_EQ(EngCacheFlush(id, 0), orm::kOk);
    }
  }
  EXPECT_EQ(Close(id), orm::kOk);
  EXPECT_EQ(file.bytes, model);
  EXPECT_GT(model.size(), 40u * 4096);
  EXPECT_GT(file.Count('R'), 0u);
  EXPECT_GT(file.Count('w') + file.Count('W'), 0u);
}

TEST_F(BlockCacheTest, SequentialGetsReadAheadAndRandomGetsReadOneBlock) {
  FakeTextFile file(100);
  uint8_t id = Open(file, 64);
  ReadAndRelease(id, 1);
  for (uint32_t n = 2; n <= 17; ++n) ReadAndRelease(id, n);
  EXPECT_EQ(file.calls, (Calls{{'r', 1, 1}, {'R', 2, 15}, {'R', 17, 15}}));

  file.calls.clear();
  ReadAndRelease(id, 60);
  ReadAndRelease(id, 50);
  ReadAndRelease(id, 40);
  // 41 follows 40: the run stops before 50, which is cached.
  for (uint32_t n = 41; n <= 50; ++n) ReadAndRelease(id, n);
  EXPECT_EQ(file.calls, (Calls{{'r', 60, 1}, {'r', 50, 1}, {'r', 40, 1}, {'R', 41, 9}}));
}

// Backwards, a get of block n right after one of n + 1 reads the run that
// ends with n, stopping above a cached block and at the file's start; the
// slots a cache of scattered free slots hands out still get the right bytes.
TEST_F(BlockCacheTest, BackwardGetsReadBehind) {
  FakeTextFile file(100);
  uint8_t id = Open(file, 64);
  ReadAndRelease(id, 30);
  for (uint32_t n = 60; n >= 1; --n) ReadAndRelease(id, n);
  EXPECT_EQ(file.calls, (Calls{{'r', 30, 1},
                               {'r', 60, 1},
                               {'R', 45, 15},
                               {'R', 31, 14},  // 30 is cached
                               {'R', 15, 15},
                               {'R', 1, 14}}));

  // Free slots that are not side by side (slot 2 stays pinned): the run
  // passes through the scratch buffer, every block in its slot.
  uint8_t small = Open(file, 5);
  uint16_t held = 0;
  void* data = nullptr;
  ReadAndRelease(small, 10);
  ReadAndRelease(small, 20);
  ASSERT_EQ(EngBlockGet(small, 30, &held, &data, 1), orm::kOk);
  ReadAndRelease(small, 40);
  ReadAndRelease(small, 50);
  ReadAndRelease(small, 70);
  file.calls.clear();
  for (uint32_t n = 69; n >= 66; --n) ReadAndRelease(small, n);
  EXPECT_EQ(file.calls, (Calls{{'R', 66, 4}}));
  EXPECT_EQ(EngBlockRelease(held), orm::kOk);
}

TEST_F(BlockCacheTest, ReadAheadTakesNoMoreThanTheUnpinnedSlots) {
  FakeTextFile file(30);
  uint8_t id = Open(file, 5);
  uint16_t held = 0;
  void* data = nullptr;
  ASSERT_EQ(EngBlockGet(id, 20, &held, &data, 1), orm::kOk);
  ReadAndRelease(id, 1);
  ReadAndRelease(id, 2);  // four slots left beside the pinned block 20
  EXPECT_EQ(file.calls, (Calls{{'r', 20, 1}, {'r', 1, 1}, {'R', 2, 4}}));
  EXPECT_EQ(EngBlockRelease(held), orm::kOk);
}

// Slots that are not side by side still get one ReadBlocks and one
// WriteBlocks, through the scratch buffer, with every byte in its place.
TEST_F(BlockCacheTest, RunsInScatteredSlotsMoveWhole) {
  FakeTextFile file(40);
  uint8_t id = Open(file, 4);
  for (uint32_t n : {10u, 20u, 30u, 40u}) ReadAndRelease(id, n);
  ReadAndRelease(id, 20);  // now the least recent are in slots 0, 2, 3, 1
  file.calls.clear();
  for (uint32_t n = 21; n <= 24; ++n) ReadAndRelease(id, n);
  EXPECT_EQ(file.calls, (Calls{{'R', 21, 4}}));

  // Blocks 3, 4, 5 made in the order 5, 3, 4 lie in scattered slots.
  file.calls.clear();
  Modify(id, 5, 'e');
  Modify(id, 3, 'c');
  Modify(id, 4, 'd');
  EXPECT_EQ(EngCacheFlush(id, 0), orm::kOk);
  EXPECT_EQ(file.calls.back(), (BlockCall{'W', 3, 3}));
  for (uint32_t n = 3; n <= 5; ++n) {
    EXPECT_EQ(file.bytes[(n - 1) * 4096], static_cast<char>('a' + n - 1));
    EXPECT_EQ(file.bytes[(n - 1) * 4096 + 16], FakeTextFile::Pattern((n - 1) * 4096 + 16));
  }
  EXPECT_EQ(Close(id), orm::kOk);
}

TEST_F(BlockCacheTest, FlushWritesRunsInAscendingOrder) {
  FakeTextFile file(40);
  uint8_t id = Open(file, 64);
  for (uint32_t n : {30u, 7u, 3u, 1u, 2u}) Modify(id, n, 'x');
  for (uint32_t n = 10; n <= 29; ++n) Modify(id, n, 'y');
  file.calls.clear();
  EXPECT_EQ(EngCacheFlush(id, 0), orm::kOk);
  EXPECT_EQ(file.calls, (Calls{{'W', 1, 3}, {'w', 7, 1}, {'W', 10, 15}, {'W', 25, 6}}));
  file.calls.clear();
  EXPECT_EQ(EngCacheFlush(id, 0), orm::kOk);  // nothing is modified any more
  EXPECT_TRUE(file.calls.empty());
  EXPECT_EQ(file.bytes.substr(9 * 4096, 16), std::string(16, 'y'));
}

TEST_F(BlockCacheTest, FailedFlushKeepsBlocksModifiedAndGoesOn) {
  FakeTextFile file(10);
  uint8_t id = Open(file, 64);
  for (uint32_t n : {1u, 2u, 3u, 7u}) Modify(id, n, 'z');
  file.calls.clear();
  file.failWritesAfter = 0;  // the run 1-3 fails, block 7 is still written
  EXPECT_EQ(EngCacheFlush(id, 0), orm::kWriteFailed);
  EXPECT_EQ(file.calls, (Calls{{'W', 1, 3}, {'w', 7, 1}}));
  EXPECT_NE(file.bytes[0], 'z');
  EXPECT_EQ(file.bytes[6 * 4096], 'z');

  file.calls.clear();
  EXPECT_EQ(EngCacheFlush(id, 0), orm::kOk);
  EXPECT_EQ(file.calls, (Calls{{'W', 1, 3}}));
  EXPECT_EQ(file.bytes.substr(0, 16), std::string(16, 'z'));
}

TEST_F(BlockCacheTest, FailedWriteBackOnEvictionFailsTheGet) {
  FakeTextFile file(10);
  uint8_t id = Open(file, 2);
  Modify(id, 5, 'm');
  Modify(id, 8, 'n');
  file.failWritesAfter = 0;
  uint16_t pin = 0;
  void* data = nullptr;
  EXPECT_EQ(EngBlockGet(id, 1, &pin, &data, 1), orm::kWriteFailed);
  EXPECT_NE(file.bytes[4 * 4096], 'm');
  ReadAndRelease(id, 1);  // evicts block 5 after writing it back, and block 8 with it
  EXPECT_EQ(file.bytes[4 * 4096], 'm');
  EXPECT_EQ(file.bytes[7 * 4096], 'n');
  EXPECT_EQ(Close(id), orm::kOk);
}

TEST_F(BlockCacheTest, EvictionWritesEveryModifiedBlockInAscendingRuns) {
  // Appended blocks go out in file order, in runs, whichever is evicted.
  FakeTextFile file(10);
  uint8_t id = Open(file, 6);
  for (uint32_t n : {3u, 4u, 6u, 5u, 2u}) Modify(id, n, 'a', true);
  ReadAndRelease(id, 1);
  file.calls.clear();
  ReadAndRelease(id, 9);  // no free slot: the least recent block, 3, must go
  EXPECT_EQ(file.calls, (Calls{{'W', 2, 5}, {'r', 9, 1}}));
  file.calls.clear();
  EXPECT_EQ(EngCacheFlush(id, 0), orm::kOk);
  EXPECT_TRUE(file.calls.empty());
  EXPECT_EQ(Close(id), orm::kOk);
}

TEST_F(BlockCacheTest, ReadingAheadNeverWrites) {
  FakeTextFile file(20);
  uint8_t id = Open(file, 5);
  ReadAndRelease(id, 10);
  Modify(id, 11, 'b');
  Modify(id, 12, 'b');
  Modify(id, 13, 'b');
  file.calls.clear();
  // Block 1, then 2 in sequence: block 2 takes the clean slot of block 10,
  // and reading ahead stops rather than write modified blocks back.
  ReadAndRelease(id, 1);
  ReadAndRelease(id, 2);
  for (const auto& call : file.calls) EXPECT_TRUE(call.op == 'r' || call.op == 'R');
  EXPECT_EQ(Close(id), orm::kOk);
  EXPECT_EQ(file.bytes[10 * 4096], 'b');
}

TEST_F(BlockCacheTest, FailedReadLeavesTheCacheUsable) {
  FakeTextFile file(10);
  uint8_t id = Open(file, 2);
  uint16_t pin = 0;
  void* data = nullptr;
  EXPECT_EQ(EngBlockGet(id, 11, &pin, &data, 1), orm::kReadFailed);  // past the end
  file.failReadsAfter = 0;
  EXPECT_EQ(EngBlockGet(id, 3, &pin, &data, 1), orm::kReadFailed);
  ReadAndRelease(id, 3);
  ReadAndRelease(id, 6);
}

TEST_F(BlockCacheTest, PinsCountAndRefuseUnknownHandles) {
  FakeTextFile file(10);
  uint8_t id = Open(file, 2);
  uint16_t a = 0, b = 0, c = 0;
  void *da = nullptr, *db = nullptr, *dc = nullptr;
  ASSERT_EQ(EngBlockGet(id, 4, &a, &da, 1), orm::kOk);
  ASSERT_EQ(EngBlockGet(id, 4, &b, &db, 1), orm::kOk);  // pinned twice: same bytes, two pins
  EXPECT_NE(a, 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(da, db);
  ASSERT_EQ(EngBlockGet(id, 9, &c, &dc, 1), orm::kOk);
  uint16_t d = 0;
  void* dd = nullptr;
  EXPECT_EQ(EngBlockGet(id, 1, &d, &dd, 1), orm::kEngCacheFull);
  EXPECT_EQ(EngBlockNew(id, 11, &d, &dd, 1), orm::kEngCacheFull);
  EXPECT_EQ(EngBlockRelease(a), orm::kOk);
  EXPECT_EQ(EngBlockRelease(a), orm::kEngBadHandle);
  EXPECT_EQ(EngBlockGet(id, 1, &d, &dd, 1), orm::kEngCacheFull);  // block 4 still pinned by b
  EXPECT_EQ(EngBlockRelease(b), orm::kOk);
  EXPECT_EQ(EngBlockGet(id, 1, &d, &dd, 1), orm::kOk);
  EXPECT_EQ(EngBlockRelease(d), orm::kOk);
  EXPECT_EQ(EngBlockRelease(c), orm::kOk);
  EXPECT_EQ(EngBlockRelease(0), orm::kEngBadHandle);
  EXPECT_EQ(EngBlockReleaseModified(60000, 0, 1), orm::kEngBadHandle);
}

TEST_F(BlockCacheTest, NewBlocksAreBlankUnlessCached) {
  FakeTextFile file(3);
  uint8_t id = Open(file, 4);
  uint16_t pin = 0;
  void* data = nullptr;
  ASSERT_EQ(EngBlockNew(id, 4, &pin, &data, 1), orm::kOk);
  EXPECT_EQ(std::string(static_cast<char*>(data), 4096), std::string(4096, ' '));
  std::memcpy(data, "new", 3);
  EXPECT_EQ(EngBlockReleaseModified(pin, 0, 1), orm::kOk);
  ReadAndRelease(id, 2);
  ASSERT_EQ(EngBlockNew(id, 2, &pin, &data, 1), orm::kOk);  // cached: its bytes, not blanks
  EXPECT_EQ(static_cast<char*>(data)[100], FakeTextFile::Pattern(4096 + 100));
  EXPECT_EQ(EngBlockRelease(pin), orm::kOk);
  EXPECT_TRUE(
      std::none_of(file.calls.begin(), file.calls.end(), [](const BlockCall& c) { return c.first == 4; }));
  EXPECT_EQ(Close(id), orm::kOk);
  EXPECT_EQ(file.bytes.substr(3 * 4096, 3), "new");
}

TEST_F(BlockCacheTest, IdsAreReusedAndCloseReportsItsFlush) {
  FakeTextFile f1(4), f2(4);
  uint8_t a = Open(f1, 2);
  uint8_t b = Open(f2, 2);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  Modify(a, 1, 'q');
  Modify(b, 1, 'r');  // the caches keep their files apart
  f1.failWritesAfter = 0;
  EXPECT_EQ(Close(a), orm::kWriteFailed);
  EXPECT_EQ(EngCacheFlush(a, 0), orm::kEngBadHandle);  // gone all the same
  uint8_t c = Open(f1, 2);
  EXPECT_EQ(c, 1);
  EXPECT_EQ(Close(b), orm::kOk);
  EXPECT_EQ(f2.bytes[0], 'r');
  EXPECT_NE(f1.bytes[0], 'q');

  uint8_t id = 0;
  EXPECT_EQ(EngCacheOpen(&f1, 8, &id, 0), orm::kEngBadArgument);
  EXPECT_EQ(EngCacheOpen(nullptr, 4, &id, 0), orm::kEngBadArgument);
  uint16_t pin = 0;
  void* data = nullptr;
  EXPECT_EQ(EngBlockGet(c, 0, &pin, &data, 1), orm::kEngBadArgument);
  EXPECT_EQ(EngBlockGet(200, 1, &pin, &data, 1), orm::kEngBadHandle);
}

TEST_F(BlockCacheTest, ClosingEndsPinsStillHeld) {
  FakeTextFile file(4);
  uint8_t id = Open(file, 2);
  uint16_t pin = 0;
  void* data = nullptr;
  ASSERT_EQ(EngBlockGet(id, 1, &pin, &data, 1), orm::kOk);
  EXPECT_EQ(Close(id), orm::kOk);
  uint8_t again = Open(file, 2);
  EXPECT_EQ(again, id);
  EXPECT_EQ(EngBlockRelease(pin), orm::kEngBadHandle);
}

// Every allocation of a cache's life, made to fail in turn: the open fails
// cleanly, or the work completes with the same bytes (a missing scratch
// buffer only means smaller transfers). The scattered run comes from a read
// ahead, from a read behind, and only from a flush.
TEST_F(BlockCacheTest, AllocationFailuresAreCleanEverywhere) {
  const std::vector<uint32_t> reads[] = {
      {10, 20, 30, 40, 20, 21, 22, 23, 24}, {10, 20, 30, 40, 20, 25, 24, 23, 22}, {}};
  for (const std::vector<uint32_t>& readFirst : reads) {
    int completed = 0;
    for (int32_t after = 0; after < 10; ++after) {
      FakeTextFile file(40);
      std::string expected = file.bytes;
      EngHostSetCacheBlocks(4);
      EngHostFailAlloc(after);
      uint8_t id = 0;
      uint16_t result = EngCacheOpen(&file, 4, &id, 0);
      if (result != orm::kOk) {
        EXPECT_EQ(result, orm::kEngNoMemory);
        EXPECT_EQ(EngHostLiveBlocks(), 0);
        continue;
      }
      for (uint32_t n : readFirst) ReadAndRelease(id, n);
      for (uint32_t n : {5u, 3u, 4u}) {
        Modify(id, n, 'k');
        std::memset(expected.data() + (n - 1) * 4096, 'k', 16);
      }
      EXPECT_EQ(EngCacheClose(id), orm::kOk);
      EXPECT_EQ(file.bytes, expected) << "failure after " << after;
      EXPECT_EQ(EngHostLiveBlocks(), 0);
      EngHostFailAlloc(-1);
      ++completed;
    }
    EXPECT_GT(completed, 0);
  }
}

}  // namespace
}  // namespace enginetest
