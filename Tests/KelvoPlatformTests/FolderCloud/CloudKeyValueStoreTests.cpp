/*
 * Checks the key-value store against a cloud root in a temporary folder: its size quota, the kinds
 * of value it takes, and the arrival of another computer's value. A value set is visible through
 * object() at once, while synchronize() starts the exchange and returns false when no account is
 * signed in. What the exchange brings about is reported later through didChangeExternally, once
 * the scheduler runs.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "KelvoPlatform/FolderCloud/CloudKeyValueStore.hpp"
#include "KelvoPlatform/FolderCloud/PropertyListSize.hpp"
#include "KelvoPlatform/FolderCloud/SignedInState.hpp"
#include "KelvoPlatform/ManualScheduler.hpp"
#include "KelvoPlatform/QtScheduler.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

// Only the size matters to the quota; the repeated 7 is filler.
DefaultsValue bytesOf(std::size_t size) { return DefaultsValue::Bytes{std::vector<std::uint8_t>(size, 7)}; }

TEST(CloudKeyValueStore, theQuotaRefusesAMergeOfOneMillionBytesAndKeepsTheWritePending) {
    testing::TemporaryFolder folder;
    const FolderCloudConfiguration configuration{folder.path() / "root", folder.path() / "config"};
    SignedInState state;
    state.account = "alice";
    state.status = CloudAccountStatus::available;
    ASSERT_FALSE(state.write(configuration));

    // The length of bytes under "themes" that makes the dictionary exactly 999,999 bytes.
    std::size_t length = CloudKeyValueStore::quotaBytes - 1;
    while (PropertyListSize::binarySize({{"themes", bytesOf(length)}}) > CloudKeyValueStore::quotaBytes - 1) --length;
    // The loop stops at or below this size, and a property list's own length fields could make it
    // skip the exact figure. Since the loop rejected length + 1, that length gives at least the
    // full quota.
    ASSERT_EQ(PropertyListSize::binarySize({{"themes", bytesOf(length)}}), CloudKeyValueStore::quotaBytes - 1);

    ManualScheduler scheduler;
    CloudKeyValueStore store(configuration, scheduler);
    std::vector<std::pair<std::vector<std::string>, int>> changes;
    QObject::connect(&store, &CloudKeyValueStore::didChangeExternally,
                     [&](const std::vector<std::string>& keys, int reason) { changes.emplace_back(keys, reason); });

    // One byte too many. synchronize() still returns true, because the refusal is only reported
    // when the scheduler runs.
    store.set("themes", bytesOf(length + 1));
    ASSERT_TRUE(store.synchronize());
    scheduler.runDue();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0], std::make_pair(std::vector<std::string>{"themes"}, 2));
    EXPECT_EQ(changes[1].second, 1);  // the run's first exchange still happened
    // A refused merge must leave nothing in the shared root, not even the account's folder.
    EXPECT_FALSE(std::filesystem::exists(configuration.keyValueFolder("alice")));
    EXPECT_EQ(store.object("themes"), bytesOf(length + 1));  // pending, still this computer's view

    // Replaces the pending value with one that just fits. The count of changes stays at 2
    // afterwards, as an accepted write of this computer is not announced to it.
    store.set("themes", bytesOf(length));
    ASSERT_TRUE(store.synchronize());
    scheduler.runDue();
    EXPECT_EQ(changes.size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(configuration.keyValueFolder("alice")));
}

TEST(CloudKeyValueStore, keepsOnlyTheValueKindsOfTheStore) {
    testing::TemporaryFolder folder;
    ManualScheduler scheduler;
    // No state is written here, so nobody is signed in: set() takes values all the same, and only
    // synchronize() reports the missing account.
    CloudKeyValueStore store({folder.path() / "root", folder.path() / "config"}, scheduler);
    for (const DefaultsValue& value : {DefaultsValue("text"), DefaultsValue(3), DefaultsValue(2.5), DefaultsValue(true), bytesOf(2)}) {
        EXPECT_NO_THROW(store.set("key", value));
    }
    // Containers are refused in set() itself, before anything could be exchanged.
    EXPECT_THROW(store.set("key", DefaultsValue(DefaultsValue::Array{})), std::invalid_argument);
    EXPECT_THROW(store.set("key", DefaultsValue(DefaultsValue::Map{})), std::invalid_argument);
    EXPECT_FALSE(store.synchronize());  // no account
}

// The poll behind the watch is a minute away: another computer's first value, which also makes
// the account's key-value folder, must reach a running computer through the watch.
TEST(CloudKeyValueStore, anotherComputersFirstValueArrivesThroughTheWatch) {
    testing::TemporaryFolder folder;
    // Both share one root but have their own configuration folder, which makes them two computers
    // of the same account.
    const FolderCloudConfiguration here{folder.path() / "root", folder.path() / "here"};
    const FolderCloudConfiguration there{folder.path() / "root", folder.path() / "there"};
    SignedInState state;
    state.account = "alice";
    state.status = CloudAccountStatus::available;
    ASSERT_FALSE(state.write(here));
    ASSERT_FALSE(state.write(there));
    QtScheduler scheduler;
    CloudKeyValueStore store(here, scheduler);
    // The folder must be absent once the store is running, or the watch would not have to notice
    // its creation.
    ASSERT_FALSE(std::filesystem::exists(here.keyValueFolder("alice")));

    // This scheduler is never run, so the value has to reach the shared root during the calls
    // below.
    ManualScheduler otherScheduler;
    CloudKeyValueStore other(there, otherScheduler);
    other.set("sortMode", "daysDesc");
    ASSERT_TRUE(other.synchronize());
    EXPECT_TRUE(QTest::qWaitFor([&] { return store.object("sortMode") == DefaultsValue("daysDesc"); }, 10'000));
}

}  // namespace
}  // namespace kelvo
