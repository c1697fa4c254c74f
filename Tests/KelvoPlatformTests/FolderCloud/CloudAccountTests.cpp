/*
 * Writes a signed-in state into a temporary configuration and checks what CloudAccount answers and
 * announces from it. Most tests run on a manual scheduler, where time passes only when the test
 * advances it, so delays and polls are checked to the millisecond. The file watch needs real time,
 * so its test uses QtScheduler and waits in the Qt event loop. A CloudAccount is created after the
 * first state is written, except where a test is about starting without one.
 */
#include <fstream>

#include <gtest/gtest.h>

#include <QTest>

#include "KelvoPlatform/FolderCloud/CloudAccount.hpp"
#include "KelvoPlatform/ManualScheduler.hpp"
#include "KelvoPlatform/QtScheduler.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

using std::chrono::milliseconds;

class CloudAccountTest : public ::testing::Test {
protected:
    // Writes the state file that a CloudAccount on this configuration reads; an empty name stands
    // for nobody signed in. The ASSERT leaves only this helper when writing fails, so the calling
    // test goes on with a recorded failure.
    void signIn(std::optional<std::string> name, CloudAccountStatus status, int delayMs = 0) {
        SignedInState state;
        state.account = std::move(name);
        state.status = status;
        state.delayMs = delayMs;
        ASSERT_FALSE(state.write(configuration));
    }

    testing::TemporaryFolder folder;
    // Built from folder.path(), so it has to be declared after folder: members are initialised in
    // declaration order.
    FolderCloudConfiguration configuration{folder.path() / "root", folder.path() / "config"};
    ManualScheduler scheduler;
};

TEST_F(CloudAccountTest, answersOnALaterTurnAfterTheDelayWithTheSharedRecordName) {
    signIn("alice", CloudAccountStatus::available, 300);
    CloudAccount account(configuration, scheduler);
    std::optional<CloudAccountStatus> status;
    std::optional<std::string> recordName;
    account.accountStatus("iCloud.com.kelvo.app", [&](CloudAccountStatus value, std::optional<CloudError> error) {
        EXPECT_FALSE(error);
        status = value;
    });
    account.userRecordID("iCloud.com.kelvo.app", [&](std::optional<std::string> name, std::optional<CloudError>) { recordName = name; });
    // With a delay of 300 ms nothing may be answered at 299. The next millisecond brings both the
    // status and the record name.
    scheduler.advance(milliseconds(299));
    EXPECT_FALSE(status);
    scheduler.advance(milliseconds(1));
    EXPECT_EQ(status, CloudAccountStatus::available);
    // "_" and the first 32 hexadecimal digits of SHA-256("alice").
    EXPECT_EQ(recordName, "_2bd806c97f0e00af1a1fc3328fa763a9");
    EXPECT_EQ(CloudAccount::userRecordName("alice"), *recordName);
}

TEST_F(CloudAccountTest, withoutAnAccountTheRecordIDIsRefusedAsNotAuthenticated) {
    CloudAccount account(configuration, scheduler);
    std::optional<CloudError> error;
    std::optional<CloudAccountStatus> status;
    account.accountStatus("iCloud.com.kelvo.app", [&](CloudAccountStatus value, std::optional<CloudError>) { status = value; });
    account.userRecordID("iCloud.com.kelvo.app", [&](std::optional<std::string>, std::optional<CloudError> value) { error = value; });
    // No state was written, so no delay is set either, and running what is due already brings both
    // answers.
    scheduler.runDue();
    EXPECT_EQ(status, CloudAccountStatus::noAccount);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, CloudError::notAuthenticated);
}

TEST_F(CloudAccountTest, announcesAChangeOfAccountOrStatusButNotARewrite) {
    signIn("alice", CloudAccountStatus::available);
    CloudAccount account(configuration, scheduler);
    int changes = 0;
    QObject::connect(&account, &CloudAccount::accountChanged, [&] { ++changes; });
    // The numbers are running totals: alice again leaves 0, bob makes 1, bob again keeps 1, and
    // signing out makes 2.
    const std::vector<std::pair<std::optional<std::string>, int>> steps{
        {"alice", 0}, {"bob", 1}, {"bob", 1}, {std::nullopt, 2}};
    for (const auto& [name, expected] : steps) {
        // The delay of 5 differs from the 0 written at first, so the first step changes the file's
        // content but neither account nor status, and must not be announced.
        signIn(name, name ? CloudAccountStatus::available : CloudAccountStatus::noAccount, 5);
        scheduler.advance(CloudAccount::safetyPoll);
        EXPECT_EQ(changes, expected) << name.value_or("(none)");
    }
}

// The manual scheduler runs no file watch, so only the poll can see the change here.
TEST_F(CloudAccountTest, pollsNoMoreThanOnceAMinute) {
    signIn("alice", CloudAccountStatus::available);
    CloudAccount account(configuration, scheduler);
    int changes = 0;
    QObject::connect(&account, &CloudAccount::accountChanged, [&] { ++changes; });
    signIn("bob", CloudAccountStatus::available);

    scheduler.advance(milliseconds(59'999));
    EXPECT_EQ(changes, 0);
    scheduler.advance(milliseconds(1));
    EXPECT_EQ(changes, 1);
}

TEST_F(CloudAccountTest, theFileWatchNoticesEveryWayTheFileChanges) {
    struct Case {
        const char* name;
        bool folderMadeLater;
        std::function<void()> change;
    };
    // The lambdas read configuration when they are called, so they write into the folder the loop
    // has set by then.
    const std::vector<Case> cases{
        {"replaced by a rename", false, [this] { signIn("bob", CloudAccountStatus::available); }},
        {"rewritten in place", false,
         [this] {
             std::ofstream(configuration.signedInFile(), std::ios::trunc) << R"({"account":"bob","status":"available"})";
         }},
        {"its folder made after the account started", true,
         [this] { signIn("bob", CloudAccountStatus::available); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a folder of its own; otherwise it would start with the state file the
        // case before left behind.
        configuration.computerFolder = folder.path() / c.name / "config";
        if (!c.folderMadeLater) signIn("alice", CloudAccountStatus::available);
        QtScheduler realTime;
        CloudAccount account(configuration, realTime);
        int changes = 0;
        QObject::connect(&account, &CloudAccount::accountChanged, [&] { ++changes; });
        // Events already queued are handled before the file changes.
        QCoreApplication::processEvents();

        c.change();
        // Five seconds is far less than the one-minute poll, so a change seen in time came through
        // the watch. One change of the file may be announced more than once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return changes > 0; }, 5000));
    }
}

}  // namespace
}  // namespace kelvo
