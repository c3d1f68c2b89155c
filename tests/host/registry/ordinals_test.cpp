// The sibling library as the driver binds it: found already loaded by its
// host name, each service reached through its export ordinal.
#include <gtest/gtest.h>

#include "orm/lang_handles.h"
#include "orm/platform.h"
#include "orm/result_codes.h"
#include "orm/services.h"

namespace {

// Looks up an export by ordinal and gives it the type F. Callers take F from the declared service
// with decltype; the cast itself checks nothing, so a wrong ordinal would go unnoticed until the
// call.
template <typename F>
F* Service(platform::ModuleHandle module, uint16_t ordinal) {
  return reinterpret_cast<F*>(platform::GetProcAddress(module, ordinal));
}

TEST(Ordinals, SiblingLibraryServices) {
  const platform::ModuleHandle krb = platform::GetModuleHandle("ORMKRB01.DLL");
  ASSERT_TRUE(platform::IsModule(krb));
  auto* add = Service<decltype(KrbFileAdd)>(krb, 21);
  auto* find = Service<decltype(KrbFileFind)>(krb, 19);
  auto* remove = Service<decltype(KrbFileRemove)>(krb, 20);
  auto* evalOne = Service<decltype(KrbFilterEvalOne)>(krb, 10);
  auto* evalList = Service<decltype(KrbFilterEvalList)>(krb, 9);
  // Stops the test here if a lookup failed, as the calls below would go through a null pointer.
  ASSERT_TRUE(add && find && remove && evalOne && evalList);
  int file = 0;
  ASSERT_EQ(add("/ordinals/T.TXT", &file, 5), orm::kOk);
  EXPECT_EQ(find("/ORDINALS/t.txt", 5), &file);
  EXPECT_EQ(remove("/ordinals/t.TXT", 5), orm::kOk);
  EXPECT_EQ(evalOne(nullptr, "", 0), 0);
  EXPECT_EQ(evalList(nullptr, 0, 0, 0, 0, "", 0), 1);
  // An ordinal without an export must give null, not a neighbouring function.
  for (uint16_t missing : {1, 11, 18, 22, 48}) EXPECT_EQ(platform::GetProcAddress(krb, missing), nullptr);
}

}  // namespace
