// The language library as the driver binds it: found already loaded by its
// host name, each service reached through its export ordinal.
#include <gtest/gtest.h>

#include "orm/lang_handles.h"
#include "orm/platform.h"
#include "orm/result_codes.h"
#include "orm/services.h"

namespace {

template <typename F>
F* Service(platform::ModuleHandle module, uint16_t ordinal) {
  return reinterpret_cast<F*>(platform::GetProcAddress(module, ordinal));
}

TEST(Ordinals, LanguageLibraryServices) {
  const platform::ModuleHandle cs = platform::GetModuleHandle("ormcs01.DLL");
  ASSERT_TRUE(platform::IsModule(cs));
  constexpr uint32_t ci = orm::MakeLangHandle(1, orm::kCollationAscii);
  // B ignores case, A and C do not: the three ordinals are told apart.
  struct Case {
    uint16_t ordinal;
    int16_t expected;
  };
  for (const Case c : {Case{48, 0}, {49, -1}, {50, -1}}) {
    auto* compare = Service<decltype(CsCompareA)>(cs, c.ordinal);
    ASSERT_NE(compare, nullptr) << c.ordinal;
    EXPECT_EQ(compare(ci, "ABC", "abc", 3), c.expected) << c.ordinal;
  }
  EXPECT_EQ(platform::GetProcAddress(cs, uint16_t{47}), nullptr);
  EXPECT_EQ(platform::GetProcAddress(cs, uint16_t{51}), nullptr);
}

}  // namespace
