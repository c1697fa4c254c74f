/*
 * Checks from end to end that publishing an archive makes a widget host in another process rebuild
 * its timelines. The fixture points the publishing side at the folder the host reads and uses the
 * default reload client; the test compares the host's build counts before and after.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include <QDBusConnection>
#include <QTest>

#include "WidgetHostProcess.hpp"
#include "WidgetSyncTestSupport.hpp"

namespace kelvo {
namespace {

// Kelvo's own publisher, with its real reload client, writing the archive the running host's
// widgets read.
class PublishedArchiveReloadTest : public testing::PublishingTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
        archiveFolder = host.archiveFolder();
        reloadTimelines = WidgetSync::defaultReloadTimelines();
        make();
        addDay("春节");
    }

    // A subfolder of the fixture's own folder, which keeps the host's data and config apart from
    // other files there.
    testing::WidgetHostProcess host{folder.path() / "host"};
};

TEST_F(PublishedArchiveReloadTest, APublishRebuildsTheTimelinesOfBothKindsInTheRunningHost) {
    host.placeTwoWidgets();
    ASSERT_TRUE(host.start());
    ASSERT_EQ(testing::WidgetHostProcess::builtByKind(),
              (std::map<QString, int>{{QStringLiteral("KelvoAgenda"), 1}, {QStringLiteral("KelvoSingleDay"), 1}}));

    sync->schedule(false, true);
    advance(std::chrono::milliseconds(0));
    ASSERT_TRUE(sync->archive());

    const std::map<QString, int> rebuilt{{QStringLiteral("KelvoAgenda"), 2}, {QStringLiteral("KelvoSingleDay"), 2}};
    EXPECT_TRUE(QTest::qWaitFor([&] { return testing::WidgetHostProcess::builtByKind() == rebuilt; }, 10'000));
    // Asked again after the wait, so that a timeout prints the actual counts.
    EXPECT_EQ(testing::WidgetHostProcess::builtByKind(), rebuilt);
}

}  // namespace
}  // namespace kelvo
