// The store owner's writes on two computers sharing one cloud root, and on one killed while it saves.

#include <chrono>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "CloudComputer.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo::testing {
namespace {

// Starts both computers signed in to the same account, so a test begins with two running stores on
// one root.
class StoreWritesBetweenComputers : public ::testing::Test {
protected:
    void SetUp() override {
        for (CloudComputer* computer : {&first, &second}) {
            ASSERT_EQ(computer->cloud({"signin", "alice"}), 0);
            computer->start();
        }
    }

    // Both export, then both import and reconcile.
    void exchangeAndReconcile() {
        // The first computer's exchange runs before the second has exported, so it needs the extra
        // import to get the second's changes. Reconciling comes last, when both hold the same
        // records.
        first.exchange();
        second.exchange();
        first.send({{"cmd", "import"}});
        for (CloudComputer* computer : {&first, &second}) computer->send({{"cmd", "reconcile"}});
    }

    static bool listed(const json::Value& ids, const std::string& id) {
        return std::find(ids.begin(), ids.end(), json::Value(id)) != ids.end();
    }

    // Declared in order of dependence; on the way out the computers are destroyed before the
    // folder they work in.
    TemporaryFolder folder;
    std::filesystem::path root = folder.path() / "root";
    CloudComputer first{folder.path() / "first", root};
    CloudComputer second{folder.path() / "second", root};
};

TEST_F(StoreWritesBetweenComputers, ASavedDayIsActiveOnTheOtherComputer) {
    const std::string id = first.send({{"cmd", "saveDay"}, {"name", "妈妈生日"}, {"side", 64}})["id"];
    exchangeAndReconcile();
    const json::Value days = second.send({{"cmd", "checkDays"}});
    EXPECT_TRUE(listed(days["active"], id));
    EXPECT_EQ(days["mismatched"], json::Value::array());
}

TEST_F(StoreWritesBetweenComputers, AConflictListedOnBothIsResolvedOnOneForBoth) {
    // The day is exchanged before either side edits it, so both edits below start from the same
    // saved day and neither computer has seen the other's.
    const std::string id = first.send({{"cmd", "saveDay"}, {"name", "旅行"}})["id"];
    exchangeAndReconcile();
    first.send({{"cmd", "saveDay"}, {"id", id}, {"name", "去东京"}});
    second.send({{"cmd", "saveDay"}, {"id", id}, {"name", "去大阪"}});
    exchangeAndReconcile();

    const json::Value onFirst = first.send({{"cmd", "conflicts"}});
    ASSERT_EQ(onFirst[id].size(), 2u);
    // The lists must be equal in order as well, so that an index means the same revision on both
    // computers.
    EXPECT_EQ(second.send({{"cmd", "conflicts"}}), onFirst);

    // Adopts the second of the two listed revisions. Which name that is depends on the listing
    // order, so the check at the end accepts either one.
    first.send({{"cmd", "resolve"}, {"id", id}, {"adopt", onFirst[id][1]}});
    exchangeAndReconcile();
    for (CloudComputer* computer : {&first, &second}) {
        EXPECT_EQ(computer->send({{"cmd", "conflicts"}}), json::Value::object());
        // One row must be left for the id on both computers, and its name is compared with the
        // first computer's.
        const json::Value rows = computer->send({{"cmd", "reconcile"}})["rows"][id];
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0]["name"], first.send({{"cmd", "reconcile"}})["rows"][id][0]["name"]);
    }
    const std::string adopted = first.send({{"cmd", "reconcile"}})["rows"][id][0]["name"];
    EXPECT_TRUE(adopted == "去东京" || adopted == "去大阪");
    EXPECT_EQ(second.send({{"cmd", "checkDays"}})["mismatched"], json::Value::array());
}

TEST_F(StoreWritesBetweenComputers, AnEmptiedTrashPurgesTheDayOnTheOtherComputer) {
    const std::string id = first.send({{"cmd", "saveDay"}, {"name", "旧事"}})["id"];
    first.send({{"cmd", "trashDay"}, {"id", id}});
    // The trashed day reaches the other computer before the trash is emptied, so the purge has to
    // remove a day that is already there.
    exchangeAndReconcile();
    ASSERT_EQ(first.send({{"cmd", "emptyTrash"}})["count"], 1);
    exchangeAndReconcile();

    // The row is gone but its revisions stay, which is how the deletion remains known after the
    // purge.
    const json::Value reconciled = second.send({{"cmd", "reconcile"}});
    EXPECT_FALSE(reconciled["rows"].contains(id));
    EXPECT_EQ(reconciled["revisions"][id].size(), 3u) << "new, trashed, emptied: the history ends in the tombstone";
    EXPECT_FALSE(listed(second.send({{"cmd", "checkDays"}})["active"], id));
}

// Saving days with 1.5 MB images on a store of 1,000 days, killed at a random moment each round.
TEST(StoreWritesKilled, theStoreOpensWholeAndEverySavedRowReachesTheOtherComputer) {
    TemporaryFolder folder;
    const std::filesystem::path root = folder.path() / "root";
    CloudComputer killed(folder.path() / "killed", root);
    CloudComputer watcher(folder.path() / "watcher", root);
    ASSERT_EQ(killed.cloud({"signin", "alice"}), 0);
    ASSERT_EQ(watcher.cloud({"signin", "alice"}), 0);
    killed.start();
    for (int index = 0; index < 1000; ++index) killed.send({{"cmd", "saveDay"}, {"name", "日子 " + std::to_string(index)}});
    killed.stop();

    // A fixed seed repeats the same series of delays between runs, though where a kill lands in a
    // save still depends on timing.
    std::mt19937 random(2026);
    std::uniform_int_distribution<int> moment(0, 400);
    for (int round = 0; round < 20; ++round) {
        killed.start();
        for (int save = 0; save < 4; ++save) {
            // No answer is awaited, so the kill can fall before, within or after these saves.
            // Rounds 0 to 19 with four saves give the seeds 1 to 80, so no two saves share one.
            killed.sendWithoutAnswer({{"cmd", "saveDay"}, {"name", "图 " + std::to_string(round * 4 + save)},
                                      {"side", 620}, {"seed", round * 4 + save + 1}});
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(moment(random)));
        killed.kill();
    }

    killed.start();
    const json::Value days = killed.send({{"cmd", "checkDays"}});
    EXPECT_EQ(days["integrity"], "ok");
    EXPECT_EQ(days["mismatched"], json::Value::array());
    // The first 1,000 days were answered and followed by a normal stop, so they must all be there.
    // Up to 80 image days may come on top, depending on the kills.
    EXPECT_GE(days["active"].size(), 1000u);
    // Whatever was saved is queued or already in the change log: after one export the other
    // computer holds the same rows.
    killed.send({{"cmd", "export"}});
    // An empty outbox shows that the export left nothing queued, so the comparison below covers
    // all the killed computer's days.
    EXPECT_EQ(killed.send({{"cmd", "outbox"}})["count"], 0);
    watcher.start();
    watcher.send({{"cmd", "import"}});
    EXPECT_EQ(watcher.send({{"cmd", "dump"}})["Event"], killed.send({{"cmd", "dump"}})["Event"]);
}

}  // namespace
}  // namespace kelvo::testing
