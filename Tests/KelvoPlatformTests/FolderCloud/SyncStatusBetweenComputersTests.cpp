// Two computers that run the sync status and the conflict center on their guarded stores: a
// conflict reaches the center through the mirror's own notifications alone, and exchange failures
// reach the status line.

#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "CloudComputer.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo::testing {
namespace {

// Signs both computers in to one account over one shared root, while each keeps a folder of its
// own, so what one exports the other can import.
class SyncStatusComputers : public ::testing::Test {
protected:
    // A failed ASSERT here is fatal, so the test body does not run with a computer that could not
    // sign in or whose store did not sync.
    void SetUp() override {
        for (CloudComputer* computer : {&first, &second}) {
            ASSERT_EQ(computer->cloud({"signin", "alice"}), 0);
            computer->start({"--guarded"});
            ASSERT_TRUE(computer->send({{"cmd", "waitStore"}})["synced"]);
        }
    }

    static json::Value shown(CloudComputer& computer) { return computer.send({{"cmd", "syncServices"}}); }

    // What the computer shows once `done` holds, or after about ten seconds.
    static json::Value shownOnce(CloudComputer& computer, const std::function<bool(const json::Value&)>& done) {
        json::Value value = shown(computer);
        // Running out of rounds is not reported: the last value comes back as it is, and the
        // caller's own checks have to fail on it.
        for (int attempt = 0; attempt < 100 && !done(value); ++attempt) {
            computer.send({{"cmd", "wait"}, {"ms", 100}});
            value = shown(computer);
        }
        return value;
    }

    // Declared first because root and both computers are built from its path. It is therefore also
    // destroyed last, after the computers that use it.
    TemporaryFolder folder;
    std::filesystem::path root = folder.path() / "root";
    CloudComputer first{folder.path() / "first", root};
    CloudComputer second{folder.path() / "second", root};
};

TEST_F(SyncStatusComputers, ADayEditedOnBothBeforeTheyExchangeShowsAsAConflictOnBoth) {
    const std::string id = first.send({{"cmd", "editDay"}, {"name", "旅行"}})["id"];
    first.send({{"cmd", "export"}});
    second.send({{"cmd", "import"}});
    // The second computer must hold the day before it edits the same id below, or there would be
    // nothing to conflict with.
    ASSERT_EQ(second.send({{"cmd", "names"}})["names"], json::Value({"旅行"}));

    ASSERT_TRUE(first.send({{"cmd", "editDay"}, {"id", id}, {"name", "去海边"}}).contains("id"));
    ASSERT_TRUE(second.send({{"cmd", "editDay"}, {"id", id}, {"name", "去山里"}}).contains("id"));
    // Both export before either imports, so neither edit was made with the other in view.
    first.send({{"cmd", "export"}});
    second.send({{"cmd", "export"}});
    first.send({{"cmd", "import"}});
    second.send({{"cmd", "import"}});

    for (CloudComputer* computer : {&first, &second}) {
        const json::Value value = shownOnce(*computer, [](const json::Value& value) { return !value["groups"].empty(); });
        // Fatal, because the next lines index the first group.
        ASSERT_EQ(value["groups"].size(), 1u);
        EXPECT_EQ(value["groups"][0]["id"], id);
        EXPECT_EQ(value["groups"][0]["candidates"], 2);
        EXPECT_EQ(value["unsupported"], 0);
    }
}

TEST_F(SyncStatusComputers, AnExportFailureAndTheNextSuccessReachTheStatusLine) {
    ASSERT_EQ(first.cloud({"fault", "export", "25"}), 0);
    first.send({{"cmd", "save"}, {"name", "配额"}});
    first.send({{"cmd", "export"}});
    // The wait looks at the beginning only and the comparison at the whole line, so a wrong reason
    // fails with that line shown instead of after the full wait.
    EXPECT_EQ(shownOnce(first, [](const json::Value& value) {
                  return value["status"].get<std::string>().starts_with("云端交换未完成");
              })["status"],
              "云端交换未完成：iCloud 空间不足");

    ASSERT_EQ(first.cloud({"clear-faults"}), 0);
    first.send({{"cmd", "export"}});
    // Waits for another beginning than the failure's, since the failure line may still be shown
    // when the export returns.
    const std::string status = shownOnce(first, [](const json::Value& value) {
        return value["status"].get<std::string>().starts_with("最近");
    })["status"];
    const std::string prefix = "最近与云端交换成功：";
    ASSERT_TRUE(status.starts_with(prefix)) << status;
    EXPECT_GT(status.size(), prefix.size()) << "the time of the exchange follows";
}

}  // namespace
}  // namespace kelvo::testing
