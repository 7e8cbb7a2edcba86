#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A second, deliberately plain reading of the settings file's rules, written apart from IniScanner
// so that the two can be held against each other. It works on the file's GB18030 bytes; names are
// given in the same encoding.
class IniModel {
public:
    static constexpr std::size_t maxValueBytes = 10239;

    struct Line {
        std::size_t begin = 0;
        std::size_t contentEnd = 0; // the text ends here; a CR before the LF (or at the end) is not text
        std::size_t end = 0; // after the LF, or the end of the file
    };

    struct Lookup {
        bool sectionFound = false;
        bool keyFound = false;
        Line keyLine;
        std::string_view value; // trimmed, quotes still on, not cut
        // Where a missing key's line goes: after the section's last key line, or after its header.
        std::size_t insertAt = 0;
    };

    explicit IniModel(std::string_view content);

    Lookup Find(std::string_view section, std::string_view key) const;

    // What a read returns for a trimmed stored value, before decoding: one enclosing pair of
    // matching quotes off, then cut to maxValueBytes without splitting a character.
    static std::string_view ValueAsRead(std::string_view value);

    // The file after writing "key=value" into it, as the writer documents it.
    std::string AfterWrite(std::string_view section, std::string_view key, std::string_view value) const;

    static std::size_t CharacterLength(std::string_view bytes, std::size_t pos);
    static bool NamesEqual(std::string_view a, std::string_view b);
    static std::string_view Trim(std::string_view text);

private:
    std::string_view content_;
    std::vector<Line> lines_;
};
