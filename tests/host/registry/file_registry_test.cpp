// The sibling library's registry of open text files: letter case, tags,
// replacement and removal.
#include <gtest/gtest.h>

#include "orm/result_codes.h"
#include "orm/services.h"

namespace {

TEST(FileRegistry, PathsIgnoreLetterCaseAndTagsKeepEntriesApart) {
  int fileA = 0, fileB = 0, fileC = 0;
  EXPECT_EQ(KrbFileFind("/Data/Orders.TXT", 1), nullptr);
  ASSERT_EQ(KrbFileAdd("/Data/Orders.TXT", &fileA, 1), orm::kOk);
  ASSERT_EQ(KrbFileAdd("/data/orders.txt", &fileC, 2), orm::kOk);  // same path, other tag

  EXPECT_EQ(KrbFileFind("/DATA/ORDERS.txt", 1), &fileA);
  EXPECT_EQ(KrbFileFind("/DATA/ORDERS.txt", 2), &fileC);
  EXPECT_EQ(KrbFileFind("/DATA/ORDERS.txt", 3), nullptr);
  EXPECT_EQ(KrbFileFind("/DATA/ORDERS.tx", 1), nullptr);
  EXPECT_EQ(KrbFileFind("/DATA/ORDERS.txt ", 1), nullptr);

  // A second add of the same path and tag replaces the entry.
  ASSERT_EQ(KrbFileAdd("/DATA/orders.TXT", &fileB, 1), orm::kOk);
  EXPECT_EQ(KrbFileFind("/Data/Orders.TXT", 1), &fileB);

  EXPECT_EQ(KrbFileRemove("/data/ORDERS.txt", 3), orm::kEngFileNotFound);
  EXPECT_EQ(KrbFileRemove("/data/ORDERS.txt", 1), orm::kOk);
  EXPECT_EQ(KrbFileFind("/Data/Orders.TXT", 1), nullptr);
  EXPECT_EQ(KrbFileFind("/Data/Orders.TXT", 2), &fileC);  // the other tag's entry stays
  EXPECT_EQ(KrbFileRemove("/data/ORDERS.txt", 1), orm::kEngFileNotFound);
  EXPECT_EQ(KrbFileRemove("/Data/Orders.TXT", 2), orm::kOk);

  EXPECT_EQ(KrbFileFind(nullptr, 1), nullptr);
  EXPECT_EQ(KrbFileRemove(nullptr, 1), orm::kEngFileNotFound);
  EXPECT_NE(KrbFileAdd(nullptr, &fileA, 1), orm::kOk);
}

}  // namespace
