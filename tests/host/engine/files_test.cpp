// The file services on the real file system: results for missing, refused and
// irregular paths, transfers and seeks, handles, injected failures, and
// temporary names.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "engine_test.h"
#include "unwritable_file.h"

namespace enginetest {
namespace {

using FilesTest = EngineTest;

using testing_support::MakeUnwritable;
using testing_support::MakeWritable;

// Each path is opened both for writing and read-only, and the table holds the expected result of
// each. A path that goes through a plain file, data.txt/x, counts as not found. The pipe has no
// writer, so an engine that opened it for reading in the ordinary blocking way would hang here
// instead of answering.
TEST_F(FilesTest, OpenResults) {
  TempDir dir;
  WriteFile(dir.File("data.txt"), "hello");
  ::mkdir(dir.File("sub").c_str(), 0755);
  ::mkfifo(dir.File("pipe").c_str(), 0644);
  struct Case {
    std::string path;
    uint16_t readWrite;
    uint16_t readOnly;
  } cases[] = {
      {dir.File("data.txt"), orm::kOk, orm::kOk},
      {dir.File("missing.txt"), orm::kEngFileNotFound, orm::kEngFileNotFound},
      {dir.File("data.txt/x"), orm::kEngFileNotFound, orm::kEngFileNotFound},
      {dir.File("sub"), orm::kEngNotAFile, orm::kEngNotAFile},
      {dir.File("pipe"), orm::kEngNotAFile, orm::kEngNotAFile},
  };
  for (const Case& c : cases) {
    for (bool readOnly : {false, true}) {
      uint16_t handle = 0;
      uint16_t result = readOnly ? EngFileOpenReadOnly(c.path.c_str(), 16, &handle, 0)
                                 : EngFileOpen(c.path.c_str(), 16, &handle, 0);
      EXPECT_EQ(result, readOnly ? c.readOnly : c.readWrite) << c.path << (readOnly ? " read-only" : "");
      // Only a successful open owns a handle. It is closed at once, because an open file is a
      // counted block that TearDown would report.
      if (result == orm::kOk) {
        EXPECT_EQ(EngFileClose(handle), orm::kOk);
      }
    }
  }
  uint16_t handle = 0;
  // A create is refused for a directory too, and it does not make missing parent directories.
  EXPECT_EQ(EngFileCreate(dir.File("sub").c_str(), &handle, 0), orm::kEngNotAFile);
  EXPECT_EQ(EngFileCreate(dir.File("nodir/x.txt").c_str(), &handle, 0), orm::kEngFileNotFound);
}

TEST_F(FilesTest, RefusedAccess) {
  TempDir dir;
  std::string path = dir.File("locked.txt");
  WriteFile(path, "locked");
  // Where the permission change has no effect the test has nothing to measure, so it skips instead
  // of failing.
  if (!MakeUnwritable(path)) GTEST_SKIP() << "cannot make a file unwritable here";
  uint16_t handle = 0;
  EXPECT_EQ(EngFileOpen(path.c_str(), 16, &handle, 0), orm::kEngAccessDenied);
  EXPECT_EQ(EngFileCreate(path.c_str(), &handle, 0), orm::kEngAccessDenied);
  ASSERT_EQ(EngFileOpenReadOnly(path.c_str(), 16, &handle, 0), orm::kOk);
  char buffer[8] = {};
  uint16_t done = 0;
  // Asking for 8 bytes of a 6-byte file is no error: the result is kOk and done tells how many
  // arrived.
  EXPECT_EQ(EngFileRead(handle, buffer, 8, &done), orm::kOk);
  EXPECT_EQ(std::string(buffer, done), "locked");
  EXPECT_NE(EngFileWrite(handle, "x", 1, &done), orm::kOk);
  EXPECT_EQ(EngFileClose(handle), orm::kOk);
  // Write access is restored before TempDir goes out of scope and removes the directory.
  MakeWritable(path);
}

// The steps build on each other: handle 1 writes the ten bytes that handle 2 then seeks in and
// reads, and the handle numbers depend on which ones are open at that moment.
TEST_F(FilesTest, ReadWriteSeekAndHandles) {
  TempDir dir;
  std::string path = dir.File("rw.txt");
  WriteFile(path, "old contents that the create truncates");
  uint16_t h1 = 0, h2 = 0;
  ASSERT_EQ(EngFileCreate(path.c_str(), &h1, 0), orm::kOk);
  EXPECT_EQ(h1, 1);
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 0);
  // The created file should have mode 0644 less the bits of the process's umask, for example 0644
  // with a umask of 022.
  EXPECT_EQ(
      st.st_mode & 0777, 0644 & ~[] {
        // The umask can be read only by setting it, so it is set to 0 and put back at once.
        mode_t m = ::umask(0);
        ::umask(m);
        return m;
      }());

  uint16_t done = 0;
  EXPECT_EQ(EngFileWrite(h1, "0123456789", 10, &done), orm::kOk);
  EXPECT_EQ(done, 10);
  // Handle 1 is still open, so this exclusive open also shows that a create holds no writer lock.
  ASSERT_EQ(EngFileOpen(path.c_str(), 16, &h2, 0), orm::kOk);
  EXPECT_EQ(h2, 2);

  int32_t position = -1;
  // Origin 0 counts from the start, 1 from the current position and 2 from the end. The rows run
  // in order on one handle of a ten-byte file, so {2, 1} goes from 4 to 6, {-3, 2} gives 10 - 3 =
  // 7, and {-1, 1} steps back from 10 to 9. Reordering them changes the expected positions.
  struct Seek {
    int32_t offset;
    uint16_t origin;
    int32_t expected;
  } seeks[] = {{4, 0, 4}, {2, 1, 6}, {-3, 2, 7}, {0, 2, 10}, {-1, 1, 9}};
  for (const Seek& s : seeks) {
    EXPECT_EQ(EngFileSeek(h2, s.offset, s.origin, &position), orm::kOk);
    EXPECT_EQ(position, s.expected) << s.offset << " from " << s.origin;
  }
  // A position before the start is an I/O error, while an unknown origin is a bad argument.
  EXPECT_EQ(EngFileSeek(h2, -20, 0, &position), orm::kEngIoError);
  EXPECT_EQ(EngFileSeek(h2, 0, 3, &position), orm::kEngBadArgument);

  char buffer[16] = {};
  EXPECT_EQ(EngFileSeek(h2, 7, 0, &position), orm::kOk);
  EXPECT_EQ(EngFileRead(h2, buffer, 16, &done), orm::kOk);
  EXPECT_EQ(std::string(buffer, done), "789");  // short at the end
  // Reading at the end of the file succeeds with 0 bytes, so callers detect the end by done and
  // not by the result.
  EXPECT_EQ(EngFileRead(h2, buffer, 16, &done), orm::kOk);
  EXPECT_EQ(done, 0);

  EXPECT_EQ(EngFileClose(h1), orm::kOk);
  // A closed handle, handle 0 and a number that was not given out all get the same answer.
  EXPECT_EQ(EngFileClose(h1), orm::kEngBadHandle);
  EXPECT_EQ(EngFileRead(h1, buffer, 1, &done), orm::kEngBadHandle);
  EXPECT_EQ(EngFileWrite(0, buffer, 1, &done), orm::kEngBadHandle);
  EXPECT_EQ(EngFileSeek(999, 0, 0, &position), orm::kEngBadHandle);
  uint16_t h3 = 0;
  ASSERT_EQ(EngFileOpenReadOnly(path.c_str(), 0, &h3, 0), orm::kOk);
  EXPECT_EQ(h3, 1);  // the lowest free handle again
  EXPECT_EQ(EngFileClose(h3), orm::kOk);
  EXPECT_EQ(EngFileClose(h2), orm::kOk);

  // Exists answers 1 or 0, unlike its neighbours, which return result codes.
  EXPECT_EQ(EngFileExists(path.c_str()), 1);
  EXPECT_EQ(EngFileDelete(path.c_str()), orm::kOk);
  EXPECT_EQ(EngFileExists(path.c_str()), 0);
  EXPECT_EQ(EngFileDelete(path.c_str()), orm::kEngFileNotFound);
}

// Each kind fails once, after the given number of successful calls, and the
// failing call moves nothing.
TEST_F(FilesTest, InjectedFailures) {
  TempDir dir;
  std::string path = dir.File("f.txt");
  WriteFile(path, "abcdef");
  uint16_t h = 0;
  ASSERT_EQ(EngFileOpen(path.c_str(), 16, &h, 0), orm::kOk);
  char buffer[4] = {'-', '-', '-', '-'};
  // A starting value other than 0 shows that a failing read sets done itself.
  uint16_t done = 9;
  int32_t position = 0;

  // A count of 1 lets one read pass and fails the second. The third succeeds again, since an
  // injected failure is used up once it has struck.
  EngHostFailFileIo(kFailRead, 1);
  EXPECT_EQ(EngFileRead(h, buffer, 2, &done), orm::kOk);
  EXPECT_EQ(EngFileRead(h, buffer + 2, 2, &done), orm::kEngIoError);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(buffer[2], '-');
  // Seeking 0 from the current position only reports it. It is still 2, so the failed read did not
  // advance the file.
  EXPECT_EQ(EngFileSeek(h, 0, 1, &position), orm::kOk);
  EXPECT_EQ(position, 2);
  EXPECT_EQ(EngFileRead(h, buffer + 2, 2, &done), orm::kOk);
  EXPECT_EQ(std::string(buffer, 4), "abcd");

  EngHostFailFileIo(kFailWrite, 0);
  EXPECT_EQ(EngFileWrite(h, "XY", 2, &done), orm::kEngIoError);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(EngFileWrite(h, "XY", 2, &done), orm::kOk);

  EngHostFailFileIo(kFailSeek, 0);
  EXPECT_EQ(EngFileSeek(h, 0, 0, &position), orm::kEngIoError);
  // Two reads of 2 bytes and one write of 2 leave the position at 6. The failed seek to the start
  // must not have changed that.
  EXPECT_EQ(EngFileSeek(h, 0, 1, &position), orm::kOk);
  EXPECT_EQ(position, 6);
  EXPECT_EQ(EngFileClose(h), orm::kOk);
  EXPECT_EQ(ReadFile(path), "abcdXY");

  // Opens and creates share one count: the read-only open uses up the one allowed success and the
  // create fails.
  EngHostFailFileIo(kFailOpen, 1);
  uint16_t h1 = 0, h2 = 0;
  EXPECT_EQ(EngFileOpenReadOnly(path.c_str(), 16, &h1, 0), orm::kOk);
  EXPECT_EQ(EngFileCreate(path.c_str(), &h2, 0), orm::kEngIoError);
  EXPECT_EQ(ReadFile(path), "abcdXY");  // the failed create truncated nothing
  EXPECT_EQ(EngFileClose(h1), orm::kOk);

  EngHostFailFileIo(kFailRead, 0);
  EngHostFailFileIo(kFailRead, -1);  // cancelled
  ASSERT_EQ(EngFileOpen(path.c_str(), 16, &h, 0), orm::kOk);
  EXPECT_EQ(EngFileRead(h, buffer, 1, &done), orm::kOk);
  EXPECT_EQ(EngFileClose(h), orm::kOk);
}

// All handles belong to this one process, yet they must conflict with each other. The lock
// therefore has to belong to the open file: an ordinary POSIX record lock belongs to the process
// and would let the second open through.
TEST_F(FilesTest, WriterLockFollowsTheShareBits) {
  TempDir dir;
  const std::string path = dir.File("t.txt");
  WriteFile(path, "abc");
  // Exclusive (0x10) and deny-write (0x20) opens take the writer lock; a
  // deny-none open (0x40) and a read-only open take none.
  uint16_t writer = 0, second = 0, reader = 0, plain = 0;
  ASSERT_EQ(EngFileOpen(path.c_str(), 0x10, &writer, 0), orm::kOk);
  EXPECT_EQ(EngFileOpen(path.c_str(), 0x10, &second, 0), orm::kWriterElsewhere);
  EXPECT_EQ(EngFileOpen(path.c_str(), 0x20, &second, 0), orm::kWriterElsewhere);
  ASSERT_EQ(EngFileOpen(path.c_str(), 0x40, &plain, 0), orm::kOk);
  ASSERT_EQ(EngFileOpenReadOnly(path.c_str(), 0x10, &reader, 0), orm::kOk);
  // The question is about other holders: the reader sees the writer's lock, but the writer does
  // not see its own.
  EXPECT_EQ(EngFileWriterElsewhere(reader), 1);
  EXPECT_EQ(EngFileWriterElsewhere(writer), 0);
  // A handle opened without the lock can ask for it later. It is refused while the writer is open
  // and succeeds once closing the writer has released the lock.
  EXPECT_EQ(EngFileLockWriter(plain), orm::kWriterElsewhere);
  EXPECT_EQ(EngFileClose(writer), orm::kOk);
  EXPECT_EQ(EngFileWriterElsewhere(reader), 0);
  EXPECT_EQ(EngFileLockWriter(plain), orm::kOk);
  EXPECT_EQ(EngFileWriterElsewhere(reader), 1);
  EXPECT_EQ(EngFileClose(plain), orm::kOk);
  EXPECT_EQ(EngFileClose(reader), orm::kOk);
}

TEST_F(FilesTest, StatusReserveTruncateAndSync) {
  TempDir dir;
  const std::string path = dir.File("t.txt");
  WriteFile(path, "0123456789");
  uint16_t h = 0;
  ASSERT_EQ(EngFileOpen(path.c_str(), 0x10, &h, 0), orm::kOk);
  uint32_t size = 0;
  // Starts at 1 so that the 0 expected below must come from the call.
  uint16_t gone = 1;
  ASSERT_EQ(EngFileStatus(h, &size, &gone), orm::kOk);
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(gone, 0);
  // Reserved room is no part of the file's length, during or after.
  EXPECT_EQ(EngFileReserve(h, 10, 1 << 20), orm::kOk);
  // The last argument may be null when the caller wants only the size.
  ASSERT_EQ(EngFileStatus(h, &size, nullptr), orm::kOk);
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(EngFileTruncate(h, 4), orm::kOk);
  EXPECT_EQ(EngFileSync(h), orm::kOk);
  EngHostFailFileIo(kFailSync, 0);
  EXPECT_EQ(EngFileSync(h), orm::kEngIoError);
  // A failed reservation reports kNoSpace, not the general I/O error that a failed sync gives.
  EngHostFailFileIo(kFailReserve, 0);
  EXPECT_EQ(EngFileReserve(h, 0, 4096), orm::kNoSpace);
  // On Linux an unlinked file lives on while a handle is open. Status therefore still succeeds,
  // and gone is the only sign that the name has vanished.
  ASSERT_EQ(::unlink(path.c_str()), 0);
  ASSERT_EQ(EngFileStatus(h, &size, &gone), orm::kOk);
  EXPECT_EQ(gone, 1);
  EXPECT_EQ(EngFileClose(h), orm::kOk);
  EXPECT_EQ(EngFileStatus(h, &size, &gone), orm::kEngBadHandle);
}

TEST_F(FilesTest, OpenFailsCleanlyWithoutMemory) {
  TempDir dir;
  std::string path = dir.File("m.txt");
  WriteFile(path, "m");
  // Count 0 fails the very next allocation and only that one, so the same open works when
  // repeated. The single live block afterwards shows that the failed attempt left none behind.
  EngHostFailAlloc(0);
  uint16_t h = 0;
  EXPECT_EQ(EngFileOpen(path.c_str(), 16, &h, 0), orm::kEngNoMemory);
  ASSERT_EQ(EngFileOpen(path.c_str(), 16, &h, 0), orm::kOk);
  EXPECT_EQ(EngHostLiveBlocks(), 1);  // an open file is a counted entry
  EXPECT_EQ(EngFileClose(h), orm::kOk);
}

TEST_F(FilesTest, TempNamesTakeTheLowestFreeNumber) {
  TempDir dir;
  auto make = [&](const std::string& name) { WriteFile(dir.File(name), ""); };
  // EngMakeTempName rewrites the path in place, in a buffer of 81 characters and the terminator.
  // The directory and its slash are cut off again for the comparison.
  auto temp = [&](const std::string& name) {
    char path[82];
    std::snprintf(path, sizeof path, "%s", dir.File(name).c_str());
    uint16_t result = EngMakeTempName(path);
    EXPECT_EQ(result, orm::kOk) << name;
    return std::string(path).substr(dir.path().size() + 1);
  };
  EXPECT_EQ(temp("TEMP000.txt"), "TEMP000.txt");
  make("TEMP000.txt");
  make("TEMP001.txt");
  make("TEMP003.txt");
  // The call creates no file: the next line gets TEMP002.txt again because nothing has taken the
  // name in between.
  EXPECT_EQ(temp("TEMP000.txt"), "TEMP002.txt");
  EXPECT_EQ(temp("TEMP005.txt"), "TEMP002.txt");  // the lowest, not the next
  EXPECT_EQ(temp("TEMP000"), "TEMP000");          // only the data file's own name counts
  for (int i = 0; i < 10; ++i) make("T" + std::to_string(i) + ".txt");
  EXPECT_EQ(temp("T0.txt"), "T10.txt");  // more digits when needed
  // The dot and digit in the directory part must not be taken for the name's own extension or
  // number.
  EXPECT_EQ(temp("a.1/NAME.txt"), "a.1/NAME.txt");
  make("NAME.txt");
  // A taken name without digits gets a number appended, starting at 1.
  EXPECT_EQ(temp("NAME.txt"), "NAME1.txt");
}

TEST_F(FilesTest, TempNameThatWouldNotFit) {
  TempDir dir;
  std::string base = dir.File("");
  // Six characters are kept for "99.txt", and the n's fill the rest up to exactly 81, the longest
  // path the buffer holds.
  std::string name = base + std::string(81 - base.size() - 6, 'n') + "99.txt";
  ASSERT_EQ(name.size(), 81u);
  WriteFile(name, "");
  // Every two-digit number from 00 to 99 is taken, so only a third digit could give a free name.
  for (int i = 0; i < 100; ++i) {
    std::string taken = name;
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02d", i);
    taken.replace(taken.size() - 6, 2, digits);
    WriteFile(taken, "");
  }
  char path[82];
  std::snprintf(path, sizeof path, "%s", name.c_str());
  EXPECT_EQ(EngMakeTempName(path), orm::kEngNameTooLong);  // 100 needs a 82nd character
  // On failure the caller's path is left as it was.
  EXPECT_EQ(std::string(path), name);
}

}  // namespace
}  // namespace enginetest
