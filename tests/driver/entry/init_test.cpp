// FLATFILEINIT and the shutdown slot: the DriverObject as the engine reads
// it, the entry's argument checks, allocation failures, a second init while
// a driver is live, and the library's other exports.
#include "entry_fixture.h"

#include "orm/abi.h"

namespace {

// The two pointers differ from run to run, so they are checked by themselves and the rest is
// compared as an image. Offsets in the image count from byte 16 of the object: the word at 34 is
// byte 50.
TEST_F(DriverTest, DriverObjectHasTheFixedLayout) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(driver_);
  EXPECT_NE(driver_->ops, nullptr);
  EXPECT_EQ(driver_->self, driver_);
  ByteImage expected(sizeof(orm::DriverObject) - 16);  // from the word at 16
  expected.Word(0, 3).Text(2, "FLATFILE").Word(34, 1);
  EXPECT_EQ(std::vector<uint8_t>(bytes + 16, bytes + sizeof(orm::DriverObject)), expected.bytes());
}

// The two blocks are the driver object and the scratch block that live drivers share.
TEST_F(DriverTest, InitTakesTwoBlocksAndShutdownReturnsThem) {
  EXPECT_EQ(EngHostLiveBlocks(), baseline_ + 2);
  EXPECT_EQ(EngHostDriverUnload(driver_), orm::kOk);
  // TearDown unloads a driver that is not null, so this keeps it from being unloaded twice.
  driver_ = nullptr;
  EXPECT_EQ(EngHostLiveBlocks(), baseline_);
}

// FLATFILEINIT called directly, the way the engine's loader calls it.
class InitTest : public ::testing::Test {
 protected:
  // No driver is loaded here, so each test starts without a live one and counts its own blocks
  // from the baseline. The module is a member, opened before SetUp and closed after TearDown,
  // which keeps init_ valid throughout.
  void SetUp() override {
    init_ = module_.Find<orm::FlatFileInitFn>("FLATFILEINIT");
    ASSERT_NE(init_, nullptr);
    baseline_ = EngHostLiveBlocks();
  }
  void TearDown() override {
    // Disarms an allocation failure that a test set but did not reach, so it cannot hit a later
    // test.
    EngHostFailAlloc(-1);
    EXPECT_EQ(EngHostLiveBlocks(), baseline_);
  }
  static void Shutdown(orm::DriverObject* driver) { EXPECT_EQ(driver->ops->shutdown(driver), orm::kOk); }

  DriverModule module_;
  orm::FlatFileInitFn init_ = nullptr;
  int32_t baseline_ = 0;
};

// With flag 0 the two pointers are not checked; with any other flag tried here, both must be
// given. The addresses of a and b serve just as non-null values.
TEST_F(InitTest, ArgumentChecks) {
  int a = 0, b = 0;
  const struct {
    uint16_t flag;
    void* pointer1;
    void* pointer2;
    uint16_t result;
  } cases[] = {
      {0, nullptr, nullptr, orm::kOk},
      {0, &a, nullptr, orm::kOk},
      {1, &a, &b, orm::kOk},
      {1, &a, nullptr, orm::kInvalidArgument},
      {1, nullptr, &b, orm::kInvalidArgument},
      {7, nullptr, nullptr, orm::kInvalidArgument},
  };
  for (const auto& c : cases) {
    // Starts as a non-null value that is no driver, so finding null after a refusal proves that
    // the entry cleared it.
    orm::DriverObject* driver = reinterpret_cast<orm::DriverObject*>(&a);
    EXPECT_EQ(init_(0, 0, 0, c.flag, c.pointer1, c.pointer2, nullptr, &driver), c.result) << c.flag;
    if (c.result == orm::kOk) {
      ASSERT_NE(driver, nullptr);
      Shutdown(driver);
    } else {
      EXPECT_EQ(driver, nullptr);
      EXPECT_EQ(EngHostLiveBlocks(), baseline_);
    }
  }
  // Without a place to return the driver the call is refused before any block stays allocated.
  EXPECT_EQ(init_(0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr), orm::kInvalidArgument);
  EXPECT_EQ(EngHostLiveBlocks(), baseline_);
}

TEST_F(InitTest, EngineNameEqualToTheDefaultChangesNothing) {
  // The entry takes the address of the name pointer, not the text itself; the other tests pass
  // null there.
  const char* name = "ORMIX01.DLL";
  orm::DriverObject* driver = nullptr;
  ASSERT_EQ(init_(0, 0, 0, 0, nullptr, nullptr, &name, &driver), orm::kOk);
  EXPECT_EQ(EngHostLiveBlocks(), baseline_ + 2);  // the blocks come from this engine
  Shutdown(driver);
}

TEST_F(InitTest, EachAllocationFailing) {
  // With 0 the first allocation fails; with 1 the first succeeds and the second fails, so the
  // block already taken must be given back for the count to return to the baseline.
  for (int32_t after : {0, 1}) {
    EngHostFailAlloc(after);
    orm::DriverObject* driver = reinterpret_cast<orm::DriverObject*>(this);
    EXPECT_EQ(init_(0, 0, 0, 0, nullptr, nullptr, nullptr, &driver), orm::kNoMemory) << after;
    EXPECT_EQ(driver, nullptr);
    EXPECT_EQ(EngHostLiveBlocks(), baseline_) << after;
  }
  // The failure was used up: the next init succeeds.
  orm::DriverObject* driver = nullptr;
  ASSERT_EQ(init_(0, 0, 0, 0, nullptr, nullptr, nullptr, &driver), orm::kOk);
  Shutdown(driver);
}

// Each init makes its own object, but the scratch block is taken once and must outlast the first
// shutdown. The counts above the baseline go 2, 3, 2 and, as TearDown checks, 0.
TEST_F(InitTest, SecondInitSharesTheStateUntilTheLastShutdown) {
  orm::DriverObject* first = nullptr;
  orm::DriverObject* second = nullptr;
  ASSERT_EQ(init_(0, 0, 0, 0, nullptr, nullptr, nullptr, &first), orm::kOk);
  ASSERT_EQ(init_(0, 0, 0, 0, nullptr, nullptr, nullptr, &second), orm::kOk);
  EXPECT_NE(first, second);
  EXPECT_EQ(EngHostLiveBlocks(), baseline_ + 3);  // two objects, one scratch block
  Shutdown(first);
  EXPECT_EQ(EngHostLiveBlocks(), baseline_ + 2);
  orm::DriverDescriptor descriptor{};
  // The remaining driver must still answer after the other one is gone.
  EXPECT_EQ(second->ops->getDriverDescriptor(second, &descriptor), orm::kOk);
  Shutdown(second);
}

// The export table ends at the entry with ordinal 0. Entries are compared in order, and each
// address must be the one the loader finds under the name, so that both ways of looking up an
// export reach the same function.
TEST(DriverExports, OrdinalsAndWep) {
  DriverModule module;
  const auto* exports = module.Find<const orm::OrdinalExport*>("ORDINAL_EXPORTS");
  ASSERT_NE(exports, nullptr);
  const struct {
    uint16_t ordinal;
    const char* name;
  } expected[] = {{1, "WEP"}, {2, "FLATFILEINIT"}, {3, "FLOATCOMPARE"}, {4, "FILTFLOATCOMPARE"}};
  size_t count = 0;
  for (; exports[count].ordinal != 0; ++count) {
    // Stops before indexing past the expected rows if the table is longer; the count after the
    // loop catches a shorter one.
    ASSERT_LT(count, std::size(expected));
    EXPECT_EQ(exports[count].ordinal, expected[count].ordinal);
    EXPECT_EQ(reinterpret_cast<void*>(exports[count].proc), module.Find<void*>(expected[count].name))
        << expected[count].name;
  }
  EXPECT_EQ(count, std::size(expected));
  auto wep = module.Find<uint16_t (*)(uint16_t)>("WEP");
  ASSERT_NE(wep, nullptr);
  EXPECT_EQ(wep(0), 1);
}

}  // namespace
