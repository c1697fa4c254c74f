/*
 * Checks the settings and identity AppRuntime sets up at launch: the registered defaults, the
 * repair of certain stored values, the rule for a preview build and the list of settings a backup
 * carries. registerDefaults both repairs and registers, so a test that needs a stored value sets
 * it before that call. A stored value wins over a registered one, and only stored values are
 * written to the file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <QTemporaryDir>

#include "Kelvo/Services/Shell/AppRuntime.hpp"
#include "KelvoPlatform/AppPaths.hpp"
#include "KelvoPlatform/BundleInfo.hpp"

namespace kelvo {
namespace {

TEST(AppRuntimeTests, WithNothingStoredEverySettingReadsItsDefaultWithItsKind) {
    UserDefaults defaults;
    AppRuntime::registerDefaults(defaults);
    const std::vector<std::pair<std::string, DefaultsValue>> expected{
        {"themeId", "system"},       {"sortMode", "daysAsc"},        {"mainViewMode", "list"},
        {"keepInMenuBarOnQuit", true}, {"menuBarStyle", "compact"},  {"menuBarShowPast", false},
        {"menuBarOnly", false},      {"timeZoneIdentifier", ""},
    };
    for (const auto& [key, value] : expected) {
        EXPECT_EQ(defaults.object(key), value) << key;
    }
    // Has no registered default, so a user who never chose stays distinct from one who chose
    // false.
    EXPECT_EQ(defaults.object("syncUserEnabled"), std::nullopt);
}

// Only the exact spelling "iconAndText" becomes "compact"; other spellings and unknown styles such
// as "sparkles" stay as they are. A time zone is replaced when no zone has that name or when the
// value is not a string, as with 42.
TEST(AppRuntimeTests, RepairsTheTwoStoredValuesAndLeavesTheRest) {
    struct Case {
        const char* key;
        DefaultsValue stored;
        DefaultsValue after;
    };
    const std::vector<Case> cases{
        {"menuBarStyle", "iconAndText", "compact"},
        {"menuBarStyle", "daysOnly", "daysOnly"},
        {"menuBarStyle", "iconOnly", "iconOnly"},
        {"menuBarStyle", "IconAndText", "IconAndText"},
        {"menuBarStyle", "sparkles", "sparkles"},
        {"timeZoneIdentifier", "Mars/Base", ""},
        {"timeZoneIdentifier", "", ""},
        {"timeZoneIdentifier", "Asia/Tokyo", "Asia/Tokyo"},
        {"timeZoneIdentifier", 42, ""},
    };
    for (const auto& c : cases) {
        UserDefaults defaults;
        // Stored first, because the repair happens inside registerDefaults.
        defaults.set(c.key, c.stored);
        AppRuntime::registerDefaults(defaults);
        // Stored, not merely answered by the registered default.
        defaults.registerDefaults({{c.key, "registered"}});
        // A repair that merely removed the stored value would read "registered" here and fail.
        EXPECT_EQ(defaults.object(c.key), c.after) << c.key << " " << json::writeCompact(c.stored.toJson());
    }
}

TEST(AppRuntimeTests, AStoredChoiceWinsAndRegisteringAgainChangesNothing) {
    QTemporaryDir temporary;
    const std::filesystem::path file = std::filesystem::path(temporary.path().toStdString()) / "defaults.json";
    UserDefaults defaults(file);
    // The registered default is true, so this shows that a stored false is not taken for a missing
    // value.
    defaults.set("keepInMenuBarOnQuit", false);
    defaults.set("sortMode", "manual");
    AppRuntime::registerDefaults(defaults);
    // The second call must neither overwrite the choices nor repair them again into something
    // else.
    AppRuntime::registerDefaults(defaults);
    EXPECT_EQ(defaults.object("keepInMenuBarOnQuit"), DefaultsValue(false));
    EXPECT_EQ(defaults.object("sortMode"), DefaultsValue("manual"));
    EXPECT_EQ(defaults.object("themeId"), DefaultsValue("system"));

    // Only the user's own choices reach the file.
    const UserDefaults reloaded(file);
    // This instance never registers defaults, so a key that is missing from the file reads as
    // nullopt. Writing registered values to the file would make "system" appear here.
    EXPECT_EQ(reloaded.object("themeId"), std::nullopt);
    EXPECT_EQ(reloaded.object("sortMode"), DefaultsValue("manual"));
}

// The first argument is the bundle identifier, the second whether this is a test run. A test run
// is always a preview, and so is a bundle without an identifier. Otherwise the identifier must
// match exactly, including case, so "com.kelvo.app.preview" does not count.
TEST(AppRuntimeTests, ThePreviewBuildIsThePreviewBundleATestRunOrABundleWithoutIdentifier) {
    EXPECT_TRUE(AppRuntime::isPreview("com.kelvo.preview", false));
    EXPECT_TRUE(AppRuntime::isPreview("com.kelvo.preview", true));
    EXPECT_FALSE(AppRuntime::isPreview("com.kelvo.app", false));
    EXPECT_TRUE(AppRuntime::isPreview("com.kelvo.app", true));
    EXPECT_TRUE(AppRuntime::isPreview(std::nullopt, false));
    EXPECT_FALSE(AppRuntime::isPreview("com.kelvo.app.preview", false));
    EXPECT_FALSE(AppRuntime::isPreview("COM.KELVO.PREVIEW", false));
}

// The test programs are test runs: whatever flavour was built, they take the preview's identity,
// so no test reads or writes the release application's settings or folders.
TEST(AppRuntimeTests, ATestProgramRunsAsThePreviewBuildInThePreviewsFolders) {
    EXPECT_TRUE(AppRuntime::isPreview());
    // The bundle and the paths must agree, since settings and folders are found through them.
    EXPECT_EQ(BundleInfo::main().bundleIdentifier(), "com.kelvo.preview");
    EXPECT_EQ(AppPaths::current().bundleIdentifier(), "com.kelvo.preview");
}

TEST(AppRuntimeTests, BackupsCarrySevenSettingsButNeverMenuBarOnly) {
    // Compares the order as well as the names, so adding, removing or moving a key means changing
    // this list too.
    EXPECT_EQ(std::vector<std::string_view>(AppRuntime::settingsKeys.begin(), AppRuntime::settingsKeys.end()),
              (std::vector<std::string_view>{"themeId", "sortMode", "keepInMenuBarOnQuit", "menuBarStyle", "menuBarShowPast",
                                             "timeZoneIdentifier", "mainViewMode"}));
    // Already follows from the list above, but stays as a rule of its own when that list is next
    // edited.
    EXPECT_EQ(std::find(AppRuntime::settingsKeys.begin(), AppRuntime::settingsKeys.end(), "menuBarOnly"),
              AppRuntime::settingsKeys.end());
}

}  // namespace
}  // namespace kelvo
