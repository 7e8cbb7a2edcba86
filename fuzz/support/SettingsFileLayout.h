#pragma once

#include "support/IniFuzzCase.h"
#include "support/ScratchDirectory.h"

#include <optional>
#include <string>
#include <string_view>

// Lays out "config.ini" in an empty scratch directory as the path kind asks: a regular file (mode
// 0644 or 0600) holding the content, nothing at all, a symbolic link to "real.ini" holding the
// content, or a directory.
std::string LaySettingsFile(const ScratchDirectory& directory, PathKind kind, std::string_view content);

// Whether the kind gives a readable file holding the content.
bool HoldsContent(PathKind kind);

// The whole content of a regular file (following links), or nullopt.
std::optional<std::string> ReadWholeFile(const std::string& path);
