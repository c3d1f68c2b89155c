// The probe's event list (see probe.h).
#include "probe.h"

#include <utility>

namespace {
std::vector<std::string>& Events() {
  static std::vector<std::string> events;
  return events;
}
}  // namespace

ORM_EXPORT void ProbeRecord(const std::string& event) {
  Events().push_back(event);
}

ORM_EXPORT std::vector<std::string> ProbeTake() {
  return std::exchange(Events(), {});
}
