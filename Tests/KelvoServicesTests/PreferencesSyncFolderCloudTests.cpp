// Preference sync on the folder cloud's own key-value store, in this process: the store's first
// exchange lets a lone edit leave the computer, and a sign-in to another account stops the service.

#include <gtest/gtest.h>

#include "Kelvo/Services/Sync/FolderCloudPreferencesStorage.hpp"
#include "KelvoPlatform/FolderCloud/CloudKeyValueStore.hpp"
#include "KelvoPlatform/FolderCloud/SignedInState.hpp"
#include "PreferencesSyncTestSupport.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo::testing {
namespace {

// Stores the sign-in for one computer's folder, and write gives back something false on success.
// ASSERT leaves just this helper when it fails, so the calling test would carry on.
void signIn(const FolderCloudConfiguration& configuration, const std::string& account) {
    SignedInState state;
    state.account = account;
    state.status = CloudAccountStatus::available;
    ASSERT_FALSE(state.write(configuration));
}

TEST(PreferencesSyncOnTheFolderCloud, ALoneEditLeavesTheComputerAndAnotherAccountStopsTheService) {
    TemporaryFolder folder;
    // Both configurations share the root and differ in the second folder, which makes them two
    // computers on one cloud.
    const FolderCloudConfiguration here{folder.path() / "root", folder.path() / "here"};
    const FolderCloudConfiguration there{folder.path() / "root", folder.path() / "there"};
    signIn(here, "alice");
    signIn(there, "alice");

    ManualScheduler scheduler;
    UserDefaults defaults;
    defaults.set("sortMode", "daysAsc");
    FakePreferencesNeighbours neighbours;
    PreferencesSync sync({
        .neighbours = neighbours,
        .defaults = defaults,
        .scheduler = scheduler,
        .makeStore = [&] { return std::make_unique<FolderCloudPreferencesStorage>(here, scheduler); },
        .themeLibraryKey = "customThemes.v1.test",
        .persistScopedPreferences = true,
        .now = [] { return Date(800'000'000); },
    });
    sync.start(CloudSyncMode::privateDatabase("iCloud.com.kelvo.app"));
    // Completes the first exchange before the edit below, so that edit is the sole change left to
    // push.
    scheduler.runDue();
    defaults.set("sortMode", "daysDesc");
    scheduler.runDue();

    // A scheduler of its own keeps the second computer's queued work apart from the service's.
    ManualScheduler otherScheduler;
    CloudKeyValueStore other(there, otherScheduler);
    ASSERT_TRUE(other.synchronize());
    EXPECT_EQ(other.object("sortMode"), DefaultsValue("daysDesc"));

    // Changes the account for the first computer alone; the second stays with alice.
    signIn(here, "bob");
    defaults.set("sortMode", "manual");  // the push's exchange notices the other account
    scheduler.advance(std::chrono::seconds(5));
    EXPECT_FALSE(sync.isActive());
    EXPECT_EQ(neighbours.accountChanges, 1);
    ASSERT_TRUE(other.synchronize());
    // The value alice's computer sees is still the earlier one, so the edit made under bob did not
    // reach her store.
    EXPECT_EQ(other.object("sortMode"), DefaultsValue("daysDesc"));
}

}  // namespace
}  // namespace kelvo::testing
