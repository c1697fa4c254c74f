/*
 * Makes identifiers from random bytes or a SHA-1 digest, and converts them to and from their
 * 36-character text. Both makers fill 16 bytes and then overwrite the version and variant bits.
 * Malformed text gives an absent result, while a failure in OpenSSL throws.
 */
#include "KelvoCore/Support/UUID.hpp"

#include <algorithm>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/rand.h>

namespace kelvo {
namespace {

// Where each byte's two digits start in the 8-4-4-4-12 text.
constexpr std::array<std::size_t, 16> digitPairStarts{0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};

// The value of each hexadecimal digit; 16 for every other byte.
constexpr auto hexValues = [] {
    std::array<std::uint8_t, 256> values{};
    values.fill(16);
    for (int digit = 0; digit < 10; ++digit) {
        values[static_cast<std::size_t>('0' + digit)] = static_cast<std::uint8_t>(digit);
    }
    for (int digit = 0; digit < 6; ++digit) {
        values[static_cast<std::size_t>('a' + digit)] = static_cast<std::uint8_t>(10 + digit);
        values[static_cast<std::size_t>('A' + digit)] = static_cast<std::uint8_t>(10 + digit);
    }
    return values;
}();

}  // namespace

UUID UUID::random() {
    Bytes bytes;
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        throw std::runtime_error("the system's random source failed");
    }
    // The high half of byte 6 is the version and the top two bits of byte 8 the variant: 0xAB in
    // byte 6 becomes 0x4B, 0xFF in byte 8 becomes 0xBF.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    return UUID(bytes);
}

UUID UUID::nameBased(const UUID& namespaceID, std::string_view name) {
    // The namespace goes in as its 16 raw bytes, not its text, and the name exactly as given:
    // another letter case or normal form of the name yields another identifier.
    std::string input(namespaceID.bytes_.begin(), namespaceID.bytes_.end());
    input.append(name);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(input.data(), input.size(), digest, &length, EVP_sha1(), nullptr) != 1 || length < 16) {
        throw std::runtime_error("SHA-1 is not available");
    }
    Bytes bytes;
    // SHA-1 gives 20 bytes; the last four are dropped.
    std::copy(digest, digest + bytes.size(), bytes.begin());
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x50);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    return UUID(bytes);
}

std::optional<UUID> UUID::parse(std::string_view text) {
    // The length is tested first, so the fixed positions read here and in the loop exist.
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') {
        return std::nullopt;
    }
    Bytes bytes{};
    // Any byte that is no digit sets the bit of 16, checked once at the end.
    unsigned faults = 0;
    for (std::size_t index = 0; index < bytes.size(); ++index) {
        const std::uint8_t high = hexValues[static_cast<unsigned char>(text[digitPairStarts[index]])];
        const std::uint8_t low = hexValues[static_cast<unsigned char>(text[digitPairStarts[index] + 1])];
        faults |= high | low;
        // "2F" gives 2 and 15, stored as 47. A pair with a non-digit stores a meaningless byte,
        // which the check after the loop discards.
        bytes[index] = static_cast<std::uint8_t>(high << 4 | low);
    }
    if (faults & 16) return std::nullopt;
    return UUID(bytes);
}

std::array<char, 36> UUID::characters() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::array<char, 36> text{};
    std::size_t at = 0;
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        // Hyphens stand before bytes 4, 6, 8 and 10, which makes 32 digits and 4 hyphens fill the
        // array exactly.
        if (i == 4 || i == 6 || i == 8 || i == 10) text[at++] = '-';
        text[at++] = digits[bytes_[i] >> 4];
        text[at++] = digits[bytes_[i] & 0x0F];
    }
    return text;
}

std::string UUID::uuidString() const {
    const auto text = characters();
    return std::string(text.data(), text.size());
}

}  // namespace kelvo

