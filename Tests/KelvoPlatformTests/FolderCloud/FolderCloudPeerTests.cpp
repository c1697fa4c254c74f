// Two computers (separate processes, their own HOME) sharing one cloud root.

#include <fstream>

#include <gtest/gtest.h>

#include "CloudComputer.hpp"
#include "FileMode.hpp"
#include "KelvoCore/Support/Base64.hpp"
#include "KelvoCore/Support/UUID.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo::testing {
namespace {

// Fixture for two running computers signed in to one account on one root. A test drives each
// through commands, moves changes between them with exchanges, or with a bare export or import
// where one direction is wanted, and then compares their dumps, notices and outboxes. Nothing
// passes between the two except through the root, so a test must let the sender exchange before
// the receiver does. The members are initialized in the order declared: root is built from folder,
// and both computers from folder and root.
class FolderCloudPeers : public ::testing::Test {
protected:
    void SetUp() override {
        // Sign-in comes before either start, so both processes begin with an account. A failed
        // assertion leaves SetUp at once, and the test body is then skipped.
        for (CloudComputer* computer : {&first, &second}) ASSERT_EQ(computer->cloud({"signin", "alice"}), 0);
        first.start();
        second.start();
    }

    std::filesystem::path database() const {
        return root / "accounts/alice/containers/iCloud.com.kelvo.app/Production";
    }
    // Counts regular files directly in the folder; subfolders are neither counted nor entered. A
    // folder that does not exist makes the iterator throw, which fails the test.
    std::size_t filesIn(const std::filesystem::path& folder) const {
        std::size_t count = 0;
        for (const auto& item : std::filesystem::directory_iterator(folder)) count += item.is_regular_file() ? 1 : 0;
        return count;
    }

    TemporaryFolder folder;
    std::filesystem::path root = folder.path() / "root";
    CloudComputer first{folder.path() / "first", root};
    CloudComputer second{folder.path() / "second", root};
};

TEST_F(FolderCloudPeers, aDayWithItsImageRevisionAndAttachmentArrivesThenItsUpdateAndDeletion) {
    const std::string id = first.send({{"cmd", "addDay"}, {"name", "妈妈生日"}, {"imageBytes", 300'000}, {"seed", 7}})["id"];
    first.exchange();
    second.exchange();
    json::Value arrived = second.send({{"cmd", "dump"}});
    // Whole dumps are compared, so a row missing, added or altered on either side fails here; the
    // lines below then pin down what the dump holds.
    EXPECT_EQ(arrived, first.send({{"cmd", "dump"}}));
    ASSERT_EQ(arrived["Event"].size(), 1u);
    EXPECT_EQ(arrived["Event"][0]["id"], id);
    EXPECT_EQ(arrived["Event"][0]["name"], "妈妈生日");
    EXPECT_EQ(arrived["EventRevision"].size(), 1u);
    ASSERT_EQ(arrived["EventAttachment"].size(), 1u);
    // The image and the attachment hold the same bytes: one asset.
    EXPECT_EQ(arrived["EventAttachment"][0]["content"], arrived["Event"][0]["iconImageData"]);
    EXPECT_EQ(filesIn(database() / "assets"), 1u);
    EXPECT_FALSE(noticesOf(second.notices(), "remoteChange").empty());

    first.send({{"cmd", "renameDay"}, {"id", id}, {"name", "妈妈的生日"}});
    first.exchange();
    second.exchange();
    arrived = second.send({{"cmd", "dump"}});
    EXPECT_EQ(arrived, first.send({{"cmd", "dump"}}));
    EXPECT_EQ(arrived["Event"][0]["name"], "妈妈的生日");
    // One revision from the add and one from the rename: an update adds to the history and does
    // not replace it.
    EXPECT_EQ(arrived["EventRevision"].size(), 2u);

    first.send({{"cmd", "deleteDay"}, {"id", id}});
    first.exchange();
    second.exchange();
    arrived = second.send({{"cmd", "dump"}});
    EXPECT_EQ(arrived, first.send({{"cmd", "dump"}}));
    EXPECT_TRUE(arrived["Event"].empty());
}

TEST_F(FolderCloudPeers, bothEditingOneDayBeforeExchangingEndsAlikeWithBothRevisions) {
    const std::string id = first.send({{"cmd", "addDay"}, {"name", "旅行"}})["id"];
    first.exchange();
    second.exchange();

    // Neither computer has seen the other's rename, so both edits start from the same exchanged
    // row.
    first.send({{"cmd", "renameDay"}, {"id", id}, {"name", "去东京"}});
    second.send({{"cmd", "renameDay"}, {"id", id}, {"name", "去大阪"}});
    first.exchange();
    second.exchange();
    // The first computer's previous exchange ran before the second had sent its rename, so it
    // needs another to fetch it.
    first.exchange();

    const json::Value onFirst = first.send({{"cmd", "dump"}});
    EXPECT_EQ(onFirst, second.send({{"cmd", "dump"}}));
    ASSERT_EQ(onFirst["Event"].size(), 1u);
    EXPECT_EQ(onFirst["Event"][0]["name"], "去大阪");  // exported last
    // The add and the two renames make three: the rename that lost the row keeps its revision.
    EXPECT_EQ(onFirst["EventRevision"].size(), 3u);
}

// Both computers hold the same two rows under one id and reconcile before any exchange. Their
// versions can be equal only if they follow from the rows' content, not from the computer or a
// random id.
TEST_F(FolderCloudPeers, theSameDuplicateRowsBecomeTheSameVersionsOnBothAndStaySoAfterTheExchange) {
    const std::string id = UUID::random().uuidString();
    json::Value reconciled[2];
    int index = 0;
    for (CloudComputer* computer : {&first, &second}) {
        for (const char* name : {"春节", "过年"}) computer->send({{"cmd", "insertRow"}, {"id", id}, {"name", name}});
        reconciled[index++] = computer->send({{"cmd", "reconcile"}});
    }
    const json::Value versions = reconciled[0]["revisions"];
    ASSERT_EQ(versions[id].size(), 2u);
    // The versions carry this fixed name in place of a device id, which would differ between the
    // two computers and make their versions unequal.
    for (const auto& version : versions[id]) EXPECT_EQ(version["device"], "recovered-copy");
    EXPECT_EQ(reconciled[1]["revisions"], versions);
    EXPECT_EQ(reconciled[0]["conflicts"], 1);

    first.exchange();
    second.exchange();
    first.exchange();
    for (CloudComputer* computer : {&first, &second}) {
        // Counted before reconciling again, so that the comparison with revisionRows shows that
        // the second pass writes no further revision rows.
        const std::size_t arrived = computer->send({{"cmd", "dump"}})["EventRevision"].size();
        const json::Value again = computer->send({{"cmd", "reconcile"}});
        EXPECT_EQ(again["revisions"], versions);
        EXPECT_EQ(again["revisionRows"], arrived);
        EXPECT_EQ(again["conflicts"], 1);
    }
}

TEST_F(FolderCloudPeers, aDayPurgedOnOneComputerLosesItsRowOnTheOther) {
    // Only a revision is inserted; the reconcile that follows makes the row, and the exchange
    // carries both.
    const std::string id = first.send({{"cmd", "insertRevision"}, {"name", "旧事"}})["id"];
    first.send({{"cmd", "reconcile"}});
    first.exchange();
    second.exchange();
    ASSERT_EQ(second.send({{"cmd", "reconcile"}})["rows"][id].size(), 1u);

    first.send({{"cmd", "purgeDay"}, {"id", id}});
    first.exchange();
    second.send({{"cmd", "import"}});
    ASSERT_EQ(second.send({{"cmd", "dump"}})["Event"].size(), 1u);  // the row travels apart from the tombstone
    const json::Value reconciled = second.send({{"cmd", "reconcile"}});
    EXPECT_FALSE(reconciled["rows"].contains(id));
    // The purge takes the row but not the history: the original revision stays and the tombstone
    // is the second.
    EXPECT_EQ(reconciled["revisions"][id].size(), 2u);
}

// The second computer imports the revision alone and must build the row itself. The first
// reconciles only in the last comparison, so its row cannot have been sent over; both rows come
// from the same revision.
TEST_F(FolderCloudPeers, aRevisionArrivingWithoutItsRowGivesARowWithItsContent) {
    const std::string id = first.send({{"cmd", "insertRevision"}, {"name", "生日"}, {"targetDate", 810'000'000.0}})["id"];
    first.exchange();
    second.send({{"cmd", "import"}});
    ASSERT_TRUE(second.send({{"cmd", "dump"}})["Event"].empty());
    const json::Value rows = second.send({{"cmd", "reconcile"}})["rows"];
    ASSERT_EQ(rows[id].size(), 1u);
    EXPECT_EQ(rows[id][0]["name"], "生日");
    EXPECT_EQ(rows, first.send({{"cmd", "reconcile"}})["rows"]);
}

TEST_F(FolderCloudPeers, keyValueChangesArriveWithTheirReasons) {
    first.send({{"cmd", "kvsSync"}});
    second.send({{"cmd", "kvsSync"}});
    for (CloudComputer* computer : {&first, &second}) {
        // Taking the notices also clears them, so each later check sees only what happened since.
        // Reason 1 marks the first exchange of a run.
        const auto changes = noticesOf(computer->notices(), "keyValueChange");
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0]["reason"], 1);
    }

    first.send({{"cmd", "kvsSet"}, {"key", "sortMode"}, {"value", "name"}});
    ASSERT_EQ(first.send({{"cmd", "kvsSync"}})["ok"], true);
    // A computer's own change is not announced back to it; the other one gets it with reason 0 and
    // the key's name.
    EXPECT_TRUE(noticesOf(first.notices(), "keyValueChange").empty());
    second.send({{"cmd", "kvsSync"}});
    auto changes = noticesOf(second.notices(), "keyValueChange");
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0]["reason"], 0);
    EXPECT_EQ(changes[0]["keys"], json::Value({"sortMode"}));
    EXPECT_EQ(second.send({{"cmd", "kvsDump"}})["sortMode"], "name");

    // A new run's first exchange is the initial sync again; the cache knows every key already.
    second.stop();
    second.start();
    second.send({{"cmd", "kvsSync"}});
    changes = noticesOf(second.notices(), "keyValueChange");
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0]["reason"], 1);
    EXPECT_TRUE(changes[0]["keys"].empty());

    // The first computer's file is found by the key it stored, since file names do not tell the
    // test whose is whose. Names starting with a dot are skipped.
    std::filesystem::path ownFile;
    for (const auto& item : std::filesystem::directory_iterator(root / "accounts/alice/kvs")) {
        if (item.path().filename().string().starts_with(".")) continue;
        std::ifstream probe(item.path());
        std::string text((std::istreambuf_iterator<char>(probe)), {});
        if (text.find("sortMode") != std::string::npos) ownFile = item.path();
    }
    ASSERT_FALSE(ownFile.empty());
    const auto before = std::filesystem::last_write_time(ownFile);
    // A million bytes become 1,333,336 characters in Base64. The store refuses the value with
    // reason 2, naming only the key at fault.
    const std::string large(1'000'000, 'x');
    first.send({{"cmd", "kvsSet"}, {"key", "themes"}, {"value", {{"$data", base64Encode(large)}}}});
    first.send({{"cmd", "kvsSync"}});
    changes = noticesOf(first.notices(), "keyValueChange");
    ASSERT_FALSE(changes.empty());
    for (const auto& change : changes) {
        EXPECT_EQ(change["reason"], 2);
        EXPECT_EQ(change["keys"], json::Value({"themes"}));
    }
    // An unchanged write time shows that the refused value did not reach the shared file.
    EXPECT_EQ(std::filesystem::last_write_time(ownFile), before);
}

TEST_F(FolderCloudPeers, signingIntoAnotherAccountIsOneChangeAndEndsExchanges) {
    // Gets the first exchange's own notice out of the way, so that it is not mixed with those of
    // the account switch.
    second.send({{"cmd", "kvsSync"}});
    second.notices();
    ASSERT_EQ(second.cloud({"signin", "other"}), 0);
    const json::Value notices = second.notices(4500);  // two polls at least, should the watch miss it
    EXPECT_EQ(noticesOf(notices, "accountChanged").size(), 1u);
    second.send({{"cmd", "kvsSync"}});
    second.send({{"cmd", "addDay"}, {"name", "换了账号"}});
    second.send({{"cmd", "export"}});
    const json::Value later = second.notices();

    std::size_t accountChanges = 0;
    // The key-value notice may come while waiting or with the later sync, so both batches are
    // added up: one in total, whichever holds it.
    for (const auto& change : noticesOf(notices, "keyValueChange")) accountChanges += change["reason"] == 3 ? 1 : 0;
    for (const auto& change : noticesOf(later, "keyValueChange")) accountChanges += change["reason"] == 3 ? 1 : 0;
    EXPECT_EQ(accountChanges, 1u);
    EXPECT_TRUE(noticesOf(later, "accountChanged").empty());
    const auto exports = endedExchanges(later, "export");
    ASSERT_FALSE(exports.empty());
    // An export tried after the switch still ends with a notice, but with an error code, in this
    // same run.
    for (const auto& exchange : exports) EXPECT_EQ(exchange["code"], 9);
}

TEST_F(FolderCloudPeers, anInjectedExportFaultKeepsTheOutboxUntilCleared) {
    // The two numbers come back in the notice of the failed export: 2 as its code, 25 in its
    // partial list.
    ASSERT_EQ(second.cloud({"fault", "export", "2", "25"}), 0);
    second.send({{"cmd", "addDay"}, {"name", "配额"}});
    second.send({{"cmd", "export"}});
    auto exports = endedExchanges(second.notices(), "export");
    ASSERT_FALSE(exports.empty());
    // More than one export may have ended since the last look, so the latest is the one judged.
    EXPECT_EQ(exports.back()["succeeded"], false);
    EXPECT_EQ(exports.back()["code"], 2);
    EXPECT_EQ(exports.back()["partial"], json::Value({25}));
    // The failed export leaves the saved changes queued; the same ones go out below without being
    // saved again.
    EXPECT_GT(second.send({{"cmd", "outbox"}})["count"], 0);

    ASSERT_EQ(second.cloud({"clear-faults"}), 0);
    second.send({{"cmd", "export"}});
    exports = endedExchanges(second.notices(), "export");
    ASSERT_FALSE(exports.empty());
    EXPECT_EQ(exports.back()["succeeded"], true);
    EXPECT_EQ(second.send({{"cmd", "outbox"}})["count"], 0);
}

TEST_F(FolderCloudPeers, theAccountAnswersWithTheSharedRecordName) {
    const json::Value onFirst = first.send({{"cmd", "account"}});
    EXPECT_EQ(onFirst["status"], 1);
    EXPECT_EQ(onFirst, second.send({{"cmd", "account"}}));
    const std::string name = onFirst["recordName"];
    // An underscore and 32 more characters. Both computers must answer with the same name, so it
    // cannot depend on the device.
    EXPECT_EQ(name.size(), 33u);
    EXPECT_EQ(name[0], '_');
}

}  // namespace
}  // namespace kelvo::testing
