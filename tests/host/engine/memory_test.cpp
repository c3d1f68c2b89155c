// EngAlloc and EngFree: zero-filled blocks, the live-block count and the
// one-shot allocation failure.
#include <gtest/gtest.h>

#include <cstring>

#include "engine_test.h"

namespace enginetest {
namespace {

using MemoryTest = EngineTest;

TEST_F(MemoryTest, BlocksAreZeroFilledAndCounted) {
  EXPECT_EQ(EngHostLiveBlocks(), 0);  // a fresh process, or every earlier test cleaned up
  auto* big = static_cast<unsigned char*>(EngAlloc(3000, 7));
  ASSERT_NE(big, nullptr);
  size_t nonzero = 0;
  for (size_t i = 0; i < 21000; ++i) nonzero += big[i] != 0;
  EXPECT_EQ(nonzero, 0u);
  void* empty1 = EngAlloc(0, 16);
  void* empty2 = EngAlloc(16, 0);
  ASSERT_NE(empty1, nullptr);
  ASSERT_NE(empty2, nullptr);
  EXPECT_NE(empty1, empty2);
  EXPECT_EQ(EngHostLiveBlocks(), 3);
  EngFree(big);
  EngFree(empty1);
  EngFree(empty2);
  EngFree(nullptr);
  EXPECT_EQ(EngHostLiveBlocks(), 0);
}

TEST_F(MemoryTest, ExactlyOneInjectedFailure) {
  EngHostFailAlloc(2);
  void* a = EngAlloc(1, 8);
  void* b = EngAlloc(1, 8);
  void* c = EngAlloc(1, 8);
  void* d = EngAlloc(1, 8);
  EXPECT_NE(a, nullptr);
  EXPECT_NE(b, nullptr);
  EXPECT_EQ(c, nullptr);
  EXPECT_NE(d, nullptr);
  EXPECT_EQ(EngHostLiveBlocks(), 3);
  for (void* p : {a, b, d}) EngFree(p);

  EngHostFailAlloc(0);
  EngHostFailAlloc(-1);  // cancelled before it is reached
  void* e = EngAlloc(1, 1);
  EXPECT_NE(e, nullptr);
  EngFree(e);
}

}  // namespace
}  // namespace enginetest
