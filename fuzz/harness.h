// What every fuzz target shares: the driver loaded once the way the engine
// loads it, a database over a directory of its own (in memory where the
// machine has /dev/shm), files written there for each input, and the check
// that an input leaves no block allocated. A finding stops the run with a
// message and abort(), so that libFuzzer keeps the input.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "orm/host_api.h"
#include "orm/records.h"
#include "orm/result_codes.h"
#include "orm/tables.h"

namespace fuzz {

[[noreturn]] inline void Finding(const char* what) {
  std::fprintf(stderr, "finding: %s\n", what);
  std::abort();
}

// Reads the input front to back: small numbers first, the rest as bytes.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint16_t Word() { return static_cast<uint16_t>(Byte() | Byte() << 8); }
  std::string_view Bytes(size_t count) {
    count = std::min(count, size_ - at_);
    std::string_view out(reinterpret_cast<const char*>(data_) + at_, count);
    at_ += count;
    return out;
  }
  std::string_view Rest() { return Bytes(size_ - at_); }
  bool Empty() const { return at_ >= size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

class Harness {
 public:
  static Harness& Get() {
    static Harness harness;
    return harness;
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  void Write(const std::string& name, std::string_view bytes) const {
    std::FILE* f = std::fopen(Path(name).c_str(), "wb");
    if (f == nullptr) Finding("cannot write a file of the input");
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  void Remove(const std::string& name) const { ::unlink(Path(name).c_str()); }

  uint16_t Open(const std::string& name, const char* type, uint16_t translationMode,
                orm::CursorObject** cursor, uint16_t openMode = 0) {
    *cursor = nullptr;
    const std::string path = Path(name);
    return driver_->ops->openTable(driver_, database_, path.c_str(), type, nullptr, nullptr, 0, openMode, 1,
                                   translationMode, 0, cursor);
  }
  static void Close(orm::CursorObject* cursor) {
    if (cursor != nullptr) cursor->ops->close(cursor);
  }
  // Every block an input allocated must be free again when it is done.
  void CheckNoLeak() const {
    if (EngHostLiveBlocks() != live_) Finding("blocks left allocated");
  }

 private:
  Harness() {
    const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    dir_ = std::string(base) + "/ormflt-fuzz-" + std::to_string(::getpid());
    std::string command = "mkdir -p " + dir_;
    if (std::system(command.c_str()) != 0) Finding("cannot make the directory");
    if (EngHostDriverLoad(ORM_LIB_DIR "/libormflt01.so", &driver_) != orm::kOk) Finding("driver not loaded");
    if (EngHostDatabaseOpen(dir_.c_str(), &database_) != orm::kOk) Finding("no database");
    live_ = EngHostLiveBlocks();
    // The directory goes at exit; the harness itself may be gone by then.
    static char removal[512];
    std::snprintf(removal, sizeof removal, "rm -rf %s", dir_.c_str());
    std::atexit([] {
      if (std::system(removal) != 0) std::fprintf(stderr, "directory left behind\n");
    });
  }

  std::string dir_;
  orm::DriverObject* driver_ = nullptr;
  orm::EngineDatabase* database_ = nullptr;
  int32_t live_ = 0;
};

// The record buffer size of a cursor.
inline uint16_t RecordSize(orm::CursorObject* cursor) {
  orm::CursorProperties props{};
  cursor->ops->getProperties(cursor, &props);
  return props.recordBufferSize;
}

inline uint16_t FieldCount(orm::CursorObject* cursor) {
  orm::CursorProperties props{};
  cursor->ops->getProperties(cursor, &props);
  return props.fieldCount;
}

}  // namespace fuzz
