// The client's way of writing numbers: the local rules every number Format
// applies (leading zero, dollar sign, decimal separator), and the physical
// converters that carry a FLOAT or MONEY field between the client's text in
// the file and the canonical right-justified "."-text the engine sees.
//
// The number format is read from the client's block for every value; the
// currency flag is the process-wide one the open sets.
#include <cstring>

#include "binding/bound_services.h"
#include "convert/converters.h"
#include "convert/number_rules.h"
#include "orm/client_context.h"
#include "orm/result_codes.h"
#include "state/globals.h"

namespace convert {
namespace numbers {

using namespace orm::context;

void ApplyLocalRules(char* text, uint16_t width, const NumberFormat& format, bool money) {
  if (width == 0) return;
  // Zero rule. The field's last character is kept, so that a lone 0 stays
  // a 0 and does not turn into a blank field.
  if (!format.leadingZero)
    for (uint16_t i = 0; i + 1 < width && text[i] == '0'; ++i) text[i] = ' ';
  // Dollar rule: the last leading blank, when there is one.
  if (money && driver::gCurrencyFlag != 0 && text[0] == ' ') {
    uint16_t last = 0;
    while (last + 1 < width && text[last + 1] == ' ') ++last;
    text[last] = '$';
  }
  // Separator rule.
  if (format.decimal != '.') {
    if (auto* point = static_cast<char*>(std::memchr(text, '.', width))) *point = format.decimal;
  }
}

}  // namespace numbers

namespace {

uint16_t FormatLocal(void* in, void* out, uint16_t width, bool money) {
  char* text = static_cast<char*>(out);
  if (in == nullptr) {
    std::memset(text, ' ', width);
    return orm::kOk;
  }
  std::memcpy(text, in, width);
  numbers::ApplyLocalRules(text, width, numbers::ClientNumberFormat(), money);
  return orm::kOk;
}

}  // namespace

extern "C" uint16_t ParseLocalNumber(void* in, void* out, uint16_t width, uint16_t extra) {
  const uint16_t code = ParseRightJustify(in, out, width, extra);
  if (code != orm::kOk || out == nullptr) return code;
  const numbers::NumberFormat format = numbers::ClientNumberFormat();
  char* canonical = static_cast<char*>(out);
  for (uint16_t i = 0; i < extra && canonical[i] != '\0'; ++i) {
    if (canonical[i] == '$') {
      canonical[i] = ' ';
    } else if (canonical[i] == format.decimal) {
      canonical[i] = '.';
      break;
    } else if (format.thousand != 0 && format.thousand != ' ' && canonical[i] == format.thousand) {
      // A thousand separator is no part of the canonical text: the digits
      // before it move right over it, so the text stays right-aligned.
      std::memmove(canonical + 1, canonical, i);
      canonical[0] = ' ';
    }
  }
  return orm::kOk;
}

extern "C" uint16_t FormatLocalNumber(void* in, void* out, uint16_t width, uint16_t) {
  return FormatLocal(in, out, width, false);
}

extern "C" uint16_t FormatLocalMoney(void* in, void* out, uint16_t width, uint16_t) {
  return FormatLocal(in, out, width, true);
}

}  // namespace convert
