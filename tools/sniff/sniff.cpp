// The sniffer (see sniff.h for its rules).
#include "sniff.h"

#include "orm/result_codes.h"

namespace sniff {

uint16_t SniffFile(const std::string&, const Options&, Result*, std::string* error) {
  if (error != nullptr) *error = "not built yet";
  return orm::kNotSupported;
}

std::string SchemaText(const Result&, const std::string&) {
  return {};
}

uint16_t WriteSchemaFile(const std::string&, const Result&, bool, std::string* error) {
  if (error != nullptr) *error = "not built yet";
  return orm::kNotSupported;
}

}  // namespace sniff
