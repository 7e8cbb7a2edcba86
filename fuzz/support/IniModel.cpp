/*
 * Reads GB18030 settings text as a list of lines and answers questions about it. The constructor
 * records each line's bounds once. Find walks those lines to locate the first matching section and
 * the key inside it, and also records where a missing key would be inserted. AfterWrite builds on
 * Find to produce the expected file after a write, and ValueAsRead gives the value a read should
 * return. Name comparison and the cutting of values both step through the text by GB18030
 * character lengths, so that no multi-byte character is split or folded.
 */
#include "support/IniModel.h"

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool Between(unsigned char byte, unsigned char low, unsigned char high)
{
    return low <= byte && byte <= high;
}

char Lower(char c)
{
    // Only ASCII A–Z are folded; NamesEqual applies this only to one-byte units.
    return Between(static_cast<unsigned char>(c), 'A', 'Z') ? static_cast<char>(c | 0x20) : c;
}

} // namespace

IniModel::IniModel(std::string_view content)
    : content_(content)
{
    std::size_t begin = 0;
    while (begin < content.size()) {
        Line line;
        line.begin = begin;
        std::size_t end = begin;
        // Lines split on LF alone; a last line without LF ends at the file's size, content ending
        // in LF gives no empty final line, and empty content gives no lines.
        while (end < content.size() && content[end] != '\n')
            ++end;
        line.contentEnd = end;
        line.end = end < content.size() ? end + 1 : end;
        // At most one CR is cut: the one directly before the LF, or at the very end of an
        // unterminated last line.
        if (line.contentEnd > line.begin && content[line.contentEnd - 1] == '\r')
            --line.contentEnd;
        lines_.push_back(line);
        begin = line.end;
    }
}

std::string_view IniModel::Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::size_t IniModel::CharacterLength(std::string_view bytes, std::size_t pos)
{
    const std::size_t left = bytes.size() - pos;
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[pos + i]); };
    // A two-byte character is lead 0x81–0xFE plus 0x40–0x7E or 0x80–0xFE; a four-byte one is e.g.
    // 81 30 81 30. A lead byte with nothing after it, or followed by bytes fitting neither form,
    // counts as one byte.
    if (left >= 2 && Between(at(0), 0x81, 0xFE)) {
        if (Between(at(1), 0x40, 0x7E) || Between(at(1), 0x80, 0xFE))
            return 2;
        if (left >= 4 && Between(at(1), 0x30, 0x39) && Between(at(2), 0x81, 0xFE)
            && Between(at(3), 0x30, 0x39))
            return 4;
    }
    return 1;
}

bool IniModel::NamesEqual(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t pos = 0; pos < a.size();) {
        const std::size_t length = CharacterLength(a, pos);
        // Both names must split into characters at the same offsets, and case is ignored only for
        // one-byte units, so a trail byte such as 0x41 inside a two-byte character must match
        // exactly.
        if (CharacterLength(b, pos) != length)
            return false;
        for (std::size_t i = pos; i < pos + length; ++i) {
            if (length == 1 ? Lower(a[i]) != Lower(b[i]) : a[i] != b[i])
                return false;
        }
        pos += length;
    }
    return true;
}

IniModel::Lookup IniModel::Find(std::string_view section, std::string_view key) const
{
    Lookup lookup;
    lookup.insertAt = content_.size();
    bool inside = false;
    for (const Line& line : lines_) {
        const std::string_view text = Trim(content_.substr(line.begin, line.contentEnd - line.begin));
        if (text.empty() || text.front() == ';' || text.front() == '#')
            continue;
        if (text.front() == '[') {
            std::size_t close = 1;
            while (close < text.size() && text[close] != ']')
                close += CharacterLength(text, close);
            if (close >= text.size())
                continue; // no closing bracket: a line of no known form
            // Only the first matching section is searched: any later header, matching or not, ends
            // the lookup.
            if (inside)
                return lookup; // the section ends at the next header
            if (NamesEqual(Trim(text.substr(1, close - 1)), section)) {
                inside = lookup.sectionFound = true;
                lookup.insertAt = line.end;
            }
            continue;
        }
        // '=' (0x3D) lies in no range that CharacterLength accepts for a trail byte, so a plain
        // byte search never finds it inside a multi-byte character.
        const std::size_t equals = text.find('=');
        // Lines with no '=' or with an empty name are skipped and do not move insertAt.
        if (!inside || equals == std::string_view::npos || Trim(text.substr(0, equals)).empty())
            continue;
        // insertAt ends up after the section's last key line even when the key is missing.
        lookup.insertAt = line.end;
        // The first matching key wins; later duplicates are never looked at.
        if (NamesEqual(Trim(text.substr(0, equals)), key)) {
            lookup.keyFound = true;
            lookup.keyLine = line;
            lookup.value = Trim(text.substr(equals + 1));
            return lookup;
        }
    }
    return lookup;
}

std::string_view IniModel::ValueAsRead(std::string_view value)
{
    // Only a matching pair of quotes comes off: a value that opens with one kind and closes with
    // the other keeps both.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    if (value.size() <= maxValueBytes)
        return value;
    std::size_t kept = 0;
    // For example, 10,240 bytes of two-byte characters keep 5,119 characters (10,238 bytes),
    // because one more would reach 10,240.
    while (kept + CharacterLength(value, kept) <= maxValueBytes)
        kept += CharacterLength(value, kept);
    return value.substr(0, kept);
}

std::string IniModel::AfterWrite(std::string_view section, std::string_view key, std::string_view value) const
{
    const Lookup lookup = Find(section, key);
    const std::string keyLine = std::string(key) + "=" + std::string(value);
    if (lookup.keyFound) {
        // A found key keeps its line's terminator, since only the text between begin and
        // contentEnd is replaced.
        return std::string(content_.substr(0, lookup.keyLine.begin)) + keyLine
            + std::string(content_.substr(lookup.keyLine.contentEnd));
    }
    // New lines end like the line before them, else like the file's first line, else in CR LF.
    const std::size_t at = lookup.insertAt;
    std::string terminator = "\r\n";
    const std::size_t firstLf = content_.find('\n');
    if (at > 0 && content_[at - 1] == '\n')
        terminator = at > 1 && content_[at - 2] == '\r' ? "\r\n" : "\n";
    else if (firstLf != std::string_view::npos)
        terminator = firstLf > 0 && content_[firstLf - 1] == '\r' ? "\r\n" : "\n";

    std::string inserted;
    // Writing y=v into section a of "[a]\nx=1": insertAt is 7, after the unterminated "x=1"; the
    // first LF has no CR before it, so the terminator is "\n" and the result is "[a]\nx=1\ny=v\n".
    if (at > 0 && content_[at - 1] != '\n') // an unterminated last line is completed first
        inserted = content_[at - 1] == '\r' ? "\n" : terminator;
    if (!lookup.sectionFound)
        inserted += "[" + std::string(section) + "]" + terminator;
    inserted += keyLine + terminator;
    return std::string(content_.substr(0, at)) + inserted + std::string(content_.substr(at));
}
