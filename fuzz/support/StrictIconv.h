#pragma once

#include <optional>
#include <string>
#include <string_view>

// One iconv conversion that refuses instead of repairing: the reference the codec's repairing
// conversion is held to.
class StrictIconv {
public:
    StrictIconv(const char* to, const char* from);
    ~StrictIconv();
    StrictIconv(const StrictIconv&) = delete;
    StrictIconv& operator=(const StrictIconv&) = delete;

    // The whole input converted, or nullopt when any part of it is malformed, cut off or has no
    // counterpart in the target encoding.
    std::optional<std::string> Convert(std::string_view input);

private:
    void* handle_;
};
