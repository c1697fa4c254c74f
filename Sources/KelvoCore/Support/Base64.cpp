/*
 * Converts bytes to Base64 text and back, three bytes to four characters at a time, through a
 * 24-bit group. The encoder picks characters from the alphabet by six-bit value, and the decoder
 * reverses that with a table built from the same alphabet at compile time, so the two directions
 * cannot drift apart.
 */
#include "KelvoCore/Support/Base64.hpp"

#include <array>
#include <cstdint>

namespace kelvo {
namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> makeDecodeTable() {
    std::array<std::int8_t, 256> table{};
    // -1 marks a byte outside the alphabet, "=" included; the decoder refuses the text when it
    // meets one.
    for (auto& entry : table) entry = -1;
    // Stopping at 64 leaves out the closing NUL of the array, which must stay refused.
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}

constexpr auto decodeTable = makeDecodeTable();

}  // namespace

std::string base64Encode(std::string_view bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group = (std::uint32_t(static_cast<unsigned char>(bytes[i])) << 16) |
                                    (std::uint32_t(static_cast<unsigned char>(bytes[i + 1])) << 8) |
                                    std::uint32_t(static_cast<unsigned char>(bytes[i + 2]));
        text.push_back(alphabet[(group >> 18) & 63]);
        text.push_back(alphabet[(group >> 12) & 63]);
        text.push_back(alphabet[(group >> 6) & 63]);
        text.push_back(alphabet[group & 63]);
    }
    // One or two bytes may be left over. The single byte "M" (0x4D) makes the group 0x4D0000,
    // whose top six-bit values are 19 and 16, giving "TQ==".
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t group = std::uint32_t(static_cast<unsigned char>(bytes[i])) << 16;
        if (rest == 2) group |= std::uint32_t(static_cast<unsigned char>(bytes[i + 1])) << 8;
        text.push_back(alphabet[(group >> 18) & 63]);
        text.push_back(alphabet[(group >> 12) & 63]);
        text.push_back(rest == 2 ? alphabet[(group >> 6) & 63] : '=');
        text.push_back('=');
    }
    return text;
}

std::optional<std::string> base64Decode(std::string_view text) {
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    // The length check above leaves at least four characters, so looking at the last but one is in
    // range.
    if (text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool lastGroup = i + 4 == text.size();
        const std::size_t dataCharacters = lastGroup ? 4 - padding : 4;
        std::uint32_t group = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            group <<= 6;
            // Padding only shifts in zero bits, so the bytes keep their places in the group. An
            // "=" anywhere else, as in "TQ=A", reaches the table and is refused.
            if (j >= dataCharacters) continue;
            const std::int8_t value = decodeTable[static_cast<unsigned char>(text[i + j])];
            if (value < 0) return std::nullopt;
            group |= static_cast<std::uint32_t>(value);
        }
        bytes.push_back(static_cast<char>((group >> 16) & 0xFF));
        if (dataCharacters >= 3) bytes.push_back(static_cast<char>((group >> 8) & 0xFF));
        if (dataCharacters == 4) bytes.push_back(static_cast<char>(group & 0xFF));
    }
    return bytes;
}

}  // namespace kelvo
