#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "KelvoPlatform/UserDefaults.hpp"

namespace kelvo {

// The runtime facts of the application as a whole: which build this is, and the settings with
// their defaults. registerDefaults holds the one table of the settings' keys, kinds and defaults.
class AppRuntime {
public:
    AppRuntime() = delete;

    // Whether the running process is the preview build; asked anew on every call.
    static bool isPreview();
    // The preview bundle, a test run, or a bundle without identifier; anything else is the release build.
    static bool isPreview(const std::optional<std::string>& bundleIdentifier, bool testRun);

    // The settings that backups and full archives carry (all but menuBarOnly), in this order.
    static constexpr std::array<std::string_view, 7> settingsKeys{
        "themeId", "sortMode", "keepInMenuBarOnQuit", "menuBarStyle", "menuBarShowPast", "timeZoneIdentifier", "mainViewMode",
    };

    // Repairs a stored menuBarStyle "iconAndText" (now "compact") and a stored time zone that names
    // no zone (now ""), then registers the defaults. Running it again changes nothing.
    static void registerDefaults(UserDefaults& defaults = UserDefaults::standard());
};

}  // namespace kelvo
