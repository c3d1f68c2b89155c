// Column definitions for a table to create: "NAME type(width[,decimals]),
// ..." with the types char, number, long, float, money, date, time,
// timestamp and bool. They become the driver's field descriptors of a fixed
// table, one field after the other.
#pragma once

#include <string>
#include <vector>

#include "orm/records.h"

namespace sqlmod {

bool ParseColumnDefinitions(const std::string& text, std::vector<orm::FieldDesc>* fields, std::string* error);

}  // namespace sqlmod
