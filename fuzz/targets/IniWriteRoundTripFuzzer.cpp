// WriteIniValue into arbitrary file bytes, then ReadIniValue. Checked:
// - names and values the writer documents as unwritable (empty names, ']' in a section, '=' in a key
//   or '[', ';', '#' at its start, a line break anywhere) and paths it cannot replace (a directory)
//   give false and leave everything as it was;
// - every other write succeeds, and the new file is the old one with one change only: either the
//   text of the key's line replaced (its line end kept), or the new lines inserted at a line boundary
//   (a section header only at the end, an unterminated last line completed first) — every other line
//   byte for byte; and it is exactly the file the documented placement rules give (IniModel);
// - the value reads back: unchanged when it can be (valid UTF-8, no surrounding blanks or quotes,
//   at most 10,239 bytes in the file), else as the reading rules turn the stored bytes;
// - no temporary file is left behind, the permission bits stay, and a symbolic link stays a link.
#include "platform/config/Gb18030Codec.h"
#include "platform/config/IniFile.h"
#include "support/FuzzCheck.h"
#include "support/IniFuzzCase.h"
#include "support/IniModel.h"
#include "support/ScratchDirectory.h"
#include "support/SettingsFileLayout.h"
#include "support/Utf8Validation.h"

#include <algorithm>
#include <cstdint>
#include <sys/stat.h>

namespace {

bool HasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

bool WriterAccepts(std::string_view section, std::string_view key, std::string_view value)
{
    return !section.empty() && !key.empty() && section.find(']') == std::string_view::npos
        && key.find('=') == std::string_view::npos && key.front() != '[' && key.front() != ';'
        && key.front() != '#' && !HasLineBreak(section) && !HasLineBreak(key) && !HasLineBreak(value);
}

bool ReadsBackUnchanged(std::string_view value, std::string_view stored)
{
    const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
        && value.back() == value.front();
    return IsValidUtf8(value) && IniModel::Trim(value) == value && !quoted
        && stored.size() <= IniModel::maxValueBytes;
}

std::size_t CommonPrefix(std::string_view a, std::string_view b)
{
    return static_cast<std::size_t>(
        std::mismatch(a.begin(), a.begin() + std::min(a.size(), b.size()), b.begin()).first - a.begin());
}

std::size_t CommonSuffix(std::string_view a, std::string_view b)
{
    return static_cast<std::size_t>(
        std::mismatch(a.rbegin(), a.rbegin() + std::min(a.size(), b.size()), b.rbegin()).first - a.rbegin());
}

bool IsLineStart(std::string_view content, std::size_t pos)
{
    return pos == 0 || content[pos - 1] == '\n';
}

// Whether `after` is `before` with nothing changed but the written key's line, judged from the bytes
// alone, without any notion of sections: one line's text replaced by `keyLine`, or `keyLine` (after a
// new header, at the end only) inserted as whole lines.
bool ChangesOnlyTheKeyLine(
    std::string_view before, std::string_view after, std::string_view header, std::string_view keyLine)
{
    if (before == after) {
        for (std::size_t begin = 0; begin < before.size();) {
            const std::size_t newline = std::min(before.find('\n', begin), before.size());
            std::string_view text = before.substr(begin, newline - begin);
            if (!text.empty() && text.back() == '\r')
                text.remove_suffix(1);
            if (text == keyLine)
                return true;
            begin = newline + 1;
        }
        return false;
    }
    const std::size_t prefix = CommonPrefix(before, after);
    const std::size_t suffix = CommonSuffix(before, after);

    // A replaced line starts where the line holding the first difference starts.
    const std::size_t lineBegin = prefix == 0 ? 0 : before.rfind('\n', prefix - 1) + 1;
    std::size_t textEnd = std::min(before.find('\n', lineBegin), before.size());
    if (textEnd > lineBegin && before[textEnd - 1] == '\r')
        --textEnd;
    if (lineBegin < before.size() && before.size() - textEnd <= suffix
        && after.size() == lineBegin + keyLine.size() + (before.size() - textEnd)
        && after.substr(lineBegin, keyLine.size()) == keyLine)
        return true;

    // Inserted lines, in either line end style.
    for (const std::string_view terminator : { std::string_view("\r\n"), std::string_view("\n") }) {
        const std::string lines = std::string(keyLine) + std::string(terminator);
        const std::string withHeader = std::string(header) + std::string(terminator) + lines;
        const std::size_t lowest = before.size() > suffix ? before.size() - suffix : 0;
        for (std::size_t at = std::min(prefix, before.size()) + 1; at-- > lowest;) {
            if (!IsLineStart(before, at) && at != before.size())
                continue;
            std::vector<std::string> inserts = { lines };
            if (at == before.size()) {
                inserts.push_back(withHeader);
                if (!IsLineStart(before, at)) // the last line has no terminator: it must get one first
                    inserts = { "\n" + lines, "\r\n" + lines, "\n" + withHeader, "\r\n" + withHeader };
            }
            for (const std::string& insert : inserts) {
                if (after.size() == before.size() + insert.size()
                    && after.substr(at, insert.size()) == insert)
                    return true;
            }
        }
    }
    return false;
}

mode_t CurrentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const ScratchDirectory directory;
    static Gb18030Codec codec;
    static const mode_t newFileMode = 0666 & ~CurrentUmask();

    const IniFuzzCase input = IniFuzzCase::FromBytes(data, size, true);
    directory.Clear();
    const std::string path = LaySettingsFile(directory, input.pathKind, input.file);
    const std::string before = HoldsContent(input.pathKind) ? input.file : std::string();
    const std::vector<std::string> entriesBefore = directory.Entries();
    struct stat infoBefore { };
    ::stat(path.c_str(), &infoBefore);

    const bool written = WriteIniValue(path, input.section, input.key, input.value);

    const std::initializer_list<FuzzValue> shown = { { "section", input.section }, { "key", input.key },
        { "value", input.value }, { "file", before } };
    std::vector<std::string> entriesAfter = directory.Entries();
    if (input.pathKind == PathKind::Missing && written)
        entriesAfter.erase(
            std::remove(entriesAfter.begin(), entriesAfter.end(), "config.ini"), entriesAfter.end());
    std::vector<std::string> sortedBefore = entriesBefore;
    std::sort(sortedBefore.begin(), sortedBefore.end());
    std::sort(entriesAfter.begin(), entriesAfter.end());
    FuzzCheck(entriesAfter == sortedBefore, "a write leaves no other file behind", shown);

    const std::string_view section = IniModel::Trim(input.section);
    const std::string_view key = IniModel::Trim(input.key);
    const std::optional<std::string> after = ReadWholeFile(path);
    if (!WriterAccepts(section, key, input.value) || input.pathKind == PathKind::Directory) {
        FuzzCheck(!written, "a write the writer cannot read back or cannot do reports failure", shown);
        if (input.pathKind == PathKind::Directory) {
            struct stat info { };
            FuzzCheck(::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode),
                "a refused write keeps the directory", shown);
        } else {
            FuzzCheck(
                after == (HoldsContent(input.pathKind) ? std::optional<std::string>(before) : std::nullopt),
                "a refused write changes nothing", shown);
        }
        return 0;
    }
    FuzzCheck(written, "a write of acceptable names into a writable file succeeds", shown);
    FuzzCheck(after.has_value(), "the written file is there", shown);

    const std::string encodedSection = codec.Encode(section);
    const std::string encodedKey = codec.Encode(key);
    const std::string stored = codec.Encode(input.value);
    const std::string keyLine = encodedKey + "=" + stored;
    const std::initializer_list<FuzzValue> details = { { "section", input.section }, { "key", input.key },
        { "value", input.value }, { "before", before }, { "after", *after } };
    FuzzCheck(ChangesOnlyTheKeyLine(before, *after, "[" + encodedSection + "]", keyLine),
        "a write changes the key's line only and keeps every other line byte for byte", details);
    const std::string expected = IniModel(before).AfterWrite(encodedSection, encodedKey, stored);
    FuzzCheck(*after == expected, "the key's line goes where the placement rules put it",
        { { "section", input.section }, { "key", input.key }, { "value", input.value }, { "before", before },
            { "after", *after }, { "expected", expected } });

    const Text readBack = ReadIniValue(path, input.section, input.key);
    const Text expectedRead = ReadsBackUnchanged(input.value, stored)
        ? input.value
        : codec.Decode(IniModel::ValueAsRead(IniModel::Trim(stored)));
    FuzzCheck(readBack == expectedRead, "a written value reads back",
        { { "section", input.section }, { "key", input.key }, { "value", input.value }, { "after", *after },
            { "read", readBack }, { "expected", expectedRead } });

    struct stat infoAfter { };
    FuzzCheck(::lstat(path.c_str(), &infoAfter) == 0, "the path still exists", details);
    if (input.pathKind == PathKind::SymbolicLink) {
        FuzzCheck(S_ISLNK(infoAfter.st_mode), "a symbolic link stays a link", details);
        ::stat(path.c_str(), &infoAfter);
    }
    const mode_t expectedMode
        = input.pathKind == PathKind::Missing ? newFileMode : (infoBefore.st_mode & 07777);
    FuzzCheck((infoAfter.st_mode & 07777) == expectedMode, "a write keeps the permission bits", details);
    return 0;
}
