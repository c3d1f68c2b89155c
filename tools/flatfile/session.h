// The tool's hold on the engine and the driver, and how it reports a
// failure: the file it concerns, the result code, its sentence and, for
// "no schema, or data file missing", which of its cases it was.
#pragma once

#include <cstdint>
#include <string>

#include "orm/tables.h"

namespace tool {

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // the work failed
inline constexpr int kExitUsage = 2;   // the command line was wrong

class Session {
 public:
  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session();

  // Loads the engine and the driver; on failure says why on stderr.
  bool Load();
  orm::DriverObject* driver() const { return driver_; }

 private:
  orm::DriverObject* driver_ = nullptr;
};

// "flatfile: <what>: <sentence> (0x....)" on stderr; `file`, when given, is
// the data file the failure concerns, examined to name the case of 0x2728.
void ReportFailure(const std::string& what, uint16_t code, const std::string& file = {});
// "flatfile: <text>" on stderr.
void ReportError(const std::string& text);

}  // namespace tool
