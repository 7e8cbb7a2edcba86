#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

// A file that ships with the program, found from the running executable: beside it (the build
// folder, an unpacked folder), or in an installation in `installedFolder` under the prefix, that
// is ../`installedFolder`/ from the executable's folder. nullopt when neither holds it.
std::optional<std::filesystem::path> FindProgramFile(std::string_view name, std::string_view installedFolder);
