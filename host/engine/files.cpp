// Engine file services on POSIX descriptors.
//
// A handle is a small number (1, 2, ...) naming an entry of the file table;
// each entry is a counted block holding one open descriptor, so an unclosed
// file shows as a live block. Only regular files are opened. Tests can make
// one call of a kind (read, write, open, seek, sync, reserve) fail through
// EngHostFailFileIo; the failing call transfers nothing. EngFileWriteAt
// writes several byte ranges with one pwritev; for the injected failures
// each range counts as one write.
//
// Several processes: an open for reading and writing whose mode asks to deny
// other writers (the share bits 0x10 exclusive or 0x20 deny write) takes the
// file's writer lock, an advisory write lock on one byte far beyond any data
// (an open file description lock, so that two opens conflict even within one
// process), and is refused with kWriterElsewhere while another open holds
// it. Readers take no lock: they may ask whether a writer is at work. A file
// system without locks opens without one.
#include "engine/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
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

// Reads and writes go to the entry's own position with pread and pwrite, so
// that a seek to a known offset costs no system call.
struct FileEntry {
  int fd = -1;
  bool reserved = false;   // room was reserved beyond the end: give it back at close
  uint32_t unflushed = 0;  // bytes written since the kernel was last asked to write them out
  off_t position = 0;      // where the next read or write goes
};

// Bytes written after which the kernel is asked to start writing them out,
// so that a sync at the end waits for little more than the last of them.
constexpr uint32_t kWriteOutStep = 4u << 20;

// The byte the writer lock covers: beyond any offset a 32-bit data length
// reaches, so it never meets a byte lock another program takes on the data.
constexpr off_t kWriterLockByte = off_t{1} << 40;
constexpr uint16_t kShareBits = 0x70;
constexpr uint16_t kShareExclusive = 0x10;
constexpr uint16_t kShareDenyWrite = 0x20;

constexpr uint16_t kMaxHandles = 1024;
FileEntry* gFiles[kMaxHandles + 1];  // index 0 unused

// Per kind (1 read, 2 write, 3 open, 4 seek): successful calls still to go
// before the injected failure, -1 when none is set.
int32_t gFailAfter[kFailReserve + 1] = {-1, -1, -1, -1, -1, -1, -1};

// Counts bytes written; every kWriteOutStep of them the kernel is asked to
// start writing the file out.
void NoteWritten(FileEntry* entry, size_t count) {
  entry->unflushed += static_cast<uint32_t>(count);
  if (entry->unflushed >= kWriteOutStep) {
    entry->unflushed = 0;
    ::sync_file_range(entry->fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  }
}

constexpr uint16_t kMaxPieces = 8;  // byte ranges of one EngFileWriteAt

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
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return orm::kNoSpace;
    default:
      return orm::kEngIoError;
  }
}

struct flock WriterLock(short type) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = kWriterLockByte;
  lock.l_len = 1;
  return lock;
}

// Takes the writer lock: kOk, or kWriterElsewhere when another open holds it.
// Open file description locks where the kernel has them, else process locks.
uint16_t TakeWriterLock(int fd) {
  struct flock lock = WriterLock(F_WRLCK);
  int result = ::fcntl(fd, F_OFD_SETLK, &lock);
  if (result != 0 && errno == EINVAL) {
    lock = WriterLock(F_WRLCK);
    result = ::fcntl(fd, F_SETLK, &lock);
  }
  if (result == 0) return orm::kOk;
  if (errno == EAGAIN || errno == EACCES) return orm::kWriterElsewhere;
  return orm::kOk;  // no locks on this file system
}

bool WriterElsewhere(int fd) {
  struct flock lock = WriterLock(F_WRLCK);
  int result = ::fcntl(fd, F_OFD_GETLK, &lock);
  if (result != 0 && errno == EINVAL) {
    lock = WriterLock(F_WRLCK);
    result = ::fcntl(fd, F_GETLK, &lock);
  }
  return result == 0 && lock.l_type != F_UNLCK;
}

// Opens `path` with `flags`, refusing anything that is not a regular file,
// and enters it in the file table; `lock` takes the writer lock.
uint16_t OpenFile(const char* path, int flags, uint16_t* handle, bool lock = false) {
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
  if (lock) {
    uint16_t code = TakeWriterLock(fd);
    if (code != orm::kOk) {
      ::close(fd);
      Delete(entry);
      return code;
    }
  }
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

ORM_EXPORT uint16_t EngFileOpen(const char* path, uint16_t mode, uint16_t* handle, uint16_t) {
  const uint16_t share = mode & engine::kShareBits;
  const bool lock = share == engine::kShareExclusive || share == engine::kShareDenyWrite;
  return engine::OpenFile(path, O_RDWR, handle, lock);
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
  // Room reserved beyond the end goes back to the file system; cutting the
  // file at its own length changes no byte.
  struct stat st;
  if (entry->reserved && ::fstat(entry->fd, &st) == 0) {
    int ignored = ::ftruncate(entry->fd, st.st_size);
    (void)ignored;
  }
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
    ssize_t n = ::pread(entry->fd, out + total, count - total, entry->position + total);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      entry->position += total;
      if (done != nullptr) *done = total;
      return orm::kEngIoError;
    }
    if (n == 0) break;
    total = static_cast<uint16_t>(total + n);
  }
  entry->position += total;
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
    ssize_t n = ::pwrite(entry->fd, in + total, count - total, entry->position + total);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      entry->position += total;
      if (done != nullptr) *done = total;
      return n < 0 ? engine::ErrnoCode(errno) : orm::kEngIoError;
    }
    total = static_cast<uint16_t>(total + n);
  }
  entry->position += total;
  if (done != nullptr) *done = total;
  engine::NoteWritten(entry, total);
  return orm::kOk;
}

ORM_EXPORT uint16_t EngFileWriteAt(uint16_t handle, uint32_t offset, const void* const* bytes,
                                   const uint32_t* counts, uint16_t pieces) {
  engine::FileEntry* entry = engine::Lookup(handle);
  if (entry == nullptr) return orm::kEngBadHandle;
  if (pieces > engine::kMaxPieces || (pieces != 0 && (bytes == nullptr || counts == nullptr)))
    return orm::kEngBadArgument;
  iovec parts[engine::kMaxPieces];
  int used = 0;
  size_t total = 0;
  for (uint16_t i = 0; i < pieces; ++i) {
    if (counts[i] == 0) continue;
    if (bytes[i] == nullptr) return orm::kEngBadArgument;
    parts[used++] = {const_cast<void*>(bytes[i]), counts[i]};
    total += counts[i];
  }
  // For the injected failures each piece counts as one write: the pieces
  // before the failing one are written, it and the rest are not.
  bool injected = false;
  for (int i = 0; i < used && !injected; ++i) {
    if (!engine::InjectedFailure(kFailWrite)) continue;
    injected = true;
    total = 0;
    for (int k = 0; k < i; ++k) total += parts[k].iov_len;
    used = i;
  }
  // A short write goes on from where it stopped.
  iovec* part = parts;
  off_t at = offset;
  for (size_t left = total; left != 0;) {
    ssize_t n = ::pwritev(entry->fd, part, used - static_cast<int>(part - parts), at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      entry->position = at;
      return n < 0 ? engine::ErrnoCode(errno) : orm::kEngIoError;
    }
    at += n;
    left -= static_cast<size_t>(n);
    for (auto m = static_cast<size_t>(n); m != 0 && part < parts + used;) {
      if (m < part->iov_len) {
        part->iov_base = static_cast<char*>(part->iov_base) + m;
        part->iov_len -= m;
        m = 0;
      } else {
        m -= part->iov_len;
        ++part;
      }
    }
  }
  entry->position = at;
  engine::NoteWritten(entry, total);
  return injected ? orm::kEngIoError : orm::kOk;
}

ORM_EXPORT uint16_t EngFileSeek(uint16_t handle, int32_t offset, uint16_t origin, int32_t* position) {
  engine::FileEntry* entry = engine::Lookup(handle);
  if (entry == nullptr) return orm::kEngBadHandle;
  static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (origin > 2) return orm::kEngBadArgument;
  if (engine::InjectedFailure(kFailSeek)) return orm::kEngIoError;
  off_t at = 0;
  if (kWhence[origin] == SEEK_END) {
    at = ::lseek(entry->fd, offset, SEEK_END);
  } else {
    at = (kWhence[origin] == SEEK_SET ? 0 : entry->position) + offset;
  }
  if (at < 0) return orm::kEngIoError;
  entry->position = at;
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

ORM_EXPORT uint16_t EngFileStatus(uint16_t handle, uint32_t* size, uint16_t* gone) {
  engine::FileEntry* entry = engine::Lookup(handle);
  if (entry == nullptr) return orm::kEngBadHandle;
  struct stat st;
  if (::fstat(entry->fd, &st) != 0) return orm::kEngIoError;
  if (size != nullptr) *size = st.st_size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(st.st_size);
  // Deleted, or replaced by a rename over its name: no name is left.
  if (gone != nullptr) *gone = st.st_nlink == 0 ? 1 : 0;
  return orm::kOk;
}

ORM_EXPORT uint16_t EngFileReserve(uint16_t handle, uint32_t offset, uint32_t length) {
  engine::FileEntry* entry = engine::Lookup(handle);
  if (entry == nullptr) return orm::kEngBadHandle;
  if (engine::InjectedFailure(kFailReserve)) return orm::kNoSpace;
  if (length == 0) return orm::kOk;
  int result;
  do {
    result = ::fallocate(entry->fd, FALLOC_FL_KEEP_SIZE, offset, length);
  } while (result != 0 && errno == EINTR);
  if (result == 0) {
    entry->reserved = true;
    return orm::kOk;
  }
  // A file system that cannot reserve leaves the check to the write.
  if (errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL) return orm::kOk;
  return engine::ErrnoCode(errno);
}

ORM_EXPORT uint16_t EngFileTruncate(uint16_t handle, uint32_t size) {
  engine::FileEntry* entry = engine::Lookup(handle);
  if (entry == nullptr) return orm::kEngBadHandle;
  int result;
  do {
    result = ::ftruncate(entry->fd, size);
  } while (result != 0 && errno == EINTR);
  return result == 0 ? orm::kOk : engine::ErrnoCode(errno);
}

ORM_EXPORT uint16_t EngFileSync(uint16_t handle) {
  engine::FileEntry* entry = engine::Lookup(handle);
  if (entry == nullptr) return orm::kEngBadHandle;
  if (engine::InjectedFailure(kFailSync)) return orm::kEngIoError;
  int result;
  do {
    result = ::fdatasync(entry->fd);
  } while (result != 0 && errno == EINTR);
  return result == 0 ? orm::kOk : engine::ErrnoCode(errno);
}

ORM_EXPORT uint16_t EngFileWriterElsewhere(uint16_t handle) {
  engine::FileEntry* entry = engine::Lookup(handle);
  return entry != nullptr && engine::WriterElsewhere(entry->fd) ? 1 : 0;
}

ORM_EXPORT uint16_t EngFileLockWriter(uint16_t handle) {
  engine::FileEntry* entry = engine::Lookup(handle);
  return entry != nullptr ? engine::TakeWriterLock(entry->fd) : orm::kEngBadHandle;
}

ORM_EXPORT void EngHostFailFileIo(uint16_t kind, int32_t after) {
  if (kind >= kFailRead && kind <= kFailReserve) engine::gFailAfter[kind] = after < 0 ? -1 : after;
}

}  // extern "C"
