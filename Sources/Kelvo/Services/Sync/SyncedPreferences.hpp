#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "KelvoPlatform/DefaultsValue.hpp"
#include "KelvoPlatform/UserDefaults.hpp"

namespace kelvo {

// The three preferences each account copy keeps for itself, and their file local-preferences.json
// in the account's folder: one JSON object of texts keyed by preference.
class SyncedPreferences {
public:
    SyncedPreferences() = delete;

    using Values = std::map<std::string, std::string, std::less<>>;
    // The ids of every theme this computer can show, built-in and custom.
    using ThemeIDs = std::function<std::vector<std::string>()>;

    static constexpr std::array<std::string_view, 3> syncedKeys{"themeId", "timeZoneIdentifier", "sortMode"};
    static constexpr std::string_view fileName = "local-preferences.json";
    // The file holds three short texts; anything far larger is not ours.
    static constexpr std::size_t readLimit = 64 * 1024;

    static bool isSyncedKey(std::string_view key);

    // The value when it is a text this computer can use for the key: a known theme, a known zone
    // or the empty text, one of the three sort modes. Absent for any other key or value.
    static std::optional<std::string> validatedValue(std::string_view key, const DefaultsValue& value,
                                                     const ThemeIDs& themeIDs);

    // The value a copy starts with when it has none of its own.
    static std::string defaultValue(std::string_view key);

    // The texts the user defaults hold now under the synced keys; keys without one are left out.
    static Values current(const UserDefaults& defaults);

    // The file in `folder` when it is a regular file within the limit holding an object of texts;
    // absent otherwise.
    static std::optional<Values> read(const std::filesystem::path& folder);
    // Writes the values as the file in `folder`, which must exist.
    static std::error_code write(const std::filesystem::path& folder, const Values& values);
};

}  // namespace kelvo
