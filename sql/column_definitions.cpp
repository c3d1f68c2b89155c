// Parsing column definitions into field descriptors. Widths default to what
// a value of the type needs in the client's default formats (a date 10, a
// time 8, a timestamp 19, a logical 1); char and the numbers need one.
#include "column_definitions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

#include "orm/type_codes.h"

namespace sqlmod {
namespace {

// Type words are compared after the input is lower-cased, so each word in the table must be lower
// case or it can never match.
struct TypeWord {
  const char* word;
  uint16_t type;
  uint16_t defaultWidth;  // 0: the width must be given
};

constexpr TypeWord kTypes[] = {
    {"char", orm::kCharacter, 0},
    {"text", orm::kCharacter, 0},
    {"number", orm::kNumeric, 0},
    {"numeric", orm::kNumeric, 0},
    {"long", orm::kLong, 0},
    {"integer", orm::kLong, 0},
    {"float", orm::kFloat, 0},
    {"money", orm::kMoney, 0},
    {"date", orm::kDate, 10},
    {"time", orm::kTime, 8},
    {"timestamp", orm::kTimestamp, 19},
    {"bool", orm::kLogical, 1},
    {"logical", orm::kLogical, 1},
};

// The casts to unsigned char matter because std::isspace is undefined for negative char values.
// Text that is all blanks comes back empty.
std::string Trim(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  return text.substr(b, e - b);
}

// Succeeds only if the whole trimmed text is a decimal number that fits 16 bits: "10x", "-1",
// "65536" and empty text fail. *out may already be overwritten on failure, as with "10x".
bool Number(const std::string& text, uint16_t* out) {
  const std::string t = Trim(text);
  const auto r = std::from_chars(t.data(), t.data() + t.size(), *out);
  return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

// Splits at commas outside parentheses.
std::vector<std::string> Definitions(const std::string& text) {
  std::vector<std::string> out;
  std::string current;
  // Depth keeps the comma of a width pair from splitting: "a number(10,2), b date" gives two
  // pieces, not three.
  int depth = 0;
  for (char c : text) {
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (c == ',' && depth == 0) {
      out.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  // The last piece is kept even when empty, so empty text or a trailing comma reaches OneColumn as
  // a blank definition and is refused there.
  out.push_back(current);
  return out;
}

bool OneColumn(const std::string& definition, uint16_t number, orm::FieldDesc* field, std::string* error) {
  const std::string d = Trim(definition);
  const size_t space = d.find_first_of(" \t");
  if (d.empty() || space == std::string::npos) {
    *error = "column definition '" + d + "' needs a name and a type";
    return false;
  }
  const std::string name = d.substr(0, space);
  std::string rest = Trim(d.substr(space));
  std::string args;
  if (const size_t open = rest.find('('); open != std::string::npos) {
    if (rest.back() != ')') {
      *error = "column " + name + ": unclosed '('";
      return false;
    }
    // For "number(10,2)" the parenthesis is at 6 and the size is 12, so 4 characters from 7 on
    // give "10,2".
    args = rest.substr(open + 1, rest.size() - open - 2);
    rest = Trim(rest.substr(0, open));
  }
  std::transform(rest.begin(), rest.end(), rest.begin(), [](unsigned char c) { return std::tolower(c); });
  const TypeWord* type = nullptr;
  for (const auto& t : kTypes)
    if (rest == t.word) type = &t;
  if (type == nullptr) {
    *error = "column " + name + ": unknown type '" + rest + "'";
    return false;
  }
  // This check must stay ahead of the memcpy below, which copies name.size() bytes with no limit
  // of its own.
  if (name.size() > 31 || name.find_first_of(",\"") != std::string::npos) {
    *error = "column " + name + ": a name has at most 31 characters and no comma or double quote";
    return false;
  }
  uint16_t width = type->defaultWidth, decimals = 0;
  if (!args.empty()) {
    const size_t comma = args.find(',');
    if (!Number(args.substr(0, comma), &width) ||
        (comma != std::string::npos && !Number(args.substr(comma + 1), &decimals))) {
      *error = "column " + name + ": '(" + args + ")' is not (width) or (width,decimals)";
      return false;
    }
  }
  // Catches both a missing width and an explicit zero, so "date(0)" fails too.
  if (width == 0) {
    *error = "column " + name + ": the type " + rest + " needs a width, as in " + rest + "(10)";
    return false;
  }
  *field = orm::FieldDesc{};
  field->number = number;
  std::memcpy(field->name, name.data(), name.size());
  // A numeric with decimals is stored as a float: "number(10,2)" becomes kFloat, while
  // "number(10)" stays kNumeric.
  field->type = type->type == orm::kNumeric && decimals != 0 ? orm::kFloat : type->type;
  field->units1 = width;
  field->units2 = decimals;
  field->length = width;
  return true;
}

}  // namespace

// Columns are laid end to end: widths 10, 8 and 5 get offsets 0, 10 and 18. On failure, fields
// keeps the columns parsed before the bad one.
bool ParseColumnDefinitions(const std::string& text, std::vector<orm::FieldDesc>* fields,
                            std::string* error) {
  fields->clear();
  uint32_t offset = 0;
  for (const std::string& definition : Definitions(text)) {
    orm::FieldDesc field;
    if (!OneColumn(definition, static_cast<uint16_t>(fields->size() + 1), &field, error)) return false;
    field.offset = static_cast<uint16_t>(offset);
    offset += field.units1.get();
    // Since widths are at least 1, this limit also keeps the offsets and column numbers within 16
    // bits.
    if (offset > 32000) {
      *error = "the columns are wider than a line can be";
      return false;
    }
    fields->push_back(field);
  }
  return true;
}

}  // namespace sqlmod
