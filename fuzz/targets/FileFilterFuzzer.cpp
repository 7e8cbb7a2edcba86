// ParseFileFilter over arbitrary text. Checked:
// - every entry has a non-empty description, only the last may lack a pattern, and no description or
//   pattern holds "|";
// - the entries are exactly what the rules give: the text without trailing white space, with "||"
//   appended unless it ends so, begins with "description|pattern|" for each entry in turn, and the
//   list stops where it should (the last entry's pattern is empty, or the next string is empty);
// - joining the entries again and parsing the joined text gives the same entries.
#include "platform/window/FileFilter.h"
#include "support/FuzzCheck.h"

#include <cstdint>
#include <string>

namespace {

std::string Join(const std::vector<FileFilterEntry>& entries)
{
    std::string text;
    for (const FileFilterEntry& entry : entries)
        text += entry.description + "|" + entry.pattern + "|";
    return text;
}

std::string Describe(const std::vector<FileFilterEntry>& entries)
{
    std::string text;
    for (const FileFilterEntry& entry : entries)
        text += "[" + entry.description + "][" + entry.pattern + "] ";
    return text;
}

bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view filter(reinterpret_cast<const char*>(data), size);
    const std::vector<FileFilterEntry> entries = ParseFileFilter(filter);
    const std::string shown = Describe(entries);

    for (std::size_t i = 0; i < entries.size(); ++i) {
        const FileFilterEntry& entry = entries[i];
        FuzzCheck(!entry.description.empty(), "every entry has a description",
            { { "filter", filter }, { "entries", shown } });
        FuzzCheck(!entry.pattern.empty() || i + 1 == entries.size(), "an empty pattern ends the list",
            { { "filter", filter }, { "entries", shown } });
        FuzzCheck(
            entry.description.find('|') == std::string::npos && entry.pattern.find('|') == std::string::npos,
            "no string of an entry holds \"|\"", { { "filter", filter }, { "entries", shown } });
    }

    std::string text(filter);
    while (!text.empty() && IsWhiteSpace(text.back()))
        text.pop_back();
    if (!text.ends_with("||"))
        text += "||";
    const std::string joined = Join(entries);
    FuzzCheck(text.starts_with(joined), "the entries are the text's strings in order",
        { { "filter", filter }, { "entries", shown } });
    const bool endedByEmptyPattern = !entries.empty() && entries.back().pattern.empty();
    FuzzCheck(endedByEmptyPattern || text.compare(joined.size(), 1, "|") == 0,
        "the list ends only at an empty string", { { "filter", filter }, { "entries", shown } });

    const std::vector<FileFilterEntry> again = ParseFileFilter(joined + "|");
    FuzzCheck(again == entries, "the joined entries parse to the same entries",
        { { "filter", filter }, { "entries", shown }, { "again", Describe(again) } });
    FuzzCheck(ParseFileFilter(joined) == entries, "the joined entries parse alike without the closing bar",
        { { "filter", filter }, { "entries", shown }, { "again", Describe(ParseFileFilter(joined)) } });
    return 0;
}
