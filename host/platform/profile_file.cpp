// File access for profile files: reading a whole file, and replacing one
// through a temporary file and a rename so that a failed write leaves the old
// file untouched. The new file keeps the old one's permission bits; a
// symbolic link is followed, so the file it points at is the one replaced.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "platform/profile_format.h"

namespace platform::profile {
namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now, reporting the result (a late write error shows here).
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The file a write replaces: the target of a symbolic link, else the path.
std::string ResolvedTarget(const char* path) {
  struct stat st;
  if (::lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = ::realpath(path, nullptr)) {
      std::string target(real);
      std::free(real);
      return target;
    }
  }
  return path;
}

}  // namespace

bool ReadWholeFile(const char* path, std::string* content) {
  // Without O_NONBLOCK the open of a FIFO would wait for a writer for ever;
  // anything but a regular file is refused right after the open.
  FileDescriptor fd(::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return false;
  struct stat st;
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  content->resize(static_cast<size_t>(st.st_size));
  size_t done = 0;
  for (;;) {
    if (done == content->size()) content->resize(done + 4096);  // the file may have grown
    const ssize_t n = ::read(fd.get(), content->data() + done, content->size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  content->resize(done);
  return true;
}

bool PathIsAbsent(const char* path) {
  struct stat st;
  return ::stat(path, &st) != 0 && errno == ENOENT;
}

bool ReplaceFile(const char* path, std::string_view content) {
  const std::string target = ResolvedTarget(path);
  struct stat old;
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && (!S_ISREG(old.st_mode) || ::access(target.c_str(), W_OK) != 0)) return false;

  static std::atomic<unsigned> serial{0};
  const std::string temp =
      target + ".~" + std::to_string(::getpid()) + "-" + std::to_string(serial.fetch_add(1));
  FileDescriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (fd.get() < 0) return false;
  bool ok = WriteAll(fd.get(), content);
  if (ok && exists) ok = ::fchmod(fd.get(), old.st_mode & 07777) == 0;
  ok = fd.Close() && ok;
  if (ok) ok = ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace platform::profile
