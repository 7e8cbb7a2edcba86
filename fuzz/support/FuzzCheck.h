#pragma once

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string_view>
#include <utility>

// A broken property aborts, so that libFuzzer keeps the input as a crash reproducer. The named values
// are printed as escaped bytes: the texts here are GB18030 or UTF-8, and a terminal would hide the
// difference that matters.
using FuzzValue = std::pair<std::string_view, std::string_view>;

inline void PrintEscaped(std::string_view bytes)
{
    constexpr std::size_t shown = 400;
    for (std::size_t i = 0; i < bytes.size() && i < shown; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\')
            std::fputc(byte, stderr);
        else
            std::fprintf(stderr, "\\x%02X", byte);
    }
    if (bytes.size() > shown)
        std::fprintf(stderr, "... (%zu bytes)", bytes.size());
}

[[noreturn]] inline void FuzzFail(std::string_view property, std::initializer_list<FuzzValue> values = {})
{
    std::fprintf(
        stderr, "\n==FUZZ PROPERTY BROKEN== %.*s\n", static_cast<int>(property.size()), property.data());
    for (const auto& [name, bytes] : values) {
        std::fprintf(stderr, "  %.*s = \"", static_cast<int>(name.size()), name.data());
        PrintEscaped(bytes);
        std::fprintf(stderr, "\" (%zu bytes)\n", bytes.size());
    }
    std::abort();
}

inline void FuzzCheck(bool holds, std::string_view property, std::initializer_list<FuzzValue> values = {})
{
    if (!holds)
        FuzzFail(property, values);
}
