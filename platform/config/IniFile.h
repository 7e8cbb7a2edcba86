#pragma once

#include "platform/Text.h"

#include <utility>
#include <vector>

// Values of an INI file whose bytes are GB18030; names and values are handed over in UTF-8. Section
// and key names match ignoring the case of ASCII letters, and blanks and tabs around them do not
// count. Only the first section of a name and the first line of a key in it count. See IniScanner for
// the format.

// The key's value without surrounding blanks and tabs and without one pair of enclosing matching
// quotes, cut to its first 10,239 bytes in the file (a double-byte character the cut would split is
// dropped whole). A missing or unreadable file, a missing section or key, and an empty value all give
// the empty text.
Text ReadIniValue(const Text& filePath, const Text& section, const Text& key);

// Writes "key=value" as the key's line: in place of its existing line, after the last key of its
// section, or in a new section at the end of the file. The file is created when missing (in an
// existing directory, with CR LF line ends); every other byte of an existing file is kept. The file is
// replaced in one step, so it holds either the old or the new complete content at every moment.
//
// Returns false, changing nothing, when the file cannot be read or replaced (a directory of that name,
// a file without read or write permission, a directory without write permission or missing), or when
// the names or the value could not be read back: an empty name, a section with ']', a key with '=' or
// starting with '[', ';' or '#', or a line break anywhere.
bool WriteIniValue(const Text& filePath, const Text& section, const Text& key, const Text& value);

// Several keys of one section written as WriteIniValue writes each, in the given order, but with
// one replacement of the file: whenever the process or the machine stops, the file holds all of
// the new values or none of them. A key or value that WriteIniValue would refuse is left out and
// the others are written. Returns true when every key was written.
bool WriteIniValues(
    const Text& filePath, const Text& section, const std::vector<std::pair<Text, Text>>& keyValues);
