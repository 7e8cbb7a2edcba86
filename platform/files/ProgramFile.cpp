/*
 * Follows /proc/self/exe to the executable's folder. It tries that folder first, then
 * ../installedFolder, and returns the first regular file found, with its .. parts removed
 * lexically.
 */
#include "platform/files/ProgramFile.h"

#include <system_error>

std::optional<std::filesystem::path> FindProgramFile(std::string_view name, std::string_view installedFolder)
{
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::nullopt;
    const std::filesystem::path directory = executable.parent_path();
    for (const std::filesystem::path& candidate :
        { directory / name, directory / ".." / installedFolder / name }) {
        if (std::filesystem::is_regular_file(candidate, error))
            return candidate.lexically_normal();
    }
    return std::nullopt;
}
