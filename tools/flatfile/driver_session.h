// The tool's hold on the engine and the driver: loads the driver module that
// lies beside the engine library, and unloads it at the end.
#pragma once

#include <cstdint>
#include <string>

#include "orm/tables.h"

namespace tool {

class DriverSession {
 public:
  DriverSession() = default;
  DriverSession(const DriverSession&) = delete;
  DriverSession& operator=(const DriverSession&) = delete;
  ~DriverSession();

  // Loads the driver; on failure returns the code and says why on stderr.
  uint16_t Load();
  orm::DriverObject* driver() const { return driver_; }

 private:
  orm::DriverObject* driver_ = nullptr;
};

// "flatfile: <what>: <sentence> (0x....)" on stderr.
void ReportFailure(const std::string& what, uint16_t code);

}  // namespace tool
