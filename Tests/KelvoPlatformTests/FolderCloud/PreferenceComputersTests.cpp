// Two computers running preference sync on one cloud root: preferences and custom themes travel,
// a lone edit reaches the root, and a sign-in to another account protects the copy.

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "CloudComputer.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo::testing {
namespace {

namespace fs = std::filesystem;

// Compares whole elements, so a theme list holding "mine2" does not count as containing "mine".
bool contains(const json::Value& list, const std::string& text) {
    return std::find(list.begin(), list.end(), json::Value(text)) != list.end();
}

std::string kvsText(const fs::path& root) {
    std::string text;
    std::error_code error;
    // With the error code passed in, a folder that does not exist yet gives an empty range instead
    // of throwing, so a caller can poll before the first file is written and simply gets an empty
    // text.
    for (const auto& entry : fs::directory_iterator(root / "accounts/alice/kvs", error)) {
        std::ifstream stream(entry.path(), std::ios::binary);
        text.append(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    }
    return text;
}

class PreferenceComputers : public ::testing::Test {
protected:
    // Sign-in comes before the start, and the store is waited for before preference sync is
    // expected to be active. A failed assertion leaves this function, not the test that called it.
    static void launch(CloudComputer& computer) {
        ASSERT_EQ(computer.cloud({"signin", "alice"}), 0);
        computer.start({"--guarded"});
        const json::Value state = computer.send({{"cmd", "waitStore"}});
        ASSERT_TRUE(state["synced"]) << state;
        ASSERT_TRUE(computer.send({{"cmd", "prefs.state"}})["active"]);
    }
    // The computer's preference state once `until` holds, or the last one after 20 seconds.
    static json::Value waitFor(CloudComputer& computer, const std::function<bool(const json::Value&)>& until) {
        json::Value state;
        // 80 attempts with a wait of 250 ms make up the 20 seconds. A timeout is not reported, so
        // callers check the returned state again.
        for (int attempt = 0; attempt < 80; ++attempt) {
            state = computer.send({{"cmd", "prefs.state"}});
            if (until(state)) break;
            computer.send({{"cmd", "wait"}, {"ms", 250}});
        }
        return state;
    }

    // The order matters: `root` is made from `folder`, the computers from both, and in reverse the
    // computers are destroyed before their folder.
    TemporaryFolder folder;
    fs::path root = folder.path() / "root";
    CloudComputer first{folder.path() / "first", root};
    CloudComputer second{folder.path() / "second", root};
};

TEST_F(PreferenceComputers, ASortModeAndACustomThemePickedOnOneAreAppliedOnTheOther) {
    launch(first);
    launch(second);

    first.send({{"cmd", "prefs.set"}, {"key", "sortMode"}, {"value", "daysDesc"}});
    const json::Value sorted = waitFor(second, [](const json::Value& state) { return state["values"]["sortMode"] == "daysDesc"; });
    EXPECT_EQ(sorted["values"]["sortMode"], "daysDesc");
    EXPECT_GE(sorted["dataChanges"].get<int>(), 1);
    EXPECT_EQ(sorted["file"]["sortMode"], "daysDesc");

    // The theme has to exist before its id is picked; the other computer must then receive both
    // the pick and the theme itself.
    ASSERT_TRUE(contains(first.send({{"cmd", "prefs.makeTheme"}, {"id", "mine"}})["themes"], "mine"));
    first.send({{"cmd", "prefs.set"}, {"key", "themeId"}, {"value", "mine"}});
    const json::Value themed = waitFor(second, [](const json::Value& state) { return state["values"]["themeId"] == "mine"; });
    EXPECT_EQ(themed["values"]["themeId"], "mine");
    EXPECT_TRUE(contains(themed["themes"], "mine"));
    EXPECT_EQ(themed["pending"], nullptr);
    EXPECT_EQ(themed["error"], nullptr);
    // A condition that is true at once makes this a single read: the first computer must still
    // hold its own pick.
    EXPECT_EQ(waitFor(first, [](const json::Value&) { return true; })["values"]["themeId"], "mine");
}

TEST_F(PreferenceComputers, ALoneEditReachesTheRootWithoutAnyOtherComputer) {
    launch(first);
    first.send({{"cmd", "prefs.set"}, {"key", "sortMode"}, {"value", "daysDesc"}});
    bool written = false;
    // Reads the root's files directly, since the second computer is never launched here. 20
    // attempts of 250 ms allow about five seconds.
    for (int attempt = 0; attempt < 20 && !written; ++attempt) {
        written = kvsText(root).find("daysDesc") != std::string::npos;
        if (!written) first.send({{"cmd", "wait"}, {"ms", 250}});
    }
    EXPECT_TRUE(written);
}

TEST_F(PreferenceComputers, ASignInToAnotherAccountStopsTheExchangeAndProtectsTheCopy) {
    launch(first);
    launch(second);
    second.send({{"cmd", "prefs.set"}, {"key", "sortMode"}, {"value", "manual"}});
    // Asked for while the second computer still runs, because the sign-in below makes it exit.
    const fs::path copy = fs::path(second.send({{"cmd", "state"}})["storeURL"].get<std::string>()).parent_path().parent_path();

    ASSERT_EQ(second.cloud({"signin", "bob"}), 0);
    ASSERT_TRUE(second.exitsCleanlyWithin(10'000));
    // This edit is made while the second computer is down, so "daysDesc" in its saved file would
    // mean the exchange had gone on.
    first.send({{"cmd", "prefs.set"}, {"key", "sortMode"}, {"value", "daysDesc"}});

    std::ifstream saved(copy / "local-preferences.json");
    const json::Value file = json::parse(std::string(std::istreambuf_iterator<char>(saved), std::istreambuf_iterator<char>()));
    EXPECT_EQ(file["sortMode"], "manual");
    // Started again under the other account, the computer must come up paused, with writes blocked
    // and preference sync inactive.
    second.start({"--guarded"});
    const json::Value paused = second.send({{"cmd", "waitStore"}});
    EXPECT_TRUE(paused["paused"]);
    EXPECT_TRUE(paused["writesBlocked"]);
    EXPECT_FALSE(second.send({{"cmd", "prefs.state"}})["active"]);
}

}  // namespace
}  // namespace kelvo::testing
