// The language driver services: names to collations, handles made with
// orm::MakeLangHandle (a serial above the collation byte), and the set of
// open handles.
#include "engine/languages.h"

#include <cstring>
#include <new>
#include <string_view>
#include <unordered_set>

#include "orm/abi.h"
#include "orm/lang_handles.h"
#include "orm/result_codes.h"
#include "orm/services.h"

namespace engine {
namespace {

// Opening matches a name against a fixed table, packs its collation with a fresh serial into a
// handle and records that handle in the open set. Naming goes the other way, from the handle's
// collation back to the table, once the handle proves to be the default or open. Closing takes the
// handle out of the set. The default handle never enters the set, which is why closing it is
// refused and the open count leaves it out.
struct Language {
  std::string_view name;
  orm::Collation collation;
};

constexpr Language kLanguages[] = {
    {"ascii", orm::kCollationAscii},
    {"ascii_ci", orm::kCollationAsciiCi},
    {"latin1", orm::kCollationLatin1},
};

constexpr uint32_t kDefaultHandle = orm::MakeLangHandle(1, orm::kCollationAscii);
constexpr uint32_t kMaxSerial = 0xFFFFFF;

// Serial 1 belongs to the default handle, so counting starts at 2 and returns to 2 after
// kMaxSerial.
uint32_t gNextSerial = 2;
std::unordered_set<uint32_t>* gOpen = nullptr;

// Folds only a, so b must already be lower case, as the table's names are: "Latin1" matches
// "latin1".
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

const Language* LanguageOf(orm::Collation collation) {
  for (const Language& l : kLanguages)
    if (l.collation == collation) return &l;
  return nullptr;
}

bool IsOpen(uint32_t handle) {
  return gOpen != nullptr && gOpen->count(handle) != 0;
}

}  // namespace
}  // namespace engine

extern "C" {

ORM_EXPORT uint16_t EngLangDefault(uint32_t* handle) {
  if (handle == nullptr) return orm::kEngBadArgument;
  *handle = engine::kDefaultHandle;
  return orm::kOk;
}

ORM_EXPORT uint16_t EngLangOpen(const char* name, uint32_t* handle) {
  if (handle == nullptr) return orm::kEngBadArgument;
  if (name == nullptr) return orm::kEngUnknownLanguage;
  const engine::Language* language = nullptr;
  for (const engine::Language& l : engine::kLanguages)
    if (engine::SameName(name, l.name)) language = &l;
  if (language == nullptr) return orm::kEngUnknownLanguage;
  try {
    if (engine::gOpen == nullptr) engine::gOpen = new std::unordered_set<uint32_t>;
    // Serials wrap around past 2^24, skipping the default and open handles.
    uint32_t made;
    do {
      made = orm::MakeLangHandle(engine::gNextSerial, language->collation);
      engine::gNextSerial = engine::gNextSerial == engine::kMaxSerial ? 2 : engine::gNextSerial + 1;
    } while (engine::IsOpen(made));
    // The set takes the handle before the caller sees it, so *handle is unchanged if the insert
    // throws.
    engine::gOpen->insert(made);
    *handle = made;
  } catch (const std::bad_alloc&) {
    return orm::kEngNoMemory;
  }
  return orm::kOk;
}

ORM_EXPORT uint16_t EngLangName(uint32_t handle, char* name) {
  if (name == nullptr) return orm::kEngBadArgument;
  if (handle != engine::kDefaultHandle && !engine::IsOpen(handle)) return orm::kEngBadHandle;
  // Not null here: a handle that passes the check above was built from a collation in the table.
  const engine::Language* language = engine::LanguageOf(orm::LangHandleCollation(handle));
  std::memcpy(name, language->name.data(), language->name.size());
  // The copied name carries no terminator of its own; the caller's buffer needs up to 9 bytes, for
  // "ascii_ci" and its NUL.
  name[language->name.size()] = '\0';
  return orm::kOk;
}

ORM_EXPORT uint16_t EngLangClose(uint32_t* handle) {
  if (handle == nullptr) return orm::kEngBadArgument;
  if (!engine::IsOpen(*handle)) return orm::kEngBadHandle;
  engine::gOpen->erase(*handle);
  *handle = 0;
  return orm::kOk;
}

ORM_EXPORT int32_t EngHostOpenLanguages(void) {
  return engine::gOpen != nullptr ? static_cast<int32_t>(engine::gOpen->size()) : 0;
}

}  // extern "C"
