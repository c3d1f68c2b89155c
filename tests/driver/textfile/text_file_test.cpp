// The text file: opening with "txt" added, sharing, the error mapping, the
// size and its end mark, the block operations, flushing and releasing, and
// the cache writing back through them.
#include "textfile/text_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "binding/bound_services.h"
#include "fault_sweep.h"
#include "orm/host_api.h"
#include "orm/result_codes.h"
#include "orm/type_codes.h"
#include "temp_dir.h"
#include "unwritable_file.h"

namespace {

using orm::TextFile;
using testing_support::TempDir;

// Drives the text file against real files in a temporary directory: a test writes bytes, opens
// them through TextFileOpen, uses the block calls or the host's cache, releases the record, and
// compares what is on disk. Edits made with Modify go into cached blocks and reach the file by
// eviction, flush or release, so the disk is read after one of these. The fixture compares the
// host's live block count before and after, so a test that forgets a release fails in TearDown.
// Fault injection and the cache size are set on the host, not on one file, which is why tests put
// them back.
class TextFileTest : public ::testing::Test {
 protected:
  // The count is a baseline and not assumed to be zero: blocks the host already holds do not fail
  // a test, a difference does.
  void SetUp() override { live_ = EngHostLiveBlocks(); }
  void TearDown() override { EXPECT_EQ(EngHostLiveBlocks(), live_) << "blocks left allocated"; }

  TextFile* OpenOrFail(const std::string& path, uint16_t mode = textfile::kOpenReadWrite,
                       uint16_t temporary = 0) {
    // EXPECT is used because a fatal gtest assertion can only return from a void function. A
    // failed open is therefore reported here and the pointer still handed back, so callers that go
    // on to use it check it for null with ASSERT_NE.
    TextFile* file = nullptr;
    EXPECT_EQ(textfile::TextFileOpen(path.c_str(), mode, 1, &file, temporary), orm::kOk) << path;
    return file;
  }
  // Pins block n, lets `change` edit it, releases it modified.
  void Modify(TextFile* file, uint32_t block, const std::function<void(char*)>& change, bool fresh = false) {
    uint16_t pin = 0;
    void* data = nullptr;
    // The pin number returned here is what the release below needs. If the call fails there is no
    // block to edit, and the ASSERT leaves Modify, though not the test that called it.
    uint16_t code = fresh ? host::EngBlockNew(file->cacheId, block, &pin, &data, 1)
                          : host::EngBlockGet(file->cacheId, block, &pin, &data, 1);
    ASSERT_EQ(code, orm::kOk);
    change(static_cast<char*>(data));
    // The record's own flag is set besides the cache's mark on the block; the flush tests read it
    // to see whether changes are still waiting.
    file->dirty = 1;
    ASSERT_EQ(host::EngBlockReleaseModified(pin, 0, 1), orm::kOk);
  }

  TempDir dir_;
  int32_t live_ = 0;
};

TEST_F(TextFileTest, ExtensionIsAddedWhenThePathHasNone) {
  // The three files have lengths 3, 4 and 5, so dataSize alone tells which one was opened.
  dir_.Write("CUSTOMER.txt", "x\r\n");
  dir_.Write("CUSTOMER.DAT", "xy\r\n");
  // The dot in the directory name must not count as an extension: "DATA.V1/CUSTOMER" still gets
  // "txt" added, while "CUSTOMER.DAT" is taken as it stands.
  std::filesystem::create_directory(dir_.File("DATA.V1"));
  dir_.Write("DATA.V1/CUSTOMER.txt", "xyz\r\n");
  struct Case {
    const char* given;
    // The end of the path in the record. It is in capitals even where the file on disk ends in
    // ".txt", so that part cannot be used to reach the file on a case-sensitive file system.
    const char* registered;
    uint32_t size;
  } cases[] = {{"CUSTOMER", "/CUSTOMER.TXT", 3},
               {"CUSTOMER.DAT", "/CUSTOMER.DAT", 4},
               {"DATA.V1/CUSTOMER", "/DATA.V1/CUSTOMER.TXT", 5}};
  for (const Case& t : cases) {
    TextFile* file = OpenOrFail(dir_.File(t.given));
    ASSERT_NE(file, nullptr) << t.given;
    EXPECT_EQ(file->dataSize, t.size) << t.given;
    const std::string path(file->path);
    // Compares the tail, because the temporary directory in front differs from run to run.
    EXPECT_EQ(path.substr(path.size() - std::strlen(t.registered)), t.registered);
    EXPECT_STREQ(file->tableName, "CUSTOMER");
    EXPECT_EQ(textfile::TextFileRelease(file), orm::kOk);
  }
}

TEST_F(TextFileTest, LongBaseNameIsCutToTheTableName) {
  const std::string base(40, 'b');
  TextFile* file = OpenOrFail(dir_.Write(base + ".txt", "x\r\n"));
  ASSERT_NE(file, nullptr);
  // Of 40 letters 31 remain, in capitals; the cut is silent and the open succeeds.
  EXPECT_EQ(std::string(file->tableName), std::string(31, 'B'));
  EXPECT_EQ(textfile::TextFileRelease(file), orm::kOk);
}

TEST_F(TextFileTest, SizeAndEndMark) {
  struct Case {
    // The block where the data ends is dataSize / 4096 + 1, counted from 1: 99 bytes end in block
    // 1, 5000 in block 2. Exactly 4096 bytes give block 2, although no data lies there, because
    // the end mark belongs behind the data. A trailing 0x1A is not counted, so 100 bytes on disk
    // give a dataSize of 99.
    std::string bytes;
    uint32_t dataSize;
    uint32_t endBlock;
  } cases[] = {{"", 0, 1},
               {std::string(99, 'a') + "\x1A", 99, 1},
               {std::string(100, 'a'), 100, 1},
               {std::string(4096, 'a') + "\x1A", 4096, 2},
               {std::string(5000, 'a'), 5000, 2}};
  for (const Case& t : cases) {
    TextFile* file = OpenOrFail(dir_.Write("t.txt", t.bytes));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->dataSize, t.dataSize);
    EXPECT_EQ(file->endBlock, t.endBlock);
    EXPECT_EQ(textfile::TextFileRelease(file), orm::kOk);
  }
}

TEST_F(TextFileTest, OpenFailuresAreMappedAndRecorded) {
  // Starts as a non-null dummy so that the null check below proves the failed open cleared the
  // pointer.
  TextFile* file = reinterpret_cast<TextFile*>(0x1);
  const std::string missing = dir_.File("missing.txt");
  EXPECT_EQ(textfile::TextFileOpen(missing.c_str(), 0, 1, &file, 0), orm::kNoSchema);
  EXPECT_EQ(file, nullptr);
  char text[128] = {};
  // The failure is also kept as the host's last error, with the path in capitals as its text.
  EXPECT_EQ(EngHostLastError(text, sizeof text), orm::kNoSchema);
  std::string upper = missing;
  for (char& c : upper) c = static_cast<char>(toupper(c));
  EXPECT_EQ(std::string(text), upper);
  std::filesystem::create_directory(dir_.File("folder.txt"));
  EXPECT_EQ(textfile::TextFileOpen(dir_.File("folder.txt").c_str(), 0, 1, &file, 0), orm::kNotRegularFile);
  // The 80-letter name comes on top of the directory's own path.
  const std::string tooLong = dir_.File(std::string(80, 'n'));
  EXPECT_EQ(textfile::TextFileOpen(tooLong.c_str(), 0, 1, &file, 0), orm::kPathTooLong);
}

// A data file longer than 32-bit positions reach says so, and leaves
// nothing open or allocated behind it.
TEST_F(TextFileTest, FileBeyondTwoGigabytesIsTooLarge) {
  const std::string path = dir_.Write("huge.txt", "abc\r\n");
  // 3LL << 30 is 3221225472, above the signed 32-bit limit of 2147483647; the LL keeps the shift
  // itself from overflowing an int. The file is sparse, so it takes hardly any disk space.
  if (::truncate(path.c_str(), 3LL << 30) != 0) GTEST_SKIP() << "no room for a sparse 3 GB file";
  // Counted right around the open, so a leak is pinned to this call.
  const int32_t live = EngHostLiveBlocks();
  TextFile* file = reinterpret_cast<TextFile*>(0x1);
  EXPECT_EQ(textfile::TextFileOpen(path.c_str(), 0, 1, &file, 0), orm::kFileTooLarge);
  EXPECT_EQ(file, nullptr);
  char text[128] = {};
  EXPECT_EQ(EngHostLastError(text, sizeof text), orm::kFileTooLarge);
  EXPECT_EQ(EngHostLiveBlocks(), live);
}

TEST_F(TextFileTest, ReadOnlyFiles) {
  const std::string path = dir_.Write("ro.txt", "abc\r\n");
  if (!testing_support::MakeUnwritable(path)) GTEST_SKIP() << "this file system cannot refuse write access";
  TextFile* file = nullptr;
  EXPECT_EQ(textfile::TextFileOpen(path.c_str(), textfile::kOpenReadWrite, 1, &file, 0), orm::kReadOnlyFile);
  file = OpenOrFail(path, textfile::kOpenReadOnly);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->readOnly, 1);
  TextFile* second = nullptr;
  // With the file already open for reading, a read-write request gets kFileInUse and not the
  // kReadOnlyFile seen above: the existing record decides.
  EXPECT_EQ(textfile::TextFileOpen(path.c_str(), textfile::kOpenReadWrite, 1, &second, 0), orm::kFileInUse);
  EXPECT_EQ(textfile::TextFileRelease(file), orm::kOk);
  testing_support::MakeWritable(path);
}

TEST_F(TextFileTest, SharingBetweenCursorsAndClients) {
  const std::string path = dir_.Write("shared.txt", "abc\r\n");
  TextFile* first = OpenOrFail(path);
  TextFile* second = OpenOrFail(path);
  // One client opening a path twice gets the same record with a higher use count, so each open
  // needs its own release.
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->useCount, 2);
  // The registry matches without regard to letter case.
  EXPECT_EQ(host::KrbFileFind(path.c_str(), orm::kRegistryTag), first);
  uint16_t other = 0;
  ASSERT_EQ(EngHostClientNew(&other), orm::kOk);
  // From here calls run as the second client, which is refused the file that the first one holds.
  ASSERT_EQ(EngHostClientSelect(other), orm::kOk);
  TextFile* refused = nullptr;
  EXPECT_EQ(textfile::TextFileOpen(path.c_str(), 0, 1, &refused, 0), orm::kFileInUse);
  // Back to client 1 before the releases, since it holds both uses.
  ASSERT_EQ(EngHostClientSelect(1), orm::kOk);
  EXPECT_EQ(textfile::TextFileRelease(second), orm::kOk);
  EXPECT_EQ(first->useCount, 1);
  EXPECT_EQ(textfile::TextFileRelease(first), orm::kOk);
  EXPECT_EQ(host::KrbFileFind(path.c_str(), orm::kRegistryTag), nullptr);
}

TEST_F(TextFileTest, BlockReads) {
  // 5000 bytes: block 1 is full, block 2 holds 904 bytes and is padded with blanks.
  const std::string bytes = std::string(4096, 'a') + std::string(904, 'b');
  TextFile* file = OpenOrFail(dir_.Write("t.txt", bytes));
  std::vector<char> block(4096 * 3);
  EXPECT_EQ(textfile::ReadBlock(file, 2, block.data()), orm::kOk);
  EXPECT_EQ(std::string(block.data(), 904), std::string(904, 'b'));
  EXPECT_EQ(std::string(block.data() + 904, 4096 - 904), std::string(4096 - 904, ' '));
  // Block 3 would start at byte 8192, past the data. The single read fails and leaves ioError set,
  // yet the range read below, which also runs over the end, succeeds and fills the rest with
  // blanks.
  EXPECT_EQ(textfile::ReadBlock(file, 3, block.data()), orm::kReadFailed);
  EXPECT_EQ(file->ioError, 1);
  EXPECT_EQ(textfile::ReadBlocks(file, 1, block.data(), 3), orm::kOk);
  EXPECT_EQ(std::string(block.data(), 5000), bytes);
  EXPECT_EQ(block[4096 * 3 - 1], ' ');
  EXPECT_EQ(textfile::TextFileRelease(file), orm::kOk);

  TextFile* empty = OpenOrFail(dir_.Write("e.txt", ""));
  // Block 1 of an empty file is where its data ends, so it reads as blanks and not as an error.
  EXPECT_EQ(textfile::ReadBlock(empty, 1, block.data()), orm::kOk);
  EXPECT_EQ(std::string(block.data(), 4096), std::string(4096, ' '));
  EXPECT_EQ(textfile::TextFileRelease(empty), orm::kOk);
}

TEST_F(TextFileTest, BlockWritesKeepOneEndMarkBehindTheData) {
  // The mark is written when the range includes the block where the data ends. With 5000 bytes
  // that is block 2: writing it gives 5001 bytes, while writing block 1 or block 3 leaves 5000.
  struct Case {
    const char* name;
    uint32_t dataSize;
    uint32_t first;
    uint16_t count;
    size_t fileSize;  // what the file holds afterwards
  } cases[] = {
      {"block with the end of the data", 4096 + 904, 2, 1, 4096 + 905},
      {"full block before it", 4096 + 904, 1, 1, 4096 + 904},
      {"range over the end", 4096 + 904, 1, 2, 4096 + 905},
      // The data ends at a block boundary: the block after it gets the mark
      // alone, nothing of the cache's blanks.
      {"block after a boundary", 4096, 2, 1, 4097},
      {"range up to after a boundary", 8192, 1, 3, 8193},
      {"block wholly beyond the data", 4096 + 904, 3, 1, 4096 + 904},
      {"empty data", 0, 1, 1, 1},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    const std::string bytes(t.dataSize, 'd');
    TextFile* file = OpenOrFail(dir_.Write("w.txt", bytes));
    // A whole block is handed over even where the data ends inside it; the file size shows whether
    // the surplus was cut off.
    std::vector<char> buffer(4096 * t.count, 'w');
    const uint16_t code = t.count == 1 ? textfile::WriteBlock(file, t.first, buffer.data())
                                       : textfile::WriteBlocks(file, t.first, buffer.data(), t.count);
    EXPECT_EQ(code, orm::kOk);
    EXPECT_EQ(textfile::TextFileRelease(file), orm::kOk);
    const std::string after = dir_.Read("w.txt");
    EXPECT_EQ(after.size(), t.fileSize);
    if (after.size() > t.dataSize) {
      EXPECT_EQ(after.back(), '\x1A');
    }
    // Reopened, the data length is what it was.
    file = OpenOrFail(dir_.File("w.txt"));
    EXPECT_EQ(file->dataSize, t.dataSize);
    EXPECT_EQ(textfile::TextFileRelease(file), orm::kOk);
  }
}

TEST_F(TextFileTest, SmallCacheOverManyBlocksKeepsEveryByte) {
  // Two cached blocks for a file of twelve force modified blocks out while the test is still
  // writing.
  EngHostSetCacheBlocks(2);
  std::string expected;
  for (int i = 0; i < 12 * 4096; ++i) expected += static_cast<char>('a' + i % 26);
  TextFile* file = OpenOrFail(dir_.Write("big.txt", expected));
  // Writes in an order that keeps evicting modified blocks.
  for (uint32_t block : {5u, 1u, 12u, 7u, 2u, 5u, 11u, 3u}) {
    Modify(file, block, [&](char* data) {
      // Steps of 97 touch 43 bytes spread over the block. For block 5 and k = 97, (5 + 97) % 26 is
      // 24, so 'Y' goes to byte 16481 of the expected text; capitals over small letters make each
      // edit visible.
      for (int k = 0; k < 4096; k += 97) {
        data[k] = static_cast<char>('A' + (block + k) % 26);
        expected[(block - 1) * 4096 + k] = data[k];
      }
    });
  }
  // Reads of every block see what was written, evicted or not.
  for (uint32_t block = 1; block <= 12; ++block) {
    uint16_t pin = 0;
    void* data = nullptr;
    ASSERT_EQ(host::EngBlockGet(file->cacheId, block, &pin, &data, 1), orm::kOk);
    EXPECT_EQ(std::memcmp(data, expected.data() + (block - 1) * 4096, 4096), 0) << "block " << block;
    host::EngBlockRelease(pin);
  }
  EXPECT_EQ(textfile::TextFileRelease(file), orm::kOk);
  EXPECT_EQ(dir_.Read("big.txt"), expected);
  EngHostSetCacheBlocks(64);
}

TEST_F(TextFileTest, FailedWriteBackIsReportedAndRetried) {
  const std::string path = dir_.Write("f.txt", std::string(8192, 'a'));
  TextFile* file = OpenOrFail(path);
  Modify(file, 1, [](char* data) { data[0] = 'Z'; });
  // The injected fault hits the flush's write. The flag stays 1 afterwards, so the second flush
  // still has the change to write.
  EngHostFailFileIo(kFailWrite, 0);
  EXPECT_EQ(textfile::TextFileFlush(file), orm::kWriteFailed);
  EXPECT_EQ(file->dirty, 1);
  char text[128] = {};
  EXPECT_EQ(EngHostLastError(text, sizeof text), orm::kWriteFailed);
  EXPECT_EQ(textfile::TextFileFlush(file), orm::kOk);
  EXPECT_EQ(file->dirty, 0);
  EXPECT_EQ(dir_.Read("f.txt")[0], 'Z');
  EXPECT_EQ(textfile::TextFileRelease(file), orm::kOk);
}

TEST_F(TextFileTest, FailedLastReleaseStillClosesEverything) {
  const std::string path = dir_.Write("f.txt", std::string(100, 'a'));
  TextFile* file = OpenOrFail(path);
  Modify(file, 1, [](char* data) { data[0] = 'Z'; });
  // The release's flush fails, and so does the cache's close that tries
  // again; the file is closed and its record freed all the same.
  EngHostFailFileIo(kFailWrite, 0);
  const uint16_t code = textfile::TextFileRelease(file);
  // Switched off before the checks, so that the fault cannot reach a later test.
  EngHostFailFileIo(kFailWrite, -1);
  EXPECT_EQ(code, orm::kWriteFailed);
  EXPECT_EQ(host::KrbFileFind(path.c_str(), orm::kRegistryTag), nullptr);
  // TearDown checks that no block is left.
}

TEST_F(TextFileTest, TemporaryTablesLoseTheirFiles) {
  const std::string path = dir_.Write("TEMP000.txt", "abc\r\n");
  dir_.Write("TEMP000.sch", "[TEMP000]\r\n");
  TextFile* file = OpenOrFail(path, textfile::kOpenReadWrite, 1);
  // The second open passes no temporary flag, yet the shared record stays temporary. The files go
  // with the last release, the schema file included.
  TextFile* second = OpenOrFail(path);
  EXPECT_EQ(textfile::TextFileRelease(second), orm::kOk);
  EXPECT_TRUE(dir_.Exists("TEMP000.txt"));
  EXPECT_EQ(textfile::TextFileRelease(file), orm::kOk);
  EXPECT_FALSE(dir_.Exists("TEMP000.txt"));
  EXPECT_FALSE(dir_.Exists("TEMP000.sch"));
}

TEST_F(TextFileTest, AllocationFaultSweepOfTheOpen) {
  const std::string path = dir_.Write("s.txt", "abc\r\n");
  TextFile* file = nullptr;
  // After a failed open the first callback demands a null pointer, the baseline block count and no
  // registry entry; after a successful one the second releases the file.
  testing_support::SweepAllocations([&] { return textfile::TextFileOpen(path.c_str(), 0, 1, &file, 0); },
                                    [&](uint16_t) {
                                      EXPECT_EQ(file, nullptr);
                                      EXPECT_EQ(EngHostLiveBlocks(), live_);
                                      EXPECT_EQ(host::KrbFileFind(path.c_str(), orm::kRegistryTag), nullptr);
                                    },
                                    [&](int32_t) { EXPECT_EQ(textfile::TextFileRelease(file), orm::kOk); },
                                    50);
}

}  // namespace
