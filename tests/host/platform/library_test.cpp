// Library names and loading: the host-name-to-file mapping, load and free,
// whether a module is loaded, and look-ups by ordinal and by name that only
// answer what the module itself exports.
#include <gtest/gtest.h>

#include <string>

#include "orm/platform.h"
#include "temp_dir.h"

namespace {

using testing_support::TempDir;

using platform::ModuleHandle;

TEST(LibraryFileName, MapsHostNamesToFiles) {
  struct Case {
    const char* name;
    const char* file;
  };
  const Case cases[] = {
      {"ormix01.DLL", "libormix01.so"},
      {"ORMIX01.DLL", "libormix01.so"},
      {"/opt/x/MYENGINE.DLL", "/opt/x/libmyengine.so"},
      {"NOEXT", "libnoext.so"},
      {"./a.b/X.DLL", "./a.b/libx.so"},  // dots in the directory are not an extension
      {"./a.b/Y", "./a.b/liby.so"},
      {"Two.Dots.Dll", "libtwo.dots.so"},                    // only the last extension goes
      {"/Mixed/Case/Dir/E.DLL", "/Mixed/Case/Dir/libe.so"},  // the directory keeps its case
  };
  for (const Case& c : cases) EXPECT_EQ(platform::LibraryFileName(c.name), c.file) << c.name;
}

class Library : public ::testing::Test {
 protected:
  const std::string ordinals_ = std::string(ORM_LIB_DIR) + "/ORM_PT_ORDINALS.DLL";
  const std::string plain_ = std::string(ORM_LIB_DIR) + "/Orm_Pt_Plain.dll";
};

using IntFn = int (*)();

int Call(platform::ProcAddress proc) {
  return reinterpret_cast<IntFn>(proc)();
}

TEST_F(Library, LoadLookUpAndFree) {
  ASSERT_EQ(platform::GetModuleHandle("orm_pt_ordinals.DLL"), 0u);
  const ModuleHandle module = platform::LoadLibrary(ordinals_.c_str());
  ASSERT_TRUE(platform::IsModule(module));
  // Found again by its path and by its bare name, without holding it.
  EXPECT_EQ(platform::GetModuleHandle(ordinals_.c_str()), module);
  EXPECT_EQ(platform::GetModuleHandle("ORM_PT_ORDINALS.dll"), module);
  EXPECT_EQ(platform::GetModuleUsage(module), 1);

  struct OrdinalCase {
    uint16_t ordinal;
    int result;  // 0: no export
  };
  for (const OrdinalCase c : {OrdinalCase{7, 1}, {300, 2}, {8, 0}, {0, 0}, {65535, 0}}) {
    const platform::ProcAddress proc = platform::GetProcAddress(module, c.ordinal);
    if (c.result == 0) {
      EXPECT_EQ(proc, nullptr) << c.ordinal;
    } else {
      ASSERT_NE(proc, nullptr) << c.ordinal;
      EXPECT_EQ(Call(proc), c.result);
    }
  }
  ASSERT_NE(platform::GetProcAddress(module, "PtSecond"), nullptr);
  EXPECT_EQ(Call(platform::GetProcAddress(module, "PtSecond")), 2);
  EXPECT_EQ(platform::GetProcAddress(module, "DLLINITFUNCTION"), nullptr);

  platform::FreeLibrary(module);
  EXPECT_EQ(platform::GetModuleHandle(ordinals_.c_str()), 0u);
  EXPECT_EQ(platform::GetModuleUsage(module), 0);
}

TEST_F(Library, LookUpsIgnoreWhatDependenciesExport) {
  const ModuleHandle plain = platform::LoadLibrary(plain_.c_str());
  ASSERT_TRUE(platform::IsModule(plain));
  // The dependency came along; its array and functions are not the plain module's.
  const ModuleHandle dependency = platform::GetModuleHandle("ORM_PT_ORDINALS.DLL");
  ASSERT_TRUE(platform::IsModule(dependency));
  EXPECT_NE(platform::GetProcAddress(dependency, uint16_t{7}), nullptr);
  EXPECT_EQ(platform::GetProcAddress(plain, uint16_t{7}), nullptr);
  EXPECT_EQ(platform::GetProcAddress(plain, "PtFirst"), nullptr);
  ASSERT_NE(platform::GetProcAddress(plain, "PtPlain"), nullptr);
  EXPECT_EQ(Call(platform::GetProcAddress(plain, "PtPlain")), 41);
  platform::FreeLibrary(plain);
  EXPECT_EQ(platform::GetModuleHandle("ORM_PT_PLAIN.DLL"), 0u);
}

TEST_F(Library, FailuresGiveSmallErrorNumbers) {
  TempDir dir;
  dir.Write("libjunk.so", "not a shared object\n");
  struct Case {
    std::string name;
    ModuleHandle result;
  };
  const Case cases[] = {
      {dir.File("MISSING.DLL"), platform::kErrorNotFound},
      {dir.File("JUNK.DLL"), platform::kErrorNotLoadable},    // there, but not loadable
      {"ORM_NO_SUCH_LIBRARY.DLL", platform::kErrorNotFound},  // the system's search fails
      {"", platform::kErrorNotFound},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::LoadLibrary(c.name.c_str()), c.result) << c.name;
  EXPECT_EQ(platform::LoadLibrary(nullptr), platform::kErrorNotFound);
  EXPECT_EQ(platform::GetModuleHandle(dir.File("JUNK.DLL").c_str()), 0u);
  // Error numbers are no modules.
  EXPECT_EQ(platform::GetModuleUsage(platform::kErrorNotLoadable), 0);
  EXPECT_EQ(platform::GetProcAddress(platform::kErrorNotFound, uint16_t{7}), nullptr);
  EXPECT_EQ(platform::GetProcAddress(platform::kErrorNotFound, "PtFirst"), nullptr);
}

}  // namespace
