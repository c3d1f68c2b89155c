// The small driver-level entries: default file extensions (slot 4), clearing
// the engine's 42-byte record (slot 11), copying a text (slot 13), the entry
// that does nothing (slot 24) and the driver properties (slot 29).
#include <cstring>

#include "entry/driver_ops.h"
#include "orm/le.h"
#include "orm/result_codes.h"

namespace driver {
namespace {

enum : uint16_t { kDataFile = 1, kSchemaFile = 2 };

enum : uint32_t {
  kPropertyVersion = 0x00030000,
  kPropertyTypeName = 0x00030002,
  kPropertyWord120 = 0x00030003,
};

constexpr uint16_t kTypeNameSize = sizeof kDriverTypeName;  // with its NUL

// Setting bit 0x20 folds ASCII case, so 'T' (0x54) becomes 't' (0x74). A shorter text fails at its
// NUL, which stops the chain before anything behind it is read.
bool EqualsTxtIgnoringCase(const char* text) {
  return (text[0] | 0x20) == 't' && (text[1] | 0x20) == 'x' && (text[2] | 0x20) == 't' && text[3] == '\0';
}

}  // namespace

uint16_t DefaultExtension(orm::DriverObject*, uint16_t fileKind, uint16_t* wordOut, char* extension) {
  if (fileKind != kDataFile && fileKind != kSchemaFile) return orm::kOutOfRange;
  if (wordOut == nullptr || extension == nullptr) return orm::kInvalidArgument;
  if (fileKind == kDataFile) {
    *wordOut = 1;
    // The caller's own extension is input here: "DAT" stays, while an empty one or "txt" becomes
    // "TXT". The buffer must hold 4 bytes.
    if (extension[0] == '\0' || EqualsTxtIgnoringCase(extension)) std::memcpy(extension, "TXT", 4);
  } else {
    *wordOut = 0;
    std::memcpy(extension, "sch", 4);
  }
  return orm::kOk;
}

uint16_t ClearRecord(orm::DriverObject*, orm::DriverSlot11Record* out) {
  if (out == nullptr) return orm::kInvalidArgument;
  *out = {};
  return orm::kOk;
}

// The destination must have room for the text and its NUL, as no size is checked; the two may
// overlap.
uint16_t CopyText(orm::DriverObject*, const char* source, char* destination, uint16_t, uint16_t, uint16_t) {
  if (source == nullptr || destination == nullptr) return orm::kInvalidArgument;
  std::memmove(destination, source, std::strlen(source) + 1);
  return orm::kOk;
}

uint16_t NoOperation(orm::DriverObject*) {
  return orm::kOk;
}

// A null buffer asks for the length alone, but `size` must still be large enough.
uint16_t DriverProperty(orm::DriverObject*, uint32_t id, void* buffer, uint16_t size, uint16_t* lengthOut) {
  uint16_t length = 2;
  uint16_t result = orm::kOk;
  // Tested before the id, so an unknown property with a size below 2 answers kBufferTooSmall.
  if (size < 2) {
    result = orm::kBufferTooSmall;
  } else if (id == kPropertyVersion) {
    if (buffer != nullptr) orm::Store16(buffer, 2);
  } else if (id == kPropertyTypeName) {
    length = kTypeNameSize;
    // With size 8 nothing is copied, and `lengthOut` receives the 9 bytes needed.
    if (size < kTypeNameSize)
      result = orm::kBufferTooSmall;
    else if (buffer != nullptr)
      std::memcpy(buffer, kDriverTypeName, kTypeNameSize);
  } else if (id == kPropertyWord120) {
    // Read from the descriptor so that slot 0 and this property cannot disagree.
    orm::DriverDescriptor descriptor;
    GetDriverDescriptor(nullptr, &descriptor);
    if (buffer != nullptr) orm::Store16(buffer, descriptor.word120);
  } else {
    result = orm::kNotSupported;
  }
  if (lengthOut != nullptr) *lengthOut = length;
  return result;
}

}  // namespace driver
