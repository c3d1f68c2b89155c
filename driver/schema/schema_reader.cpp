// Reading a table's schema file.
//
// Each entry is looked up by key (a missing or empty value counts as
// absent) into one 1024-byte value buffer. The field entries FIELD1,
// FIELD2, ... are read until the first missing one; each becomes a
// descriptor in a list node of its own, and the finished list is copied into
// the array the layout builder receives. Every block the reader allocates is
// freed on the way out, whatever the result.
#include "schema/schema_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "binding/bound_services.h"
#include "charset/language.h"
#include "layout/field_layout.h"
#include "orm/platform.h"
#include "orm/result_codes.h"
#include "orm/type_codes.h"
#include "schema/schema_names.h"

namespace schema {
namespace {

using orm::FieldDesc;

constexpr uint16_t kValueSize = 1024;
constexpr size_t kMaxName = sizeof(FieldDesc::name) - 1;

// A field read from the schema, while the list is being collected.
struct FieldNode {
  FieldDesc* desc;  // the node's own descriptor
  FieldNode* next;
  FieldDesc field;
};

// The blocks the reader allocates; all freed when it returns.
struct ReaderBlocks {
  char* value = nullptr;
  FieldNode* fields = nullptr;
  FieldDesc* array = nullptr;

  ReaderBlocks() = default;
  ReaderBlocks(const ReaderBlocks&) = delete;
  ReaderBlocks& operator=(const ReaderBlocks&) = delete;
  ~ReaderBlocks() {
    if (value != nullptr) host::EngFree(value);
    if (array != nullptr) host::EngFree(array);
    while (fields != nullptr) {
      FieldNode* next = fields->next;
      host::EngFree(fields);
      fields = next;
    }
  }
};

// Reads one key of the table's section into the value buffer. The section
// is read from the file once, so that reading n field entries takes time in
// proportion to n.
class SchemaEntries {
 public:
  SchemaEntries(const char* path, const char* section, char* value)
      : section_(path, section), value_(value) {}

  // True when the key holds a value; the value is then in value().
  bool Read(const char* key) const { return section_.Get(key, "", value_, kValueSize) != 0; }
  // The key, else its alternative.
  bool Read(const char* key, const char* alternative) const { return Read(key) || Read(alternative); }
  char* value() const { return value_; }

 private:
  platform::ProfileSection section_;
  char* value_;
};

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool StartsWithNoCase(const char* text, const char* prefix) {
  for (; *prefix != '\0'; ++text, ++prefix)
    if (Upper(*text) != Upper(*prefix)) return false;
  return true;
}

bool EqualsNoCase(const char* text, const char* word) {
  return StartsWithNoCase(text, word) && text[std::strlen(word)] == '\0';
}

bool IsFixedFormat(const char* word) {
  return StartsWithNoCase(word, "fixed") || StartsWithNoCase(word, "fix");
}

const char* SkipBlanks(const char* text) {
  while (*text == ' ') ++text;
  return text;
}

bool IsYes(const char* value) {
  value = SkipBlanks(value);
  return EqualsNoCase(value, "yes") || EqualsNoCase(value, "y") || EqualsNoCase(value, "true") ||
         EqualsNoCase(value, "1");
}

// A separator or delimiter value: its first character, or a tab for "\t"
// in a schema with a Dialect key.
char Character(const char* value, bool dialect) {
  if (dialect && value[0] == '\\' && (value[1] == 't' || value[1] == 'T') && value[2] == '\0') return '\t';
  return value[0];
}

// The next comma-separated item, NUL-ended in place; runs of commas count as
// one and leading commas are skipped. Null when no item is left.
char* NextItem(char*& rest) {
  while (*rest == ',') ++rest;
  if (*rest == '\0') return nullptr;
  char* item = rest;
  while (*rest != '\0' && *rest != ',') ++rest;
  if (*rest == ',') *rest++ = '\0';
  return item;
}

// The field type a type word selects: its first character, upper-cased, and
// for "T" the whole word.
uint16_t FieldType(const char* word) {
  word = SkipBlanks(word);
  switch (Upper(*word)) {
    case 'B':
      return orm::kLogical;
    case 'D':
      return orm::kDate;
    case 'F':
    case 'M':
      return orm::kFloat;
    case 'I':
    case 'N':
      return orm::kNumeric;
    case 'L':
      return orm::kLong;
    case 'T':
      return EqualsNoCase(word, "time") ? orm::kTime : orm::kTimestamp;
    default:
      return orm::kCharacter;
  }
}

// The name item without one leading and one trailing double quote or
// delimiter, cut to the descriptor's 31 characters.
void TakeName(const char* item, char delimiter, FieldDesc* field) {
  auto encloses = [delimiter](char c) { return c == '"' || (delimiter != '\0' && c == delimiter); };
  size_t length = std::strlen(item);
  if (length > 0 && encloses(item[0])) {
    ++item;
    --length;
  }
  if (length > 0 && encloses(item[length - 1])) --length;
  length = std::min(length, kMaxName);
  std::memcpy(field->name, item, length);
  field->name[length] = '\0';
}

int16_t ReadNumber(const char* item) {
  return host::EngTextToShort(SkipBlanks(item));
}

// True when the item's digits stay within 16-bit numbers: beyond them the
// reading saturates, and the field would lie elsewhere than the schema says.
// The item is looked at as EngTextToShort reads it (blanks and tabs first),
// and -32768 is a 16-bit number, which the writer writes as such.
bool NumberInRange(const char* item) {
  while (*item == ' ' || *item == '\t') ++item;
  const int32_t limit = *item == '-' ? -int32_t{INT16_MIN} : INT16_MAX;
  if (*item == '-' || *item == '+') ++item;
  int32_t value = 0;
  for (; *item >= '0' && *item <= '9'; ++item) {
    value = value * 10 + (*item - '0');
    if (value > limit) return false;
  }
  return true;
}

// One field entry: name, type word, width, decimals, then offsets (the last
// one given wins).
uint16_t ParseField(char* value, char delimiter, FieldDesc* field) {
  char* rest = value;
  const char* name = NextItem(rest);
  if (name == nullptr) return orm::kMalformed;
  TakeName(name, delimiter, field);
  const char* type = NextItem(rest);
  if (type == nullptr) return orm::kMalformed;
  field->type = FieldType(type);
  for (int item = 0; const char* number = NextItem(rest); ++item) {
    if (!NumberInRange(number)) return orm::kOutOfRange;
    auto n = static_cast<uint16_t>(ReadNumber(number));
    if (item == 0) {
      field->units1 = n;
      field->length = n;
    } else if (item == 1) {
      field->units2 = n;
    } else {
      field->offset = n;
    }
  }
  if (field->type == orm::kNumeric && field->units2 != 0) field->type = orm::kFloat;
  return orm::kOk;
}

// The format entries: fixed or delimited, and, when the format came from
// "filetype", the delimiter, separator and language driver.
uint16_t ReadFormat(const SchemaEntries& entries, orm::TableCursor* cursor) {
  bool fromFiletype = entries.Read("filetype");
  if (!fromFiletype && !entries.Read("tt")) return orm::kNoSchema;
  cursor->fixedFormat = IsFixedFormat(entries.value()) ? 1 : 0;
  if (!fromFiletype) return orm::kOk;
  // The keys for real-world files; a schema without them reads as it
  // always has. Only in a schema with a Dialect key does "\t" name a tab.
  cursor->csv = 0;
  cursor->header = 0;
  cursor->newLineEnd = 0;
  const bool dialect = entries.Read("Dialect");
  if (dialect) cursor->csv = EqualsNoCase(SkipBlanks(entries.value()), "csv") ? 1 : 0;
  if (entries.Read("Header")) cursor->header = IsYes(entries.value()) ? 1 : 0;
  if (entries.Read("LineEnd"))
    cursor->newLineEnd = EqualsNoCase(SkipBlanks(entries.value()), "lf") ? orm::kLineEndLF : 0;
  if (!cursor->fixedFormat) {
    cursor->delimiter = entries.Read("delimiter", "del") ? Character(entries.value(), dialect) : '\0';
    if (!entries.Read("separator", "sep")) return orm::kSchemaIncomplete;
    cursor->separator = Character(entries.value(), dialect);
  }
  const char* language =
      entries.Read("CharSet", "Language Driver") ? entries.value() : charset::kDefaultLanguage;
  return charset::SetTextFileLanguage(cursor->textFile, language);
}

}  // namespace

uint16_t ReadSchema(orm::TableCursor* cursor, const char* tablePath, uint16_t* count) {
  if (cursor == nullptr || cursor->textFile == nullptr || tablePath == nullptr) return orm::kInvalidArgument;
  char path[orm::kPathBuffer];
  char section[orm::kPathBuffer];
  uint16_t code = SchemaPath(tablePath, path);
  if (code == orm::kOk) code = SchemaSection(tablePath, section);
  if (code != orm::kOk) return code;

  ReaderBlocks blocks;
  blocks.value = static_cast<char*>(host::EngAlloc(1, kValueSize));
  if (blocks.value == nullptr) return orm::kNoMemory;
  SchemaEntries entries(path, section, blocks.value);
  code = ReadFormat(entries, cursor);
  if (code != orm::kOk) return code;

  uint16_t fields = 0;
  FieldNode** tail = &blocks.fields;
  char key[16];
  for (int16_t number = 1; number < INT16_MAX; ++number) {
    if (host::EngFormat(key, "FIELD%hd", number) <= 0 || !entries.Read(key)) break;
    auto* node = static_cast<FieldNode*>(host::EngAlloc(1, sizeof(FieldNode)));
    if (node == nullptr) return orm::kNoMemory;
    node->desc = &node->field;
    *tail = node;
    tail = &node->next;
    code = ParseField(entries.value(), cursor->delimiter, node->desc);
    if (code != orm::kOk) return code;
    node->desc->number = static_cast<uint16_t>(number);
    ++fields;
  }
  if (fields == 0) return orm::kSchemaIncomplete;

  blocks.array = static_cast<FieldDesc*>(host::EngAlloc(fields, sizeof(FieldDesc)));
  if (blocks.array == nullptr) return orm::kNoMemory;
  FieldDesc* out = blocks.array;
  for (const FieldNode* node = blocks.fields; node != nullptr; node = node->next) *out++ = *node->desc;
  if (count != nullptr) *count = fields;
  return table::BuildFieldLayout(table::LayoutMode::kDefine, blocks.array, fields, cursor);
}

}  // namespace schema
