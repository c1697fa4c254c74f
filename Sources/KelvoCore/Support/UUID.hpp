#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kelvo {

// 16 bytes; written as upper-case 8-4-4-4-12 text, read in either case.
class UUID {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    constexpr UUID() = default;
    constexpr explicit UUID(const Bytes& bytes) : bytes_(bytes) {}

    // A new random (version 4) identifier.
    static UUID random();
    // The name-based (version 5, SHA-1) identifier of `name` in `namespaceID`: the same for the same
    // pair on every computer.
    static UUID nameBased(const UUID& namespaceID, std::string_view name);
    // Exactly 36 characters: hexadecimal digits in groups of 8-4-4-4-12 joined by hyphens.
    static std::optional<UUID> parse(std::string_view text);

    std::string uuidString() const;
    // The text of `uuidString` in a buffer of its own, for writers that copy it at once.
    std::array<char, 36> characters() const;
    const Bytes& bytes() const { return bytes_; }

    // The bytes as two words, so that comparing and hashing take two steps instead of sixteen.
    std::array<std::uint64_t, 2> words() const {
        std::array<std::uint64_t, 2> result;
        std::memcpy(result.data(), bytes_.data(), sizeof(result));
        return result;
    }

    bool operator==(const UUID& other) const { return words() == other.words(); }
    auto operator<=>(const UUID&) const = default;

private:
    Bytes bytes_{};
};

}  // namespace kelvo

template <>
struct std::hash<kelvo::UUID> {
    std::size_t operator()(const kelvo::UUID& uuid) const noexcept {
        const auto [high, low] = uuid.words();
        std::uint64_t value = high ^ (low * 0x9E3779B97F4A7C15ull);
        value ^= value >> 32;
        value *= 0xD6E8FEB86659FD93ull;
        return value ^ (value >> 32);
    }
};
