// EngHostDriverLoad and EngHostDriverUnload with a stand-in driver module.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>

#include "engine_test.h"
#include "orm/tables.h"

namespace enginetest {
namespace {

using DriverLoadTest = EngineTest;

TEST_F(DriverLoadTest, LoadCallsInitAndUnloadCallsShutdown) {
  // Holding the module open keeps its counters readable after the unload.
  void* module = ::dlopen(FAKE_DRIVER_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << ::dlerror();
  auto* inits = static_cast<int*>(::dlsym(module, "gFakeInitCalls"));
  auto* zeroArgs = static_cast<int*>(::dlsym(module, "gFakeInitArgsWereZero"));
  auto* shutdowns = static_cast<int*>(::dlsym(module, "gFakeShutdownCalls"));
  ASSERT_TRUE(inits != nullptr && zeroArgs != nullptr && shutdowns != nullptr);

  orm::DriverObject* driver = nullptr;
  ASSERT_EQ(EngHostDriverLoad(FAKE_DRIVER_PATH, &driver), orm::kOk);
  ASSERT_NE(driver, nullptr);
  EXPECT_EQ(*inits, 1);
  EXPECT_EQ(*zeroArgs, 1);
  EXPECT_STREQ(driver->typeName, "FLATFILE");
  EXPECT_EQ(*shutdowns, 0);
  EXPECT_EQ(EngHostDriverUnload(driver), orm::kNotPossible);  // slot 8's own result
  EXPECT_EQ(*shutdowns, 1);
  EXPECT_EQ(EngHostDriverUnload(driver), orm::kEngBadHandle);  // already unloaded
  EXPECT_EQ(*shutdowns, 1);
  ::dlclose(module);
}

TEST_F(DriverLoadTest, LoadFailures) {
  orm::DriverObject* driver = nullptr;
  EXPECT_EQ(EngHostDriverLoad("/nonexistent/libnothing.so", &driver), orm::kLibraryNotFound);
  EXPECT_EQ(driver, nullptr);
  // The engine library itself has no FLATFILEINIT.
  std::string engine = std::string(ORM_LIB_DIR) + "/libormix01.so";
  EXPECT_EQ(EngHostDriverLoad(engine.c_str(), &driver), orm::kMissingOrdinal);
  EXPECT_EQ(driver, nullptr);
  EXPECT_EQ(EngHostDriverUnload(nullptr), orm::kEngBadArgument);
}

}  // namespace
}  // namespace enginetest
