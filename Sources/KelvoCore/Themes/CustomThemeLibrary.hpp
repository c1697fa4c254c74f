#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/UUID.hpp"
#include "KelvoCore/Themes/ThemeTokens.hpp"

namespace kelvo {

// One change of one custom theme. No theme means the theme was deleted (a tombstone).
struct CustomThemeRevision {
    std::optional<ThemeTokens> theme;
    double modifiedAt;  // seconds since 1970, fractions kept
    UUID revisionID;

    CustomThemeRevision(std::optional<ThemeTokens> theme, double modifiedAt, UUID revisionID)
        : theme(std::move(theme)), modifiedAt(modifiedAt), revisionID(revisionID) {}

    friend bool operator==(const CustomThemeRevision&, const CustomThemeRevision&) = default;
};

// The user's imported themes as last-writer-wins records keyed by theme id. Copies live in the
// account folder, the iCloud key-value store and full archives; they reconcile by `merging`.
// All input that reaches `decode` comes from outside and is checked record by record.
class CustomThemeLibrary {
public:
    static constexpr std::array<std::string_view, 5> builtInIDs{"system", "qing", "paper", "ink", "night"};
    static constexpr std::size_t maxBytes = 512000;

    std::int64_t version = 1;
    std::unordered_map<std::string, CustomThemeRevision> records;

    CustomThemeLibrary() = default;

    // Not a built-in id, and 1 to 50 of ASCII letters, digits, "_" and "-" (whole text). Ids
    // that pass may become file names.
    static bool validID(std::string_view id);

    // Throws EventValidationError with the message of the first rule the theme breaks.
    static void validate(const ThemeTokens& theme);

    // Records a change made at `now`; no theme deletes. Times of one id rise strictly, even when
    // the clock stands still or went back. On a throw the library is unchanged.
    void update(const std::string& id, const std::optional<ThemeTokens>& theme, Date now, const UUID& revisionID);

    // This library with the other's records merged in by the last-writer order.
    CustomThemeLibrary merging(const CustomThemeLibrary& other) const;

    // Compact JSON, keys sorted, "/" escaped; at most `maxBytes`, else EventValidationError.
    std::string encoded() const;

    // Refuses more than `maxBytes`, reader errors, another version and any bad record: one bad
    // record rejects the whole library.
    static CustomThemeLibrary decode(std::string_view bytes);

    friend bool operator==(const CustomThemeLibrary&, const CustomThemeLibrary&) = default;

private:
    // The last-writer order of two records of one id: true when `held` loses to `incoming`.
    static bool precedes(const CustomThemeRevision& held, const CustomThemeRevision& incoming);
};

}  // namespace kelvo
