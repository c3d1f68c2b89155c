// The schema writers.
#include "schema/schema_writer.h"

#include <cstring>

#include "binding/bound_services.h"
#include "orm/result_codes.h"
#include "schema/schema_names.h"
#include "schema/schema_section.h"
#include "textfile/text_file.h"

namespace schema {
namespace {

constexpr const char* kTemporaryName = "TEMP000";
constexpr const char* kLanguageOption = "LANGDRIVER";

// True when the schema format carries the field name as it is. A comma
// would split the entry and a CR or LF end it; an empty name reads as none;
// the profile reader drops a leading blank or tab, and the schema reader
// one leading and one trailing double quote or delimiter character.
bool NameFits(const char* name, char delimiter) {
  const size_t n = strnlen(name, sizeof(orm::FieldDesc::name) - 1);
  if (n == 0 || name[0] == ' ' || name[0] == '\t') return false;
  auto encloses = [delimiter](char c) { return c == '"' || (delimiter != '\0' && c == delimiter); };
  if (encloses(name[0]) || encloses(name[n - 1])) return false;
  for (size_t i = 0; i < n; ++i)
    if (name[i] == ',' || name[i] == '\r' || name[i] == '\n') return false;
  return true;
}

// The table field a schema entry of the open table describes: the mapped
// ones in map order under a field map, else the table's own.
const orm::FieldDesc& EntryField(const orm::TableCursor* cursor, uint16_t i) {
  return cursor->mapCount != 0 ? cursor->fieldDescs[cursor->mapDescs[i].number - 1] : cursor->fieldDescs[i];
}

// True when a profile value can carry the character (a tab is written as
// "\t").
bool Storable(char c) {
  return c != '\0' && c != ' ' && c != '\r' && c != '\n';
}

// The open table's schema entries: format, the keys of real-world files
// where the table needs them, language driver and fields.
uint16_t TableSchemaText(const orm::TableCursor* cursor, uint16_t count, SectionText* text) {
  uint16_t code = text->Add("Filetype", cursor->fixedFormat ? "Fixed" : "Delimited");
  if (code != orm::kOk) return code;
  // The keys of real-world files only for a table that needs them, so that
  // a table in the flat format gets the schema it always had; with them a
  // tab is written "\t".
  const bool lf = cursor->textFile->lineEnd == orm::kLineEndLF ||
                  (cursor->textFile->lineEnd == orm::kLineEndNone && cursor->newLineEnd == orm::kLineEndLF);
  const bool tab = !cursor->fixedFormat && (cursor->delimiter == '\t' || cursor->separator == '\t');
  const bool dialect = cursor->csv != 0 || cursor->header != 0 || tab;
  if (dialect && (code = text->Add("Dialect", cursor->csv ? "CSV" : "Flat")) != orm::kOk) return code;
  if (cursor->header != 0 && (code = text->Add("Header", "Yes")) != orm::kOk) return code;
  if (lf && (code = text->Add("LineEnd", "LF")) != orm::kOk) return code;
  if (!cursor->fixedFormat) {
    auto tabText = [](char c) { return c == '\t' ? "\\t" : nullptr; };
    char character[2] = {cursor->delimiter, '\0'};
    const char* delimiter = tabText(cursor->delimiter) != nullptr ? tabText(cursor->delimiter) : character;
    if (cursor->delimiter != 0 && (code = text->Add("Delimiter", delimiter)) != orm::kOk) return code;
    char separator[2] = {cursor->separator, '\0'};
    const char* written = tabText(cursor->separator) != nullptr ? tabText(cursor->separator) : separator;
    if ((code = text->Add("Separator", written)) != orm::kOk) return code;
  }
  char language[32] = {};
  host::EngLangName(cursor->textFile->langDriver, language);
  language[31] = '\0';
  if ((code = text->Add("CharSet", language)) != orm::kOk) return code;

  for (uint16_t i = 0; i < count; ++i) {
    const orm::FieldDesc& field = EntryField(cursor, i);
    const uint16_t offset = cursor->mapCount != 0 ? cursor->mapDescs[i].offset.get() : field.offset.get();
    if ((code = text->AddField(static_cast<uint16_t>(i + 1), field, offset)) != orm::kOk) return code;
  }
  return orm::kOk;
}

// The schema entries of a table being created, from the engine's
// description: the format is always fixed; "CharSet" only for a
// "LANGDRIVER" option, the last one when there are several (as writing each
// in turn over the one before would leave it).
uint16_t CreateSchemaText(const orm::TableDescription* description, uint16_t optionCount,
                          const orm::CreateOptionDesc* options, const char* optionValues, SectionText* text) {
  uint16_t code = text->Add("Filetype", "Fixed");
  if (code != orm::kOk) return code;
  const char* language = nullptr;
  for (uint16_t i = 0; options != nullptr && optionValues != nullptr && i < optionCount; ++i)
    if (strncmp(options[i].name, kLanguageOption, sizeof options[i].name) == 0)
      language = optionValues + options[i].valueOffset;
  if (language != nullptr && (code = text->Add("CharSet", language)) != orm::kOk) return code;
  for (uint16_t i = 0; i < description->fieldCount; ++i) {
    const orm::FieldDesc& field = description->fields[i];
    if ((code = text->AddField(static_cast<uint16_t>(i + 1), field, field.offset)) != orm::kOk) return code;
  }
  return orm::kOk;
}

}  // namespace

uint16_t WriteTableSchema(orm::TableCursor* cursor, uint16_t, uint16_t, uint16_t deleteFirst) {
  const uint16_t count = cursor->mapCount != 0 ? cursor->mapCount : cursor->fieldCount;
  // Names the format cannot carry are refused before anything changes.
  const char delimiter = cursor->fixedFormat ? '\0' : cursor->delimiter;
  for (uint16_t i = 0; i < count; ++i)
    if (!NameFits(EntryField(cursor, i).name, delimiter)) return orm::kInvalidArgument;
  // So is a delimited table whose separator or delimiter a profile value
  // cannot hold (none, or one its reader trims away): its schema would not
  // read back.
  if (!cursor->fixedFormat &&
      (!Storable(cursor->separator) || (cursor->delimiter != '\0' && !Storable(cursor->delimiter))))
    return orm::kSchemaIncomplete;
  orm::EngineDatabase* database = cursor->owner;
  uint16_t code = database != nullptr ? orm::kOk : host::EngDefaultDatabase(nullptr, &database);
  if (code != orm::kOk) return code;
  char path[orm::kPathBuffer] = {};
  if ((code = database->ops->fullPath(database, cursor->textFile->givenPath, path)) != orm::kOk) return code;
  char schemaPath[orm::kPathBuffer];
  char section[orm::kPathBuffer];
  if ((code = SchemaPath(path, schemaPath)) != orm::kOk || (code = SchemaSection(path, section)) != orm::kOk)
    return code;
  if (deleteFirst == 0 && host::EngFileExists(schemaPath) == 1) return orm::kSchemaExists;
  // The whole section is made before anything changes on disk. A field
  // without type word ends it, and the entries before it are still written.
  SectionText text;
  const uint16_t made = TableSchemaText(cursor, count, &text);
  if (made != orm::kOk && made != orm::kNoConverter) return made;
  // A schema that is still there after its deletion was asked for could not
  // be removed (a read-only directory, say); that is not the same as one
  // the caller chose to keep.
  if (deleteFirst != 0 && host::EngFileDelete(schemaPath) != orm::kOk && host::EngFileExists(schemaPath) == 1)
    return orm::kSchemaNotReplaced;
  if (host::EngFileExists(schemaPath) == 1) return orm::kSchemaExists;
  code = text.WriteTo(schemaPath, section);
  return code != orm::kOk ? code : made;
}

uint16_t CreateTableFiles(orm::EngineDatabase* database, orm::TableDescription* description,
                          uint16_t optionCount, const orm::CreateOptionDesc* options,
                          const char* optionValues, uint16_t overwrite, uint16_t temporary, void*) {
  if (description == nullptr) return orm::kInvalidArgument;
  if (description->extraCount != 0) return orm::kInvalidArgument;
  uint16_t code = orm::kOk;
  if (database == nullptr) {
    // Only a temporary table may go to the default database.
    if (!temporary) return orm::kInvalidArgument;
    if ((code = host::EngDefaultDatabase(nullptr, &database)) != orm::kOk) return code;
  }
  uint16_t useSchema = 0;
  uint16_t length = 0;
  database->ops->property(database, orm::kPropertyUseSchema, &useSchema, 2, &length);
  const bool writesSchema =
      (useSchema != 0 || temporary) && description->fieldCount != 0 && description->fields != nullptr;
  // Names the schema format cannot carry are refused before any file is made.
  for (uint16_t i = 0; writesSchema && i < description->fieldCount; ++i)
    if (!NameFits(description->fields[i].name, '\0')) return orm::kInvalidArgument;
  // So is a schema that cannot be made for want of memory: its whole text
  // comes first. A field without type word ends it, and the files are made
  // with the entries before it.
  SectionText text;
  const uint16_t made =
      writesSchema ? CreateSchemaText(description, optionCount, options, optionValues, &text) : orm::kOk;
  if (made != orm::kOk && made != orm::kNoConverter) return made;

  description->name[sizeof description->name - 1] = '\0';
  if (temporary && description->name[0] == '\0') std::strcpy(description->name, kTemporaryName);

  char path[orm::kPathBuffer] = {};
  if ((code = database->ops->fullPath(database, description->name, path)) != orm::kOk) return code;
  if (!textfile::HasExtension(path) && (code = host::EngSetExtension(path, path, "txt")) != orm::kOk)
    return code;
  if (temporary) {
    if ((code = host::EngMakeTempName(path)) != orm::kOk) return code;
    std::strcpy(description->name, path);
  }
  if (overwrite == 1) {
    host::EngFileDelete(path);
  } else if (host::EngFileExists(path) == 1) {
    // Creating over an existing table would empty it: refused unless the
    // caller asked for the overwrite.
    return orm::kTableExists;
  }
  uint16_t handle = 0;
  if ((code = host::EngFileCreate(path, &handle, 0)) != orm::kOk) return code;
  host::EngFileClose(handle);

  if (!writesSchema) return orm::kOk;
  char schemaPath[orm::kPathBuffer];
  char section[orm::kPathBuffer];
  if ((code = SchemaPath(path, schemaPath)) != orm::kOk || (code = SchemaSection(path, section)) != orm::kOk)
    return code;
  host::EngFileDelete(schemaPath);
  code = text.WriteTo(schemaPath, section);
  return code != orm::kOk ? code : made;
}

}  // namespace schema
