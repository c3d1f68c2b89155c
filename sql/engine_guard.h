// The engine and the driver inside a SQLite process.
//
// The engine keeps process-wide state (the current client, the block cache,
// the allocation accounting) and the driver relies on one caller at a time,
// so every call into either goes through an EngineGuard, which holds one
// process-wide mutex and selects the engine client of the table it works
// for. The driver is loaded once, from the folder of this extension, and
// stays loaded for the life of the process.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "orm/tables.h"

namespace sqlmod {

class EngineGuard {
 public:
  // Locks; a client of 0 keeps the current one.
  explicit EngineGuard(uint16_t client = 0);
  EngineGuard(const EngineGuard&) = delete;
  EngineGuard& operator=(const EngineGuard&) = delete;

 private:
  std::lock_guard<std::mutex> lock_;
};

// The loaded driver (null until LoadDriver succeeded). Call under a guard.
orm::DriverObject* Driver();

// Loads the driver library that lies beside this extension, once. Call
// under a guard; on failure `error` says why.
bool LoadDriver(std::string* error);

// "<what>: <sentence> (0x....)" for a driver or engine result code.
std::string CodeMessage(const std::string& what, uint16_t code);

}  // namespace sqlmod
