// The platform layer: the few operating-system services the driver was
// designed to take from its host system (profile files, library loading,
// the directory search, the current directory, character-set conversion of
// file names, the error mode and the fatal exit), built on POSIX.
//
// It is a static library linked into the modules that use it; it is not a
// module of its own and exports nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform {

// ---------------------------------------------------------------- profile files
// Sections and keys match without regard to letter case. A read copies at
// most size - 1 characters and a NUL and returns the count; a missing file,
// section or key gives the default. With a null key the read returns the
// section's keys, each ended by a NUL, the list ended by a second NUL.
uint16_t GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* out,
                                 uint16_t size, const char* file);
// A write creates the file and the section as needed and replaces the key's
// value in place, keeping every other line. A null value deletes the key, a
// null key the whole section. Returns false when the file cannot be written.
bool WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file);
// Replaces a whole section in one rewrite of the file: `entries` are
// "key=value" texts, each ended by a NUL, the list ended by a second NUL
// (as a section read lists keys); each is written as one line, up to its
// first line break. The first section of the name keeps its header line and
// place and gets exactly these lines; other sections of the name go; a file
// without the section gets it at its end. Every other line keeps its text.
// Returns false when the file cannot be written, leaving it as it was.
bool WritePrivateProfileSection(const char* section, const char* entries, const char* file);
// The same read on WIN.INI.
uint16_t GetProfileString(const char* section, const char* key, const char* defaultValue, char* out,
                          uint16_t size);
// WIN.INI: $ORMIX_WININI, else ~/.config/ormix/win.ini.
std::string WinIniPath();

// One section of a profile file, read once for many lookups: the file is
// read and the section's keys indexed when the object is made, so that each
// lookup costs the same whatever the size of the file. Get answers as
// GetPrivateProfileString answers for a key of the section at that moment;
// later changes to the file are not seen.
class ProfileSection {
 public:
  ProfileSection(const char* file, const char* section);
  ProfileSection(const ProfileSection&) = delete;
  ProfileSection& operator=(const ProfileSection&) = delete;

  uint16_t Get(const char* key, const char* defaultValue, char* out, uint16_t size) const;

 private:
  std::string content_;
  std::unordered_map<std::string, std::string_view> values_;  // key in lower case -> first value
};

// ---------------------------------------------------------------- libraries
// A module handle; a value below 32 is an error number.
using ModuleHandle = uintptr_t;
inline constexpr ModuleHandle kErrorNotFound = 2;
inline constexpr ModuleHandle kErrorNotLoadable = 11;
inline bool IsModule(ModuleHandle h) {
  return h >= 32;
}

using ProcAddress = void (*)(void);

// "ormix01.DLL" -> "libormix01.so"; "/opt/x/MYENGINE.DLL" -> "/opt/x/libmyengine.so".
std::string LibraryFileName(std::string_view name);
// Loads by the library name (host form); a name with a directory loads that
// file, a bare name uses the system's search.
ModuleHandle LoadLibrary(const char* name);
void FreeLibrary(ModuleHandle module);
// The module when the library is already loaded in the process, else 0.
ModuleHandle GetModuleHandle(const char* name);
// 1 while the module is loaded, else 0.
uint16_t GetModuleUsage(ModuleHandle module);
// By ordinal, through the module's ORDINAL_EXPORTS array; null when absent.
ProcAddress GetProcAddress(ModuleHandle module, uint16_t ordinal);
// By name.
ProcAddress GetProcAddress(ModuleHandle module, const char* name);

// ---------------------------------------------------------------- files and directories
// Looks in `directory` for a regular file whose name equals `name` without
// regard to letter case; on success `found` holds the directory joined with
// the name as it stands on disk.
bool FindFile(std::string_view directory, std::string_view name, std::string* found);
// The working directory, without a trailing "/" unless it is the root.
std::string CurrentDirectory();
// Names are the same in both character sets on this platform.
void AnsiToOem(const char* in, char* out);
void OemToAnsi(const char* in, char* out);
// The system's error boxes do not exist here; returns the previous mode.
uint16_t SetErrorMode(uint16_t mode);
// Writes the text to standard error and aborts the process.
[[noreturn]] void FatalAppExit(uint16_t action, const char* text);

}  // namespace platform
