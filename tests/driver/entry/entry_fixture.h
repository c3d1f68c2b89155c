// What the driver tests share: the real driver module loaded through the
// engine's host API, the driver's entries found by name, the client's
// context block, and little-endian byte images for descriptor checks.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "orm/host_api.h"
#include "orm/result_codes.h"
#include "orm/services.h"
#include "orm/tables.h"
#include "orm/type_codes.h"

inline constexpr const char* kDriverPath = ORM_LIB_DIR "/libormflt01.so";

// The driver loaded as the engine loads it, and shut down at the end; the
// engine's live blocks must be back where they were.
class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    baseline_ = EngHostLiveBlocks();
    ASSERT_EQ(EngHostDriverLoad(kDriverPath, &driver_), orm::kOk);
    ASSERT_NE(driver_, nullptr);
  }
  void TearDown() override {
    if (driver_ != nullptr) {
      EXPECT_EQ(EngHostDriverUnload(driver_), orm::kOk);
    }
    EXPECT_EQ(EngHostLiveBlocks(), baseline_);
  }
  const orm::DriverOpsTable& ops() const { return *driver_->ops; }

  orm::DriverObject* driver_ = nullptr;
  int32_t baseline_ = 0;
};

// A handle on the loaded driver module, for its exports by name.
class DriverModule {
 public:
  DriverModule() : handle_(::dlopen(kDriverPath, RTLD_NOW | RTLD_LOCAL)) {}
  DriverModule(const DriverModule&) = delete;
  DriverModule& operator=(const DriverModule&) = delete;
  ~DriverModule() {
    if (handle_ != nullptr) ::dlclose(handle_);
  }
  template <typename F>
  F Find(const char* name) const {
    return reinterpret_cast<F>(::dlsym(handle_, name));
  }

 private:
  void* handle_;
};

// The current client's settings, put back as they were at the end.
class ClientSettings {
 public:
  static constexpr size_t kDate = 1021, kTime = 1034;
  ClientSettings() : block_(static_cast<uint8_t*>(EngCurrentContext())) {
    std::memcpy(saved_, block_, sizeof saved_);
  }
  ClientSettings(const ClientSettings&) = delete;
  ClientSettings& operator=(const ClientSettings&) = delete;
  ~ClientSettings() { std::memcpy(block_, saved_, sizeof saved_); }

  void SetDateSeparator(const char* text) { std::strncpy(reinterpret_cast<char*>(block_ + kDate), text, 4); }
  // 12-hour flag, morning and afternoon texts (at most 5 characters each,
  // or 6 without their NUL), milliseconds shown.
  void SetTime(bool twelveHour, const std::string& am, const std::string& pm, bool milliseconds) {
    block_[kTime + 1] = twelveHour;
    std::memset(block_ + kTime + 2, 0, 12);
    std::memcpy(block_ + kTime + 2, am.data(), am.size());
    std::memcpy(block_ + kTime + 8, pm.data(), pm.size());
    block_[kTime + 15] = milliseconds;
  }

 private:
  uint8_t* block_;
  uint8_t saved_[1050];
};

// A byte image built field by field, for comparing a record byte for byte.
class ByteImage {
 public:
  explicit ByteImage(size_t size) : bytes_(size, 0) {}
  ByteImage& Word(size_t offset, uint16_t value) {
    bytes_.at(offset) = static_cast<uint8_t>(value);
    bytes_.at(offset + 1) = static_cast<uint8_t>(value >> 8);
    return *this;
  }
  ByteImage& Text(size_t offset, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) bytes_.at(offset + i) = static_cast<uint8_t>(text[i]);
    return *this;
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

template <typename Record>
std::vector<uint8_t> BytesOf(const Record& record) {
  const auto* p = reinterpret_cast<const uint8_t*>(&record);
  return std::vector<uint8_t>(p, p + sizeof record);
}
