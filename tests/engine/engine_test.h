// Shared pieces of the engine tests: a fixture that fails a test which leaves
// counted blocks behind, and a temporary directory removed at the end.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "orm/host_api.h"
#include "orm/result_codes.h"
#include "orm/services.h"

namespace enginetest {

class EngineTest : public ::testing::Test {
 protected:
  void TearDown() override {
    EngHostFailAlloc(-1);
    EXPECT_EQ(EngHostLiveBlocks(), 0) << "counted blocks left behind";
  }
};

class TempDir {
 public:
  TempDir() {
    std::string pattern = "/tmp/ormix-test-XXXXXX";
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace enginetest
