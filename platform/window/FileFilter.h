#pragma once

#include "platform/Text.h"

#include <string_view>
#include <vector>

// One entry of a file dialog's filter list. An empty pattern restricts nothing: the entry lists
// every file.
struct FileFilterEntry {
    Text description;
    Text pattern; // patterns separated by ";", as in "*.txt;*.log"

    bool operator==(const FileFilterEntry&) const = default;
};

// Reads a filter text of "|"-separated strings: trailing white space is removed and "||" is
// appended unless the text already ends in "||"; every "|" then ends a string, the strings are
// read in pairs of description and pattern, and an empty string ends the list. "*.wav" gives one
// entry described "*.wav" with no pattern.
std::vector<FileFilterEntry> ParseFileFilter(std::string_view filter);
