/*
 * Turns a raw fuzz input into an IniFuzzCase. ByteReader consumes the input in order: five control
 * bytes, then counted names and a value, and whatever remains becomes the file. Stretch can blow
 * small inputs up to lengths near the reader's limit. Name then chooses each name from the given
 * bytes or from names found in the file, decoded as GB18030 and optionally with ASCII case
 * swapped. The file is settled before the names because a picked name comes from the file.
 */
#include "support/IniFuzzCase.h"

#include "platform/config/Gb18030Codec.h"

#include <algorithm>
#include <vector>

namespace {

class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size)
        : bytes_(reinterpret_cast<const char*>(data), size)
    {
    }

    std::uint8_t Byte()
    {
        // Reading past the end yields 0 instead of failing, so even a short input decodes to a
        // case, with zero flags and empty names.
        if (bytes_.empty())
            return 0;
        const auto byte = static_cast<std::uint8_t>(bytes_.front());
        bytes_.remove_prefix(1);
        return byte;
    }

    std::string_view Counted()
    {
        // A length byte larger than what is left is clamped, so the piece takes the rest and every
        // later piece, and the file, come out empty.
        const std::size_t count = std::min<std::size_t>(Byte(), bytes_.size());
        const std::string_view piece = bytes_.substr(0, count);
        bytes_.remove_prefix(count);
        return piece;
    }

    std::string_view Rest() const { return bytes_; }

private:
    std::string_view bytes_;
};

std::string Stretch(std::string_view bytes, std::size_t length)
{
    // With "A\0F\0B" and length 5, the filler "F" doubles to "FFFFFFFF", is cut to "FFFFF", and
    // the result is "AFFFFFB"; with fewer than two NUL bytes the input comes back unchanged.
    const auto first = bytes.find('\0');
    const auto second = first == std::string_view::npos ? first : bytes.find('\0', first + 1);
    if (second == std::string_view::npos)
        return std::string(bytes);
    std::string_view filler = bytes.substr(first + 1, second - first - 1);
    // An empty filler would never grow, so "v" takes its place.
    if (filler.empty())
        filler = "v";
    std::string repeated(filler);
    while (repeated.size() < length)
        repeated += repeated;
    repeated.resize(length);
    return std::string(bytes.substr(0, first)) + repeated + std::string(bytes.substr(second + 1));
}

// Names as a quick look at the file sees them: what follows '[' up to the first ']' byte, and what
// precedes the first '='. Cruder than the real rules on purpose, so that near misses are tried too.
std::vector<std::string_view> NamesInFile(std::string_view file, bool sections)
{
    std::vector<std::string_view> names;
    for (std::size_t begin = 0; begin < file.size();) {
        auto end = file.find('\n', begin);
        if (end == std::string_view::npos)
            end = file.size();
        std::string_view line = file.substr(begin, end - begin);
        begin = end + 1;
        // Only one CR before the LF is dropped.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const auto first = line.find_first_not_of(" \t");
        if (sections && first != std::string_view::npos && line[first] == '[')
            names.push_back(line.substr(first + 1, line.find(']', first) - first - 1));
        if (!sections && line.find('=') != std::string_view::npos)
            names.push_back(line.substr(0, line.find('=')));
    }
    return names;
}

std::string SwapAsciiCase(std::string text)
{
    for (char& c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            c = static_cast<char>(c ^ 0x20);
    }
    return text;
}

std::string Name(unsigned mode, std::string_view given, std::uint8_t pick, std::string_view file,
    bool section, Gb18030Codec& codec)
{
    switch (mode) {
    case 0:
        return std::string(given);
    case 1:
        return codec.Decode(given);
    default:
        const std::vector<std::string_view> names = NamesInFile(file, section);
        if (names.empty())
            return std::string(given);
        // pick is taken modulo the count, so every byte value selects some name.
        const std::string_view name = names[pick % names.size()];
        if (mode == 2)
            return codec.Decode(name);
        // Swapped in the text, the case must not matter; swapped in the file's bytes, trail bytes that
        // look like letters change too, and the name must no longer match.
        return pick & 0x80 ? codec.Decode(SwapAsciiCase(std::string(name)))
                           : SwapAsciiCase(codec.Decode(name));
    }
}

} // namespace

IniFuzzCase IniFuzzCase::FromBytes(const std::uint8_t* data, std::size_t size, bool withValue)
{
    // The codec is built once and reused for every input in the process.
    static Gb18030Codec codec;
    ByteReader reader(data, size);
    const unsigned flags = reader.Byte();
    const std::uint8_t sectionPick = reader.Byte();
    const std::uint8_t keyPick = reader.Byte();
    // Stretch lengths run from 10,200 to 10,455, so values on both sides of
    // IniModel::maxValueBytes (10,239) are reachable.
    const std::size_t stretch = 10200u + reader.Byte();
    const std::uint8_t pathKind = reader.Byte();
    const std::string_view section = reader.Counted();
    const std::string_view key = reader.Counted();
    const std::string_view value = withValue ? reader.Counted() : std::string_view();
    const bool stretched = (flags & 0x40) != 0;

    IniFuzzCase result;
    result.file = stretched ? Stretch(reader.Rest(), stretch) : std::string(reader.Rest());
    // Names are found in the file after stretching, so a picked name may come from the stretched
    // part.
    result.section = Name(flags & 3, section, sectionPick, result.file, true, codec);
    result.key = Name((flags >> 2) & 3, key, keyPick, result.file, false, codec);
    if (flags & 0x10) {
        // IniModel::Trim strips exactly these blank and tab bytes from both ends.
        result.section = " \t" + result.section + "\t ";
        result.key = "\t" + result.key + " ";
    }
    // The value is stretched with the same filler length as the file, and only when bit 6 is set.
    result.value = stretched ? Stretch(value, stretch) : std::string(value);
    if (flags & 0x20)
        result.value = codec.Decode(result.value);
    // There are five path kinds, so modulo 5 maps every byte onto one of them.
    result.pathKind = static_cast<PathKind>(pathKind % 5);
    return result;
}
