// `--where FIELD OP VALUE` as the driver's filters on a cursor. A text field
// becomes an engine filter expression over its bytes in the record image;
// any other field a callback filter that reads the field's text from the
// image with the driver's own parse converter, so that numbers, dates and
// times compare as values in the client's formats. A blank field passes only
// `= ""` (and `<> VALUE` never).
#pragma once

#include <string>
#include <vector>

#include "table.h"

namespace tool {

struct WhereClause {
  std::string field;
  std::string op;  // = <> < <= > >=
  std::string value;
};

// "FIELD OP VALUE"; false with `error` when the text is not of that form.
bool ParseWhere(const std::string& text, WhereClause* out, std::string* error);

// Adds and activates one filter per clause; the clauses' fields must be
// fields of the cursor as it reads (after any field map). False with `error`.
bool AddFilters(Table* table, const std::vector<WhereClause>& clauses, std::string* error);

}  // namespace tool
