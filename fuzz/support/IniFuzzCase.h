#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What an INI fuzz input asks for: a file, names, a value, and the kind of path.
//
// Layout: flags, section pick, key pick, stretch, path kind; then the section, the key and (for
// writes) the value, each as one length byte and that many bytes; the rest is the file.
//
// flags bits 0-1 (section) and 2-3 (key): 0 the given bytes as they are (possibly not UTF-8); 1 the
// given bytes read as GB18030; 2 the pick-th name found in the file; 3 the same with the case of
// ASCII letters swapped, in the text or (pick from 128 up) in the file's bytes, where trail bytes that
// look like letters change too. Bit 4 puts blanks and tabs around both names; bit 5 reads the given value as
// GB18030; bit 6 stretches the file and the value: "A\0F\0B" becomes A, then F repeated to 10,200 + stretch
// bytes, then B, which reaches values beyond the reader's limit with small inputs.
enum class PathKind { RegularFile, PrivateFile, Missing, SymbolicLink, Directory };

struct IniFuzzCase {
    std::string file; // GB18030 bytes
    std::string section; // UTF-8 as handed to the services (unless given as raw bytes)
    std::string key;
    std::string value;
    PathKind pathKind = PathKind::RegularFile;

    static IniFuzzCase FromBytes(const std::uint8_t* data, std::size_t size, bool withValue);
};
