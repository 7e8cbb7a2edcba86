/*
 * Wraps one iconv descriptor for a fixed pair of encodings and converts whole strings with it,
 * aborting at construction if the pair is unsupported.
 */
#include "support/StrictIconv.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iconv.h>

StrictIconv::StrictIconv(const char* to, const char* from)
    : handle_(iconv_open(to, from))
{
    if (handle_ == reinterpret_cast<void*>(-1)) {
        std::fprintf(stderr, "iconv cannot convert %s to %s\n", from, to);
        std::abort();
    }
}

StrictIconv::~StrictIconv()
{
    iconv_close(static_cast<iconv_t>(handle_));
}

std::optional<std::string> StrictIconv::Convert(std::string_view input)
{
    const auto handle = static_cast<iconv_t>(handle_);
    // Calling iconv with null buffers resets the conversion state, so a failed earlier call cannot
    // affect this one.
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
    // Four bytes out per byte in is the most either direction between UTF-8 and GB18030 needs.
    std::string output(input.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    char* out = output.data();
    std::size_t outLeft = output.size();
    // iconv returns -1 on an invalid, incomplete or unconvertible sequence, and inLeft is checked
    // as well so that no input byte is left unconverted.
    if (iconv(handle, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0)
        return std::nullopt;
    // The buffer shrinks to the bytes actually written; empty input gives an empty string.
    output.resize(output.size() - outLeft);
    return output;
}
