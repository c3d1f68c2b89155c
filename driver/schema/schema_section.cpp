// Gathering a schema section's entries and writing them at once.
#include "schema/schema_section.h"

#include <cstring>

#include "binding/bound_services.h"
#include "orm/platform.h"
#include "orm/result_codes.h"
#include "orm/type_codes.h"

namespace schema {
namespace {

constexpr uint32_t kFirstCapacity = 4096;

// Float and money share one word, so the schema text does not tell them apart. A null result makes
// AddField stop with kNoConverter.
const char* TypeWord(uint16_t type) {
  switch (type) {
    case orm::kCharacter:
      return "Char";
    case orm::kNumeric:
      return "Number";
    case orm::kLogical:
      return "Bool";
    case orm::kDate:
      return "Date";
    case orm::kFloat:
    case orm::kMoney:
      return "Float";
    case orm::kTimestamp:
      return "TimeStamp";
    case orm::kTime:
      return "Time";
    case orm::kLong:
      return "Long Integer";
    default:
      return nullptr;
  }
}

}  // namespace

SectionText::~SectionText() {
  if (text_ != nullptr) host::EngFree(text_);
}

// With 4000 bytes held, an entry of 200 needs 4202, so a block of 4096 is replaced by one of 8192.
bool SectionText::Reserve(uint32_t length) {
  // Room for the entry, its NUL and the NUL that ends the list.
  const uint64_t needed = static_cast<uint64_t>(length_) + length + 2;
  if (needed <= capacity_) return true;
  // Sizes are reckoned in 64 bits, so neither the sum nor the doubling below can wrap.
  if (needed > UINT32_MAX) return false;
  uint64_t capacity = capacity_ != 0 ? 2ull * capacity_ : kFirstCapacity;
  while (capacity < needed) capacity *= 2;
  // Doubling may pass 32 bits although the need itself fits; the exact need is then taken.
  if (capacity > UINT32_MAX) capacity = needed;
  auto* grown = static_cast<char*>(host::EngAlloc(1, static_cast<uint32_t>(capacity)));
  if (grown == nullptr) return false;
  // The old block is freed only once its successor exists, which keeps the text intact on failure.
  // The closing NUL is not copied; EndEntry writes a new one.
  if (text_ != nullptr) {
    std::memcpy(grown, text_, length_);
    host::EngFree(text_);
  }
  text_ = grown;
  capacity_ = static_cast<uint32_t>(capacity);
  return true;
}

// Does no bounds check: Reserve must have succeeded for the whole entry first.
void SectionText::Put(const char* text, size_t length) {
  std::memcpy(text_ + length_, text, length);
  length_ += static_cast<uint32_t>(length);
}

// The second NUL is not counted in length_, so the next entry overwrites it and the list stays
// unbroken.
void SectionText::EndEntry() {
  text_[length_++] = '\0';
  text_[length_] = '\0';
}

uint16_t SectionText::Add(const char* key, const char* value) {
  const size_t keyLength = std::strlen(key);
  const size_t valueLength = std::strlen(value);
  // The sum is checked before the cast, which would otherwise cut off a huge length.
  if (keyLength + valueLength >= UINT32_MAX || !Reserve(static_cast<uint32_t>(keyLength + 1 + valueLength)))
    return orm::kNoMemory;
  Put(key, keyLength);
  Put("=", 1);
  Put(value, valueLength);
  EndEntry();
  return orm::kOk;
}

uint16_t SectionText::AddField(uint16_t number, const orm::FieldDesc& field, uint16_t offset) {
  const char* word = TypeWord(field.type);
  if (word == nullptr) return orm::kNoConverter;
  char entry[128];
  // A character field NAME of width 20 at offset 0 gives "Field1=NAME,Char,20,00,00". Cutting the
  // name at 31 characters keeps the longest entry well inside the buffer.
  const int16_t length =
      host::EngFormat(entry, "Field%hd=%.31s,%s,%02hd,%02hd,%02hd", static_cast<int16_t>(number), field.name,
                      word, static_cast<int16_t>(field.units1.get()),
                      static_cast<int16_t>(field.units2.get()), static_cast<int16_t>(offset));
  if (length <= 0) return orm::kWriteFailed;
  if (!Reserve(static_cast<uint32_t>(length))) return orm::kNoMemory;
  Put(entry, static_cast<size_t>(length));
  EndEntry();
  return orm::kOk;
}

uint16_t SectionText::WriteTo(const char* schemaPath, const char* section) const {
  // With the literal's own terminator this is two NULs, an empty list.
  const char* entries = text_ != nullptr ? text_ : "\0";
  return platform::WritePrivateProfileSection(section, entries, schemaPath) ? orm::kOk : orm::kWriteFailed;
}

}  // namespace schema
