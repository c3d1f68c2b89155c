// The services behind write-back: a write of several byte ranges in one
// call, and the number of the cache's write-back that a block write belongs
// to.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine_test.h"

namespace enginetest {
namespace {

using WritingServices = EngineTest;

TEST_F(WritingServices, WriteAtPutsThePiecesBackToBack) {
  TempDir dir;
  WriteFile(dir.File("t.txt"), "0123456789");
  uint16_t h = 0;
  ASSERT_EQ(EngFileOpen(dir.File("t.txt").c_str(), 0, &h, 0), orm::kOk);
  const std::string big(200000, 'x');  // more than one write may take
  const void* bytes[] = {"ab", "", big.data(), "\x1a"};
  const uint32_t counts[] = {2, 0, static_cast<uint32_t>(big.size()), 1};
  ASSERT_EQ(EngFileWriteAt(h, 4, bytes, counts, 4), orm::kOk);
  // The file's position is after the pieces.
  char next = 0;
  uint16_t done = 0;
  ASSERT_EQ(EngFileWrite(h, "!", 1, &done), orm::kOk);
  EXPECT_EQ(ReadFile(dir.File("t.txt")), "0123ab" + big + "\x1a!");
  int32_t at = 0;
  ASSERT_EQ(EngFileSeek(h, 0, 0, &at), orm::kOk);
  ASSERT_EQ(EngFileRead(h, &next, 1, &done), orm::kOk);
  EXPECT_EQ(next, '0');

  // An injected failure counts each piece as one write: the pieces before
  // the failing one are written.
  EngHostFailFileIo(kFailWrite, 1);
  const void* two[] = {"AB", "CD"};
  const uint32_t twoCounts[] = {2, 2};
  EXPECT_EQ(EngFileWriteAt(h, 0, two, twoCounts, 2), orm::kEngIoError);
  EXPECT_EQ(ReadFile(dir.File("t.txt")).substr(0, 6), "AB23ab");
  EngHostFailFileIo(kFailWrite, 0);
  EXPECT_EQ(EngFileWriteAt(h, 0, two, twoCounts, 2), orm::kEngIoError);
  EXPECT_EQ(ReadFile(dir.File("t.txt")).substr(0, 6), "AB23ab") << "nothing written";

  EXPECT_EQ(EngFileWriteAt(h, 0, nullptr, twoCounts, 2), orm::kEngBadArgument);
  EXPECT_EQ(EngFileWriteAt(h, 0, two, twoCounts, 0), orm::kOk);
  ASSERT_EQ(EngFileClose(h), orm::kOk);
  EXPECT_EQ(EngFileWriteAt(h, 0, two, twoCounts, 2), orm::kEngBadHandle);
}

// Block operations that note the write-back number they are called in.
struct PassFile {
  const orm::TextFileOpsTable* ops = nullptr;
  uint8_t id = 0;
  std::vector<uint32_t> passes;  // one per write call

  static PassFile* Of(orm::TextFile* f) { return reinterpret_cast<PassFile*>(f); }
  static uint16_t Read(orm::TextFile*, uint32_t, void* buffer, uint16_t count) {
    std::memset(buffer, ' ', size_t{count} * 4096);
    return orm::kOk;
  }
  static uint16_t Write(orm::TextFile* f, uint32_t, void*, uint16_t) {
    uint32_t pass = 0xFFFF;
    EXPECT_EQ(EngCacheWritePass(Of(f)->id, &pass), orm::kOk);
    Of(f)->passes.push_back(pass);
    return orm::kOk;
  }
  static uint16_t ReadOne(orm::TextFile* f, uint32_t n, void* b) { return Read(f, n, b, 1); }
  static uint16_t WriteOne(orm::TextFile* f, uint32_t n, void* b) { return Write(f, n, b, 1); }
};

const orm::TextFileOpsTable kPassOps = {PassFile::ReadOne, PassFile::WriteOne, PassFile::Read,
                                        PassFile::Write};

TEST_F(WritingServices, EachWriteBackHasItsOwnNumber) {
  EngHostSetCacheBlocks(20);
  PassFile file;
  file.ops = &kPassOps;
  ASSERT_EQ(EngCacheOpen(&file, 4, &file.id, 0), orm::kOk);
  uint32_t pass = 1;
  EXPECT_EQ(EngCacheWritePass(file.id, &pass), orm::kOk);
  EXPECT_EQ(pass, 0u) << "no write-back under way";
  auto modify = [&](uint32_t block) {
    uint16_t pin = 0;
    void* data = nullptr;
    ASSERT_EQ(EngBlockNew(file.id, block, &pin, &data, 1), orm::kOk);
    ASSERT_EQ(EngBlockReleaseModified(pin, 0, 1), orm::kOk);
  };
  // Three runs (1-15, 16-17, 19) in one flush.
  for (uint32_t b : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u, 16u, 17u, 19u})
    modify(b);
  ASSERT_EQ(EngCacheFlush(file.id, 0), orm::kOk);
  ASSERT_EQ(file.passes.size(), 3u);
  EXPECT_NE(file.passes[0], 0u);
  EXPECT_EQ(file.passes[1], file.passes[0]);
  EXPECT_EQ(file.passes[2], file.passes[0]);
  // A flush with nothing to write is no write-back; the next one that
  // writes has a number of its own, and so has an eviction's.
  ASSERT_EQ(EngCacheFlush(file.id, 0), orm::kOk);
  modify(30);
  ASSERT_EQ(EngCacheFlush(file.id, 0), orm::kOk);
  ASSERT_EQ(file.passes.size(), 4u);
  EXPECT_NE(file.passes[3], file.passes[0]);
  for (uint32_t b = 40; b < 61; ++b) modify(b);
  ASSERT_GE(file.passes.size(), 5u);
  EXPECT_NE(file.passes[4], 0u);
  EXPECT_NE(file.passes[4], file.passes[3]);
  EXPECT_EQ(EngCacheWritePass(file.id, &pass), orm::kOk);
  EXPECT_EQ(pass, 0u);
  ASSERT_EQ(EngCacheClose(file.id), orm::kOk);
  EXPECT_EQ(EngCacheWritePass(file.id, &pass), orm::kEngBadHandle);
  EngHostSetCacheBlocks(64);
}

}  // namespace
}  // namespace enginetest
