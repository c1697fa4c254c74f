#pragma once

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

namespace kelvo {

// A whole number as typed into a field: one optional sign and ASCII digits, nothing else; a value
// that does not fit `Integer` is refused rather than clipped.
template <class Integer>
std::optional<Integer> parseWholeNumber(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    Integer value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

}  // namespace kelvo
