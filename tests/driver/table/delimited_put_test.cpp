// The planned put of delimited fields against the walk it stands in for,
// over generated values: two cursors on the same table get the same puts,
// one through the plan and one through the walk, and every put must leave
// the same record image (every byte, those after the line end too), result
// code and put cache. Tables of every separator that changes the checks
// of a value (a comma, a blank, a semicolon), with and without a delimiter,
// flat and CSV, values enclosed or not, under a field map and without,
// in both translation modes and with decimal separators that clash with
// the table's separator.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "layout/field_layout.h"
#include "orm/client_context.h"
#include "orm/host_api.h"
#include "orm/result_codes.h"
#include "orm/services.h"
#include "table/cursor_properties.h"
#include "table/delimited_records.h"
#include "table/fixed_records.h"
#include "table/open_pipeline.h"
#include "temp_dir.h"

namespace {

using orm::FieldDesc;
using orm::TableCursor;

constexpr size_t kRoom = 4096;
constexpr size_t kValueRoom = 64;

const char kSchema[] =
    "[T]\r\nFiletype=Delimited\r\nDelimiter=\"\r\nSeparator=,\r\n"
    "Field1=ID,Number,06,00,00\r\nField2=NAME,Char,10,00,00\r\nField3=AMOUNT,Float,12,02,00\r\n"
    "Field4=WHEN,Date,10,00,00\r\nField5=OK,Bool,01,00,00\r\nField6=COUNT,Long Integer,08,00,00\r\n"
    "Field7=NOTE,Char,03,00,00\r\nField8=PRICE,Float,09,04,00\r\n";

std::string Text(std::mt19937& rng) {
  static const char kBytes[] = {'a', '1', '9', ' ', ' ', '"', ',', ';', '.', '-', '\r', '\n'};
  std::string text;
  const int n = std::uniform_int_distribution<int>(0, 12)(rng);
  for (int i = 0; i < n; ++i)
    text += kBytes[std::uniform_int_distribution<size_t>(0, sizeof kBytes - 1)(rng)];
  return text;
}

// The engine's value for a field whose logical descriptor is `logical`:
// a text in translation mode 0 and for CHARACTER, else a number's bytes.
void MakeValue(std::mt19937& rng, const FieldDesc& logical, uint16_t mode, char* value) {
  std::memset(value, 0, kValueRoom);
  if (mode == 0 || logical.type == 1) {
    static const char* kTexts[] = {"", "  ", "  12.5", "12,5", " 7 ", "-3", "19950302", "T", " ; ", "1 2"};
    const std::string s = std::uniform_int_distribution<int>(0, 1)(rng) == 0
                              ? kTexts[std::uniform_int_distribution<size_t>(0, std::size(kTexts) - 1)(rng)]
                              : Text(rng);
    std::memcpy(value, s.data(), std::min(s.size(), kValueRoom - 1));
    return;
  }
  static const double kDoubles[] = {0, 0.5, -2.25, 1234.5678, 1e15, -0.004, 99.995, 1e-9, -7e20, 31.4159};
  std::uniform_int_distribution<int> pick(0, 2);
  if (logical.length == 8) {
    const double d = pick(rng) == 0 ? kDoubles[std::uniform_int_distribution<size_t>(0, 9)(rng)]
                                    : static_cast<double>(static_cast<int32_t>(rng())) / 1000;
    std::memcpy(value, &d, 8);
  } else if (logical.length == 2) {
    const auto s = static_cast<int16_t>(pick(rng) == 0 ? rng() % 3 : rng());
    std::memcpy(value, &s, 2);
  } else {
    // Dates as day numbers, the engine's own and beyond; any 32 bits.
    const auto n = static_cast<uint32_t>(pick(rng) == 0 ? rng() : rng() % 4000000);
    std::memcpy(value, &n, 4);
  }
}

struct Dialect {
  char separator;
  char delimiter;
  bool csv;
  bool quoteAll;
};

class DelimitedPut : public ::testing::TestWithParam<Dialect> {
 protected:
  void SetUp() override {
    live_ = EngHostLiveBlocks();
    number_ = static_cast<uint8_t*>(EngCurrentContext()) + orm::context::kNumberFormat;
    std::memcpy(saved_, number_, sizeof saved_);
  }
  void TearDown() override {
    std::memcpy(number_, saved_, sizeof saved_);
    EXPECT_EQ(EngHostLiveBlocks(), live_);
  }

  void Open(uint16_t mode) {
    dir_.Write("t.sch", kSchema);
    dir_.Write("t.txt", "");
    const Dialect& d = GetParam();
    for (TableCursor** c : {&planned_, &walked_}) {
      ASSERT_EQ(table::OpenTableCursor(nullptr, nullptr, dir_.File("t.txt").c_str(), "FLATFILE", nullptr,
                                       nullptr, 0, 1, mode, 0, c),
                orm::kOk);
      (*c)->separator = d.separator;
      (*c)->delimiter = d.delimiter;
      (*c)->csv = d.csv ? 1 : 0;
      (*c)->quoteAll = d.quoteAll ? 1 : 0;
    }
  }

  void Close() {
    EXPECT_EQ(table::CloseTableCursor(planned_), orm::kOk);
    EXPECT_EQ(table::CloseTableCursor(walked_), orm::kOk);
  }

  void ComparePut(uint16_t n, const char* value) {
    const uint16_t ca = table::DelimitedPutField(planned_, n, a_.data(), value);
    const uint16_t cb = table::DelimitedPutFieldByWalk(walked_, n, b_.data(), value);
    ASSERT_EQ(ca, cb) << "field " << n;
    ASSERT_EQ(0, std::memcmp(a_.data(), b_.data(), kRoom))
        << "field " << n << ": " << std::string(a_.data(), 60) << " | " << std::string(b_.data(), 60);
    ASSERT_EQ(planned_->putField, walked_->putField);
    ASSERT_EQ(planned_->putOffset, walked_->putOffset);
  }

  TableCursor* planned_ = nullptr;
  TableCursor* walked_ = nullptr;
  std::vector<char> a_ = std::vector<char>(kRoom, ' ');
  std::vector<char> b_ = std::vector<char>(kRoom, ' ');
  testing_support::TempDir dir_;
  uint8_t* number_ = nullptr;
  uint8_t saved_[4] = {};
  int32_t live_ = 0;
};

TEST_P(DelimitedPut, PlannedPutsAgreeWithTheWalk) {
  std::mt19937 rng(
      static_cast<uint32_t>(GetParam().separator * 7 + GetParam().csv * 3 + GetParam().quoteAll));
  for (uint16_t mode : {2, 0})
    for (char decimal : {'.', ',', ' ', ';'})
      for (bool mapped : {false, true}) {
        SCOPED_TRACE(::testing::Message()
                     << "mode " << mode << " decimal '" << decimal << "' map " << mapped);
        number_[orm::context::kDecimalSeparator] = static_cast<uint8_t>(decimal);
        number_[orm::context::kLeadingZero] = static_cast<uint8_t>(rng() % 2);
        Open(mode);
        if (HasFatalFailure()) return;
        if (mapped) {
          // Some fields, shuffled, one twice.
          std::vector<FieldDesc> map;
          for (uint16_t i : {3, 1, 8, 4, 6, 3, 2}) map.push_back(planned_->fieldDescs[i - 1]);
          ASSERT_EQ(table::SetFieldMap(planned_, static_cast<uint16_t>(map.size()), map.data()), orm::kOk);
          ASSERT_EQ(table::SetFieldMap(walked_, static_cast<uint16_t>(map.size()), map.data()), orm::kOk);
        }
        const uint16_t view = planned_->mapCount != 0 ? planned_->mapCount : planned_->fieldCount;
        const FieldDesc* logical =
            planned_->ownLogical != nullptr ? planned_->ownLogical : planned_->baseLogical;
        for (int record = 0; record < 400 && !HasFatalFailure(); ++record) {
          a_.assign(kRoom, ' ');
          b_.assign(kRoom, ' ');
          for (uint16_t step = 0; step < view + 2; ++step) {
            // Mostly in order as a record is built; now and then another
            // field, one beyond the view or none.
            uint16_t n = static_cast<uint16_t>(step + 1);
            if (rng() % 8 == 0) n = static_cast<uint16_t>(rng() % (view + 2));
            char value[kValueRoom];
            table::ResolvedField f{};
            if (table::ResolveField(planned_, n, &f))
              MakeValue(rng, logical[f.tableField - 1], mode, value);
            else
              std::memset(value, 0, sizeof value);
            ComparePut(n, rng() % 7 == 0 ? nullptr : value);
            if (HasFatalFailure()) break;
          }
        }
        Close();
      }
}

INSTANTIATE_TEST_SUITE_P(Dialects, DelimitedPut,
                         ::testing::Values(Dialect{',', '"', false, false}, Dialect{',', '"', false, true},
                                           Dialect{' ', '"', false, false}, Dialect{' ', '\0', false, false},
                                           Dialect{';', '"', false, true}, Dialect{',', '\0', false, false},
                                           Dialect{',', '"', true, false}, Dialect{';', '"', true, true},
                                           Dialect{' ', '"', true, false}));

}  // namespace
