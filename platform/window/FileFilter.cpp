/*
 * Splits a "|"-separated filter text into description and pattern pairs, trimming trailing white
 * space and closing the text with "||" first.
 */
#include "platform/window/FileFilter.h"

namespace {
bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
}

std::vector<FileFilterEntry> ParseFileFilter(std::string_view filter)
{
    // Trimming comes before the "||" test, so "A|*.a||  " already counts as closed.
    while (!filter.empty() && IsWhiteSpace(filter.back()))
        filter.remove_suffix(1);
    std::string text(filter);
    if (!text.ends_with("||"))
        text += "||";

    // Every string ends at a "|", so the text, which ends in one, splits without a remainder.
    std::vector<std::string_view> strings;
    std::string_view rest(text);
    // "A|*.a|B|*.b" becomes "A|*.a|B|*.b||", which splits into A, *.a, B, *.b and an empty string.
    for (auto bar = rest.find('|'); bar != std::string_view::npos; bar = rest.find('|')) {
        strings.push_back(rest.substr(0, bar));
        rest.remove_prefix(bar + 1);
    }

    std::vector<FileFilterEntry> entries;
    // In that example the empty string stands where a description would be, ending the list after
    // two entries.
    for (size_t i = 0; i < strings.size() && !strings[i].empty(); i += 2) {
        const std::string_view pattern = i + 1 < strings.size() ? strings[i + 1] : std::string_view();
        entries.push_back({ Text(strings[i]), Text(pattern) });
        if (pattern.empty())
            break;
    }
    return entries;
}
