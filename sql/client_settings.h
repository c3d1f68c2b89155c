// The engine client of a table: tables with the same client format settings
// share one client, whose context block holds those formats.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sqlmod {

// The client for these settings, made and filled on first use. Call under
// an EngineGuard; false with a reason for a malformed setting.
bool ClientFor(const std::vector<std::pair<std::string, std::string>>& settings, uint16_t* client,
               std::string* error);

}  // namespace sqlmod
