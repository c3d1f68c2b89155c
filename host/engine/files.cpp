// Engine file services on POSIX descriptors.
//
// A handle is a small number (1, 2, ...) naming an entry of the file table;
// each entry is a counted block holding one open descriptor, so an unclosed
// file shows as a live block. Only regular files are opened. Tests can make
// one call of a kind (read, write, open, seek) fail through EngHostFailFileIo;
// the failing call transfers nothing.
#include "engine/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "engine/memory.h"
#include "orm/abi.h"
#include "orm/host_api.h"
#include "orm/result_codes.h"
#include "orm/services.h"

namespace engine {
namespace {

struct FileEntry {
  int fd;
};

constexpr uint16_t kMaxHandles = 1024;
FileEntry* gFiles[kMaxHandles + 1];  // index 0 unused

// Per kind (1 read, 2 write, 3 open, 4 seek): successful calls still to go
// before the injected failure, -1 when none is set.
int32_t gFailAfter[5] = {-1, -1, -1, -1, -1};

bool InjectedFailure(uint16_t kind) {
  int32_t& after = gFailAfter[kind];
  if (after < 0) return false;
  return after-- == 0;
}

FileEntry* Lookup(uint16_t handle) {
  return handle >= 1 && handle <= kMaxHandles ? gFiles[handle] : nullptr;
}

uint16_t ErrnoCode(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return orm::kEngFileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return orm::kEngAccessDenied;
    case EISDIR:
    case ENXIO:
    case ENODEV:
      return orm::kEngNotAFile;
    case ENAMETOOLONG:
      return orm::kEngNameTooLong;
    default:
      return orm::kEngIoError;
  }
}

// Opens `path` with `flags`, refusing anything that is not a regular file,
// and enters it in the file table.
uint16_t OpenFile(const char* path, int flags, uint16_t* handle) {
  if (path == nullptr || handle == nullptr) return orm::kEngBadArgument;
  if (InjectedFailure(kFailOpen)) return orm::kEngIoError;
  uint16_t free = 0;
  for (uint16_t h = 1; h <= kMaxHandles && free == 0; ++h)
    if (gFiles[h] == nullptr) free = h;
  if (free == 0) return orm::kEngIoError;
  auto* entry = New<FileEntry>();
  if (entry == nullptr) return orm::kEngNoMemory;

  // Non-blocking so that a FIFO or device does not hang the open before the
  // type check below refuses it.
  int fd;
  do {
    fd = ::open(path, flags | O_CLOEXEC | O_NONBLOCK, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    uint16_t code = ErrnoCode(errno);
    Delete(entry);
    return code;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    Delete(entry);
    return orm::kEngNotAFile;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  entry->fd = fd;
  gFiles[free] = entry;
  *handle = free;
  return orm::kOk;
}

}  // namespace

bool NameTaken(const char* path) {
  struct stat st;
  return ::lstat(path, &st) == 0;
}

}  // namespace engine

extern "C" {

ORM_EXPORT uint16_t EngFileOpen(const char* path, uint16_t, uint16_t* handle, uint16_t) {
  return engine::OpenFile(path, O_RDWR, handle);
}

ORM_EXPORT uint16_t EngFileOpenReadOnly(const char* path, uint16_t, uint16_t* handle, uint16_t) {
  return engine::OpenFile(path, O_RDONLY, handle);
}

ORM_EXPORT uint16_t EngFileCreate(const char* path, uint16_t* handle, uint16_t) {
  return engine::OpenFile(path, O_RDWR | O_CREAT | O_TRUNC, handle);
}

ORM_EXPORT uint16_t EngFileClose(uint16_t handle) {
  engine::FileEntry* entry = engine::Lookup(handle);
  if (entry == nullptr) return orm::kEngBadHandle;
  int result = ::close(entry->fd);
  engine::gFiles[handle] = nullptr;
  engine::Delete(entry);
  return result == 0 || errno == EINTR ? orm::kOk : orm::kEngIoError;
}

ORM_EXPORT uint16_t EngFileRead(uint16_t handle, void* buffer, uint16_t count, uint16_t* done) {
  if (done != nullptr) *done = 0;
  engine::FileEntry* entry = engine::Lookup(handle);
  if (entry == nullptr) return orm::kEngBadHandle;
  if (buffer == nullptr && count != 0) return orm::kEngBadArgument;
  if (engine::InjectedFailure(kFailRead)) return orm::kEngIoError;
  auto* out = static_cast<char*>(buffer);
  uint16_t total = 0;
  while (total < count) {
    ssize_t n = ::read(entry->fd, out + total, count - total);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (done != nullptr) *done = total;
      return orm::kEngIoError;
    }
    if (n == 0) break;
    total = static_cast<uint16_t>(total + n);
  }
  if (done != nullptr) *done = total;
  return orm::kOk;
}

ORM_EXPORT uint16_t EngFileWrite(uint16_t handle, const void* buffer, uint16_t count, uint16_t* done) {
  if (done != nullptr) *done = 0;
  engine::FileEntry* entry = engine::Lookup(handle);
  if (entry == nullptr) return orm::kEngBadHandle;
  if (buffer == nullptr && count != 0) return orm::kEngBadArgument;
  if (engine::InjectedFailure(kFailWrite)) return orm::kEngIoError;
  const auto* in = static_cast<const char*>(buffer);
  uint16_t total = 0;
  while (total < count) {
    ssize_t n = ::write(entry->fd, in + total, count - total);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (done != nullptr) *done = total;
      return orm::kEngIoError;
    }
    total = static_cast<uint16_t>(total + n);
  }
  if (done != nullptr) *done = total;
  return orm::kOk;
}

ORM_EXPORT uint16_t EngFileSeek(uint16_t handle, int32_t offset, uint16_t origin, int32_t* position) {
  engine::FileEntry* entry = engine::Lookup(handle);
  if (entry == nullptr) return orm::kEngBadHandle;
  static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (origin > 2) return orm::kEngBadArgument;
  if (engine::InjectedFailure(kFailSeek)) return orm::kEngIoError;
  off_t at = ::lseek(entry->fd, offset, kWhence[origin]);
  if (at < 0) return orm::kEngIoError;
  // The file is there, but its position has no 32-bit form.
  if (at > INT32_MAX) return orm::kFileTooLarge;
  if (position != nullptr) *position = static_cast<int32_t>(at);
  return orm::kOk;
}

ORM_EXPORT uint16_t EngFileDelete(const char* path) {
  if (path == nullptr) return orm::kEngBadArgument;
  return ::unlink(path) == 0 ? orm::kOk : engine::ErrnoCode(errno);
}

ORM_EXPORT uint16_t EngFileExists(const char* path) {
  return path != nullptr && engine::NameTaken(path) ? 1 : 0;
}

ORM_EXPORT void EngHostFailFileIo(uint16_t kind, int32_t after) {
  if (kind >= kFailRead && kind <= kFailSeek) engine::gFailAfter[kind] = after < 0 ? -1 : after;
}

}  // extern "C"
