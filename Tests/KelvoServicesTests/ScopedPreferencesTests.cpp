/*
 * Exercises how the synced preferences are validated, saved to local-preferences.json and restored
 * into the defaults. Most cases build a GuardFixture, fill its defaults first and only then ask
 * for a guard. From there a change to the defaults leads to the file, and the file leads back to
 * the defaults through prepareLocalNamespace or restoreScopedPreferences. The file lives in the
 * guard's local directory, so tests that plant one must create that directory before writing.
 */
#include <gtest/gtest.h>

#include "AccountTestSupport.hpp"
#include "Kelvo/Services/Sync/SyncedPreferences.hpp"

namespace kelvo {
namespace {

namespace fs = std::filesystem;
using testing::cloudBundle;
using testing::GuardFixture;
using testing::readFile;

// Validation asks this function which themes exist, so "system" and "my-custom" pass in the first
// test and "nope" does not.
const SyncedPreferences::ThemeIDs themeIDs = [] { return std::vector<std::string>{"system", "my-custom"}; };

// Matching is exact: "System" and "DaysAsc" fail on case alone. An empty time zone is accepted as
// a value, while an unknown zone name is not. The last row pairs a number, a boolean and a string
// with keys that expect another type.
TEST(ScopedPreferencesTests, OnlyValuesThisComputerCanUseAreAccepted) {
    struct ValueCase {
        std::string key;
        DefaultsValue value;
        bool accepted;
    };
    const std::vector<ValueCase> cases = {
        {"themeId", "system", true},        {"themeId", "my-custom", true},  {"themeId", "nope", false},
        {"themeId", "System", false},       {"sortMode", "daysDesc", true},  {"sortMode", "manual", true},
        {"sortMode", "weekly", false},      {"sortMode", "DaysAsc", false},  {"timeZoneIdentifier", "", true},
        {"timeZoneIdentifier", "Asia/Shanghai", true}, {"timeZoneIdentifier", "Mars/Base", false},
        {"sortMode", 1, false},             {"themeId", true, false},        {"menuBarOnly", "1", false},
    };
    for (const ValueCase& valueCase : cases) {
        SCOPED_TRACE(valueCase.key);
        const auto validated = SyncedPreferences::validatedValue(valueCase.key, valueCase.value, themeIDs);
        EXPECT_EQ(validated.has_value(), valueCase.accepted);
        // A rejected value comes back empty and must not be dereferenced. An accepted one must
        // come back unchanged, and the accepted rows all hold strings, so the second dereference
        // holds too.
        if (validated) {
            EXPECT_EQ(*validated, *valueCase.value.as<std::string>());
        }
    }
}

TEST(ScopedPreferencesTests, AChoiceMadeWhileSyncNeverRanSurvivesTheNextPreparation) {
    GuardFixture fixture;
    fixture.defaults.set("syncAccountUserRecordName", "_user1");
    const auto guard = fixture.makeGuard(cloudBundle("iCloud.com.kelvo.app", std::nullopt));
    // An ofstream creates no directories, so the parent has to exist before the store file is
    // written.
    fs::create_directories(guard->storeURL().parent_path());
    std::ofstream(guard->storeURL()) << "store";
    guard->prepareLocalNamespace();
    const fs::path file = guard->localDirectory() / "local-preferences.json";
    EXPECT_FALSE(fs::exists(file)) << "restoring the defaults is no choice of the user's";

    // A key outside the scoped preferences must not bring the file into being.
    fixture.defaults.set("syncDeviceID", "unrelated");
    EXPECT_FALSE(fs::exists(file));
    fixture.defaults.set("sortMode", "daysDesc");
    // One changed key writes the whole set: only sortMode was chosen, yet themeId and
    // timeZoneIdentifier appear with their defaults.
    EXPECT_EQ(json::parse(readFile(file)),
              json::Value({{"themeId", "system"}, {"sortMode", "daysDesc"}, {"timeZoneIdentifier", ""}}));

    // The first guard is still alive while the second is created and the sort mode changes again.
    // If preparation put back an older saved value, the result would be daysAsc instead of the
    // last choice.
    fixture.defaults.set("sortMode", "daysAsc");
    const auto next = fixture.makeGuard(cloudBundle("iCloud.com.kelvo.app", std::nullopt));
    fixture.defaults.set("sortMode", "daysDesc");
    next->prepareLocalNamespace();
    EXPECT_EQ(fixture.defaults.string("sortMode"), "daysDesc");
}

TEST(ScopedPreferencesTests, NothingIsWrittenForACopyWithoutPreferencesOfItsOwn) {
    struct WriterCase {
        const char* name;
        bool isPreview;
        std::optional<std::string> account;
        std::optional<std::string> recovery;
    };
    for (const WriterCase& writerCase : std::vector<WriterCase>{{"no account", false, std::nullopt, std::nullopt},
                                                                {"preview", true, "_user1", std::nullopt},
                                                                {"recovery", false, "_user1", "backup_2.store"}}) {
        SCOPED_TRACE(writerCase.name);
        // Each case gets a fresh fixture, so an account or recovery name set by one case cannot
        // leak into the next.
        GuardFixture fixture;
        if (writerCase.account) fixture.defaults.set("syncAccountUserRecordName", *writerCase.account);
        if (writerCase.recovery) fixture.defaults.set("recoveryStoreName", *writerCase.recovery);
        const auto guard = fixture.makeGuard(cloudBundle("iCloud.com.kelvo.app", std::nullopt), writerCase.isPreview);
        // Both ways to the file are tried: a change made after start(), and a direct write().
        guard->preferencesWriter().start();
        fixture.defaults.set("sortMode", "daysDesc");
        guard->preferencesWriter().write();
        // The whole home folder is searched, so a file written under another account's or store's
        // directory would be caught as well.
        for (const auto& entry : fs::recursive_directory_iterator(fixture.home.path())) {
            EXPECT_NE(entry.path().filename(), "local-preferences.json") << entry.path();
        }
    }
}

// Each key falls back by itself. With {"sortMode":"manual"} the sort mode is taken from the file,
// while theme and zone become "system" and "" or, when inheriting, the "paper" and "Asia/Tokyo"
// already in the defaults.
TEST(ScopedPreferencesTests, SavedValuesThisComputerCannotUseCountAsMissing) {
    struct RestoreCase {
        const char* file;
        bool inheritLegacy;
        std::vector<std::string> expected;  // themeId, sortMode, timeZoneIdentifier
    };
    const char* invalid = R"({"themeId":"nope","sortMode":"weekly","timeZoneIdentifier":"Mars/Base"})";
    // The extra key "x" must not stop the three known values from being restored.
    const char* valid = R"({"themeId":"my-custom","sortMode":"manual","timeZoneIdentifier":"Europe/Paris","x":"y"})";
    const std::vector<RestoreCase> cases = {
        {invalid, false, {"system", "daysAsc", ""}},
        {invalid, true, {"paper", "daysDesc", "Asia/Tokyo"}},
        {valid, false, {"my-custom", "manual", "Europe/Paris"}},
        {R"({"sortMode":"manual"})", false, {"system", "manual", ""}},
        {R"({"sortMode":"manual"})", true, {"paper", "manual", "Asia/Tokyo"}},
        {R"({"sortMode":1})", false, {"system", "daysAsc", ""}},
        {R"({"sortMode":1})", true, {"paper", "daysDesc", "Asia/Tokyo"}},
        {"not json", false, {"system", "daysAsc", ""}},
    };
    for (const RestoreCase& restore : cases) {
        SCOPED_TRACE(std::string(restore.file) + (restore.inheritLegacy ? " inheriting" : ""));
        GuardFixture fixture;
        fixture.defaults.set("syncAccountUserRecordName", "_user1");
        // These three differ from the built-in defaults, which lets the expected values tell
        // inheriting apart from resetting.
        fixture.defaults.set("themeId", "paper");
        fixture.defaults.set("sortMode", "daysDesc");
        fixture.defaults.set("timeZoneIdentifier", "Asia/Tokyo");
        const auto guard = fixture.makeGuard(cloudBundle(std::nullopt, std::nullopt));
        fs::create_directories(guard->localDirectory());
        std::ofstream(guard->localDirectory() / "local-preferences.json") << restore.file;
        guard->restoreScopedPreferences(restore.inheritLegacy);
        // The dereferences need every key to be present after a restore, so a missing time zone
        // has to be stored as an empty string and not removed.
        EXPECT_EQ((std::vector<std::string>{*fixture.defaults.string("themeId"), *fixture.defaults.string("sortMode"),
                                             *fixture.defaults.string("timeZoneIdentifier")}),
                  restore.expected);
    }
}

}  // namespace
}  // namespace kelvo
