#include "platform/config/IniFile.h"

#include "platform/config/Gb18030Codec.h"
#include "platform/config/IniScanner.h"
#include "platform/files/AtomicFileWriter.h"
#include "platform/files/FileDescriptor.h"

#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool HasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// Whether what WriteIniValue would write reads back as the same section, key and value. The checks
// look at UTF-8, where an ASCII byte is always the character itself.
bool IsWritable(std::string_view section, std::string_view key, std::string_view value)
{
    return !section.empty() && !key.empty() && section.find(']') == std::string_view::npos
        && key.find('=') == std::string_view::npos && key.front() != '[' && key.front() != ';'
        && key.front() != '#' && !HasLineBreak(section) && !HasLineBreak(key) && !HasLineBreak(value);
}

// Opens an existing regular file for reading. O_NONBLOCK keeps a FIFO of that name from blocking
// the open; it changes nothing for regular files.
FileDescriptor OpenRegularFile(const Text& path, struct stat& info)
{
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.IsOpen() || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        return FileDescriptor();
    return file;
}

} // namespace

Text ReadIniValue(const Text& filePath, const Text& section, const Text& key)
{
    struct stat info { };
    const FileDescriptor file = OpenRegularFile(filePath, info);
    if (!file.IsOpen())
        return {};
    const std::optional<std::string> content = file.ReadToEnd();
    if (!content)
        return {};
    Gb18030Codec codec;
    const std::string_view value = IniScanner(*content).FindValue(
        codec.Encode(IniScanner::TrimBlanks(section)), codec.Encode(IniScanner::TrimBlanks(key)));
    return codec.Decode(value);
}

bool WriteIniValue(const Text& filePath, const Text& section, const Text& key, const Text& value)
{
    return WriteIniValues(filePath, section, { { key, value } });
}

bool WriteIniValues(
    const Text& filePath, const Text& section, const std::vector<std::pair<Text, Text>>& keyValues)
{
    const std::string_view sectionName = IniScanner::TrimBlanks(section);
    std::vector<std::pair<std::string_view, std::string_view>> writable;
    for (const auto& [key, value] : keyValues) {
        const std::string_view keyName = IniScanner::TrimBlanks(key);
        if (IsWritable(sectionName, keyName, value))
            writable.emplace_back(keyName, value);
    }
    if (writable.empty())
        return false;
    const bool allWritable = writable.size() == keyValues.size();

    std::string content;
    struct stat info { };
    const bool exists = ::lstat(filePath.c_str(), &info) == 0;
    if (exists) {
        // A file the user may not write keeps its content, even though the directory would allow
        // replacing it. A symbolic link is read through, as the writer replaces what it names.
        const FileDescriptor file = OpenRegularFile(filePath, info);
        if (!file.IsOpen() || ::faccessat(AT_FDCWD, filePath.c_str(), W_OK, AT_EACCESS) != 0)
            return false;
        std::optional<std::string> read = file.ReadToEnd();
        if (!read)
            return false;
        content = std::move(*read);
    }

    Gb18030Codec codec;
    const std::string encodedSection = codec.Encode(sectionName);
    bool changed = !exists;
    for (const auto& [keyName, value] : writable) {
        const IniScanner::Splice splice
            = IniScanner(content).PlanWrite(encodedSection, codec.Encode(keyName), codec.Encode(value));
        if (std::string_view(content).substr(splice.begin, splice.end - splice.begin) == splice.replacement)
            continue;
        content.replace(splice.begin, splice.end - splice.begin, splice.replacement);
        changed = true;
    }
    if (!changed)
        return allWritable;

    AtomicFileWriter writer(filePath);
    writer.Write(content);
    return writer.Commit() && allWritable;
}
