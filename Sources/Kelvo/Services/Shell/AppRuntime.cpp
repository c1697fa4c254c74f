#include "Kelvo/Services/Shell/AppRuntime.hpp"

#include "Kelvo/Services/Shell/AppTimeZone.hpp"
#include "KelvoPlatform/BundleInfo.hpp"
#include "KelvoPlatform/ProcessInfo.hpp"

namespace kelvo {

bool AppRuntime::isPreview() {
    return isPreview(BundleInfo::main().bundleIdentifier(), ProcessInfo::isTestRun());
}

bool AppRuntime::isPreview(const std::optional<std::string>& bundleIdentifier, bool testRun) {
    if (bundleIdentifier == BundleInfo::previewBundleIdentifier) return true;
    if (testRun) return true;
    return !bundleIdentifier.has_value();
}

void AppRuntime::registerDefaults(UserDefaults& defaults) {
    // Older versions wrote this style, which now reads as the compact one.
    if (defaults.string("menuBarStyle") == "iconAndText") defaults.set("menuBarStyle", "compact");
    // Overwritten rather than removed: an empty identifier is the stored choice to follow the system.
    if (const auto zone = defaults.string("timeZoneIdentifier"); zone && !AppTimeZone::isValid(*zone)) {
        defaults.set("timeZoneIdentifier", "");
    }
    defaults.registerDefaults({
        {"themeId", "system"},
        {"sortMode", "daysAsc"},
        {"mainViewMode", "list"},
        {"keepInMenuBarOnQuit", true},
        {"menuBarStyle", "compact"},
        {"menuBarShowPast", false},
        {"menuBarOnly", false},
        {"timeZoneIdentifier", ""},
    });
}

}  // namespace kelvo
