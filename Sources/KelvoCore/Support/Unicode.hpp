#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace kelvo::unicode {

// User-perceived characters (extended grapheme clusters).
std::size_t characterCount(std::string_view text);
// Whether `characterCount(text)` is above `maximum`, counted only when the text's length in bytes
// does not already tell: a character takes at least one byte.
bool hasMoreCharactersThan(std::string_view text, std::size_t maximum);
std::string characterPrefix(std::string_view text, std::size_t count);
// The longest run of whole characters from the start that fits in `maximumBytes` bytes of UTF-8.
std::string characterPrefixWithin(std::string_view text, std::size_t maximumBytes);

// The two whitespace sets: "whitespaces" is space separators (Zs) and tab; "whitespaces and
// newlines" adds the line and paragraph separators, U+000A to U+000D and U+0085.
enum class WhitespaceSet { whitespaces, whitespacesAndNewlines };

bool isWhitespace(char32_t scalar, WhitespaceSet set);
// Removes scalars of the set from both ends.
std::string trimming(std::string_view text, WhitespaceSet set);

// Canonical equivalence: texts that differ only in composition compare and hash equal.
std::string nfc(std::string_view text);
bool canonicallyEqual(std::string_view a, std::string_view b);
std::size_t canonicalHash(std::string_view text);

// The form in which texts are compared without regard to case: case folded (the default folding,
// not the Turkic one) over the canonical decomposition, then composed, so that canonically
// equivalent texts share one form. Accents and widths are kept.
std::string caselessForm(std::string_view text);

// A search string, folded once, to look for in many texts without regard to case.
class CaselessSearch {
public:
    explicit CaselessSearch(std::string_view search) : form_(caselessForm(search)) {}
    // Whether the text holds the search string; every text holds an empty one.
    bool isFoundIn(std::string_view text) const;

private:
    std::string form_;
};

bool isValidUTF8(std::string_view text);
// The text with U+FFFD in place of each maximal ill-formed subpart, as the Unicode Standard
// recommends; valid text comes back unchanged.
std::string replacingInvalidUTF8(std::string_view text);

// An optional "+" or "-" followed by one or more ASCII digits and nothing else; absent when the
// text has any other character or the value does not fit.
std::optional<std::int64_t> parseInt64(std::string_view text);

template <std::integral T>
std::optional<T> parseInteger(std::string_view text) {
    const auto value = parseInt64(text);
    if (!value) return std::nullopt;
    if (*value < static_cast<std::int64_t>(std::numeric_limits<T>::min())) return std::nullopt;
    if constexpr (sizeof(T) < sizeof(std::int64_t) || std::is_signed_v<T>) {
        if (*value > static_cast<std::int64_t>(std::numeric_limits<T>::max())) return std::nullopt;
    }
    return static_cast<T>(*value);
}

}  // namespace kelvo::unicode
