// What the file on disk holds while a text file is written: whole lines and
// the end mark after every write, the unfinished line's bytes kept back and
// seen by reads, a failed write undone, the file checked against changes
// made underneath it, room reserved before an append, and a flush that
// syncs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "binding/bound_services.h"
#include "orm/host_api.h"
#include "orm/result_codes.h"
#include "temp_dir.h"
#include "textfile/text_file.h"

namespace {

using orm::TextFile;
using testing_support::TempDir;

// Lines of 100 bytes ("NNNN" and blanks, CR LF), which cross block bounds.
std::string Lines(int from, int count) {
  std::string out;
  for (int i = from; i < from + count; ++i) {
    char line[101];
    std::snprintf(line, sizeof line, "%04d%94s\r\n", i, "");
    out += line;
  }
  return out;
}

class DiskStateTest : public ::testing::Test {
 protected:
  void SetUp() override { live_ = EngHostLiveBlocks(); }
  void TearDown() override { EXPECT_EQ(EngHostLiveBlocks(), live_) << "blocks left allocated"; }

  TextFile* Open(const std::string& name, uint16_t mode = textfile::kOpenReadWrite) {
    TextFile* file = nullptr;
    EXPECT_EQ(textfile::TextFileOpen(dir_.File(name).c_str(), mode, 1, &file, 0), orm::kOk) << name;
    return file;
  }
  // Block n of `data` as the cache would hold it: blanks past the end.
  static std::string Block(const std::string& data, uint32_t n) {
    std::string block = data.substr(std::min<size_t>(data.size(), (n - 1) * 4096u), 4096);
    block.resize(4096, ' ');
    return block;
  }

  TempDir dir_;
  int32_t live_ = 0;
};

TEST_F(DiskStateTest, TheFileEndsWithAWholeLineAfterEveryWrite) {
  const std::string old = Lines(0, 3);
  dir_.Write("t.txt", old + "\x1A");
  TextFile* file = Open("t.txt");
  ASSERT_NE(file, nullptr);
  // 160 more lines appended in the cache; its blocks go out one by one, in
  // order, the way eviction writes them.
  const std::string data = old + Lines(3, 160);
  file->dataSize = static_cast<uint32_t>(data.size());
  const uint32_t blocks = file->dataSize / 4096 + 1;
  for (uint32_t n = 1; n <= blocks; ++n) {
    std::string block = Block(data, n);
    ASSERT_EQ(textfile::WriteBlock(file, n, block.data()), orm::kOk) << n;
    const std::string onDisk = dir_.Read("t.txt");
    const size_t whole = n == blocks ? data.size() : data.rfind('\n', n * 4096 - 1) + 1;
    EXPECT_EQ(onDisk, data.substr(0, whole) + "\x1A") << "after block " << n;
    // A block read back from the file sees the bytes held back.
    std::string back(4096, '\0');
    ASSERT_EQ(textfile::ReadBlock(file, n, back.data()), orm::kOk);
    const size_t inBlock = std::min<size_t>(4096, data.size() - (n - 1) * 4096u);
    EXPECT_EQ(back.substr(0, inBlock), block.substr(0, inBlock)) << "block " << n;
  }
  EXPECT_EQ(file->pendingLength, 0u);
  EXPECT_EQ(textfile::TextFileRelease(file), orm::kOk);
  EXPECT_EQ(dir_.Read("t.txt"), data + "\x1A");
}

TEST_F(DiskStateTest, DataDroppedFromTheEndLeavesTheFile) {
  // End marks after the last line are dropped before an append; a shorter
  // append must not leave the old bytes behind its own end mark.
  dir_.Write("t.txt", "a\r\n\x1A\x1A\x1A\x1A");
  TextFile* file = Open("t.txt");
  ASSERT_NE(file, nullptr);
  std::string block = Block("a\r\nb\r\n", 1);
  file->dataSize = 6;
  ASSERT_EQ(textfile::WriteBlock(file, 1, block.data()), orm::kOk);
  EXPECT_EQ(dir_.Read("t.txt"), "a\r\nb\r\n\x1A");
  EXPECT_EQ(textfile::TextFileRelease(file), orm::kOk);
}

TEST_F(DiskStateTest, AFailedWriteLeavesTheFileAsItWas) {
  const std::string old = Lines(0, 3);
  dir_.Write("t.txt", old + "\x1A");
  TextFile* file = Open("t.txt");
  ASSERT_NE(file, nullptr);
  const std::string data = old + Lines(3, 100);
  file->dataSize = static_cast<uint32_t>(data.size());
  std::string first = Block(data, 1);
  ASSERT_EQ(textfile::WriteBlock(file, 1, first.data()), orm::kOk);
  const std::string before = dir_.Read("t.txt");
  // The held-back bytes go out, then the block's own bytes fail.
  std::string second = Block(data, 2);
  EngHostFailFileIo(kFailWrite, 1);
  EXPECT_EQ(textfile::WriteBlock(file, 2, second.data()), orm::kWriteFailed);
  EngHostFailFileIo(kFailWrite, -1);
  EXPECT_EQ(dir_.Read("t.txt"), before);
  // A later range cannot go out before the one that failed.
  std::string third = Block(data, 3);
  EXPECT_EQ(textfile::WriteBlock(file, 3, third.data()), orm::kWriteFailed);
  EXPECT_EQ(dir_.Read("t.txt"), before);
  EXPECT_EQ(textfile::WriteBlock(file, 2, second.data()), orm::kOk);
  EXPECT_EQ(textfile::WriteBlock(file, 3, third.data()), orm::kOk);
  for (uint32_t n = 4; n <= file->dataSize / 4096 + 1; ++n) {
    std::string block = Block(data, n);
    ASSERT_EQ(textfile::WriteBlock(file, n, block.data()), orm::kOk);
  }
  EXPECT_EQ(dir_.Read("t.txt"), data + "\x1A");
  EXPECT_EQ(textfile::TextFileRelease(file), orm::kOk);
}

TEST_F(DiskStateTest, ChangesUnderneathAreNoticed) {
  const std::string data = Lines(0, 100);
  struct Case {
    const char* what;
    void (*change)(const std::string& path);
    uint16_t code;
  } cases[] = {
      {"truncated", [](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), 0), 0); },
       orm::kFileShrunk},
      {"cut short", [](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), 5000), 0); },
       orm::kFileShrunk},
      {"deleted", [](const std::string& path) { ASSERT_EQ(::unlink(path.c_str()), 0); }, orm::kFileReplaced},
      {"replaced",
       [](const std::string& path) {
         const std::string other = path + ".new";
         std::FILE* f = std::fopen(other.c_str(), "wb");
         std::fputs("new\r\n", f);
         std::fclose(f);
         ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
       },
       orm::kFileReplaced},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    dir_.Write("t.txt", data);
    TextFile* file = Open("t.txt");
    ASSERT_NE(file, nullptr);
    t.change(dir_.File("t.txt"));
    char block[4096];
    EXPECT_EQ(textfile::ReadBlock(file, 2, block), t.code);
    EXPECT_EQ(textfile::PrepareAppend(file, file->dataSize + 100), t.code);
    char text[128] = {};
    EXPECT_EQ(EngHostLastError(text, sizeof text), t.code);
    std::memcpy(block, Block(data, 1).data(), 4096);
    EXPECT_EQ(textfile::WriteBlock(file, 1, block), t.code);
    EXPECT_EQ(textfile::TextFileRelease(file), orm::kOk);
    if (dir_.Exists("t.txt")) {
      EXPECT_LE(dir_.Read("t.txt").size(), 5000u) << "nothing written";
    }
  }
}

TEST_F(DiskStateTest, AppendsReserveRoomARunOfBlocksAtATime) {
  dir_.Write("t.txt", Lines(0, 1));
  TextFile* file = Open("t.txt");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(textfile::PrepareAppend(file, 200), orm::kOk);
  EXPECT_EQ(file->reservedEnd, 65536u);
  // Within the reserved room no reservation is made, so none can fail.
  EngHostFailFileIo(kFailReserve, 0);
  EXPECT_EQ(textfile::PrepareAppend(file, 60000), orm::kOk);
  EXPECT_EQ(file->reservedEnd, 65536u);
  // Without room for a whole run, the block wanted is enough.
  EXPECT_EQ(textfile::PrepareAppend(file, 65536), orm::kOk);
  EXPECT_EQ(file->reservedEnd, 69632u);
  // Without room for the block wanted either, the append is refused.
  EngHostFailFileIo(kFailReserve, 0);
  EXPECT_EQ(textfile::PrepareAppend(file, 131071), orm::kNoSpace);
  EXPECT_EQ(file->reservedEnd, 69632u);
  EXPECT_EQ(textfile::PrepareAppend(file, 131071), orm::kOk);
  EXPECT_EQ(file->reservedEnd, 131072u);
  EXPECT_EQ(textfile::TextFileRelease(file), orm::kOk);
  EXPECT_EQ(dir_.Read("t.txt"), Lines(0, 1)) << "the reserved room is no data";
}

TEST_F(DiskStateTest, FlushSyncsWhatWasWrittenAndRetriesAFailedSync) {
  dir_.Write("t.txt", Lines(0, 2));
  TextFile* file = Open("t.txt");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(textfile::TextFileFlush(file), orm::kOk);  // nothing written, nothing to sync
  char block[4096];
  std::memcpy(block, Block(Lines(0, 2), 1).data(), 4096);
  ASSERT_EQ(textfile::WriteBlock(file, 1, block), orm::kOk);
  EXPECT_EQ(file->unsynced, 1);
  EngHostFailFileIo(kFailSync, 0);
  EXPECT_EQ(textfile::TextFileFlush(file), orm::kWriteFailed);
  EXPECT_EQ(file->unsynced, 1);
  EXPECT_EQ(textfile::TextFileFlush(file), orm::kOk);
  EXPECT_EQ(file->unsynced, 0);
  EXPECT_EQ(textfile::TextFileRelease(file), orm::kOk);
}

TEST_F(DiskStateTest, OneWriterAtATimeAndReadersStopBeforeItsUnfinishedLine) {
  const std::string whole = Lines(0, 3);
  dir_.Write("t.txt", whole + "0003 unfinish");
  // Another open of the file, as another process would make it.
  uint16_t other = 0;
  ASSERT_EQ(EngFileOpen(dir_.File("t.txt").c_str(), 16, &other, 0), orm::kOk);

  TextFile* file = nullptr;
  EXPECT_EQ(textfile::TextFileOpen(dir_.File("t.txt").c_str(), textfile::kOpenReadWrite, 1, &file, 0),
            orm::kFileInUse);
  char text[128] = {};
  EXPECT_EQ(EngHostLastError(text, sizeof text), orm::kWriterElsewhere);
  EXPECT_STREQ(orm::ResultText(orm::kWriterElsewhere), "another process has the table open for writing");

  file = Open("t.txt", textfile::kOpenReadOnly);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->dataSize, whole.size());
  // Sharing it for writing needs the lock as well.
  TextFile* writer = nullptr;
  EXPECT_EQ(textfile::TextFileOpen(dir_.File("t.txt").c_str(), textfile::kOpenReadWrite, 1, &writer, 0),
            orm::kFileInUse);
  EXPECT_EQ(textfile::TextFileRelease(file), orm::kOk);

  // Once the writer is gone the last line is data like any other.
  EXPECT_EQ(EngFileClose(other), orm::kOk);
  file = Open("t.txt", textfile::kOpenReadOnly);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->dataSize, whole.size() + 13);
  writer = Open("t.txt");
  EXPECT_EQ(writer, file);
  EXPECT_EQ(writer->writerLock, 1);
  EXPECT_EQ(EngFileOpen(dir_.File("t.txt").c_str(), 16, &other, 0), orm::kWriterElsewhere);
  EXPECT_EQ(textfile::TextFileRelease(writer), orm::kOk);
  EXPECT_EQ(textfile::TextFileRelease(file), orm::kOk);
}

}  // namespace
