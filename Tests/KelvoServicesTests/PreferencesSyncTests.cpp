/*
 * Tests which remote preferences the sync service applies, which local ones it pushes, and when it
 * starts, stops or stays still. A typical case fills the defaults, starts the harness, lets the
 * first exchange pass, then announces keys with a reason number and turns the scheduler. Applied
 * values are read from the local defaults and pushed ones from the store's recorded writes. The
 * last test puts an actual account guard and theme store behind the service, to check that the
 * permission to sync comes from them.
 */
#include <gtest/gtest.h>

#include "AccountTestSupport.hpp"
#include "Kelvo/Services/Appearance/ThemeStore.hpp"
#include "KelvoPlatform/FolderCloud/PropertyListSize.hpp"
#include "PreferencesSyncTestSupport.hpp"

namespace kelvo::testing {
namespace {

// Shown when the store itself reports a quota violation. The next text belongs to the service's
// own size check, which refuses the library before writing it.
const char* const quotaText = "iCloud 偏好空间不足，自定义主题仍保存在本机。请减少不用的主题后重试。";
const char* const tooLargeText = "主题同步未完成：iCloud 偏好空间不足，主题已保存在本机";
const char* const notBytesText = "主题同步未完成：云端主题库格式无效，已保留本机主题";

TEST(PreferencesSyncLibraryKey, FollowsTheBundlesCloudContainerAndEnvironment) {
    // The keys are written out in full because computers find each other's library by this name: a
    // change in how it is derived would leave the stored library unread. A missing container and
    // an empty one give different keys.
    const struct {
        const char* label;
        BundleInfo bundle;
        std::string key;
    } cases[] = {
        {"neither", cloudBundle(std::nullopt, std::nullopt),
         "customThemes.v1.bbfa39c793777d9f93949ce02186e8f0f6c31f185617638092b81968e0842042"},
        {"empty container", cloudBundle("", std::nullopt),
         "customThemes.v1.a602624a1c9d473b57b75bc66db51ab82caf033636daf22b14bda44c465388f5"},
        {"container only", cloudBundle("iCloud.com.kelvo.app", std::nullopt),
         "customThemes.v1.50457ade3a75fd925516b33c86643bb9b0e2eb2bc058b6b683be47a6df9db8b9"},
        {"release", shippedBundle("release"),
         "customThemes.v1.b606443aa13a61f5d2f3bfbeca9d63e0671145e4b587027f380ccd6382a1d600"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        EXPECT_EQ(PreferencesSync::themeLibraryKey(item.bundle), item.key);
    }
    // Keeps the themes of the preview apart from those of the release. Just the difference matters
    // here, not the exact keys.
    EXPECT_NE(PreferencesSync::themeLibraryKey(shippedBundle("preview")), PreferencesSync::themeLibraryKey(shippedBundle("release")));
}

TEST(PreferencesSyncExchange, AppliesOnlyRemoteValuesThatAreValidHere) {
    // Each row announces its remote values together and names the local result. Validity is judged
    // key by key: in the first row "weekly" is rejected and the sort mode stays "manual", while
    // "Asia/Tokyo" beside it is applied. The empty zone is accepted as a value of its own, and
    // sort modes are compared with their exact case.
    const struct {
        const char* label;
        std::vector<std::string> builtIns;
        DefaultsValue::Map remote;
        std::map<std::string, std::string> expected;
        bool changed;
    } cases[] = {
        {"an unknown sort mode beside a zone", {"system"},
         {{"sortMode", "weekly"}, {"timeZoneIdentifier", "Asia/Tokyo"}},
         {{"sortMode", "manual"}, {"timeZoneIdentifier", "Asia/Tokyo"}}, true},
        {"the empty zone", {"system"}, {{"timeZoneIdentifier", ""}}, {{"timeZoneIdentifier", ""}}, true},
        {"a zone that does not exist", {"system"}, {{"timeZoneIdentifier", "Mars/Base"}}, {{"timeZoneIdentifier", "Europe/Paris"}}, false},
        {"a listed built-in theme", {"system", "night"}, {{"themeId", "night"}}, {{"themeId", "night"}}, true},
        {"an unlisted built-in theme", {"system"}, {{"themeId", "night"}}, {{"themeId", "paper"}}, false},
        {"the system theme", {"system"}, {{"themeId", "system"}}, {{"themeId", "system"}}, true},
        {"a sort mode that is no text", {"system"}, {{"sortMode", DefaultsValue(2)}}, {{"sortMode", "manual"}}, false},
        {"a sort mode in another case", {"system"}, {{"sortMode", "DaysDesc"}}, {{"sortMode", "manual"}}, false},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        PreferencesSyncHarness harness;
        harness.neighbours.builtInIDs = item.builtIns;
        // The starting theme has to be a known one in each row, or the local selection would
        // itself be invalid.
        harness.neighbours.builtInIDs.push_back("paper");
        harness.defaults.set("sortMode", "manual");
        harness.defaults.set("timeZoneIdentifier", "Europe/Paris");
        harness.defaults.set("themeId", "paper");
        harness.startSynced();
        // Taken after the first exchange, so that changes reported during the start are not
        // counted.
        const int changesBefore = harness.neighbours.dataChanges;

        std::vector<std::string> keys;
        for (const auto& [key, value] : item.remote) {
            harness.store->values.insert_or_assign(key, value);
            keys.push_back(key);
        }
        harness.remote(keys, 0);
        for (const auto& [key, text] : item.expected) EXPECT_EQ(harness.localText(key), text) << key;
        EXPECT_EQ(harness.neighbours.dataChanges, changesBefore + (item.changed ? 1 : 0));
        EXPECT_FALSE(harness.sync->themeSyncError());
        // The time is set even in rows where no value was accepted: it marks an exchange that was
        // handled, not a value that changed.
        EXPECT_EQ(harness.sync->lastRemoteApplyAt(), Date(800'000'000));
    }
}

TEST(PreferencesSyncExchange, ARemoteCustomThemeWaitsForItsRecordAndIsAppliedWithTheLibrary) {
    PreferencesSyncHarness harness;
    harness.neighbours.builtInIDs = {"system", "paper"};
    harness.defaults.set("themeId", "paper");
    harness.startSynced();

    // "mine" is neither built in nor in the library, so it may belong to a theme that has not
    // arrived yet. The service remembers it as pending and keeps "paper" for now.
    harness.store->values.insert_or_assign("themeId", "mine");
    harness.remote({"themeId"}, 0);
    EXPECT_EQ(harness.sync->pendingThemeID(), "mine");
    EXPECT_EQ(harness.localText("themeId"), "paper");
    harness.local("sortMode", "daysDesc");  // a push while the pick waits
    EXPECT_EQ(harness.remoteValue("sortMode"), DefaultsValue("daysDesc"));
    // The push sends the sort mode but leaves the remote theme alone. Writing "paper" back would
    // erase the pick that is still waiting for its record.
    EXPECT_EQ(harness.remoteValue("themeId"), DefaultsValue("mine"));

    const int changesBefore = harness.neighbours.dataChanges;
    harness.store->values.insert_or_assign(PreferencesSyncHarness::libraryKey, libraryBytes(libraryWith({{"mine", true}})));
    // Only the library key is announced, yet the waiting selection is applied in the same
    // exchange. The library and the theme together count as one data change.
    harness.remote({PreferencesSyncHarness::libraryKey}, 0);
    EXPECT_TRUE(harness.neighbours.library.records.contains("mine"));
    EXPECT_EQ(harness.localText("themeId"), "mine");
    EXPECT_FALSE(harness.sync->pendingThemeID());
    EXPECT_EQ(harness.neighbours.dataChanges, changesBefore + 1);
}

TEST(PreferencesSyncExchange, ARemotePickOfADeletedCustomThemeIsIgnoredAndEndsTheWait) {
    PreferencesSyncHarness harness;
    // Leaves a record for "gone" without a theme, which marks it as deleted and not merely
    // unknown.
    harness.neighbours.library = libraryWith({{"gone", false}});
    harness.defaults.set("themeId", "system");
    harness.startSynced();
    harness.store->values.insert_or_assign("themeId", "mine");
    harness.remote({"themeId"}, 0);
    // A wait has to be under way first, or its end below would prove nothing.
    ASSERT_EQ(harness.sync->pendingThemeID(), "mine");

    harness.store->values.insert_or_assign("themeId", "gone");
    // The record shows that the theme was deleted, so waiting for it would be pointless. The newer
    // pick also replaces "mine", so the earlier wait ends and the local theme stays.
    harness.remote({"themeId"}, 0);
    EXPECT_FALSE(harness.sync->pendingThemeID());
    EXPECT_EQ(harness.localText("themeId"), "system");
}

TEST(PreferencesSyncExchange, AThemePickedHereWinsOverARemoteOneThatArrivesBeforeItsPush) {
    // Picked before the store's first exchange, and picked after it but not yet seen by the
    // defaults observer.
    for (const bool beforeFirstExchange : {true, false}) {
        SCOPED_TRACE(beforeFirstExchange ? "before the first exchange" : "not yet observed");
        PreferencesSyncHarness harness;
        harness.neighbours.builtInIDs = {"system", "paper", "night"};
        harness.defaults.set("themeId", "system");
        if (beforeFirstExchange) {
            harness.start();
            // The edit is observed but must not leave before the first exchange, so it is marked
            // as a pending local selection.
            harness.local("themeId", "paper");
            EXPECT_TRUE(harness.sync->localSelectionPending());
            EXPECT_FALSE(harness.store->wrote("themeId"));
        } else {
            harness.startSynced();
            // Set without turning the scheduler, so the service has to notice the new local value
            // by itself when the remote change arrives.
            harness.defaults.set("themeId", "paper");  // its notice is still queued
        }
        harness.store->values.insert_or_assign("themeId", "night");
        // Reason 1 is the first exchange and reason 0 an ordinary change. On both paths the remote
        // "night" meets a local "paper", and "paper" ends up on both sides.
        harness.remote({"themeId"}, beforeFirstExchange ? 1 : 0);
        EXPECT_EQ(harness.localText("themeId"), "paper");
        EXPECT_EQ(harness.remoteValue("themeId"), DefaultsValue("paper"));
        EXPECT_FALSE(harness.sync->localSelectionPending());
    }
}

TEST(PreferencesSyncExchange, ReasonsOtherThanAChangeHaveTheirOwnHandling) {
    // Reason 2 shows the quota text and leaves the service active, and reason 3 stops it and
    // reports the account change. An unknown number or no reason at all has no visible effect.
    const struct {
        const char* label;
        std::optional<int> reason;
        std::optional<std::string> error;
        bool active;
        int accountChanges;
    } cases[] = {
        {"quota violation", 2, quotaText, true, 0},
        {"account change", 3, std::nullopt, false, 1},
        {"no reason", std::nullopt, std::nullopt, true, 0},
        {"an unknown reason", 4, std::nullopt, true, 0},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        PreferencesSyncHarness harness;
        harness.defaults.set("sortMode", "manual");
        harness.start();
        // A valid value lies in the store for each row, and none of them applies it: these reasons
        // do not lead to reading the announced keys.
        harness.store->values.insert_or_assign("sortMode", "daysDesc");
        // Taken after start, so that the count below covers the announcement alone.
        const int writesBefore = harness.neighbours.localWrites;
        harness.remote({"sortMode"}, item.reason);
        EXPECT_EQ(harness.sync->themeSyncError(), item.error);
        EXPECT_EQ(harness.sync->isActive(), item.active);
        EXPECT_EQ(harness.neighbours.accountChanges, item.accountChanges);
        EXPECT_EQ(harness.localText("sortMode"), "manual");
        // The file is written once more by the stop of an account change, and otherwise not at all.
        EXPECT_EQ(harness.neighbours.localWrites, writesBefore + item.accountChanges);
        // None of these counts as the store's first exchange: a local edit still stays here.
        harness.local("timeZoneIdentifier", "Asia/Tokyo");
        EXPECT_TRUE(harness.store->writtenKeys.empty());
    }
}

TEST(PreferencesSyncExchange, NothingIsPushedBeforeTheStoresFirstExchangeAndALoneEditGoesOutAfterIt) {
    PreferencesSyncHarness harness;
    harness.start();
    harness.local("sortMode", "daysDesc");
    EXPECT_TRUE(harness.store->writtenKeys.empty());

    // An ordinary change with no keys is enough to count as the first exchange, and it releases
    // the edit held back above.
    harness.remote({}, 0);
    EXPECT_EQ(harness.remoteValue("sortMode"), DefaultsValue("daysDesc"));
    harness.local("sortMode", "manual");
    EXPECT_EQ(harness.remoteValue("sortMode"), DefaultsValue("manual"));
    // A lower bound, since the test does not fix how many exchanges the service asks for.
    EXPECT_GE(harness.store->synchronizations, 3);
}

TEST(PreferencesSyncExchange, ALibraryThatWouldFillTheStoreIsRefusedAndHoldsBackThePreferences) {
    // Built once and used for both the measurement and the harness, so the measured library is the
    // one the service tries to write.
    const CustomThemeLibrary library = libraryWith({{"mine", true}});
    // Finds a filler that brings the library and itself to exactly total bytes as a binary
    // property list. It measures a first guess and adds the difference. If a filler of 995,000
    // bytes measured 995,600 in all, a total of 1,000,000 would need 4,400 more, so 999,400.
    const auto fillerFor = [&](std::size_t total) {
        const auto sized = [&](std::size_t length) {
            return PropertyListSize::binarySize({{PreferencesSyncHarness::libraryKey, libraryBytes(library)},
                                                 {"filler", DefaultsValue::Bytes{std::vector<std::uint8_t>(length, 1)}}});
        };
        // Past 65,535 bytes a data value's header no longer grows with it.
        std::size_t length = total - 5000;
        // The arithmetic is unsigned: if the guess measured more than total, the difference would
        // wrap around and the addition would wrap back to the right length.
        length += total - sized(length);
        EXPECT_EQ(sized(length), total);
        return DefaultsValue::Bytes{std::vector<std::uint8_t>(length, 1)};
    };
    // The two rows stand on either side of the limit: exactly 1,000,000 bytes is already too much,
    // and one byte less is accepted. The sort mode is not part of this total, yet the second row
    // still passes.
    const struct {
        std::size_t total;
        std::optional<std::string> error;
    } cases[] = {{1'000'000, tooLargeText}, {999'999, std::nullopt}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.total);
        PreferencesSyncHarness harness;
        harness.neighbours.library = library;
        harness.defaults.set("sortMode", "daysDesc");
        // The filler is already in the store, so the service has to count what others keep there
        // together with the library it wants to add.
        harness.store->values.insert_or_assign("filler", fillerFor(item.total));
        harness.startSynced();
        EXPECT_EQ(harness.sync->themeSyncError(), item.error);
        EXPECT_EQ(harness.store->wrote(PreferencesSyncHarness::libraryKey), !item.error);
        // A refused library holds back the whole push, so the sort mode does not go out either,
        // although it would need little space.
        EXPECT_EQ(harness.store->wrote("sortMode"), !item.error);
    }
}

TEST(PreferencesSyncExchange, AnEmptyLibraryIsNeverWrittenAndAnInvalidLocalThemeNeverPushed) {
    for (const bool remoteHasLibrary : {false, true}) {
        SCOPED_TRACE(remoteHasLibrary ? "remote library" : "no remote library");
        PreferencesSyncHarness harness;
        if (remoteHasLibrary) {
            // In the store before the start. The first exchange announces no keys, yet the library
            // is merged, so the service reads it without being told that it changed.
            harness.store->values.insert_or_assign(PreferencesSyncHarness::libraryKey, libraryBytes(libraryWith({{"theirs", true}})));
        }
        // No built-in theme or library record has this id. Just this key is left out of the push;
        // the sort mode still goes out.
        harness.defaults.set("themeId", "vanished");
        harness.defaults.set("sortMode", "daysAsc");
        harness.startSynced();
        EXPECT_EQ(harness.neighbours.library.records.contains("theirs"), remoteHasLibrary);
        // Without a remote library the local one is empty and is not written. With one, the merged
        // library equals what the store already holds, so there is nothing to write either.
        EXPECT_FALSE(harness.store->wrote(PreferencesSyncHarness::libraryKey));
        EXPECT_FALSE(harness.store->wrote("themeId"));
        EXPECT_TRUE(harness.store->wrote("sortMode"));
    }
}

TEST(PreferencesSyncExchange, ANumberAndItsTextCountAsTheSameValue) {
    PreferencesSyncHarness pushing;
    // "2024" has to be an existing theme. Otherwise the service would skip it as invalid, and the
    // missing write would say nothing about the comparison.
    pushing.neighbours.library = libraryWith({{"2024", true}});
    pushing.store->values.insert_or_assign(PreferencesSyncHarness::libraryKey, libraryBytes(pushing.neighbours.library));
    pushing.store->values.insert_or_assign("themeId", DefaultsValue(2024));
    pushing.defaults.set("themeId", "2024");
    pushing.startSynced();
    // The store holds the number and the defaults hold the text. They count as equal, so no push
    // follows.
    EXPECT_FALSE(pushing.store->wrote("themeId"));

    PreferencesSyncHarness applying;
    applying.neighbours.library = libraryWith({{"2024", true}});
    applying.defaults.set("themeId", DefaultsValue(2024));
    applying.startSynced();
    applying.store->values.insert_or_assign("themeId", "2024");
    applying.remote({"themeId"}, 0);
    // The reverse direction: the local number is kept in its own type and not replaced by the
    // equal text, and no data change is reported.
    EXPECT_EQ(applying.defaults.object("themeId"), DefaultsValue(2024));
    EXPECT_EQ(applying.neighbours.dataChanges, 0);
}

TEST(PreferencesSyncExchange, ALibraryKeyHoldingTextFailsTheExchangeAndAppliesNothing) {
    PreferencesSyncHarness harness;
    harness.defaults.set("sortMode", "manual");
    // Starts without a first exchange, so that lastRemoteApplyAt is still empty when the faulty
    // library arrives.
    harness.start();
    harness.store->values.insert_or_assign(PreferencesSyncHarness::libraryKey, "not a library");
    harness.store->values.insert_or_assign("sortMode", "daysDesc");
    // The sort mode is valid and stands first in the list, but the faulty library makes the
    // exchange fail before any value is applied. The result is all or nothing, and no apply time
    // is recorded.
    harness.remote({"sortMode", PreferencesSyncHarness::libraryKey}, 0);
    EXPECT_EQ(harness.sync->themeSyncError(), notBytesText);
    EXPECT_EQ(harness.localText("sortMode"), "manual");
    EXPECT_FALSE(harness.sync->lastRemoteApplyAt());
}

TEST(PreferencesSyncLifecycle, ADisabledStartAfterAnActivePeriodStopsAndWritesTheFileOnceMore) {
    PreferencesSyncHarness harness;
    harness.startSynced();
    const int writesBefore = harness.neighbours.localWrites;
    harness.sync->start(CloudSyncMode::disabled());
    EXPECT_FALSE(harness.sync->isActive());
    // Stopping an active service writes the local file one last time.
    EXPECT_EQ(harness.neighbours.localWrites, writesBefore + 1);

    // After the stop, neither a local edit nor a remote announcement may cause a write. The store
    // can still be announced to because the service keeps it.
    harness.local("sortMode", "daysDesc");
    harness.remote({}, 0);
    EXPECT_EQ(harness.neighbours.localWrites, writesBefore + 1);
    EXPECT_FALSE(harness.store->wrote("sortMode"));
}

TEST(PreferencesSyncLifecycle, WorkQueuedUnderAnEarlierStartDoesNothing) {
    PreferencesSyncHarness harness;
    harness.defaults.set("sortMode", "manual");
    harness.start();
    harness.store->values.insert_or_assign("sortMode", "daysDesc");
    // Announced without turning the scheduler, so this work and the notice of the zone edit below
    // are still queued when the second start comes.
    harness.store->announce({"sortMode"}, 1);
    harness.defaults.set("timeZoneIdentifier", "Asia/Tokyo");
    // The second start makes the queued work outdated. When it runs, the remote sort mode is not
    // applied, although reason 1 would have done so under the first start, and the zone is not
    // pushed.
    harness.start();
    harness.scheduler.runDue();
    EXPECT_EQ(harness.localText("sortMode"), "manual");
    EXPECT_TRUE(harness.store->writtenKeys.empty());
    // The second start reuses the store. The harness could not supply another one, as its factory
    // has just one to give.
    EXPECT_EQ(harness.storesMade, 1);
    EXPECT_TRUE(harness.sync->isActive());
}

TEST(PreferencesSyncLifecycle, TheStoreIsMadeOnlyByAStartThatMaySync) {
    PreferencesSyncHarness harness;
    harness.neighbours.permitted = false;
    harness.start();
    EXPECT_FALSE(harness.sync->isActive());
    // The permission is checked before the store is made, so a copy that may not sync never opens
    // one.
    EXPECT_EQ(harness.storesMade, 0);
    harness.local("sortMode", "daysDesc");
    // A service that did not start is not watching the defaults either, so the edit does not write
    // the local file.
    EXPECT_EQ(harness.neighbours.localWrites, 0);
}

TEST(GuardedPreferencesSyncNeighbours, ThePreviewAndAPausedCopyNeverStartNorWriteTheFile) {
    const struct {
        const char* label;
        bool preview;
        bool paused;
        bool starts;
    } cases[] = {
        {"preview", true, false, false},
        {"paused by an account switch", false, true, false},
        {"a copy that may sync", false, false, true},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        GuardFixture fixture;
        if (item.paused) fixture.defaults.set("syncPausedByAccountSwitch", true);
        const auto guard = fixture.makeGuard(cloudBundle("iCloud.com.kelvo.app", "Production"), item.preview);
        // Lies inside the fixture's home, so the search at the end covers the theme folder too.
        const std::filesystem::path themesFolder = fixture.home.path() / "themes";
        ThemeStore themes(themesFolder, fixture.defaults,
                          {QStringLiteral(":/kelvo/resources/themes"), std::nullopt, themesFolder, themesFolder, false,
                           nullptr, [] { return Date(800'000'000); }});
        // The preview flag goes to the guard and to the neighbours separately, and both must get
        // the same value. The paused state is read through the guard instead.
        GuardedPreferencesSyncNeighbours neighbours(*guard, themes, fixture.defaults, item.preview, {});
        ManualScheduler scheduler;
        int storesMade = 0;
        PreferencesSync sync({
            .neighbours = neighbours,
            .defaults = fixture.defaults,
            .scheduler = scheduler,
            .makeStore = [&storesMade]() -> std::unique_ptr<PreferencesCloudStorage> {
                ++storesMade;
                return std::make_unique<FakePreferencesStorage>();
            },
            .themeLibraryKey = "customThemes.v1.test",
            .persistScopedPreferences = true,
            .now = [] { return Date(800'000'000); },
        });
        EXPECT_EQ(neighbours.maySync(), item.starts);
        sync.start(CloudSyncMode::privateDatabase("iCloud.com.kelvo.app"));
        EXPECT_EQ(sync.isActive(), item.starts);
        EXPECT_EQ(storesMade, item.starts ? 1 : 0);
        if (!item.starts) {
            // Stopping an active service writes the file, so this checks that stopping one that
            // never started does not.
            sync.stop();
            // Searches the whole home by file name, so the check does not depend on the folder the
            // file would be written to.
            for (const auto& entry : std::filesystem::recursive_directory_iterator(fixture.home.path())) {
                EXPECT_NE(entry.path().filename(), "local-preferences.json") << entry.path();
            }
        }
    }
}

}  // namespace
}  // namespace kelvo::testing
