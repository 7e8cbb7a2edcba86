#pragma once

#include "platform/Text.h"

#include <cstddef>
#include <string>
#include <string_view>

// Converts between the program's UTF-8 texts and GB18030, the settings file's encoding. GB18030 holds
// the bytes of code page 936 for every character that code page has and encodes every other Unicode
// character losslessly in four bytes.
//
// Both directions are total: each byte that does not start a valid sequence of the source encoding
// (including a sequence cut off at the end) becomes U+FFFD, and conversion resumes at the next byte,
// so one bad byte never swallows the valid characters after it.
class Gb18030Codec {
public:
    // Throws std::system_error when the C library cannot convert between the two encodings.
    Gb18030Codec();
    ~Gb18030Codec();
    Gb18030Codec(const Gb18030Codec&) = delete;
    Gb18030Codec& operator=(const Gb18030Codec&) = delete;

    std::string Encode(std::string_view utf8);
    Text Decode(std::string_view gb18030);

    // Length of the GB18030 character starting at bytes[pos]: 1, 2 or 4. A byte that starts no
    // complete valid character counts as 1, so a walk over any bytes always advances.
    static std::size_t CharacterLength(std::string_view bytes, std::size_t pos);

private:
    // iconv_t handles, kept out of this header.
    void* toGb18030_;
    void* toUtf8_;
};
