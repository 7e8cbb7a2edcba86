/*
 * Scans GB18030 INI bytes line by line without copying them: LineAt splits off a line, Parse
 * classifies it as a section header, a key line or anything else, and Locate walks the lines to
 * find the first matching section, the first matching key in it and the section's last key line.
 * FindValue turns that location into the read result, and PlanWrite turns it into one splice. Both
 * return views or offsets into content_, which stay meaningful only while that content is
 * unchanged.
 */
#include "platform/config/IniScanner.h"

#include "platform/config/Gb18030Codec.h"

namespace {

// Only A to Z change; every other byte, including each byte from 0x80 up, passes through as it is.
char FoldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// One line of the file: [begin, contentEnd) is its text, [contentEnd, end) its terminator.
struct Line {
    std::size_t begin = 0;
    std::size_t contentEnd = 0;
    std::size_t end = 0;
};

Line LineAt(std::string_view content, std::size_t begin)
{
    const auto newline = content.find('\n', begin);
    // For "a=1\r\n" at 0: the LF is at 4, so end is 5 and contentEnd is 4, then 3 once the CR
    // below is taken off.
    Line line { begin, newline == std::string_view::npos ? content.size() : newline, 0 };
    line.end = newline == std::string_view::npos ? content.size() : newline + 1;
    // A CR before the LF (or, on an unterminated last line, at the very end) belongs to the line end.
    if (line.contentEnd > begin && content[line.contentEnd - 1] == '\r')
        --line.contentEnd;
    return line;
}

enum class LineKind { Other, Section, Key };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    std::string_view name;
    std::string_view value;
};

ParsedLine Parse(std::string_view text)
{
    const std::string_view trimmed = IniScanner::TrimBlanks(text);
    // Blank lines and comment lines parse as Other, so they neither match a key nor move a
    // section's last key line.
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#')
        return {};
    if (trimmed.front() == '[') {
        // ']' is a possible trail byte, so the closing bracket is looked for character by character.
        for (std::size_t pos = 1; pos < trimmed.size(); pos += Gb18030Codec::CharacterLength(trimmed, pos)) {
            if (trimmed[pos] == ']')
                return { LineKind::Section, IniScanner::TrimBlanks(trimmed.substr(1, pos - 1)), {} };
        }
        // A '[' line without a closing ']' is Other, even when it holds '='.
        return {};
    }
    // No GB18030 trail byte is '=', so the first one found is a real equals sign.
    const auto equals = trimmed.find('=');
    if (equals == std::string_view::npos)
        return {};
    const std::string_view key = IniScanner::TrimBlanks(trimmed.substr(0, equals));
    // A line such as "=x" has no key and is ignored.
    if (key.empty())
        return {};
    return { LineKind::Key, key, IniScanner::TrimBlanks(trimmed.substr(equals + 1)) };
}

std::string_view Unquote(std::string_view value)
{
    // Both ends must carry the same quote, so "'a\"" stays as it is, and a lone '"' (size 1) is
    // kept.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

std::string_view CutToLimit(std::string_view value, std::size_t limit)
{
    if (value.size() <= limit)
        return value;
    // A double-byte character that the limit would split is dropped whole, so the result never ends
    // in half a character.
    std::size_t pos = 0;
    // Ends because pos stays at or below limit, which is below value.size(): with limit 10239 and
    // a double-byte character at 10238, next is 10240, so 10238 bytes are returned.
    for (;;) {
        const std::size_t next = pos + Gb18030Codec::CharacterLength(value, pos);
        if (next > limit)
            return value.substr(0, pos);
        pos = next;
    }
}

} // namespace

struct IniScanner::Location {
    bool sectionFound = false;
    bool keyFound = false;
    Line keyLine;
    std::string_view value;
    // Where a missing key goes: the end of the section's last key line, or of its header.
    Line lastLine;
};

std::string_view IniScanner::TrimBlanks(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    // Cannot be npos here, because a non-blank was found at first.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool IniScanner::NamesEqual(std::string_view a, std::string_view b)
{
    // Folding never changes a byte's count, so names of different sizes can never match.
    if (a.size() != b.size())
        return false;
    std::size_t pos = 0;
    while (pos < a.size()) {
        const std::size_t length = Gb18030Codec::CharacterLength(a, pos);
        // A double-byte character never matches two single bytes, even when the bytes are equal.
        if (length != Gb18030Codec::CharacterLength(b, pos))
            return false;
        if (length == 1) {
            if (FoldAscii(a[pos]) != FoldAscii(b[pos]))
                return false;
        } else if (a.substr(pos, length) != b.substr(pos, length)) {
            return false;
        }
        pos += length;
    }
    return true;
}

IniScanner::Location IniScanner::Locate(std::string_view section, std::string_view key) const
{
    Location location;
    bool inSection = false;
    for (std::size_t begin = 0; begin < content_.size();) {
        const Line line = LineAt(content_, begin);
        begin = line.end;
        const ParsedLine parsed = Parse(content_.substr(line.begin, line.contentEnd - line.begin));
        if (parsed.kind == LineKind::Section) {
            // A header after the matched section ends the walk, so keys of a later section with
            // the same name are never seen.
            if (inSection)
                break;
            if (!location.sectionFound && NamesEqual(parsed.name, section)) {
                location.sectionFound = inSection = true;
                location.lastLine = line;
            }
        } else if (parsed.kind == LineKind::Key && inSection) {
            // Only key lines of the section move lastLine, so a new key goes right after the last
            // key, ahead of any trailing comments or blank lines.
            location.lastLine = line;
            if (NamesEqual(parsed.name, key)) {
                location.keyFound = true;
                location.keyLine = line;
                location.value = parsed.value;
                break;
            }
        }
    }
    return location;
}

std::string_view IniScanner::FindValue(std::string_view section, std::string_view key) const
{
    const Location location = Locate(section, key);
    // Quotes come off before the cut, so the limit counts only the unquoted bytes.
    return location.keyFound ? CutToLimit(Unquote(location.value), maxValueBytes) : std::string_view();
}

std::string_view IniScanner::TerminatorNear(std::size_t lineEnd) const
{
    // A line ending in LF lends its own terminator; otherwise the file's first LF decides.
    if (lineEnd > 0 && content_[lineEnd - 1] == '\n')
        return lineEnd > 1 && content_[lineEnd - 2] == '\r' ? "\r\n" : "\n";
    const auto newline = content_.find('\n');
    if (newline != std::string_view::npos)
        return newline > 0 && content_[newline - 1] == '\r' ? "\r\n" : "\n";
    return "\r\n";
}

IniScanner::Splice IniScanner::PlanWrite(
    std::string_view section, std::string_view key, std::string_view value) const
{
    const Location location = Locate(section, key);
    std::string keyLine;
    keyLine.reserve(key.size() + 1 + value.size());
    keyLine.append(key).append("=").append(value);
    if (location.keyFound)
        return { location.keyLine.begin, location.keyLine.contentEnd, std::move(keyLine) };

    // lastLine.end lies after its terminator, so the new key starts a line of its own; a missing
    // section goes to the end of the file.
    const std::size_t at = location.sectionFound ? location.lastLine.end : content_.size();
    const std::string_view terminator = TerminatorNear(at);
    Splice splice { at, at, {} };
    // New lines go after a complete line; an unterminated last line is completed first.
    if (at > 0 && content_[at - 1] != '\n')
        splice.replacement.append(content_[at - 1] == '\r' ? "\n" : terminator);
    if (!location.sectionFound)
        splice.replacement.append("[").append(section).append("]").append(terminator);
    splice.replacement.append(keyLine).append(terminator);
    return splice;
}
