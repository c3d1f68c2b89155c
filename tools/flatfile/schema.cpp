// `flatfile schema`: works out a schema from a file's data (the sniffer) and
// prints it, or writes it beside the data file.
#include <cstdio>
#include <filesystem>

#include "engine.h"
#include "session.h"
#include "sniff.h"
#include "verbs.h"

namespace tool {

// Turns the command's text options into sniffer options, has the sniffer derive a schema from the
// data file, then either writes it as a file or prints it. The engine has to be loaded first. A
// separator of the wrong length ends with the usage status, other failures with kExitFailed.
int Schema(const SchemaOptions& options) {
  std::string error;
  if (LoadEngine(&error) == nullptr) {  // the sniffer reads the client's formats
    ReportError(error);
    return kExitFailed;
  }
  sniff::Options o;
  if (!options.separator.empty()) {
    // A tab may be given as the two characters \t; any other separator must be exactly one byte.
    if (options.separator != "\\t" && options.separator.size() != 1) {
      ReportError("--separator '" + options.separator + "' is not one character (\\t for a tab)");
      return kExitUsage;
    }
    o.separator = options.separator == "\\t" ? '\t' : options.separator[0];
  }
  // Left unset, header and csv keep the sniffer's defaults; when given, anything but "yes" or
  // "csv" counts as 0.
  if (!options.header.empty()) o.header = options.header == "yes" ? 1 : 0;
  if (!options.dialect.empty()) o.csv = options.dialect == "csv" ? 1 : 0;
  o.sampleLimit = options.sample;
  const std::string path = AbsolutePath(options.file);
  sniff::Result result;
  uint16_t code = sniff::SniffFile(path, o, &result, &error);
  if (code != 0) {
    ReportFailure(options.file + (error.empty() ? std::string() : " (" + error + ")"), code);
    return kExitFailed;
  }
  if (options.write) {
    code = sniff::WriteSchemaFile(path, result, options.force, &error);
    if (code != 0) {
      ReportFailure(options.file + (error.empty() ? std::string() : " (" + error + ")"), code);
      return kExitFailed;
    }
    // This path serves only the message: data/orders.txt is reported as data/orders.sch.
    std::filesystem::path schema(options.file);
    schema.replace_extension(".sch");
    std::printf("wrote %s: %zu fields, %llu records\n", schema.c_str(), result.fields.size(),
                static_cast<unsigned long long>(result.records));
    return kExitOk;
  }
  std::string section = std::filesystem::path(path).stem().string();
  // The section is the upper-case base name, orders.txt giving ORDERS. toupper needs the unsigned
  // char cast, as a negative char is outside its range.
  for (char& c : section) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string text = sniff::SchemaText(result, section);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return kExitOk;
}

}  // namespace tool
