// The engine's ordinal table: every service under its ordinal, pointing at
// the function exported under the service's name, and nothing else.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <set>

#include "engine_test.h"
#include "orm/abi.h"

namespace enginetest {
namespace {

// Compares the ordinal table of the loaded engine library with the list written out here. One walk
// over the exported table counts the entries and rejects repeated ordinals, and the count must
// match the list. Each listed service is then found by name with dlsym, and the table entry under
// its ordinal must hold the same address. With equal counts and no repeats, finding every listed
// ordinal also proves that the table holds nothing else.
struct Expected {
  const char* name;
  uint16_t ordinal;
};

// A service added to or removed from the engine's table needs the same change here, or the counts
// differ. The order does not matter to the test, which searches the table for each entry.
constexpr Expected kOrdinals[] = {
    {"EngAlloc", 601},
    {"EngFree", 603},
    {"EngFileCreate", 608},
    {"EngFileWrite", 609},
    {"EngFileSeek", 610},
    {"EngFileOpen", 611},
    {"EngFileClose", 612},
    {"EngFileRead", 613},
    {"EngFileDelete", 627},
    {"EngFileOpenReadOnly", 656},
    {"EngMakeTempName", 660},
    {"EngFileExists", 668},
    {"EngErrorReset", 685},
    {"EngErrorAdd", 686},
    {"EngEncodeDate", 691},
    {"EngDecodeDate", 692},
    {"EngEncodeTime", 694},
    {"EngDecodeTime", 695},
    {"EngDecodeTimestamp", 697},
    {"EngEncodeTimestamp", 698},
    {"EngFilterPrepare", 731},
    {"EngLangDefault", 785},
    {"EngLangOpen", 789},
    {"EngLangName", 798},
    {"EngLangClose", 808},
    {"EngCursorResNew", 823},
    {"EngCursorResFree", 824},
    {"EngCursorResUse", 825},
    {"EngCpuIs32Bit", 966},
    {"EngSetExtension", 970},
    {"EngBaseName", 974},
    {"EngNormalizeName", 977},
    {"EngScan", 1000},
    {"EngFormat", 1001},
    {"EngParseDouble", 1002},
    {"EngBlockNew", 1005},
    {"EngBlockReleaseModified", 1006},
    {"EngBlockGet", 1010},
    {"EngBlockRelease", 1012},
    {"EngCacheClose", 1013},
    {"EngCacheOpen", 1017},
    {"EngCacheFlush", 1018},
    {"EngCurrentContext", 1019},
    {"EngDefaultDatabase", 1021},
    {"EngKeptRemove", 1024},
    {"EngKeptFind", 1025},
    {"EngKeptReleaseAll", 1027},
    {"EngFixedDigits", 1029},
    {"EngSignificantDigits", 1030},
    {"EngShortToText", 1033},
    {"EngTextToShort", 1034},
    {"EngFileStatus", 1101},
    {"EngFileReserve", 1102},
    {"EngFileTruncate", 1103},
    {"EngFileSync", 1104},
    {"EngFileWriterElsewhere", 1105},
    {"EngFileLockWriter", 1106},
    {"EngContextSlot", 1107},
    {"EngFileWriteAt", 1120},
    {"EngCacheWritePass", 1121},
};

TEST(OrdinalsTest, EveryServiceUnderItsOrdinal) {
  // RTLD_NOLOAD yields a handle only if the library is already in the process, so the copy in use
  // is examined. It still adds a reference, which the dlclose at the end gives back.
  void* engine = ::dlopen((std::string(ORM_LIB_DIR) + "/libormix01.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(engine, nullptr);
  auto* table = static_cast<const orm::OrdinalExport*>(::dlsym(engine, orm::kOrdinalExportsSymbol));
  ASSERT_NE(table, nullptr);
  size_t count = 0;
  std::set<uint16_t> seen;
  // An entry with ordinal 0 ends the table, so count is also the index of that entry, whose proc
  // must be null.
  for (const orm::OrdinalExport* e = table; e->ordinal != 0; ++e) {
    ++count;
    EXPECT_TRUE(seen.insert(e->ordinal).second) << "ordinal " << e->ordinal << " twice";
  }
  EXPECT_EQ(table[count].proc, nullptr);
  EXPECT_EQ(count, std::size(kOrdinals));
  for (const Expected& x : kOrdinals) {
    void* byName = ::dlsym(engine, x.name);
    ASSERT_NE(byName, nullptr) << x.name;
    const orm::OrdinalExport* found = nullptr;
    for (const orm::OrdinalExport* e = table; e->ordinal != 0; ++e)
      if (e->ordinal == x.ordinal) found = e;
    ASSERT_NE(found, nullptr) << x.name << " " << x.ordinal;
    EXPECT_EQ(reinterpret_cast<void*>(found->proc), byName) << x.name;
  }
  ::dlclose(engine);
}

}  // namespace
}  // namespace enginetest
