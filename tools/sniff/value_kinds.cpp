// Kinds of field texts (see value_kinds.h).
#include "value_kinds.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "orm/client_context.h"
#include "orm/services.h"

namespace sniff {
namespace {

bool Digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// A leading minus is allowed but a plus is not, so "+5" is only a float. Digits refuses empty
// text, which rules out a lone "-".
bool IsLong(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && digits[0] == '-') digits.remove_prefix(1);
  // At most ten digits reach strtoll, so the value always fits a long long and the range test
  // below is reliable: 2147483648 passes here and fails there. Leading zeros count towards the
  // ten.
  if (!Digits(digits) || digits.size() > 10) return false;
  const long long value = std::strtoll(std::string(text).c_str(), nullptr, 10);
  return value >= INT32_MIN && value <= INT32_MAX;
}

// Sign, digits, one decimal separator, digits, and an exponent.
bool IsFloat(std::string_view text, char decimal, uint16_t* decimals) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  size_t whole = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++whole;
  size_t fraction = 0;
  if (i < text.size() && text[i] == decimal) {
    ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++fraction;
  }
  // Digits may be missing on one side of the separator but not both: "5." and ".5" pass, "." and
  // "-" do not.
  if (whole + fraction == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    if (i == text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  }
  *decimals = static_cast<uint16_t>(fraction);
  // Text left over makes the answer false although `decimals` is already set ("1.25x" leaves 2),
  // so the count means something only when the result is true.
  return i == text.size();
}

bool IsDate(std::string_view text, const ValueFormats& formats) {
  int parts[3] = {};
  size_t lengths[3] = {};
  size_t i = 0;
  for (int k = 0; k < 3; ++k) {
    if (k > 0) {
      if (i >= text.size() || text[i] != formats.dateSeparator) return false;
      ++i;
    }
    const size_t start = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
      parts[k] = parts[k] * 10 + (text[i++] - '0');
    lengths[k] = i - start;
    if (lengths[k] == 0 || lengths[k] > 4) return false;
  }
  if (i != text.size()) return false;
  // Positions of year, month and day among the three parts. Order 1 gives y=2, m=1, d=0, so
  // "31/12/2024" passes; under order 0 the month would be 31 and it fails.
  const int y = formats.dateOrder == 2 ? 0 : 2;
  const int m = formats.dateOrder == 1 ? 1 : (formats.dateOrder == 2 ? 1 : 0);
  const int d = formats.dateOrder == 1 ? 0 : (formats.dateOrder == 2 ? 2 : 1);
  if (lengths[y] != 2 && lengths[y] != 4) return false;
  if (lengths[m] > 2 || lengths[d] > 2) return false;
  return parts[m] >= 1 && parts[m] <= 12 && parts[d] >= 1 && parts[d] <= 31;
}

bool IsLogical(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* word : {"T", "F", "Y", "N", "TRUE", "FALSE", "YES", "NO"})
    if (upper == word) return true;
  return false;
}

}  // namespace

ValueFormats CurrentFormats() {
  namespace ctx = orm::context;
  ValueFormats formats;
  const auto* block = static_cast<const uint8_t*>(EngCurrentContext());
  // Without a context block the defaults of ValueFormats apply; further down, a zero byte keeps
  // the default for that separator, and an order above 2 becomes month-day-year.
  if (block == nullptr) return formats;
  const char decimal = static_cast<char>(block[ctx::kNumberFormat + ctx::kDecimalSeparator]);
  const char separator = static_cast<char>(block[ctx::kDateFormat + ctx::kDateSeparator]);
  if (decimal != 0) formats.decimal = decimal;
  if (separator != 0) formats.dateSeparator = separator;
  formats.dateOrder =
      block[ctx::kDateFormat + ctx::kDateOrder] <= 2 ? block[ctx::kDateFormat + ctx::kDateOrder] : 0;
  return formats;
}

// The tests are independent and their bits add up: "12" gives long and float (3), "1.5" with a
// point as decimal only float (2). Blank text gives 0, which would rule out every kind for a
// field, so callers must leave blank values out.
unsigned KindsOf(std::string_view text, const ValueFormats& formats, uint16_t* decimals) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  unsigned kinds = 0;
  *decimals = 0;
  if (IsLong(text)) kinds |= kKindLong;
  if (IsFloat(text, formats.decimal, decimals)) kinds |= kKindFloat;
  if (IsDate(text, formats)) kinds |= kKindDate;
  if (IsLogical(text)) kinds |= kKindLogical;
  return kinds;
}

}  // namespace sniff
