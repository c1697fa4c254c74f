/*
 * Exercises AccountGuard::prepareLocalNamespace, which fills an account's folder from older data,
 * against a GuardFixture holding a folder tree, settings and a record of store moves. The tests
 * lay out old files, set account keys in the defaults, build a guard, run the preparation, then
 * compare files, defaults, recorded moves and the recorded owner. Account keys go in before
 * makeGuard, while files inside the account folder come after it, because their paths are asked
 * from the guard. Both the old data and what the account already has must survive.
 */
#include <gtest/gtest.h>

#include "AccountTestSupport.hpp"

namespace kelvo {
namespace {

namespace fs = std::filesystem;
using testing::cloudBundle;
using testing::GuardFixture;
using testing::readFile;

// Creates the missing parent folders first, since an ofstream does not. The stream is a temporary
// that closes at the end of the statement, so a guard called next sees the whole file. Binary mode
// keeps the bytes as given, which the malformed settings below rely on.
void writeFile(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// A machine of the time before account folders: a store, an icon and a pin in the root layout.
void writeRootLayout(const GuardFixture& fixture) {
    writeFile(fixture.base() / "default.store", "legacy store");
    writeFile(fixture.base() / "Kelvo" / "Icons" / "a.png", "root icon");
    writeFile(fixture.base() / "Kelvo" / "local-pin.json", R"({"pinnedEventID":"11111111-2222-4333-8444-555555555555"})");
}

// The defaulted comparison lets a test check the three settings in one EXPECT_EQ.
struct Preferences {
    std::string themeId, sortMode, timeZoneIdentifier;
    bool operator==(const Preferences&) const = default;
};

// A missing key reads as "-", so a key that was removed does not compare equal to one that was
// set.
Preferences preferencesOf(const UserDefaults& defaults) {
    return {defaults.string("themeId").value_or("-"), defaults.string("sortMode").value_or("-"),
            defaults.string("timeZoneIdentifier").value_or("-")};
}

void setPreferences(UserDefaults& defaults, const Preferences& preferences) {
    defaults.set("themeId", preferences.themeId);
    defaults.set("sortMode", preferences.sortMode);
    defaults.set("timeZoneIdentifier", preferences.timeZoneIdentifier);
}

// Stays optional so that "no owner recorded" can be told from a recorded text.
std::optional<std::string> storedOwner(const GuardFixture& fixture) {
    return fixture.defaults.string("syncLegacyStoreOwner");
}

// chosen stands for what the user had before the preparation, reset for what a copy ends with when
// it does not take those values over.
const Preferences chosen{"paper", "manual", "Asia/Shanghai"};
const Preferences reset{"system", "daysAsc", ""};
const std::string container = "iCloud.com.kelvo.app";

// Everything a move needs is in place here, as in the "first account copy" case below. The true
// passed to makeGuard is what differs, so the untouched result comes from that flag and not from a
// lack of old data.
TEST(LocalNamespacePreparationTests, ThePreviewPreparesNothing) {
    GuardFixture fixture;
    writeRootLayout(fixture);
    fixture.defaults.set("syncAccountUserRecordName", "_user1");
    setPreferences(fixture.defaults, chosen);
    const auto guard = fixture.makeGuard(cloudBundle(container, std::nullopt), true);
    guard->prepareLocalNamespace();
    EXPECT_TRUE(fixture.moves.empty());
    EXPECT_FALSE(fs::exists(guard->localDirectory()));
    EXPECT_EQ(preferencesOf(fixture.defaults), chosen);
    EXPECT_FALSE(guard->preferencesWriter().isStarted());
}

// The pending file is consumed by a successful run: its values are applied, then the file is gone,
// so the second call has nothing to apply and the count stays at 1.
TEST(LocalNamespacePreparationTests, ARecoveryStoreAppliesItsPendingSettingsOnce) {
    GuardFixture fixture;
    fixture.defaults.set("syncAccountUserRecordName", "_user1");
    fixture.defaults.set("recoveryStoreName", "backup_2.store");
    const auto guard = fixture.makeGuard(cloudBundle(container, std::nullopt));
    const fs::path pending = guard->localDirectory() / "pending-settings.json";
    writeFile(pending, R"({"sortMode":"manual","menuBarOnly":"1"})");
    guard->prepareLocalNamespace();
    // Asserted, not just expected, because the next line indexes the first entry.
    ASSERT_EQ(fixture.appliedSettings.size(), 1u);
    EXPECT_EQ(fixture.appliedSettings[0], (std::map<std::string, std::string>{{"sortMode", "manual"}, {"menuBarOnly", "1"}}));
    EXPECT_FALSE(fs::exists(pending));
    EXPECT_FALSE(guard->preferencesWriter().isStarted()) << "a recovery store keeps no preferences of its own";
    guard->prepareLocalNamespace();
    EXPECT_EQ(fixture.appliedSettings.size(), 1u);

    // Four ways to be malformed: a value that is a number and not a string, an array in place of
    // an object, cut-off JSON, and 0xFF, a byte that cannot occur in UTF-8. Each must throw, leave
    // the file byte for byte and apply nothing, so the pending settings are not lost.
    for (const char* bytes : {R"({"sortMode":1})", "[\"sortMode\"]", "{", "{\"a\":\"" "\xff" "\"}"}) {
        SCOPED_TRACE(bytes);
        writeFile(pending, bytes);
        EXPECT_THROW(guard->prepareLocalNamespace(), std::exception);
        EXPECT_EQ(readFile(pending), bytes);
        EXPECT_EQ(fixture.appliedSettings.size(), 1u);
    }
    EXPECT_TRUE(fixture.moves.empty());
}

// All cases start from the same root layout, the same chosen preferences and the same account;
// arrange adds the one difference. The root store, the preferences and the root items go together:
// a copy receives all of them or none.
TEST(LocalNamespacePreparationTests, WhatACopyReceivesDependsOnItsStoreItsGenerationAndTheRecordedOwner) {
    struct PreparationCase {
        const char* name;
        // Gets the guard as well as the fixture, because a case may need the guard's own store
        // path.
        std::function<void(GuardFixture&, const AccountGuard&)> arrange;
        bool moved;
        Preferences preferences;
        bool receivesRootItems;
        // The owner expected after the run; nullopt means the key must still be unset.
        std::optional<std::string> owner;
    };
    // The recorded owner joins container, environment and account, here
    // "iCloud.com.kelvo.app/Development/_user1".
    const std::string ownerText = container + "/Development/_user1";
    const std::vector<PreparationCase> cases = {
        {"existing store, no preferences file",
         [](GuardFixture&, const AccountGuard& guard) { writeFile(guard.storeURL(), "store"); }, false, reset, false,
         std::nullopt},
        {"first account copy", [](GuardFixture&, const AccountGuard&) {}, true, chosen, true, ownerText},
        {"second account",
         [](GuardFixture& fixture, const AccountGuard&) {
             // Another account already holds the old store, so this one starts with reset
             // preferences and the record keeps naming _user0.
             fixture.defaults.set("syncLegacyStoreOwner", container + "/Development/_user0");
         },
         false, reset, false, container + "/Development/_user0"},
        {"generation 1",
         [](GuardFixture& fixture, const AccountGuard&) {
             // No owner is recorded in this case, yet generation 1 neither takes the root store
             // nor claims it: the owner stays unset.
             fixture.defaults.set("syncGeneration-" + AccountGuard::accountNamespace("_user1"), 1);
         },
         false, reset, false, std::nullopt},
        {"owner already this copy",
         [&](GuardFixture& fixture, const AccountGuard&) { fixture.defaults.set("syncLegacyStoreOwner", ownerText); },
         true, chosen, true, ownerText},
    };
    for (const PreparationCase& preparation : cases) {
        SCOPED_TRACE(preparation.name);
        GuardFixture fixture;
        writeRootLayout(fixture);
        setPreferences(fixture.defaults, chosen);
        fixture.defaults.set("syncAccountUserRecordName", "_user1");
        const auto guard = fixture.makeGuard(cloudBundle(container, std::nullopt));
        // Runs after the guard is built and before the preparation, so the owner and generation
        // set here count only if the guard reads them while preparing.
        preparation.arrange(fixture, *guard);
        guard->prepareLocalNamespace();

        const fs::path folder = guard->localDirectory();
        EXPECT_EQ(fixture.moves.size(), preparation.moved ? 1u : 0u);
        if (preparation.moved) {
            EXPECT_EQ(fixture.moves[0].first, fixture.base() / "default.store");
            EXPECT_EQ(fixture.moves[0].second, guard->storeURL());
        }
        EXPECT_EQ(preferencesOf(fixture.defaults), preparation.preferences);
        EXPECT_EQ(fs::exists(folder / "Icons" / "a.png"), preparation.receivesRootItems);
        EXPECT_EQ(fs::exists(folder / "local-pin.json"), preparation.receivesRootItems);
        EXPECT_EQ(storedOwner(fixture), preparation.owner);
        // Holds for the cases with a move too: the root store must still be there with its old
        // bytes.
        EXPECT_EQ(readFile(fixture.base() / "default.store"), "legacy store");
        EXPECT_TRUE(guard->preferencesWriter().isStarted());
    }
}

// Covers two rules of copying: a file already in the account folder wins over the root one, and
// from the icon folder neither links nor subfolders are taken.
TEST(LocalNamespacePreparationTests, CopiesKeepWhatTheAccountHasAndTakeOnlyRegularFiles) {
    GuardFixture fixture;
    writeRootLayout(fixture);
    writeFile(fixture.home.path() / "outside.png", "outside");
    fs::create_symlink(fixture.home.path() / "outside.png", fixture.base() / "Kelvo" / "Icons" / "link.png");
    fs::create_directories(fixture.base() / "Kelvo" / "Icons" / "nested");
    fixture.defaults.set("syncAccountUserRecordName", "_user1");
    const auto guard = fixture.makeGuard(cloudBundle(container, std::nullopt));
    const fs::path folder = guard->localDirectory();
    // Written before the preparation, so the root pin must not replace it.
    writeFile(folder / "local-pin.json", "{}");
    guard->prepareLocalNamespace();
    EXPECT_EQ(readFile(folder / "Icons" / "a.png"), "root icon");
    // symlink_status looks at the link itself. A plain exists would follow it and miss a copied
    // link whose target is gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "Icons" / "link.png")));
    EXPECT_FALSE(fs::exists(folder / "Icons" / "nested"));
    EXPECT_EQ(readFile(folder / "local-pin.json"), "{}");

    // A fresh fixture, as the first folder has now been prepared. Here the icon exists on both
    // sides under one name, and "mine" must win.
    GuardFixture kept;
    writeRootLayout(kept);
    kept.defaults.set("syncAccountUserRecordName", "_user1");
    const auto keptGuard = kept.makeGuard(cloudBundle(container, std::nullopt));
    writeFile(keptGuard->localDirectory() / "Icons" / "a.png", "mine");
    keptGuard->prepareLocalNamespace();
    EXPECT_EQ(readFile(keptGuard->localDirectory() / "Icons" / "a.png"), "mine");
}

// The owner may be recorded only once the move has succeeded. Recorded earlier, it would claim a
// store that never arrived.
TEST(LocalNamespacePreparationTests, AFailedMoveLeavesTheOwnerAndTheOldStoreAndIsTriedAgain) {
    GuardFixture fixture;
    writeRootLayout(fixture);
    fixture.defaults.set("syncAccountUserRecordName", "_user1");
    fixture.failMove = true;
    const auto guard = fixture.makeGuard(cloudBundle(container, std::nullopt));
    EXPECT_THROW(guard->prepareLocalNamespace(), std::runtime_error);
    EXPECT_FALSE(fixture.defaults.object("syncLegacyStoreOwner").has_value());
    EXPECT_EQ(readFile(fixture.base() / "default.store"), "legacy store");
    EXPECT_FALSE(guard->preferencesWriter().isStarted());

    fixture.failMove = false;
    guard->prepareLocalNamespace();
    // The fixture records attempts, so this is the failed move plus the repeated one.
    EXPECT_EQ(fixture.moves.size(), 2u);
    EXPECT_EQ(fixture.defaults.string("syncLegacyStoreOwner"), container + "/Development/_user1");
}

// An owner written in the older form "legacy/_user1" points to that account's former folder, which
// then replaces the root layout as the source of store, icons, pin and preferences. The root
// layout is written as well, so that taking the wrong source would show.
TEST(LocalNamespacePreparationTests, AnAccountOfTheLegacyScopeBringsItsOwnOlderFolder) {
    GuardFixture fixture;
    const fs::path legacy = fixture.base() / "Kelvo" / "Accounts" / AccountGuard::accountNamespace("legacy/_user1");
    writeFile(legacy / "store-0" / "default.store", "legacy account store");
    writeFile(legacy / "Icons" / "b.png", "legacy icon");
    writeFile(legacy / "local-pin.json", "{}");
    // The expected preferences can come only from this file, since the test sets none of the three
    // in the defaults.
    writeFile(legacy / "local-preferences.json", R"({"themeId":"paper","sortMode":"manual","timeZoneIdentifier":"Asia/Tokyo"})");
    writeRootLayout(fixture);
    fixture.defaults.set("syncAccountUserRecordName", "_user1");
    fixture.defaults.set("syncLegacyStoreOwner", "legacy/_user1");
    const auto guard = fixture.makeGuard(cloudBundle(container, std::nullopt));
    guard->prepareLocalNamespace();

    const fs::path folder = guard->localDirectory();
    ASSERT_EQ(fixture.moves.size(), 1u);
    EXPECT_EQ(fixture.moves[0].first, legacy / "store-0" / "default.store");
    EXPECT_EQ(readFile(folder / "Icons" / "b.png"), "legacy icon");
    // The root icon must not be mixed in with those of the account's older folder.
    EXPECT_FALSE(fs::exists(folder / "Icons" / "a.png"));
    EXPECT_EQ(readFile(folder / "local-pin.json"), "{}");
    EXPECT_EQ(preferencesOf(fixture.defaults), (Preferences{"paper", "manual", "Asia/Tokyo"}));
    // The owner is rewritten in the current form once the older folder has been taken over.
    EXPECT_EQ(fixture.defaults.string("syncLegacyStoreOwner"), container + "/Development/_user1");
}

}  // namespace
}  // namespace kelvo
