// The host library binding: how a library is found (current directory,
// "DLLPATH", the system's search), bound, given its hooks and freed, how a
// binding fails, and the engine library's rename, alone and through
// FLATFILEINIT. Driven through the driver's static library and fake host
// libraries that record what they see in the probe.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "entry/driver_entry.h"
#include "binding/binder.h"
#include "binding/bound_services.h"
#include "binding/library_search.h"
#include "orm/result_codes.h"
#include "probe.h"

namespace {

namespace fs = std::filesystem;
using Events = std::vector<std::string>;

// A temporary working directory with its own WIN.INI; the binder is put
// back to its first state (unbound, the engine under its own name) after
// every test.
class Binding : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ormbXXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    oldDirectory_ = fs::current_path();
    fs::current_path(dir_);
    // A WIN.INI of this test's own: tests of one program may run at once.
    if (const char* file = std::getenv("ORMIX_WININI")) savedWinIni_ = file;
    winIni_ = dir_ + "/win.ini";
    ::setenv("ORMIX_WININI", winIni_.c_str(), 1);
    ProbeTake();
  }

  void TearDown() override {
    host::UnbindLibraries();
    EXPECT_EQ(host::SetEngineLibraryName(engineName_.c_str(), "ormix01.DLL"), 1);
    std::remove(winIni_.c_str());
    if (savedWinIni_.empty())
      ::unsetenv("ORMIX_WININI");
    else
      ::setenv("ORMIX_WININI", savedWinIni_.c_str(), 1);
    fs::current_path(oldDirectory_);
    fs::remove_all(dir_);
  }

  void RenameEngine(const std::string& name) {
    ASSERT_EQ(host::SetEngineLibraryName(engineName_.c_str(), name.c_str()), 1);
    engineName_ = name;
  }

  // Copies a fake library from fakelibs/ into `directory`.
  static void Place(const std::string& file, const std::string& directory) {
    fs::create_directories(directory);
    fs::copy_file(fs::path(FAKE_LIB_DIR) / file, fs::path(directory) / file);
  }

  void WriteDllPath(const std::string& value) const {
    std::ofstream(winIni_, std::ios::binary) << "[ORMIX]\r\nDLLPATH=" << value << "\r\n";
  }

  static bool Loaded(const std::string& path) {
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) ::dlclose(handle);
    return handle != nullptr;
  }

  static bool AllUnbound() {
    for (void* target : host::gBoundTargets)
      if (target != nullptr) return false;
    return true;
  }

  std::string dir_;
  std::string engineName_ = host::kEngineDefaultName;

 private:
  fs::path oldDirectory_;
  std::string winIni_;
  std::string savedWinIni_;
};

TEST_F(Binding, FirstCallBindsTheEntryAndRunsTheHooks) {
  Place("libfakeeng.so", dir_);
  RenameEngine("FAKEENG.DLL");
  EXPECT_EQ(host::gBoundTargets[host::kEngErrorReset], nullptr);
  EXPECT_EQ(host::EngErrorReset(), orm::kOk);
  EXPECT_NE(host::gBoundTargets[host::kEngErrorReset], nullptr);
  EXPECT_EQ(host::EngErrorReset(), orm::kOk);
  EXPECT_EQ(ProbeTake(),
            (Events{"fakeeng:init 1 ORMIX01.DLL FLT", "fakeeng:EngErrorReset", "fakeeng:EngErrorReset"}));
  EXPECT_TRUE(Loaded(dir_ + "/libfakeeng.so"));

  host::UnbindLibraries();
  EXPECT_EQ(ProbeTake(), Events{"fakeeng:exit"});
  EXPECT_TRUE(AllUnbound());
  EXPECT_FALSE(Loaded(dir_ + "/libfakeeng.so"));  // the binder loaded it, so it freed it

  EXPECT_EQ(host::EngErrorReset(), orm::kOk);  // a new first call binds from scratch
  EXPECT_EQ(ProbeTake(), (Events{"fakeeng:init 1 ORMIX01.DLL FLT", "fakeeng:EngErrorReset"}));
}

TEST_F(Binding, MissingOrdinalAnswersEveryCallAndLeavesTheEntryUnbound) {
  Place("libfakeeng.so", dir_);
  RenameEngine("FAKEENG.DLL");
  for (int call = 0; call < 2; ++call) {
    EXPECT_EQ(host::EngErrorAdd(7, 1, 0x3F10, "x"), orm::kMissingOrdinal);
    EXPECT_EQ(host::gBoundTargets[host::kEngErrorAdd], nullptr);
    EXPECT_EQ(host::EngCurrentContext(), nullptr);
  }
  // The library itself was bound once, at the first call.
  EXPECT_EQ(ProbeTake(), Events{"fakeeng:init 1 ORMIX01.DLL FLT"});
}

TEST_F(Binding, MissingLibraryFailsEachCallUntilItAppears) {
  RenameEngine("LATEENG.DLL");
  EXPECT_EQ(host::EngErrorReset(), orm::kLibraryNotFound);
  EXPECT_EQ(host::EngAlloc(1, 8), nullptr);
  EXPECT_EQ(host::EngParseDouble("1", nullptr), 0.0);
  EXPECT_TRUE(AllUnbound());

  Place("liblateeng.so", dir_);
  EXPECT_EQ(host::EngErrorReset(), orm::kOk);
  EXPECT_EQ(ProbeTake(), (Events{"lateeng:init 1 ORMIX01.DLL FLT", "lateeng:EngErrorReset"}));
}

TEST_F(Binding, DllPathIsSearchedAfterTheCurrentDirectory) {
  const std::string libs = dir_ + "/libs";
  Place("libpatheng.so", libs);
  WriteDllPath("/nonexistent;" + libs);
  RenameEngine("PATHENG.DLL");
  EXPECT_EQ(host::EngErrorReset(), orm::kOk);
  EXPECT_EQ(ProbeTake(), (Events{"patheng:init 1 ORMIX01.DLL FLT", "patheng:EngErrorReset"}));
  EXPECT_TRUE(Loaded(libs + "/libpatheng.so"));
  host::UnbindLibraries();
  EXPECT_FALSE(Loaded(libs + "/libpatheng.so"));

  // With a copy in the current directory too, that one is taken.
  Place("libpatheng.so", dir_);
  EXPECT_EQ(host::EngErrorReset(), orm::kOk);
  EXPECT_TRUE(Loaded(dir_ + "/libpatheng.so"));
  EXPECT_FALSE(Loaded(libs + "/libpatheng.so"));
}

TEST_F(Binding, SystemSearchComesLast) {
  // libsysheng.so lies only on the program's run path.
  RenameEngine("SYSHENG.DLL");
  EXPECT_EQ(host::EngErrorReset(), orm::kOk);
  EXPECT_EQ(ProbeTake(), Events{"sysheng:EngErrorReset"});  // no hooks: none run
  host::UnbindLibraries();
  EXPECT_FALSE(Loaded(SYSTEM_LIB_DIR "/libsysheng.so"));
}

TEST_F(Binding, LibraryAlreadyLoadedIsUsedAndNotFreed) {
  const std::string path = FAKE_LIB_DIR "/libheldeng.so";
  void* held = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(held, nullptr);
  RenameEngine("HELDENG.DLL");  // on no search path: only the loaded one can be found
  EXPECT_EQ(host::EngErrorReset(), orm::kOk);
  host::UnbindLibraries();
  EXPECT_EQ(ProbeTake(), (Events{"heldeng:init 1 ORMIX01.DLL FLT", "heldeng:EngErrorReset", "heldeng:exit"}));
  EXPECT_TRUE(Loaded(path));
  ::dlclose(held);
  EXPECT_FALSE(Loaded(path));
}

TEST_F(Binding, EngineRenameIsRefusedOnceTheEngineIsBound) {
  Place("libormix01.so", dir_);  // a fake under the engine's own name
  Place("libfakeeng.so", dir_);
  EXPECT_EQ(host::SetEngineLibraryName("ORMIX01.DLL", "ORMIX01.DLL"), 1);  // equal: nothing changes
  EXPECT_EQ(host::SetEngineLibraryName("NOSUCH.DLL", "FAKEENG.DLL"), 0);   // no library of that name
  EXPECT_EQ(host::EngErrorReset(), orm::kOk);
  EXPECT_EQ(host::SetEngineLibraryName("ORMIX01.DLL", "FAKEENG.DLL"), 0);  // bound
  EXPECT_EQ(host::EngErrorReset(), orm::kOk);
  EXPECT_EQ(ProbeTake(),
            (Events{"ormix01:init 1 ORMIX01.DLL FLT", "ormix01:EngErrorReset", "ormix01:EngErrorReset"}));

  host::UnbindLibraries();
  ProbeTake();
  // Unbound again; the library is found by its name without regard to case.
  EXPECT_EQ(host::SetEngineLibraryName("ormix01.dll", "FAKEENG.DLL"), 1);
  engineName_ = "FAKEENG.DLL";
  EXPECT_EQ(host::EngErrorReset(), orm::kOk);
  EXPECT_EQ(ProbeTake(), (Events{"fakeeng:init 1 ORMIX01.DLL FLT", "fakeeng:EngErrorReset"}));
}

TEST_F(Binding, RenameKeepsAtMost31Characters) {
  const std::string name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.DLL";
  RenameEngine(name);
  engineName_ = name.substr(0, 31);  // what the tear-down renames back from
  EXPECT_EQ(host::SetEngineLibraryName(name.c_str(), "X.DLL"), 0);
}

TEST_F(Binding, InitBindsTheEngineUnderTheNameItIsGiven) {
  Place("libfakeeng.so", dir_);
  const char* name = "FAKEENG.DLL";
  orm::DriverObject* driver = nullptr;
  ASSERT_EQ(FLATFILEINIT(0, 0, 0, 0, nullptr, nullptr, &name, &driver), orm::kOk);
  engineName_ = name;
  ASSERT_NE(driver, nullptr);
  EXPECT_EQ(ProbeTake(), (Events{"fakeeng:init 1 ORMIX01.DLL FLT", "fakeeng:EngAlloc", "fakeeng:EngAlloc"}));

  EXPECT_EQ(driver->ops->shutdown(driver), orm::kOk);
  EXPECT_EQ(ProbeTake(),
            (Events{"fakeeng:EngKeptReleaseAll", "fakeeng:EngFree", "fakeeng:EngFree", "fakeeng:exit"}));
  EXPECT_FALSE(Loaded(dir_ + "/libfakeeng.so"));
}

TEST_F(Binding, InitRefusesARenameOnceTheEngineIsBound) {
  Place("libormix01.so", dir_);
  const char* none = nullptr;
  orm::DriverObject* first = nullptr;
  ASSERT_EQ(FLATFILEINIT(0, 0, 0, 0, nullptr, nullptr, &none, &first), orm::kOk);
  EXPECT_EQ(ProbeTake(), (Events{"ormix01:init 1 ORMIX01.DLL FLT", "ormix01:EngAlloc", "ormix01:EngAlloc"}));

  const char* other = "OTHER.DLL";
  orm::DriverObject* second = first;
  EXPECT_EQ(FLATFILEINIT(0, 0, 0, 0, nullptr, nullptr, &other, &second), orm::kNoMemory);
  EXPECT_EQ(second, nullptr);
  EXPECT_TRUE(ProbeTake().empty());  // nothing allocated

  EXPECT_EQ(first->ops->shutdown(first), orm::kOk);
}

TEST(LibrarySearch, DllPathForms) {
  char pattern[] = "/tmp/ormsXXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  const std::string libs = dir + "/libs";
  fs::create_directories(libs);
  fs::copy_file(FAKE_LIB_DIR "/libpatheng.so", libs + "/libpatheng.so");
  // A directory that makes the path exactly 79 characters, and one that
  // makes it 84, so that the cut reaches into the library's name.
  const std::string fits = dir + "/" + std::string(79 - dir.size() - 1 - 12, 'f');
  const std::string cut = dir + "/" + std::string(84 - dir.size() - 1 - 12, 'c');
  for (const std::string& d : {fits, cut}) {
    fs::create_directories(d);
    fs::copy_file(libs + "/libpatheng.so", d + "/libpatheng.so");
  }

  const struct {
    std::string list;
    std::string path;  // empty: not found
  } cases[] = {
      {libs, libs + "/PATHENG.DLL"},
      {libs + "/", libs + "/PATHENG.DLL"},  // no second "/"
      {"/nonexistent;" + libs + "/", libs + "/PATHENG.DLL"},
      {libs + ";/nonexistent", libs + "/PATHENG.DLL"},
      {";" + libs, libs + "/PATHENG.DLL"},  // the empty entry (the root) holds nothing
      {"/nonexistent;" + dir, ""},
      {"", ""},
      {fits, fits + "/PATHENG.DLL"},
      {cut, ""},
  };
  for (const auto& c : cases) {
    char path[80] = "unchanged";
    const uint16_t length = host::SearchLibraryPath(c.list.c_str(), "PATHENG.DLL", path, sizeof path);
    EXPECT_EQ(length, c.path.size()) << c.list;
    if (!c.path.empty()) {
      EXPECT_EQ(std::string(path), c.path) << c.list;
    }
  }

  char small[10];
  EXPECT_EQ(host::SearchLibraryPath(libs.c_str(), "PATHENG.DLL", small, sizeof small), 9);
  EXPECT_EQ(std::string(small), libs.substr(0, 9));
  fs::remove_all(dir);
}

}  // namespace
