// Where WIN.INI lies on this platform: the file named by $ORMIX_WININI, else
// ~/.config/ormix/win.ini. A file that does not exist simply has no keys.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "orm/platform.h"

namespace platform {

std::string WinIniPath() {
  if (const char* named = std::getenv("ORMIX_WININI"); named != nullptr && *named != '\0') return named;
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') {
    const passwd* user = ::getpwuid(::getuid());
    home = user != nullptr ? user->pw_dir : nullptr;
  }
  if (home == nullptr || *home == '\0') return {};
  return std::string(home) + "/.config/ormix/win.ini";
}

}  // namespace platform
