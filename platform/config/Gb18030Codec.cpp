#include "platform/config/Gb18030Codec.h"

#include <cerrno>
#include <iconv.h>
#include <system_error>

namespace {

const iconv_t failedHandle = reinterpret_cast<iconv_t>(-1);

iconv_t OpenConverter(const char* to, const char* from)
{
    iconv_t handle = iconv_open(to, from);
    if (handle == failedHandle)
        throw std::system_error(
            errno, std::generic_category(), std::string("iconv cannot convert ") + from + " to " + to);
    return handle;
}

// Runs one conversion; every byte the converter rejects is replaced by `replacement`, already in the
// target encoding, and skipped.
std::string Convert(iconv_t handle, std::string_view input, std::string_view replacement)
{
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
    std::string output(input.size() * 2 + 16, '\0');
    std::size_t written = 0;
    // iconv's prototype takes a non-const input pointer but never writes through it.
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    while (inLeft > 0) {
        char* out = output.data() + written;
        std::size_t outLeft = output.size() - written;
        const std::size_t result = iconv(handle, &in, &inLeft, &out, &outLeft);
        written = output.size() - outLeft;
        if (result != static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG) {
            output.resize(output.size() * 2);
            continue;
        }
        // EILSEQ, or EINVAL for a sequence cut off by the end of the input: no more input will come,
        // so both mean the byte at `in` is malformed.
        if (output.size() - written < replacement.size())
            output.resize(output.size() * 2 + replacement.size());
        output.replace(written, replacement.size(), replacement);
        written += replacement.size();
        ++in;
        --inLeft;
    }
    output.resize(written);
    return output;
}

bool InRange(unsigned char byte, unsigned char low, unsigned char high)
{
    return byte >= low && byte <= high;
}

} // namespace

Gb18030Codec::Gb18030Codec()
    : toGb18030_(OpenConverter("GB18030", "UTF-8"))
{
    try {
        toUtf8_ = OpenConverter("UTF-8", "GB18030");
    } catch (...) {
        iconv_close(static_cast<iconv_t>(toGb18030_));
        throw;
    }
}

Gb18030Codec::~Gb18030Codec()
{
    iconv_close(static_cast<iconv_t>(toUtf8_));
    iconv_close(static_cast<iconv_t>(toGb18030_));
}

std::string Gb18030Codec::Encode(std::string_view utf8)
{
    // U+FFFD in GB18030.
    return Convert(static_cast<iconv_t>(toGb18030_), utf8, "\x84\x31\xA4\x37");
}

Text Gb18030Codec::Decode(std::string_view gb18030)
{
    return Convert(static_cast<iconv_t>(toUtf8_), gb18030, "\xEF\xBF\xBD");
}

std::size_t Gb18030Codec::CharacterLength(std::string_view bytes, std::size_t pos)
{
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (!InRange(at(pos), 0x81, 0xFE) || pos + 1 >= bytes.size())
        return 1;
    const unsigned char second = at(pos + 1);
    if (InRange(second, 0x40, 0x7E) || InRange(second, 0x80, 0xFE))
        return 2;
    if (InRange(second, 0x30, 0x39) && pos + 3 < bytes.size() && InRange(at(pos + 2), 0x81, 0xFE)
        && InRange(at(pos + 3), 0x30, 0x39))
        return 4;
    return 1;
}
