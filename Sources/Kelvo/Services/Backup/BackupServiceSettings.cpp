// The settings a backup restores: each value checked on its own against what its key accepts.

#include <algorithm>
#include <array>

#include "Kelvo/Services/Appearance/ThemeStore.hpp"
#include "Kelvo/Services/Backup/BackupService.hpp"
#include "Kelvo/Services/Shell/AppTimeZone.hpp"

namespace kelvo {
namespace {

using Settings = std::map<std::string, std::string>;

// Points into the map, so the result is valid only while that entry exists; null means the backup
// has no such key.
const std::string* valueOf(const Settings& settings, const char* key) {
    const auto found = settings.find(key);
    return found == settings.end() ? nullptr : &found->second;
}

template <std::size_t count>
bool isOneOf(const std::string& value, const std::array<const char*, count>& accepted) {
    // Compares the text, not the pointers, and is case-sensitive: "List" does not match "list".
    return std::any_of(accepted.begin(), accepted.end(), [&](const char* text) { return value == text; });
}

// Booleans are written as "1" or "0"; older files said "true" or "false".
void applyBoolean(const Settings& settings, const char* key, UserDefaults& defaults) {
    const std::string* value = valueOf(settings, key);
    if (!value) return;
    // Stored as a Boolean, not as the backup's text. Other text, such as "yes", matches neither
    // line and leaves the current value alone.
    if (*value == "1" || *value == "true") defaults.set(key, true);
    if (*value == "0" || *value == "false") defaults.set(key, false);
}

template <std::size_t count>
void applyChoice(const Settings& settings, const char* key, const std::array<const char*, count>& accepted,
                 UserDefaults& defaults) {
    // A missing key and an unaccepted value end alike: the current setting stays.
    const std::string* value = valueOf(settings, key);
    if (value && isOneOf(*value, accepted)) defaults.set(key, *value);
}

}  // namespace

// Handles each key independently, so one refused value does not stop the rest. Only the keys named
// here are written; a new backed-up setting needs its own line here to be restored.
void BackupService::applySettings(const Settings& settings, UserDefaults& defaults,
                                  const std::vector<std::string>& themeIDs) {
    applyBoolean(settings, "keepInMenuBarOnQuit", defaults);
    applyBoolean(settings, "menuBarShowPast", defaults);
    applyChoice(settings, "sortMode", std::array{"daysAsc", "daysDesc", "manual"}, defaults);
    applyChoice(settings, "mainViewMode", std::array{"list", "calendar"}, defaults);
    // A theme this computer lacks is not selected; the current one stays.
    if (const std::string* theme = valueOf(settings, "themeId");
        theme && std::find(themeIDs.begin(), themeIDs.end(), *theme) != themeIDs.end()) {
        defaults.set("themeId", *theme);
    }
    // The old name is handled first because the accepted list does not contain it: "iconAndText"
    // is stored as "compact", "daysOnly" as itself, and an unknown style not at all.
    if (const std::string* style = valueOf(settings, "menuBarStyle")) {
        // The older name of the compact style.
        if (*style == "iconAndText") defaults.set("menuBarStyle", "compact");
        else applyChoice(settings, "menuBarStyle", std::array{"compact", "iconOnly", "daysOnly"}, defaults);
    }
    // Checked before storing, so an identifier that is not valid here cannot replace the current
    // zone.
    if (const std::string* zone = valueOf(settings, "timeZoneIdentifier"); zone && AppTimeZone::isValid(*zone)) {
        defaults.set("timeZoneIdentifier", *zone);
    }
}

void BackupService::applySettings(const Settings& settings, UserDefaults& defaults) {
    std::vector<std::string> themeIDs;
    // Collected anew on each call, so the check uses the themes the library lists at that moment.
    for (const ThemeTokens& theme : ThemeStore::shared().themes()) themeIDs.push_back(theme.id);
    applySettings(settings, defaults, themeIDs);
}

}  // namespace kelvo
