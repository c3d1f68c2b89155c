// Fields of fixed-format records, and the translation of lines into record
// images.
#include "table/fixed_records.h"

#include <algorithm>
#include <cstring>

#include "convert/converters.h"
#include "layout/field_plan.h"
#include "orm/result_codes.h"
#include "orm/type_codes.h"
#include "table/delimited_records.h"
#include "table/field_scan.h"

namespace table {

uint16_t FixedGetFieldUnplanned(orm::TableCursor* cursor, uint16_t field, void* record, void* value,
                                uint16_t* blank) {
  ResolvedField f;
  if (!ResolveField(cursor, field, &f)) return orm::kOutOfRange;
  char* text = static_cast<char*>(record) + f.offset;
  uint16_t width = f.physical->units1;
  if (f.physical->type != orm::kCharacter)
    while (width > 0 && text[width - 1] == ' ') --width;
  if (value != nullptr && !ConverterFits(cursor, f)) return orm::kValueTooWide;
  const uint16_t extra = ConverterExtra(cursor, *f.physical);
  // Without a destination only the blank test is made, so that a caller
  // asking for the blank flag alone gets it.
  uint16_t code = width > 0 ? f.converter->parse(text, value, width, extra) : orm::kBlankField;
  if (code != orm::kOk && code != orm::kBlankField) return code;
  if (blank != nullptr) {
    *blank = code == orm::kBlankField ? 1 : 0;
    // A blank value is blank-filled over the field's width, but never past
    // the end of the caller's value.
    if (code == orm::kBlankField && value != nullptr)
      std::memset(value, ' ', std::min(width, ValueSize(cursor, f)));
  }
  return orm::kOk;
}

namespace {

// A get that finds no active plan: it finds or builds one (which becomes
// the active plan) and gets through it, or takes the resolving path.
[[gnu::noinline]] uint16_t FixedGetFieldFindingPlan(orm::TableCursor* cursor, uint16_t field, void* record,
                                                    void* value, uint16_t* blank) {
  if (FindModePlan(cursor) == nullptr) return FixedGetFieldUnplanned(cursor, field, record, value, blank);
  return FixedGetField(cursor, field, record, value, blank);
}

}  // namespace

uint16_t FixedGetField(orm::TableCursor* cursor, uint16_t field, void* record, void* value, uint16_t* blank) {
  const ModePlan* plan = cursor->activePlan;
  if (plan == nullptr) return FixedGetFieldFindingPlan(cursor, field, record, value, blank);
  const PlanField* f = PlannedField(plan, field);
  if (f == nullptr) return orm::kOutOfRange;
  char* text = static_cast<char*>(record) + f->offset;
  uint16_t width = f->width;
  if (!f->isText)
    while (width > 0 && text[width - 1] == ' ') --width;
  if (value != nullptr && PlanRefusesValue(*f)) return orm::kValueTooWide;
  // What a blank value is filled over, known before the call so that less
  // is kept across it.
  const uint16_t fill = std::min(width, f->valueSize);
  uint16_t code = width > 0 ? f->converter->parse(text, value, width, f->extra) : orm::kBlankField;
  if (code != orm::kOk && code != orm::kBlankField) return code;
  if (blank != nullptr) {
    *blank = code == orm::kBlankField ? 1 : 0;
    if (code == orm::kBlankField && value != nullptr) std::memset(value, ' ', fill);
  }
  return orm::kOk;
}

namespace {

// Writes the value (null: blanks) as the field's text at `place`.
// Where a put field's text goes: a record of the file, where a line end in
// a text would split it into two lines, or the filter image, which is
// never written and holds what the line holds.
enum class LineEnds { kRefused, kKept };

uint16_t PutFieldText(orm::TableCursor* cursor, const ResolvedField& f, char* place, const void* value,
                      LineEnds lineEnds) {
  if (value == nullptr) {
    std::memset(place, ' ', f.physical->length);
    return orm::kOk;
  }
  if (!ConverterFits(cursor, f)) return orm::kValueTooWide;
  if (lineEnds == LineEnds::kRefused && f.physical->type == orm::kCharacter) {
    const auto* text = static_cast<const char*>(value);
    const size_t n = strnlen(text, f.physical->units1);
    if (std::memchr(text, '\r', n) != nullptr || std::memchr(text, '\n', n) != nullptr)
      return orm::kLineEndInText;
  }
  return f.converter->format(const_cast<void*>(value), place, f.physical->units1, f.physical->units2);
}

}  // namespace

uint16_t FixedPutFieldUnplanned(orm::TableCursor* cursor, uint16_t field, void* record, const void* value) {
  ResolvedField f;
  if (!ResolveField(cursor, field, &f)) return orm::kOutOfRange;
  return PutFieldText(cursor, f, static_cast<char*>(record) + f.offset, value, LineEnds::kRefused);
}

uint16_t FixedPutField(orm::TableCursor* cursor, uint16_t field, void* record, const void* value) {
  const ModePlan* plan = ActivePlan(cursor);
  if (plan == nullptr) return FixedPutFieldUnplanned(cursor, field, record, value);
  const PlanField* f = PlannedField(plan, field);
  if (f == nullptr) return orm::kOutOfRange;
  char* place = static_cast<char*>(record) + f->offset;
  if (value == nullptr) {
    std::memset(place, ' ', f->length);
    return orm::kOk;
  }
  if (PlanRefusesValue(*f)) return orm::kValueTooWide;
  if (f->isText) {
    // A line end in the text would split the record: the text up to its
    // NUL is searched once for either, and written with the length found.
    const auto* text = static_cast<const char*>(value);
    const auto n = static_cast<uint32_t>(strnlen(text, f->width));
    if (FirstStop(text, 0, n, '\r') != n) return orm::kLineEndInText;
    if (f->converter->format == convert::FormatText)
      return convert::FormatTextOfLength(text, n, place, f->width);
  }
  return f->converter->format(const_cast<void*>(value), place, f->width, f->decimals);
}

namespace {

// Field `field` of the filter image resolved: under a field map the map's
// offsets already lie end to end. Otherwise the put cache carries the end
// of the field before, as the fields come in order.
bool ResolveImageField(orm::TableCursor* cursor, uint16_t field, ResolvedField* out) {
  ResolvedField& f = *out;
  if (!ResolveField(cursor, field, &f)) return false;
  if (cursor->mapCount == 0) {
    uint32_t offset = 0;
    if (field > 1 && cursor->putField == field - 1) {
      offset = cursor->putOffset;
    } else {
      for (uint16_t i = 1; i < field; ++i) offset += cursor->fieldDescs[i - 1].length;
    }
    f.offset = static_cast<uint16_t>(offset);
    cursor->putField = field;
    cursor->putOffset = static_cast<uint16_t>(offset + f.physical->length);
  }
  return true;
}

}  // namespace

uint16_t FilterImagePutField(orm::TableCursor* cursor, uint16_t field, void* record, const void* value) {
  ResolvedField f;
  if (!ResolveImageField(cursor, field, &f)) return orm::kOutOfRange;
  return PutFieldText(cursor, f, static_cast<char*>(record) + f.offset, value, LineEnds::kKept);
}

uint16_t FilterImagePutText(orm::TableCursor* cursor, uint16_t field, void* record, const char* text,
                            uint32_t length) {
  ResolvedField f;
  if (!ResolveImageField(cursor, field, &f)) return orm::kOutOfRange;
  char* place = static_cast<char*>(record) + f.offset;
  const uint16_t width = f.physical->length;
  if (length > width) {
    // The field of the image holds no value then, as one filled by a
    // number that does not fit; the record read is not refused for it.
    std::memset(place, '*', width);
    return orm::kOk;
  }
  std::memcpy(place, text, length);
  std::memset(place + length, ' ', width - length);
  return orm::kOk;
}

void EndFixedImage(const orm::TableCursor* cursor, char* image, uint32_t length) {
  // The image ends in CR LF whatever the line end in the file: a line
  // ending in LF alone has it turned into CR LF.
  if (length > 0 && length < cursor->recordLength && image[length - 1] == '\n' &&
      (length < 2 || image[length - 2] != '\r')) {
    image[length - 1] = '\r';
    image[length] = '\n';
  }
}

uint16_t TranslateLine(orm::TableCursor* cursor, const char* line, void* record, uint16_t length) {
  auto* image = static_cast<char*>(record);
  if (cursor->fixedFormat) {
    if (cursor->mapCount != 0) {
      uint32_t at = 0;
      for (uint16_t i = 0; i < cursor->mapCount; ++i) {
        const orm::MapPiece& piece = cursor->mapPieces[i];
        std::memcpy(image + at, line + piece.sourceOffset, piece.length);
        at += piece.length;
      }
    } else {
      std::memcpy(image, line, cursor->recordLength);
      EndFixedImage(cursor, image, length);
    }
    return orm::kOk;
  }
  // A delimited record is read field by field from here on: the caches of
  // the last record's fields no longer hold.
  ResetFieldCaches(cursor);
  if ((cursor->layoutFromSchema && cursor->mapCount != 0) || cursor->filterState != 0)
    return RebuildRecord(cursor, record, line, length);
  // The line as read, line end included. A line longer than the record
  // image is cut, and a last line without line end is given one, so that a
  // field walk always stops inside the image.
  const uint16_t room = RecordImageLength(cursor);
  const bool ended = length > 0 && (line[length - 1] == '\r' || line[length - 1] == '\n');
  // A CSV record that does not fit the image (texts longer than their
  // fields, doubled delimiters) is rebuilt field by field, each text cut to
  // its field, rather than cut off with the fields after it.
  if (cursor->csv && !(ended && length <= room)) return RebuildRecord(cursor, record, line, length);
  if (ended && length <= room) {
    std::memcpy(image, line, length);
    // A delimited field of the CSV dialect may hold line ends: the record
    // ends before the stale bytes after it.
    if (cursor->csv && length < room) image[length] = '\0';
  } else if (room >= 2) {
    const uint16_t kept = std::min<uint16_t>(length, static_cast<uint16_t>(room - 2));
    std::memcpy(image, line, kept);
    image[kept] = '\r';
    image[kept + 1] = '\n';
  }
  return orm::kOk;
}

uint16_t CopyRecordImage(orm::TableCursor*, const void* source, void* destination, uint16_t length) {
  std::memmove(destination, source, length);
  return orm::kOk;
}

}  // namespace table
