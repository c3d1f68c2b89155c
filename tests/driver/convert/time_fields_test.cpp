// TIME fields of fixed and delimited tables driven through the cursor, with
// the client's clock set in its context block: what put field accepts is
// written, read back from the file and equal to what was put; what does not
// fit its field is refused with 0x2723.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "orm/records.h"
#include "orm/services.h"

namespace {

constexpr uint16_t kLogical = 2;
constexpr size_t kTimeFormat = 1034;  // the time format block of the context

class TimeFields : public testing_support::DriverFixture {
 protected:
  void SetUp() override {
    DriverFixture::SetUp();
    block_ = static_cast<uint8_t*>(EngCurrentContext()) + kTimeFormat;
    std::memcpy(saved_, block_, sizeof saved_);
  }
  void TearDown() override {
    std::memcpy(block_, saved_, sizeof saved_);
    DriverFixture::TearDown();
  }
  void SetClock(bool twelveHour, bool seconds) {
    std::memset(block_, 0, sizeof saved_);
    block_[0] = ':';
    block_[1] = twelveHour;
    std::memcpy(block_ + 2, "AM", 2);
    std::memcpy(block_ + 8, "PM", 2);
    block_[14] = seconds;
  }
  static uint16_t RecordSize(orm::CursorObject* c) {
    orm::CursorProperties props{};
    c->ops->getProperties(c, &props);
    return props.recordBufferSize;
  }

  uint8_t* block_ = nullptr;
  uint8_t saved_[16] = {};
};

// Hours 0, 11, 12, 13 and 23 at minute 2 (and second 3 when the clock shows
// seconds), in fields exactly as wide as the text, wider, and narrower.
TEST_F(TimeFields, WhatPutAcceptsReadsBackEqual) {
  const struct {
    bool twelveHour;
    bool seconds;
    uint16_t width;
    int hour;
    uint16_t code;
  } cases[] = {
      // "hh:mm AM" and "hh:mm:ss PM" fill the field exactly.
      {true, false, 8, 0, orm::kOk},
      {true, false, 8, 11, orm::kOk},
      {true, false, 8, 12, orm::kOk},
      {true, false, 8, 13, orm::kOk},
      {true, false, 8, 23, orm::kOk},
      {true, true, 11, 0, orm::kOk},
      {true, true, 11, 12, orm::kOk},
      {true, true, 11, 13, orm::kOk},
      {true, true, 11, 23, orm::kOk},
      {true, true, 14, 13, orm::kOk},
      // Cut before the afternoon text: refused. The morning text is never
      // read, so a cut that loses it keeps the time.
      {true, false, 5, 0, orm::kOk},
      {true, false, 5, 11, orm::kOk},
      {true, false, 5, 12, orm::kValueTooWide},
      {true, false, 5, 13, orm::kValueTooWide},
      {true, false, 7, 23, orm::kValueTooWide},
      {true, true, 8, 0, orm::kOk},
      {true, true, 8, 11, orm::kOk},
      {true, true, 8, 12, orm::kValueTooWide},
      {true, true, 8, 13, orm::kValueTooWide},
      {true, true, 10, 23, orm::kValueTooWide},
      // Seconds cut off.
      {false, true, 5, 13, orm::kValueTooWide},
      {false, true, 8, 13, orm::kOk},
      {false, false, 4, 0, orm::kValueTooWide},
  };
  for (const bool delimited : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE((delimited ? "delimited, width " : "fixed, width ") + std::to_string(c.width) + ", hour " +
                   std::to_string(c.hour) + (c.twelveHour ? ", 12-hour" : "") +
                   (c.seconds ? ", seconds" : ""));
      SetClock(c.twelveHour, c.seconds);
      const std::string width = std::to_string(c.width);
      dir_.Write("t.sch", delimited ? "[T]\r\nFiletype=Delimited\r\nSeparator=,\r\nDelimiter=\"\r\n"
                                      "Field1=T,Time," +
                                          width + ",0,0\r\nField2=N,Char,3,0,0\r\n"
                                    : "[T]\r\nFiletype=Fixed\r\nField1=T,Time," + width +
                                          ",0,0\r\nField2=N,Char,3,0," + width + "\r\n");
      dir_.Write("t.txt", "");
      orm::CursorObject* cursor = OpenOrFail("t.txt", "FLATFILE", kLogical);
      ASSERT_NE(cursor, nullptr);
      const orm::CursorOpsTable* ops = cursor->ops;
      std::vector<char> record(RecordSize(cursor));
      ASSERT_EQ(ops->initRecord(cursor, record.data()), orm::kOk);
      uint32_t time = 0;
      ASSERT_EQ(EngEncodeTime(c.hour, 2, c.seconds ? 3000 : 0, &time), orm::kOk);
      EXPECT_EQ(ops->putField(cursor, 1, record.data(), &time), c.code);
      if (c.code != orm::kOk) {
        if (!delimited) {
          EXPECT_EQ(std::string(record.data(), c.width), std::string(c.width, '*'));
        }
      } else {
        ASSERT_EQ(ops->putField(cursor, 2, record.data(), "abc"), orm::kOk);
        ASSERT_EQ(ops->insertRecord(cursor, 0, record.data(), 0, nullptr), orm::kOk);
        ASSERT_EQ(ops->setToBeginning(cursor), orm::kOk);
        ASSERT_EQ(ops->nextRecord(cursor, 0, record.data(), nullptr), orm::kOk);
        // A value buffer of the length the cursor reports for the field.
        orm::FieldDesc descs[2]{};
        ASSERT_EQ(ops->getFieldDescs(cursor, descs), orm::kOk);
        std::vector<char> value(descs[0].length);
        ASSERT_GE(value.size(), sizeof time);
        uint16_t blank = 9;
        EXPECT_EQ(ops->getField(cursor, 1, record.data(), value.data(), &blank), orm::kOk);
        EXPECT_EQ(blank, 0);
        uint32_t back = 0;
        std::memcpy(&back, value.data(), sizeof back);
        EXPECT_EQ(back, time) << dir_.Read("t.txt");
      }
      EXPECT_EQ(Close(cursor), orm::kOk);
    }
}

// Texts the converters would write wider than their fields ("1:02 PM" is
// written "01:02 PM", "3/2/95" as "03/02/95", "1.5" as "1.50") or that they
// would not give back (2.25 with two decimals in 3 characters, seconds the
// clock does not show) read the same when the record is rebuilt under a
// filter or a field map as they read plainly, in both dialects; so do
// values the converters cannot read at all.
TEST_F(TimeFields, RebuiltRecordsReadAsThePlainRecord) {
  SetClock(true, false);
  dir_.Write("t.txt",
             "1:02 PM,3/2/95,1.5,\"abc\"\r\n11:59 AM,12/31/99,2.25,\"de\"\r\n"
             "13:02:03,03/02/1995,2.257,\"xy\"\r\n25:61 PM,99/99/99,1x5,\"zz\"\r\n");
  const char* names[] = {"T", "D", "F", "N"};
  // The values of every record by field name, or the failing code.
  auto readAll = [&](bool filter, bool map) {
    std::vector<std::string> values;
    orm::CursorObject* c = OpenOrFail("t.txt", "FLATFILE", kLogical);
    if (c == nullptr) return values;
    const orm::CursorOpsTable* ops = c->ops;
    // The map reverses the fields: field 1 of the view is N.
    uint16_t viewField[4] = {1, 2, 3, 4};
    if (map) {
      orm::FieldDesc descs[4]{};
      for (int i = 0; i < 4; ++i) {
        std::strcpy(descs[i].name, names[3 - i]);
        viewField[i] = static_cast<uint16_t>(4 - i);
      }
      EXPECT_EQ(ops->setFieldMap(c, 4, descs), orm::kOk);
    }
    orm::FilterNode* handle = nullptr;
    if (filter) {
      auto accept = [](uint32_t, const void*, int32_t) -> int16_t { return 1; };
      EXPECT_EQ(ops->addFilter(c, 0, 0, 0, nullptr, accept, &handle), orm::kOk);
      EXPECT_EQ(ops->activateFilter(c, handle), orm::kOk);
    }
    orm::FieldDesc descs[4]{};
    EXPECT_EQ(ops->getFieldDescs(c, descs), orm::kOk);
    std::vector<char> record(RecordSize(c));
    for (uint16_t code; (code = ops->nextRecord(c, 0, record.data(), nullptr)) != orm::kEndOfTable;) {
      if (code != orm::kOk) {
        values.push_back("next " + std::to_string(code));
        break;
      }
      for (int i = 0; i < 4; ++i) {
        const uint16_t field = viewField[i];
        std::vector<char> value(descs[field - 1].length, '\0');
        uint16_t blank = 9;
        code = ops->getField(c, field, record.data(), value.data(), &blank);
        // The bytes of the value: a time, a date, a float, a text.
        const size_t size = i == 3 ? strnlen(value.data(), value.size()) : i == 2 ? 8 : 4;
        values.push_back(code != orm::kOk ? "get " + std::to_string(code)
                                          : std::to_string(blank) + ":" + std::string(value.data(), size));
      }
    }
    EXPECT_EQ(Close(c), orm::kOk);
    return values;
  };
  for (const char* dialect : {"", "Dialect=CSV\r\n"}) {
    SCOPED_TRACE(dialect);
    dir_.Write("t.sch", std::string("[T]\r\nFiletype=Delimited\r\nSeparator=,\r\nDelimiter=\"\r\n") +
                            dialect +
                            "Field1=T,Time,7,0,0\r\nField2=D,Date,6,0,0\r\nField3=F,Float,3,2,0\r\n"
                            "Field4=N,Char,3,0,0\r\n");
    const std::vector<std::string> plain = readAll(false, false);
    ASSERT_EQ(plain.size(), 16u);
    for (size_t i = 0; i < 12; ++i) EXPECT_EQ(plain[i].substr(0, 2), "0:") << plain[i];
    EXPECT_EQ(readAll(true, false), plain);
    EXPECT_EQ(readAll(false, true), plain);
    EXPECT_EQ(readAll(true, true), plain);
  }
}

}  // namespace
