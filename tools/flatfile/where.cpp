// Filters from --where clauses.
#include "where.h"

#include <strings.h>

#include <cstring>
#include <memory>

#include "orm/le.h"
#include "orm/result_codes.h"
#include "orm/type_codes.h"

namespace tool {
namespace {

// Turns a condition text into a field, an operator and a value, and then into filters on a table's
// cursor. ParseWhere produces the clauses that AddFilters expects. AddFilters gives text fields of
// a fixed-format table to the engine as an expression block; for the other fields it stores a Test
// in gTests and registers TestRecord with the index of that Test as client value. For each record
// TestRecord parses the field, and Compare and Holds decide the answer. Activation comes once,
// after every clause has been added.
enum Op : uint16_t { kEq = 1, kNe = 2, kLt = 3, kLe = 4, kGt = 5, kGe = 6 };

// Leaves the code untouched when the operator is unknown, so callers must check the result or know
// that the operator is valid.
bool OpCode(const std::string& op, uint16_t* code) {
  static const std::pair<const char*, uint16_t> ops[] = {{"=", kEq}, {"==", kEq}, {"<>", kNe}, {"!=", kNe},
                                                         {"<", kLt}, {"<=", kLe}, {">", kGt},  {">=", kGe}};
  for (const auto& [text, value] : ops)
    if (op == text) {
      *code = value;
      return true;
    }
  return false;
}

// A callback filter's own state, found through its client value.
struct Test {
  uint16_t op;
  uint16_t offset, width, decimals;
  orm::FieldDesc logical;
  orm::FieldConverterFn parse;
  // Converted once in AddFilters, so that only the record's side has to be parsed for each record.
  Value operand;
  bool operandBlank;
  // Scratch buffers sized in AddFilters and overwritten for each record; nothing in them outlives
  // a call of TestRecord.
  std::vector<char> text, value;
};
// The index of an entry is the client value the engine hands back. Entries may only be appended:
// removing or reordering them would make registered filters find another test.
std::vector<std::unique_ptr<Test>> gTests;

// The kind of the left value selects the comparison. Integer against real compares as doubles, so
// 2 against 2.5 gives -1.
int Compare(const Value& a, const Value& b) {
  auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
  switch (a.kind) {
    case Value::kInteger:
    case Value::kLogical:
      return b.kind == Value::kReal ? sign(static_cast<double>(a.integer), b.real)
                                    : sign(a.integer, b.integer);
    case Value::kReal:
      return sign(a.real, b.kind == Value::kReal ? b.real : static_cast<double>(b.integer));
    case Value::kDate:
      return sign(a.date, b.date);
    case Value::kTime:
      return sign(a.time, b.time);
    case Value::kTimestamp:
      // The time decides only between equal dates.
      return a.date != b.date ? sign(a.date, b.date) : sign(a.time, b.time);
    default:
      return std::strcmp(a.text.c_str(), b.text.c_str()) < 0 ? -1 : (a.text == b.text ? 0 : 1);
  }
}

bool Holds(uint16_t op, int c) {
  switch (op) {
    case kEq:
      return c == 0;
    case kNe:
      return c != 0;
    case kLt:
      return c < 0;
    case kLe:
      return c <= 0;
    case kGt:
      return c > 0;
    default:
      return c >= 0;
  }
}

// Answers 1 to let the record pass and 0 to drop it.
extern "C" int16_t TestRecord(uint32_t clientValue, const void* image, int32_t) {
  Test& t = *gTests[clientValue];
  const char* field = static_cast<const char*>(image) + t.offset;
  uint16_t length = t.width;
  while (length > 0 && (field[length - 1] == ' ' || field[length - 1] == '\0')) --length;
  // A blank field is decided before parsing: it passes only "=" with a blank operand.
  if (length == 0) return t.operandBlank && t.op == kEq ? 1 : 0;
  // The field has content here, so against a blank operand only "<>" holds; the ordering operators
  // all fail.
  if (t.operandBlank) return t.op == kNe;
  std::memcpy(t.text.data(), field, length);
  // The buffer is 64 bytes longer than the field, so the text ends in a zero even when it fills
  // the whole width.
  std::memset(t.text.data() + length, 0, t.text.size() - length);
  std::fill(t.value.begin(), t.value.end(), '\0');
  // A text that does not parse drops the record under every operator, "<>" included.
  if (t.parse(t.text.data(), t.value.data(), length, t.decimals) != orm::kOk) return 0;
  return Holds(t.op, Compare(FromEngine(t.logical, t.decimals, t.value.data()), t.operand)) ? 1 : 0;
}

}  // namespace

// Scans from left to right: "AMOUNT >= 10 " gives field "AMOUNT", operator ">=" and value "10".
bool ParseWhere(const std::string& text, WhereClause* out, std::string* error) {
  size_t i = 0;
  auto skip = [&] {
    while (i < text.size() && text[i] == ' ') ++i;
  };
  skip();
  const size_t nameStart = i;
  while (i < text.size() && std::strchr("=<>! ", text[i]) == nullptr) ++i;
  out->field = text.substr(nameStart, i - nameStart);
  skip();
  const size_t opStart = i;
  while (i < text.size() && std::strchr("=<>!", text[i]) != nullptr) ++i;
  out->op = text.substr(opStart, i - opStart);
  skip();
  out->value = text.substr(i);
  while (!out->value.empty() && out->value.back() == ' ') out->value.pop_back();
  // Quotes come off after the outer blanks, so blanks inside the quotes stay. A single quote
  // character on its own is kept as the value.
  if (out->value.size() >= 2 && (out->value.front() == '"' || out->value.front() == '\'') &&
      out->value.back() == out->value.front())
    out->value = out->value.substr(1, out->value.size() - 2);
  uint16_t code = 0;
  // An empty value is accepted and means a comparison with blank. The code is looked up only to
  // validate the operator; AddFilters looks it up again.
  if (out->field.empty() || !OpCode(out->op, &code)) {
    *error = "--where '" + text + "' is not FIELD OP VALUE with OP one of = <> < <= > >=";
    return false;
  }
  return true;
}

bool AddFilters(Table* table, const std::vector<WhereClause>& clauses, std::string* error) {
  for (const WhereClause& clause : clauses) {
    const uint16_t n = table->FieldNumber(clause.field);
    if (n == 0) {
      *error = "--where: no field '" + clause.field + "'";
      return false;
    }
    uint16_t op = 0;
    // The result is not checked, so clauses must carry an operator that ParseWhere accepted.
    OpCode(clause.op, &op);
    const orm::FieldDesc& phys = table->physical()[n - 1u];
    const orm::FieldDesc& logical = table->logical()[n - 1u];
    uint16_t code = orm::kOk;
    if (logical.type.get() == orm::kEngText && table->fixedFormat()) {
      // The engine compares the field's bytes, trailing blanks dropped.
      std::vector<char> block(10 + clause.value.size() + 1, '\0');
      auto* expr = reinterpret_cast<orm::FilterExpression*>(block.data());
      expr->kind = 1;
      expr->length = static_cast<uint16_t>(block.size());
      expr->offset = phys.offset.get();
      expr->width = phys.length.get();
      expr->op = op;
      std::memcpy(block.data() + 10, clause.value.data(), clause.value.size());
      code = table->ops()->addFilter(table->cursor(), 0, 1, 0, block.data(), nullptr, nullptr);
    } else {
      auto test = std::make_unique<Test>();
      test->op = op;
      test->offset = phys.offset.get();
      test->width = phys.length.get();
      test->decimals = phys.units2.get();
      test->logical = logical;
      test->parse = table->ParseConverter(n);
      test->operandBlank = clause.value.empty();
      test->text.assign(test->width + 64u, '\0');
      test->value.assign(logical.length.get() + 64u, '\0');
      if (test->parse == nullptr) {
        *error = "--where: field '" + clause.field + "' cannot be compared";
        return false;
      }
      if (!test->operandBlank) {
        // The operand reads as a value of the field's type.
        std::string why;
        // The value buffer is borrowed to convert the operand, which is taken out below before
        // TestRecord first clears it.
        if (!table->ReadValue(n, clause.value, test->value.data(), &why)) {
          *error = "--where " + clause.field + ": " + why;
          return false;
        }
        test->operand = FromEngine(logical, test->decimals, test->value.data());
      }
      // The test must be in the list before the filter is added, because its index goes along as
      // the client value.
      gTests.push_back(std::move(test));
      code = table->ops()->addFilter(table->cursor(), static_cast<uint32_t>(gTests.size() - 1), 1, 0, nullptr,
                                     TestRecord, nullptr);
    }
    if (code != orm::kOk) {
      *error = std::string("--where: adding the filter: ") + orm::ResultText(code);
      return false;
    }
  }
  if (!clauses.empty()) {
    const uint16_t code = table->ops()->activateFilter(table->cursor(), nullptr);
    if (code != orm::kOk) {
      *error = std::string("--where: ") + orm::ResultText(code);
      return false;
    }
  }
  return true;
}

}  // namespace tool
