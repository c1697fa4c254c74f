/*
 * Validates the three account-kept preferences, collects them from the user defaults and moves
 * them to and from a JSON file. current() supplies values in the form write() stores, and read()
 * returns texts without checking their keys or contents; validatedValue() is the test for whether
 * a text can be used here.
 */
#include "Kelvo/Services/Sync/SyncedPreferences.hpp"

#include <algorithm>

#include "Kelvo/Services/Shell/AppTimeZone.hpp"
#include "KelvoCore/Support/Json.hpp"
#include "KelvoFiles/AtomicFile.hpp"
#include "KelvoFiles/RegularFile.hpp"

namespace kelvo {

bool SyncedPreferences::isSyncedKey(std::string_view key) {
    return std::find(syncedKeys.begin(), syncedKeys.end(), key) != syncedKeys.end();
}

std::optional<std::string> SyncedPreferences::validatedValue(std::string_view key, const DefaultsValue& value,
                                                             const ThemeIDs& themeIDs) {
    const std::string* text = value.as<std::string>();
    if (!text) return std::nullopt;
    bool accepted = false;
    if (key == "themeId") {
        // Without a theme source no id is known, so every theme is rejected, "system" included.
        const std::vector<std::string> known = themeIDs ? themeIDs() : std::vector<std::string>{};
        accepted = std::find(known.begin(), known.end(), *text) != known.end();
    } else if (key == "timeZoneIdentifier") {
        accepted = AppTimeZone::isValid(*text);
    } else if (key == "sortMode") {
        accepted = *text == "daysAsc" || *text == "daysDesc" || *text == "manual";
    }
    if (!accepted) return std::nullopt;
    return *text;
}

std::string SyncedPreferences::defaultValue(std::string_view key) {
    if (key == "themeId") return "system";
    if (key == "sortMode") return "daysAsc";
    // The zone starts as the empty text; an unknown key gets the same result.
    return "";
}

SyncedPreferences::Values SyncedPreferences::current(const UserDefaults& defaults) {
    Values values;
    for (const std::string_view key : syncedKeys) {
        // A key without a text stays out instead of taking its default, so comparing two results
        // tells an unset preference from one set to its default.
        if (auto text = defaults.string(key)) values.emplace(key, std::move(*text));
    }
    return values;
}

std::optional<SyncedPreferences::Values> SyncedPreferences::read(const std::filesystem::path& folder) {
    const RegularFile::Contents contents = RegularFile::read(folder / fileName, readLimit);
    if (contents.error) return std::nullopt;
    try {
        const json::Value document = json::parse(contents.bytes);
        if (!document.is_object()) return std::nullopt;
        Values values;
        for (const auto& [key, member] : document.items()) {
            // One member that is not a text rejects the whole file, so callers never get a partial
            // set.
            if (!member.is_string()) return std::nullopt;
            values.emplace(key, member.get<std::string>());
        }
        return values;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::error_code SyncedPreferences::write(const std::filesystem::path& folder, const Values& values) {
    json::Value document = json::Value::object();
    for (const auto& [key, text] : values) document[key] = text;
    try {
        // Encoding finishes before the file is touched, so a text that cannot be encoded leaves
        // the earlier file in place.
        return AtomicFile::write(folder / fileName, json::writeCompact(document));
    } catch (const json::EncodingError&) {
        return std::make_error_code(std::errc::illegal_byte_sequence);
    }
}

}  // namespace kelvo
