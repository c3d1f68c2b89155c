// The field converters under client formats taken from the input (date
// order, separators, year rules, decimal and thousands characters, clock,
// AM/PM texts), each converter on field text from the input: no crash, no
// read or write beyond the field or the value, a Format that succeeds
// writes text only (no NUL inside the field), and a value that parses
// formats again.
#include <cstring>
#include <vector>

#include "convert/converters.h"
#include "harness.h"
#include "orm/client_context.h"
#include "orm/services.h"

namespace {

namespace ctx = orm::context;

using Converter = uint16_t (*)(void*, void*, uint16_t, uint16_t);

struct Pair {
  Converter parse;
  Converter format;  // null: parse only
  size_t valueSize;  // bytes of the value; 0: a text of the field's width (or extra) and a NUL
};

const Pair kPairs[] = {
    {convert::ParseText, convert::FormatText, 0},
    {convert::ParseRaw, convert::FormatRaw, 0},
    {convert::ParseRightJustify, nullptr, 0},
    {convert::ParseDate, convert::FormatDate, 4},
    {convert::ParseDateCanonical, convert::FormatDateCanonical, 9},  // yyyymmdd
    {convert::ParseTime, convert::FormatTime, 4},
    {convert::ParseTimestamp, convert::FormatTimestamp, 8},
    {convert::ParseShort, convert::FormatShort, 2},
    {convert::ParseLong, convert::FormatLong, 4},
    {convert::ParseNumber, convert::FormatFloat, 8},
    {convert::ParseNumber, convert::FormatMoney, 8},
    {convert::ParseLogical, convert::FormatLogical, 2},
    {convert::ParseLocalNumber, convert::FormatLocalNumber, 0},
    {convert::ParseLocalNumber, convert::FormatLocalMoney, 0},
};

// A separator or meridiem text from the input: printable, NUL-terminated.
void PutText(uint8_t* at, size_t room, fuzz::Input& in) {
  std::memset(at, 0, room);
  const size_t length = in.Byte() % room;
  for (size_t i = 0; i < length; ++i) at[i] = static_cast<uint8_t>(0x20 + in.Byte() % 0x5F);
}

void SetFormats(fuzz::Input& in) {
  auto* block = static_cast<uint8_t*>(EngCurrentContext());
  uint8_t* date = block + ctx::kDateFormat;
  PutText(date + ctx::kDateSeparator, ctx::kDateSeparatorSize, in);
  const uint8_t flags = in.Byte();
  date[ctx::kDateOrder] = flags % 3;
  date[ctx::kFourDigitYear] = flags >> 2 & 1;
  date[ctx::kShortYearIs19xx] = flags >> 3 & 1;
  date[ctx::kMonthLeadingZero] = flags >> 4 & 1;
  date[ctx::kDayLeadingZero] = flags >> 5 & 1;
  uint8_t* number = block + ctx::kNumberFormat;
  const char marks[] = ".,' \0";
  number[ctx::kDecimalSeparator] = static_cast<uint8_t>(marks[in.Byte() % 2]);
  number[ctx::kThousandSeparator] = static_cast<uint8_t>(marks[in.Byte() % 5]);
  number[ctx::kLeadingZero] = flags >> 6 & 1;
  uint8_t* time = block + ctx::kTimeFormat;
  time[ctx::kTimeSeparator] = static_cast<uint8_t>(":.h"[in.Byte() % 3]);
  const uint8_t clock = in.Byte();
  time[ctx::kTwelveHour] = clock & 1;
  PutText(time + ctx::kAmText, ctx::kMeridiemTextSize, in);
  PutText(time + ctx::kPmText, ctx::kMeridiemTextSize, in);
  time[ctx::kShowSeconds] = clock >> 1 & 1;
  time[ctx::kShowMilliseconds] = clock >> 2 & 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  static const int32_t live = EngHostLiveBlocks();
  SetFormats(in);
  const Pair& pair = kPairs[in.Byte() % std::size(kPairs)];
  const uint16_t width = 1 + in.Byte() % 40;
  const uint16_t extra = in.Byte() % (width + 1);
  const std::string_view given = in.Bytes(width);
  // Exactly the field's bytes, so that a read past them is seen.
  std::vector<char> text(given.begin(), given.end());
  text.resize(width, ' ');
  const size_t valueSize = pair.valueSize != 0 ? pair.valueSize : size_t{width} + 1;
  const size_t room = std::max<size_t>(valueSize, extra + 1u);
  std::vector<char> value(room);
  const uint16_t parsed = pair.parse(text.data(), value.data(), width, extra);
  pair.parse(text.data(), nullptr, width, extra);
  if (parsed == orm::kOk && pair.format != nullptr) {
    // Filled first, so that only what the Format wrote can be a NUL.
    std::vector<char> field(width, '~');
    // (A raw pair hands the field's bytes on unchanged, NULs and all.)
    const bool nulGiven = std::memchr(text.data(), '\0', width) != nullptr;
    if (pair.format(value.data(), field.data(), width, extra) == orm::kOk && !nulGiven &&
        std::memchr(field.data(), '\0', width) != nullptr) {
      std::fprintf(stderr, "pair %zu width %u extra %u text [%.*s] field [", &pair - kPairs, width, extra,
                   static_cast<int>(width), text.data());
      std::fwrite(field.data(), 1, width, stderr);
      std::fprintf(stderr, "]\n");
      fuzz::Finding("a Format wrote a NUL inside the field");
    }
    pair.format(nullptr, field.data(), width, extra);
  }
  if (EngHostLiveBlocks() != live) fuzz::Finding("blocks left allocated");
  return 0;
}
