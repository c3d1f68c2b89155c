// The driver among other processes, driven as the engine drives it: a second
// writer is refused while readers go on and never see a torn line; a writer
// killed after a flush keeps every record it flushed and leaves no torn
// one; a full file system is answered by the insert that meets it; a file
// cut short or deleted under an open cursor is answered, not read or
// written blindly.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "orm/host_api.h"
#include "orm/records.h"
#include "orm/result_codes.h"
#include "orm/tables.h"

namespace {

using orm::CursorObject;

// One field of 8 characters: lines of 10 bytes with CR LF.
const char* kSchema = "[T]\r\nFiletype=Fixed\r\nField1=N,Char,08,00,00\r\n";

std::string Record(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "%08d", i);
  return text;
}

// A one-way pipe between the test and a child process.
class Channel {
 public:
  Channel() { EXPECT_EQ(::pipe(fds_), 0); }
  ~Channel() {
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  void Send(int value) const { EXPECT_EQ(::write(fds_[1], &value, sizeof value), ssize_t{sizeof value}); }
  int Receive() const {
    int value = -1;
    return ::read(fds_[0], &value, sizeof value) == ssize_t{sizeof value} ? value : -1;
  }

 private:
  int fds_[2] = {-1, -1};
};

// Runs `body` in a child process, which ends with its result.
pid_t Spawn(const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  return pid;
}

// The child's exit status, or 128 + the signal that ended it.
int Reap(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class Processes : public testing_support::DriverFixture {
 protected:
  uint16_t OpenPath(const std::string& path, CursorObject** cursor, uint16_t openMode = 0) {
    return driver_->ops->openTable(driver_, database_, path.c_str(), "FLATFILE", nullptr, nullptr, 0,
                                   openMode, 1, 0, 0, cursor);
  }
  static uint16_t Insert(CursorObject* c, int i) {
    char record[10];
    std::memcpy(record, Record(i).data(), 8);
    return c->ops->insertRecord(c, 0, record, 0, nullptr);
  }
  static uint16_t Flush(CursorObject* c) { return c->ops->setProperty(c, orm::kCursorPropertyFlush, 0, 0); }
  // Every record's text, forwards; `last` gets the failure that ended it.
  static std::vector<std::string> Records(CursorObject* c, uint16_t* last = nullptr) {
    std::vector<std::string> out;
    char record[10];
    c->ops->setToBeginning(c);
    for (;;) {
      const uint16_t code = c->ops->nextRecord(c, 0, record, nullptr);
      if (code != orm::kOk) {
        if (last != nullptr) *last = code;
        return out;
      }
      out.emplace_back(record, 8);
    }
  }
  // True when the records are 0, 1, ... in order, each whole.
  static bool Sequence(const std::vector<std::string>& records) {
    for (size_t i = 0; i < records.size(); ++i)
      if (records[i] != Record(static_cast<int>(i))) return false;
    return true;
  }
  std::vector<std::string> ReadTable(const std::string& path) {
    CursorObject* c = nullptr;
    EXPECT_EQ(OpenPath(path, &c, 1), orm::kOk);
    if (c == nullptr) return {};
    uint16_t last = 0;
    std::vector<std::string> records = Records(c, &last);
    EXPECT_EQ(last, orm::kEndOfTable);
    EXPECT_EQ(Close(c), orm::kOk);
    return records;
  }
  std::string MakeTable(const std::string& data = "") {
    dir_.Write("t.sch", kSchema);
    return dir_.Write("t.txt", data);
  }
};

TEST_F(Processes, ASecondWriterIsRefusedAndReadersSeeOnlyWholeRecords) {
  const std::string path = MakeTable();
  Channel progress, go;
  // The writer's cache is small, so its records reach the file block by
  // block while it works.
  EngHostSetCacheBlocks(2);
  const pid_t writer = Spawn([&] {
    CursorObject* c = nullptr;
    if (OpenPath(path, &c) != orm::kOk) return 1;
    for (int i = 0; i < 3000; ++i) {
      if (Insert(c, i) != orm::kOk) return 2;
      if (i % 500 == 499) {
        progress.Send(i);
        if (go.Receive() != 1) return 3;
      }
    }
    progress.Send(-2);
    if (go.Receive() != 1) return 3;
    return Close(c) == orm::kOk ? 0 : 4;
  });
  EngHostSetCacheBlocks(64);
  size_t seen = 0;
  for (int step = progress.Receive(); step != -2; step = progress.Receive()) {
    ASSERT_GE(step, 0) << "the writer stopped";
    CursorObject* second = nullptr;
    EXPECT_EQ(OpenPath(path, &second), orm::kFileInUse);
    EXPECT_EQ(EngHostLastError(nullptr, 0), orm::kWriterElsewhere);
    // What a reader sees are whole records, more of them as the writer goes on.
    const std::vector<std::string> records = ReadTable(path);
    EXPECT_TRUE(Sequence(records)) << "after record " << step;
    EXPECT_GE(records.size(), seen);
    EXPECT_LE(records.size(), static_cast<size_t>(step) + 1);
    seen = records.size();
    go.Send(1);
  }
  go.Send(1);
  EXPECT_EQ(Reap(writer), 0);
  EXPECT_EQ(ReadTable(path).size(), 3000u);
  // With the writer gone, writing is open again.
  CursorObject* c = nullptr;
  ASSERT_EQ(OpenPath(path, &c), orm::kOk);
  EXPECT_EQ(Insert(c, 3000), orm::kOk);
  EXPECT_EQ(Close(c), orm::kOk);
}

TEST_F(Processes, AWriterKilledAfterAFlushKeepsWhatItFlushed) {
  const std::string path = MakeTable();
  Channel progress;
  EngHostSetCacheBlocks(4);
  const pid_t writer = Spawn([&] {
    CursorObject* c = nullptr;
    if (OpenPath(path, &c) != orm::kOk) return 1;
    int i = 0;
    for (; i < 1000; ++i)
      if (Insert(c, i) != orm::kOk) return 2;
    if (Flush(c) != orm::kOk) return 3;
    progress.Send(i);
    // Then on and on, until killed; blocks go out as the cache fills.
    for (;; ++i) {
      if (Insert(c, i) != orm::kOk) return 4;
      if (i % 700 == 0) progress.Send(i);
    }
  });
  EngHostSetCacheBlocks(64);
  ASSERT_EQ(progress.Receive(), 1000);
  for (int n = 0; n < 5; ++n) ASSERT_GT(progress.Receive(), 1000);
  ::kill(writer, SIGKILL);
  EXPECT_EQ(Reap(writer), 128 + SIGKILL);

  const std::string bytes = dir_.Read("t.txt");
  ASSERT_GE(bytes.size(), 10000u);
  EXPECT_TRUE(bytes.ends_with("\r\n\x1A") || bytes.ends_with("\r\n")) << "a torn last line";
  const std::vector<std::string> records = ReadTable(path);
  EXPECT_GE(records.size(), 1000u);
  EXPECT_TRUE(Sequence(records));
}

// A tmpfs of 64 KB mounted in a mount namespace of the child's own, where
// the child is root; -1 when this machine allows none.
int MountSmallFileSystem(const std::string& where) {
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return -1;
  std::ofstream("/proc/self/setgroups") << "deny";
  std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
  std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return -1;
  return ::mount("tmpfs", where.c_str(), "tmpfs", 0, "size=64k") == 0 ? 0 : -1;
}

TEST_F(Processes, AFullFileSystemIsAnsweredByTheInsertThatMeetsIt) {
  const std::string where = dir_.File("small");
  std::filesystem::create_directory(where);
  const std::string path = where + "/t.txt";
  Channel result;
  const pid_t child = Spawn([&] {
    if (MountSmallFileSystem(where) != 0) return 77;
    std::ofstream(where + "/t.sch", std::ios::binary) << kSchema;
    std::ofstream(path, std::ios::binary).flush();
    CursorObject* c = nullptr;
    if (OpenPath(path, &c) != orm::kOk) return 1;
    int i = 0;
    uint16_t code = orm::kOk;
    while ((code = Insert(c, i)) == orm::kOk) ++i;
    result.Send(code);
    result.Send(i);
    // A batch that meets the limit writes whole runs and counts them.
    std::string batch;
    for (int k = 0; k < 3000; ++k) batch += Record(i + k) + "\r\n";
    uint32_t count = 3000;
    result.Send(c->ops->writeRecords(c, &count, batch.data(), nullptr));
    result.Send(static_cast<int>(count));
    result.Send(Close(c));
    // What the file holds, read back in the namespace that sees it.
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    result.Send(static_cast<int>(bytes.size()));
    result.Send(bytes.ends_with("\r\n\x1A") ? 1 : 0);
    return 0;
  });
  const int status = Reap(child);
  if (status == 77) GTEST_SKIP() << "no small file system can be mounted here";
  ASSERT_EQ(status, 0);
  const int code = result.Receive();
  const int inserted = result.Receive();
  EXPECT_EQ(code, orm::kNoSpace);
  EXPECT_GT(inserted, 1000);
  EXPECT_EQ(result.Receive(), orm::kNoSpace);
  const int batched = result.Receive();
  EXPECT_EQ(result.Receive(), orm::kOk) << "close";
  // Every record that was accepted is in the file, whole, and no other.
  EXPECT_EQ(result.Receive(), (inserted + batched) * 10 + 1);
  EXPECT_EQ(result.Receive(), 1);
}

TEST_F(Processes, AFullFileSystemLeavesTheTableAsItWas) {
  // The same without a small file system: the engine refuses the room. The
  // next block is the last of a run of reserved blocks, so the room wanted
  // and the room reserved ahead are the same, and one refusal is enough.
  std::string data;
  for (int i = 0; i < 6145; ++i) data += Record(i) + "\r\n";
  const std::string path = MakeTable(data);
  CursorObject* c = nullptr;
  ASSERT_EQ(OpenPath(path, &c), orm::kOk);
  EngHostFailFileIo(kFailReserve, 0);
  EXPECT_EQ(Insert(c, 6145), orm::kNoSpace);
  EXPECT_EQ(Insert(c, 6145), orm::kOk);
  EXPECT_EQ(Close(c), orm::kOk);
  const std::vector<std::string> records = ReadTable(path);
  EXPECT_EQ(records.size(), 6146u);
  EXPECT_TRUE(Sequence(records));
}

TEST_F(Processes, AFileChangedUnderAnOpenCursorIsAnswered) {
  std::string data;
  for (int i = 0; i < 2000; ++i) data += Record(i) + "\r\n";
  struct Case {
    const char* what;
    std::function<void(const std::string&)> change;
    uint16_t code;
  } cases[] = {
      {"cut to nothing", [](const std::string& p) { ASSERT_EQ(::truncate(p.c_str(), 0), 0); },
       orm::kFileShrunk},
      {"cut short", [](const std::string& p) { ASSERT_EQ(::truncate(p.c_str(), 6830), 0); },
       orm::kFileShrunk},
      {"deleted", [](const std::string& p) { ASSERT_EQ(::unlink(p.c_str()), 0); }, orm::kFileReplaced},
  };
  // A small cache, so that reading on soon needs blocks from the file.
  EngHostSetCacheBlocks(4);
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    const std::string path = MakeTable(data);
    CursorObject* c = nullptr;
    ASSERT_EQ(OpenPath(path, &c), orm::kOk);
    char record[10];
    for (int i = 0; i < 682; ++i) ASSERT_EQ(c->ops->nextRecord(c, 0, record, nullptr), orm::kOk);
    t.change(path);
    // Reading on reaches blocks not cached yet, and an insert checks first.
    uint16_t code = orm::kOk;
    for (int i = 682; i < 2000 && code == orm::kOk; ++i) {
      code = c->ops->nextRecord(c, 0, record, nullptr);
      if (code == orm::kOk) {
        EXPECT_EQ(std::string(record, 8), Record(i));
      }
    }
    EXPECT_EQ(code, t.code);
    EXPECT_EQ(Insert(c, 2000), t.code);
    EXPECT_EQ(Close(c), orm::kOk);
    if (dir_.Exists("t.txt")) {
      EXPECT_LE(dir_.Read("t.txt").size(), 6830u) << "nothing written";
    }
  }
  EngHostSetCacheBlocks(64);
}

}  // namespace
