#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kelvo::json {

// The length of the run at the start of `text` that JSON text holds as it stands: printable ASCII
// other than the quote and the backslash, and other than "/" when `stopAtSlash`. Most text in a
// document is such runs, so they are passed eight bytes at a time.
inline std::size_t plainRunLength(const char* text, std::size_t size, bool stopAtSlash) {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highBits = 0x8080808080808080ull;
    // Nonzero exactly when some byte of the word is zero (a borrow only runs on from a zero byte).
    const auto hasZeroByte = [](std::uint64_t word) { return (word - ones) & ~word & highBits; };
    std::size_t length = 0;
    for (; size - length >= 8; length += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text + length, sizeof word);
        // A byte below 0x20 borrows into its high bit; one of 0x80 or above has it set already.
        const std::uint64_t notPrintable = (((word - 0x20 * ones) & ~word) | word) & highBits;
        const std::uint64_t stop = notPrintable | hasZeroByte(word ^ ('"' * ones)) | hasZeroByte(word ^ ('\\' * ones)) |
                                   (stopAtSlash ? hasZeroByte(word ^ ('/' * ones)) : 0);
        // The lowest marked byte is the first stop: marks above a stop may be false, never below.
        if (stop != 0) {
            const int bit = std::endian::native == std::endian::little ? std::countr_zero(stop) : std::countl_zero(stop);
            return length + static_cast<std::size_t>(bit / 8);
        }
    }
    for (; length < size; ++length) {
        const auto c = static_cast<unsigned char>(text[length]);
        if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\' || (stopAtSlash && c == '/')) break;
    }
    return length;
}

}  // namespace kelvo::json
