// Two computers that run the account guard and the store owner as the application does, sharing
// one cloud root: account switches, a paused copy and a first sign-in, for real.

#include <algorithm>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "CloudComputer.hpp"
#include "KelvoPlatform/FolderCloud/CloudAccount.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo::testing {
namespace {

namespace fs = std::filesystem;

// Compared in full with the error of a refused save, so this text must match the application's
// message character for character.
const char* const readOnlyRefusal = "账号状态已变化，当前副本已保护为只读。请完全退出后重新打开Kelvo。";

// Reads in binary so that a store can be compared byte for byte. A file that cannot be opened
// gives an empty string.
std::string bytesOf(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// The text is wrapped in a json::Value so that whole elements are compared; a name that merely
// contains the text does not match.
bool contains(const json::Value& list, const std::string& text) {
    return std::find(list.begin(), list.end(), json::Value(text)) != list.end();
}

// Each test gets two fresh computers with homes of their own and one shared root. Tests start them
// through launch, which also serves for a relaunch after a computer has quit or been stopped.
class GuardedComputers : public ::testing::Test {
protected:
    // Waiting for the store makes the answer a settled state, so callers can check its account,
    // pause and sync values at once.
    static json::Value launch(CloudComputer& computer) {
        computer.start({"--guarded"});
        return computer.send({{"cmd", "waitStore"}});
    }
    static json::Value names(CloudComputer& computer) { return computer.send({{"cmd", "names"}})["names"]; }

    // Both on alice and in sync; then bob signs in on the second, which pauses and quits, and
    // relaunches on alice's copy, paused.
    void pauseSecondOnBob() {
        for (CloudComputer* computer : {&first, &second}) {
            ASSERT_EQ(computer->cloud({"signin", "alice"}), 0);
            const json::Value state = launch(*computer);
            // The guard knows an account by its user record name, not by the name used to sign in,
            // so expectations go through the same conversion.
            ASSERT_EQ(state["verified"], CloudAccount::userRecordName("alice"));
            ASSERT_TRUE(state["synced"]);
        }
        ASSERT_TRUE(first.send({{"cmd", "save"}, {"name", "旅行"}}).contains("id"));
        // The order matters: the first computer has to put the day into the root before the second
        // one looks for it.
        first.exchange();
        second.exchange();
        ASSERT_TRUE(contains(names(second), "旅行"));
        // Remembered before the switch, so that later launches can be checked for opening this
        // same store or a different one.
        aliceStore = second.send({{"cmd", "state"}})["storeURL"].get<std::string>();

        ASSERT_EQ(second.cloud({"signin", "bob"}), 0);
        // The second computer quits by itself after the switch. It has to be gone before it is
        // launched again below.
        ASSERT_TRUE(second.exitsCleanlyWithin(2000));

        const json::Value paused = launch(second);
        EXPECT_TRUE(paused["paused"]);
        EXPECT_FALSE(paused["synced"]);
        EXPECT_TRUE(paused["writesBlocked"]);
        EXPECT_TRUE(paused["switchDetected"]);
        // No account is verified while paused, since the signed-in bob is not the one this copy
        // belongs to. The store is still alice's and its days stay readable.
        EXPECT_EQ(paused["verified"], nullptr);
        EXPECT_EQ(paused["storeURL"], aliceStore);
        EXPECT_EQ(paused["startupError"], nullptr);
        EXPECT_TRUE(contains(names(second), "旅行"));
    }

    // Declared before the paths and computers that use it, so it is built first and destroyed
    // last, after both computers are gone.
    TemporaryFolder folder;
    fs::path root = folder.path() / "root";
    CloudComputer first{folder.path() / "first", root};
    CloudComputer second{folder.path() / "second", root};
    std::string aliceStore;
};

TEST_F(GuardedComputers, APausedCopyStaysReadOnlyAndUnsyncedThenANewCopyStartsEmptyForTheOtherAccount) {
    pauseSecondOnBob();
    EXPECT_EQ(second.send({{"cmd", "save"}, {"name", "不该保存"}})["error"], readOnlyRefusal);
    ASSERT_TRUE(first.send({{"cmd", "save"}, {"name", "新的一天"}}).contains("id"));
    // Puts the new day into the root, so that the second computer would have something to fetch if
    // its sync were still running.
    first.send({{"cmd", "export"}});
    EXPECT_EQ(second.send({{"cmd", "import"}})["error"], "unsynced");
    // The explicit import was refused; the pause gives a background import time to show itself
    // before the names are checked.
    second.send({{"cmd", "wait"}, {"ms", 300}});
    EXPECT_FALSE(contains(names(second), "新的一天"));

    const json::Value rechecked = second.send({{"cmd", "recheck"}});
    EXPECT_EQ(rechecked["observed"], CloudAccount::userRecordName("bob"));
    // The account seen now is bob's while the copy is alice's, so starting a new copy is offered
    // and resuming is not. The next test has the reverse case.
    EXPECT_TRUE(rechecked["canPrepareNew"]);
    EXPECT_FALSE(rechecked["canResume"]);
    const json::Value archived = second.send({{"cmd", "newCopy"}});
    ASSERT_TRUE(archived.contains("archive")) << archived;
    const fs::path archive = archived["archive"].get<std::string>();
    // Finding the prefix at position 0 means the name starts with it; searching from 0 with rfind
    // looks nowhere else.
    EXPECT_EQ(archive.filename().string().rfind("SyncQuarantine-", 0), 0u);
    EXPECT_TRUE(fs::is_directory(archive));
    // The computer is stopped before the bytes are read, so they cannot change under the read and
    // serve as a firm baseline.
    second.stop();
    const std::string aliceBytes = bytesOf(aliceStore);

    const json::Value adopted = launch(second);
    EXPECT_EQ(adopted["original"], CloudAccount::userRecordName("bob"));
    EXPECT_EQ(adopted["verified"], CloudAccount::userRecordName("bob"));
    EXPECT_FALSE(adopted["paused"]);
    EXPECT_TRUE(adopted["synced"]);
    EXPECT_NE(adopted["storeURL"], aliceStore);
    // Two levels up from the store files, the folders must differ too: bob's copy has a place of
    // its own and is not a second file beside alice's.
    EXPECT_NE(fs::path(adopted["storeURL"].get<std::string>()).parent_path().parent_path(), fs::path(aliceStore).parent_path().parent_path());
    EXPECT_TRUE(names(second).empty());
    // Opening the new copy left alice's store untouched, and the empty list above shows that her
    // days did not reach bob's copy.
    EXPECT_EQ(bytesOf(aliceStore), aliceBytes);
}

TEST_F(GuardedComputers, ResumingWithTheOriginalAccountRestartsOnTheSyncedCopy) {
    pauseSecondOnBob();
    ASSERT_EQ(second.cloud({"signin", "alice"}), 0);
    // Lets the guard's own check of that change finish first.
    second.send({{"cmd", "wait"}, {"ms", 2500}});
    const json::Value rechecked = second.send({{"cmd", "recheck"}});
    // Resuming depends on this answer, so the test stops here if it is false and prints the whole
    // state.
    ASSERT_TRUE(rechecked["canResume"]) << rechecked;
    EXPECT_EQ(second.send({{"cmd", "resume"}}), json::Value({{"ok", true}}));
    // A successful resume ends the process instead of switching sync on in place; the copy syncs
    // again from the next launch.
    ASSERT_TRUE(second.exitsCleanlyWithin(2000));

    const json::Value resumed = launch(second);
    EXPECT_EQ(resumed["verified"], CloudAccount::userRecordName("alice"));
    EXPECT_TRUE(resumed["synced"]);
    EXPECT_FALSE(resumed["paused"]);
    // The same store as before the pause, so resuming makes no new copy. The saves that follow
    // show that both incoming changes and local writes work again.
    EXPECT_EQ(resumed["storeURL"], aliceStore);
    ASSERT_TRUE(first.send({{"cmd", "save"}, {"name", "回来了"}}).contains("id"));
    first.exchange();
    second.exchange();
    EXPECT_TRUE(contains(names(second), "回来了"));
    EXPECT_TRUE(second.send({{"cmd", "save"}, {"name", "可以保存"}}).contains("id"));
}

TEST_F(GuardedComputers, AFirstSignInWhileRunningIsAdoptedByTheNextLaunchWithTheDays) {
    // With no account signed in the computer still opens a store and accepts days, but nothing is
    // verified or synced.
    const json::Value accountless = launch(first);
    EXPECT_EQ(accountless["verified"], nullptr);
    EXPECT_FALSE(accountless["synced"]);
    const fs::path oldStore = accountless["storeURL"].get<std::string>();
    ASSERT_TRUE(first.send({{"cmd", "save"}, {"name", "生日"}}).contains("id"));

    ASSERT_EQ(first.cloud({"signin", "alice"}), 0);
    first.send({{"cmd", "wait"}, {"ms", 2500}});
    const json::Value running = first.send({{"cmd", "state"}});
    // Unlike a switch from alice to bob, a first sign-in conflicts with no earlier account, so the
    // running computer is neither paused nor asked to restart.
    EXPECT_FALSE(running["paused"]);
    EXPECT_FALSE(running["requiresRestart"]);
    EXPECT_EQ(running["message"], nullptr);
    // Saved after the sign-in but still into the old store. The next launch must therefore bring
    // over this day as well as the one saved before it.
    EXPECT_TRUE(first.send({{"cmd", "save"}, {"name", "纪念日"}}).contains("id"));
    first.stop();
    const std::string oldBytes = bytesOf(oldStore);

    const json::Value adopted = launch(first);
    EXPECT_EQ(adopted["verified"], CloudAccount::userRecordName("alice"));
    EXPECT_TRUE(adopted["synced"]);
    EXPECT_NE(adopted["storeURL"], oldStore.string());
    const json::Value days = names(first);
    EXPECT_TRUE(contains(days, "生日"));
    EXPECT_TRUE(contains(days, "纪念日"));
    first.stop();
    // The days were copied into the new store and not moved: the old file is byte for byte what it
    // was when the computer stopped.
    EXPECT_EQ(bytesOf(oldStore), oldBytes);
}

TEST_F(GuardedComputers, ASignInWhileThePreparationWaitsIsCheckedOnceAfterTheGateOpens) {
    ASSERT_EQ(first.cloud({"signout"}), 0);
    // Long enough for the sign-in below to come while the answer is awaited, even under the sanitizers.
    std::ofstream(first.configFolder() / "signed-in.json") << R"({"account":null,"status":"noAccount","delayMs":2000})";
    // Started without launch, because that helper waits for the store, and this test has to act
    // while the store is still held back.
    first.start({"--guarded"});
    // The preparation has asked and waits for its answer.
    json::Value state;
    // Looks up to 100 times, 20 ms apart, for the event showing that the status was asked, and
    // goes on as soon as it appears.
    for (int attempt = 0; attempt < 100; ++attempt) {
        state = first.send({{"cmd", "state"}});
        if (contains(state["events"], "askStatus")) break;
        first.send({{"cmd", "wait"}, {"ms", 20}});
    }
    // Shows that the preparation is still waiting. If the answer had already come, the sign-in
    // below would be an ordinary later change and the test would prove nothing.
    ASSERT_FALSE(state["ready"]);
    ASSERT_EQ(first.cloud({"signin", "alice"}), 0);
    first.send({{"cmd", "waitStore"}});
    // The check after the gate opens waits as long for its answer.
    first.send({{"cmd", "wait"}, {"ms", 5000}});
    state = first.send({{"cmd", "state"}});
    const json::Value& events = state["events"];
    const auto ready = std::find(events.begin(), events.end(), json::Value("ready"));
    const auto opened = std::find(events.begin(), events.end(), json::Value("storeOpened"));
    // The checks below use this position as the end of one range and the start of another, so they
    // mean something only if the event was found.
    ASSERT_NE(ready, events.end());
    // The change came while the preparation waited, and was held until the gate opened.
    EXPECT_LT(std::find(events.begin(), events.end(), json::Value("accountChanged")), ready) << events;
    EXPECT_LT(ready, opened);
    // One question before the gate opened and one after it: the sign-in held in between leads to a
    // single new check, neither lost nor repeated.
    EXPECT_EQ(std::count(events.begin(), ready, json::Value("askStatus")), 1);
    EXPECT_EQ(std::count(ready, events.end(), json::Value("askStatus")), 1) << events;
    EXPECT_FALSE(state["paused"]);
    EXPECT_FALSE(state["requiresRestart"]);
    EXPECT_EQ(state["message"], nullptr);
    // After that check the computer still accepts writes, so the early sign-in was treated as a
    // first sign-in and not as a switch.
    EXPECT_TRUE(first.send({{"cmd", "save"}, {"name", "生日"}}).contains("id"));
}

}  // namespace
}  // namespace kelvo::testing
