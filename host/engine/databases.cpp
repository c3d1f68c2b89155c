// Database objects: a directory with a few 16-bit properties, reached by the
// driver through two entries of its operation table (the full path of a table
// name, and a property). The default database is the one a host set, else one
// for the working directory, made on first use. Databases are host objects
// that live until the host closes them; they are not counted blocks.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "engine/names.h"
#include "orm/abi.h"
#include "orm/host_api.h"
#include "orm/result_codes.h"
#include "orm/services.h"
#include "orm/tables.h"

namespace engine {
namespace {

// Gives the driver a directory to resolve table names against and a small set of numeric
// properties, both reached through the shared operation table kDatabaseOps. MakeDatabase builds
// each object and hooks up that table; the driver then sees only the EngineDatabase base, and Of
// leads back to the full object. EngDefaultDatabase prefers gDefault, which a host sets, and
// otherwise creates gWorkingDirectory once and keeps it. Closing a database has to keep both of
// these pointers valid.
struct Database : orm::EngineDatabase {
  struct Property {
    uint32_t id;
    uint16_t value;
  };
  static constexpr size_t kMaxProperties = 16;

  std::string directory;  // absolute, without a trailing "/" unless it is the root
  // propertyCount must match the number of initialisers here.
  Property properties[kMaxProperties] = {{orm::kPropertyUseSchema, 1}};
  size_t propertyCount = 1;

  Property* Find(uint32_t id) {
    // Stops at propertyCount because the unused entries hold id 0 and would match a search for 0.
    for (size_t i = 0; i < propertyCount; ++i)
      if (properties[i].id == id) return &properties[i];
    return nullptr;
  }
};

// The cast is unchecked: it holds only for objects that MakeDatabase made. Null stays null.
Database* Of(orm::EngineDatabase* database) {
  return static_cast<Database*>(database);
}

uint16_t DatabaseUnsupported(orm::EngineDatabase*) {
  return orm::kNotSupported;
}

// No size is passed, so fullPath must have room for kMaxPath characters and the NUL. A refused
// name leaves it untouched.
uint16_t DatabaseFullPath(orm::EngineDatabase* database, const char* name, char* fullPath) {
  if (database == nullptr || name == nullptr || fullPath == nullptr || *name == '\0')
    return orm::kEngBadArgument;
  size_t nameLength = std::strlen(name);
  if (name[0] == '/') {
    if (nameLength > kMaxPath) return orm::kEngNameTooLong;
    std::memcpy(fullPath, name, nameLength + 1);
    return orm::kOk;
  }
  const std::string& dir = Of(database)->directory;
  // Only the root already ends in "/", so it gets no second one.
  bool slash = dir.empty() || dir.back() != '/';
  // For "/data" and "a.dat" this is 5 + 1 + 5 = 11, and the name is copied to offset 11 - 5 = 6
  // together with its NUL.
  size_t length = dir.size() + (slash ? 1 : 0) + nameLength;
  if (length > kMaxPath) return orm::kEngNameTooLong;
  std::memcpy(fullPath, dir.data(), dir.size());
  if (slash) fullPath[dir.size()] = '/';
  std::memcpy(fullPath + length - nameLength, name, nameLength + 1);
  return orm::kOk;
}

uint16_t DatabaseProperty(orm::EngineDatabase* database, uint32_t id, void* value, uint16_t size,
                          uint16_t* length) {
  if (database == nullptr) return orm::kEngBadArgument;
  Database::Property* property = Of(database)->Find(id);
  // Checked before the buffer, so an unknown id gives kNotSupported even when value is null.
  if (property == nullptr) return orm::kNotSupported;
  if (value == nullptr || size < 2) return orm::kEngBadArgument;
  // Copied bytewise since value may not be aligned for a uint16_t; a larger buffer still gets just
  // 2 bytes.
  std::memcpy(value, &property->value, 2);
  if (length != nullptr) *length = 2;
  return orm::kOk;
}

orm::DatabaseOpsTable MakeOps() {
  orm::DatabaseOpsTable ops;
  // Fills the reserved entries so that a call through one returns kNotSupported instead of jumping
  // through an unset pointer.
  void* unsupported = reinterpret_cast<void*>(&DatabaseUnsupported);
  for (void*& entry : ops.reserved0) entry = unsupported;
  for (void*& entry : ops.reserved18) entry = unsupported;
  ops.fullPath = &DatabaseFullPath;
  ops.property = &DatabaseProperty;
  return ops;
}

const orm::DatabaseOpsTable kDatabaseOps = MakeOps();

// Once made, it is kept for good, so a later change of the working directory does not alter it.
Database* gWorkingDirectory = nullptr;
// Belongs to the host that opened it; null means fall back to gWorkingDirectory.
Database* gDefault = nullptr;

std::string WorkingDirectory() {
  std::string dir(256, '\0');
  while (::getcwd(dir.data(), dir.size()) == nullptr) {
    // ERANGE means the buffer was too small, and it doubles from 256 to 512 and so on; other
    // errors settle for the root.
    if (errno != ERANGE) return "/";
    dir.resize(dir.size() * 2);
  }
  // Cuts the padding after the NUL, since the path length is later taken from size().
  dir.resize(std::strlen(dir.c_str()));
  return dir;
}

// A database for an absolute directory; null when memory is short.
Database* MakeDatabase(std::string directory) {
  // Trailing slashes go, but the last character stays: "/data//" becomes "/data" and "/" is kept.
  try {
    while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
    auto* database = new Database;
    database->ops = &kDatabaseOps;
    database->directory = std::move(directory);
    return database;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace
}  // namespace engine

extern "C" {

ORM_EXPORT uint16_t EngDefaultDatabase(void*, orm::EngineDatabase** database) {
  if (database == nullptr) return orm::kEngBadArgument;
  if (engine::gDefault != nullptr) {
    *database = engine::gDefault;
    return orm::kOk;
  }
  if (engine::gWorkingDirectory == nullptr) {
    // WorkingDirectory can itself run out of memory, outside MakeDatabase's own handler. The
    // pointer then stays null and the next call tries again.
    try {
      engine::gWorkingDirectory = engine::MakeDatabase(engine::WorkingDirectory());
    } catch (const std::bad_alloc&) {
    }
    if (engine::gWorkingDirectory == nullptr) return orm::kEngNoMemory;
  }
  *database = engine::gWorkingDirectory;
  return orm::kOk;
}

ORM_EXPORT uint16_t EngHostDatabaseOpen(const char* directory, orm::EngineDatabase** out) {
  if (directory == nullptr || *directory == '\0' || out == nullptr) return orm::kEngBadArgument;
  struct stat st;
  if (::stat(directory, &st) != 0) return errno == ENOENT ? orm::kEngFileNotFound : orm::kEngIoError;
  if (!S_ISDIR(st.st_mode)) return orm::kEngNotAFile;
  engine::Database* database = nullptr;
  try {
    std::string path = directory;
    // Made absolute now, so that a later change of the working directory does not move the
    // database.
    if (path[0] != '/') path = engine::WorkingDirectory() + "/" + path;
    database = engine::MakeDatabase(std::move(path));
  } catch (const std::bad_alloc&) {
  }
  if (database == nullptr) return orm::kEngNoMemory;
  *out = database;
  return orm::kOk;
}

ORM_EXPORT void EngHostDatabaseClose(orm::EngineDatabase* database) {
  // The working directory's database is kept, because EngDefaultDatabase would go on handing out
  // its address.
  if (database == nullptr || database == engine::gWorkingDirectory) return;
  // Without this the default would point to freed memory.
  if (database == engine::gDefault) engine::gDefault = nullptr;
  delete engine::Of(database);
}

ORM_EXPORT void EngHostSetDefaultDatabase(orm::EngineDatabase* database) {
  // Null clears the default; the previous one is not deleted.
  engine::gDefault = engine::Of(database);
}

ORM_EXPORT void EngHostSetDatabaseProperty(orm::EngineDatabase* database, uint32_t id, uint16_t value) {
  if (database == nullptr) return;
  engine::Database* db = engine::Of(database);
  engine::Database::Property* property = db->Find(id);
  // When all 16 entries are taken, a new id is silently dropped, while known ids can still be
  // changed.
  if (property == nullptr && db->propertyCount < engine::Database::kMaxProperties)
    property = &db->properties[db->propertyCount++];
  if (property != nullptr) *property = {id, value};
}

}  // extern "C"
