// Library loading on top of the dynamic loader: the mapping from a library's
// host name ("ormix01.DLL") to its file ("libormix01.so"), loading and
// freeing, the question whether a library is loaded, and export look-ups by
// name and by ordinal (through the module's ORDINAL_EXPORTS array).
//
// A module handle is the loader's handle; in glibc that is the module's
// link map, which lets GetModuleUsage answer by walking the list of loaded
// modules without touching a handle that may have been freed. Look-ups only
// answer symbols that the module itself defines, as the Windows look-up
// does: the loader's own look-up would also search the module's
// dependencies and find, say, the engine's ORDINAL_EXPORTS instead.
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "orm/abi.h"
#include "orm/platform.h"

namespace platform {
namespace {

void* AsHandle(ModuleHandle module) {
  return reinterpret_cast<void*>(module);
}

link_map* LinkMapOf(ModuleHandle module) {
  link_map* map = nullptr;
  if (::dlinfo(AsHandle(module), RTLD_DI_LINKMAP, &map) != 0) return nullptr;
  return map;
}

// `symbol` when the module defines it itself, else null.
void* OwnSymbol(ModuleHandle module, const char* name) {
  if (!IsModule(module) || name == nullptr) return nullptr;
  void* symbol = ::dlsym(AsHandle(module), name);
  if (symbol == nullptr) return nullptr;
  Dl_info info;
  link_map* owner = nullptr;
  if (::dladdr1(symbol, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) == 0) return nullptr;
  return owner != nullptr && owner == LinkMapOf(module) ? symbol : nullptr;
}

char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

}  // namespace

std::string LibraryFileName(std::string_view name) {
  const size_t slash = name.rfind('/');
  const size_t baseStart = slash == std::string_view::npos ? 0 : slash + 1;
  std::string_view base = name.substr(baseStart);
  base = base.substr(0, base.rfind('.'));  // npos keeps the whole name
  std::string file;
  file.reserve(baseStart + base.size() + 6);
  file.append(name.substr(0, baseStart)).append("lib");
  for (char c : base) file.push_back(LowerAscii(c));
  file.append(".so");
  return file;
}

ModuleHandle LoadLibrary(const char* name) {
  if (name == nullptr || *name == '\0') return kErrorNotFound;
  const std::string file = LibraryFileName(name);
  const bool hasDirectory = file.find('/') != std::string::npos;
  if (hasDirectory && ::access(file.c_str(), F_OK) != 0) return kErrorNotFound;
  void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return hasDirectory ? kErrorNotLoadable : kErrorNotFound;
  return reinterpret_cast<ModuleHandle>(handle);
}

void FreeLibrary(ModuleHandle module) {
  if (IsModule(module)) ::dlclose(AsHandle(module));
}

ModuleHandle GetModuleHandle(const char* name) {
  if (name == nullptr || *name == '\0') return 0;
  const std::string file = LibraryFileName(name);
  void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return 0;
  ::dlclose(handle);  // the loader counted this look-up as a use; it is not one
  return reinterpret_cast<ModuleHandle>(handle);
}

uint16_t GetModuleUsage(ModuleHandle module) {
  if (!IsModule(module)) return 0;
  void* self = ::dlopen(nullptr, RTLD_NOW);
  link_map* map = nullptr;
  if (self == nullptr) return 0;
  const bool listed = ::dlinfo(self, RTLD_DI_LINKMAP, &map) == 0;
  ::dlclose(self);  // the program itself is never unloaded, so its list stays valid
  if (!listed) return 0;
  while (map != nullptr && map->l_prev != nullptr) map = map->l_prev;
  for (; map != nullptr; map = map->l_next) {
    if (reinterpret_cast<ModuleHandle>(map) == module) return 1;
  }
  return 0;
}

ProcAddress GetProcAddress(ModuleHandle module, uint16_t ordinal) {
  if (ordinal == 0) return nullptr;
  const auto* entry = static_cast<const orm::OrdinalExport*>(OwnSymbol(module, orm::kOrdinalExportsSymbol));
  if (entry == nullptr) return nullptr;
  for (; entry->ordinal != 0; ++entry) {
    if (entry->ordinal == ordinal) return entry->proc;
  }
  return nullptr;
}

ProcAddress GetProcAddress(ModuleHandle module, const char* name) {
  return reinterpret_cast<ProcAddress>(OwnSymbol(module, name));
}

}  // namespace platform
