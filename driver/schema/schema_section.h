// The text of one schema section, gathered before anything is written so
// that a schema of any size is written in one rewrite of its file.
//
// The entries are kept in one EngAlloc block in the form the platform's
// section writer takes: "key=value" texts, each ended by a NUL, a second NUL
// after the last. The block grows by doubling, so gathering n entries takes
// time in proportion to n. A failed addition leaves the text as it was.
#pragma once

#include <cstddef>
#include <cstdint>

#include "orm/records.h"

namespace schema {

class SectionText {
 public:
  SectionText() = default;
  SectionText(const SectionText&) = delete;
  SectionText& operator=(const SectionText&) = delete;
  ~SectionText();

  // Adds "key=value"; kNoMemory when the block cannot grow.
  uint16_t Add(const char* key, const char* value);
  // Field entry `number` (from 1): name, type word, width, decimals, offset.
  // kNoConverter for a type the schema format has no word for.
  uint16_t AddField(uint16_t number, const orm::FieldDesc& field, uint16_t offset);
  // Replaces the section of the schema file by the entries; kWriteFailed
  // when the file cannot be written (it then stays as it was).
  uint16_t WriteTo(const char* schemaPath, const char* section) const;

 private:
  // Makes room for `length` more bytes of an entry; false when the block
  // cannot grow (it then stays as it was).
  bool Reserve(uint32_t length);
  void Put(const char* text, size_t length);
  void EndEntry();

  char* text_ = nullptr;  // the entries, always followed by at least one NUL
  uint32_t length_ = 0;   // bytes of the entries, their NULs included
  uint32_t capacity_ = 0;
};

}  // namespace schema
