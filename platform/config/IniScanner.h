#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Finds sections, keys and values in the raw bytes of an INI file encoded in GB18030. Names are given
// in the same encoding and compared character by character, with case folded only on single-byte
// ASCII letters: the trail byte of a double-byte character may look like an ASCII letter (or a
// bracket) but never counts as one.
//
// Lines end in LF or CR LF. A line "[name]" opens a section; a line "key=value" inside a section gives
// a value (the first '=' separates them; blanks and tabs around key and value do not count). Lines
// starting with ';' or '#', and lines of any other form, are ignored. Only the first section of a name
// counts, and within it the first line of a key; later duplicates are ignored by reads and writes alike.
class IniScanner {
public:
    // The longest value a read returns, in the file's bytes.
    static constexpr std::size_t maxValueBytes = 10239;

    // One edit of the content: the bytes [begin, end) are replaced by `replacement`.
    struct Splice {
        std::size_t begin = 0;
        std::size_t end = 0;
        std::string replacement;
    };

    // The scanner refers to `content` and must not outlive it.
    explicit IniScanner(std::string_view content)
        : content_(content)
    {
    }

    // The key's value with any enclosing pair of matching quotes removed, cut to maxValueBytes without
    // splitting a character. Empty when the section or key is missing.
    std::string_view FindValue(std::string_view section, std::string_view key) const;

    // The edit that makes the key hold `value`: its line's content is replaced (its line terminator
    // stays); a missing key is added after the last key of its section; a missing section is added at
    // the end of the file. New lines end like the line before them or, failing that, like the file's
    // first line; a file without any line ends uses CR LF.
    Splice PlanWrite(std::string_view section, std::string_view key, std::string_view value) const;

    // Names of a section or a key are matched ignoring the case of ASCII letters.
    static bool NamesEqual(std::string_view a, std::string_view b);
    // Without leading and trailing blanks and tabs, which are never part of a name or value.
    static std::string_view TrimBlanks(std::string_view text);

private:
    struct Location;
    Location Locate(std::string_view section, std::string_view key) const;
    std::string_view TerminatorNear(std::size_t lineEnd) const;

    std::string_view content_;
};
