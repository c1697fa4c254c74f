#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The bytes libFuzzer hands over, as the text our decoders read.
inline std::string_view fuzzInput(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}
