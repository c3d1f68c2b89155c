// Process-level services the driver was designed to take from Windows:
// OEM/ANSI conversion of file names (the identity here, since file names
// have one character set), the error mode (remembered only, as there are no
// system error boxes to suppress) and the fatal exit.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "orm/platform.h"

namespace platform {
namespace {

std::atomic<uint16_t> gErrorMode{0};

void CopyName(const char* in, char* out) {
  if (in == nullptr || out == nullptr || in == out) return;
  std::memmove(out, in, std::strlen(in) + 1);
}

}  // namespace

void AnsiToOem(const char* in, char* out) {
  CopyName(in, out);
}
void OemToAnsi(const char* in, char* out) {
  CopyName(in, out);
}

uint16_t SetErrorMode(uint16_t mode) {
  return gErrorMode.exchange(mode);
}

void FatalAppExit(uint16_t /*action*/, const char* text) {
  std::fputs(text != nullptr ? text : "", stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  std::abort();
}

}  // namespace platform
