#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvo {

// Standard alphabet, padded, no line breaks.
std::string base64Encode(std::string_view bytes);

// Strict: standard alphabet only, length a multiple of four, "=" only as the last one or two
// characters, no whitespace. Empty input is refused.
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace kelvo
