// One engine client per distinct list of format settings. A new client
// starts from the engine's defaults and the WIN.INI [intl] keys, then takes
// the settings given, in order.
#include "client_settings.h"

#include <map>

#include "engine_guard.h"
#include "orm/host_api.h"
#include "orm/result_codes.h"

#include "common/client_formats.h"

namespace sqlmod {
namespace {

std::map<std::string, uint16_t>& Clients() {
  static std::map<std::string, uint16_t> clients;
  return clients;
}

}  // namespace

bool ClientFor(const std::vector<std::pair<std::string, std::string>>& settings, uint16_t* client,
               std::string* error) {
  std::string key;
  for (const auto& [name, value] : settings) key += name + '=' + value + '\n';
  auto& clients = Clients();
  if (auto it = clients.find(key); it != clients.end()) {
    *client = it->second;
    return true;
  }
  flatfile::ClientFormats formats;
  flatfile::LoadIntlFromWinIni(&formats);
  for (const auto& [name, value] : settings)
    if (!flatfile::ParseClientSetting(name, value, &formats, error)) return false;
  uint16_t made = 0;
  const uint16_t code = EngHostClientNew(&made);
  if (code != orm::kOk) {
    *error = CodeMessage("cannot make an engine client", code);
    return false;
  }
  EngHostClientSelect(made);
  flatfile::ApplyClientFormats(formats);
  clients.emplace(key, made);
  *client = made;
  return true;
}

}  // namespace sqlmod
