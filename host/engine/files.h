// Shared pieces of the engine's file services: the check that a name is taken
// on disk (used by EngFileExists and EngMakeTempName).
#pragma once

namespace engine {

// True when anything (file, directory, link) exists under the path.
bool NameTaken(const char* path);

}  // namespace engine
