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
#include "temp_dir.h"

namespace enginetest {

class EngineTest : public ::testing::Test {
 protected:
  void TearDown() override {
    EngHostFailAlloc(-1);
    EXPECT_EQ(EngHostLiveBlocks(), 0) << "counted blocks left behind";
  }
};

using testing_support::TempDir;

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace enginetest
