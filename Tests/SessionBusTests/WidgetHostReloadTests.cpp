/*
 * Runs the widget sync's default reload call against a real session bus, once with a host
 * listening and once without. The fake host owns the service name and notes each requested kind in
 * arrival order; the fixture prepares a sync with one day to publish. Each test schedules a
 * publish and then advances by zero milliseconds to let it run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>

#include "WidgetSyncTestSupport.hpp"

namespace kelvo {
namespace {

// The widget host's reload service on a connection of its own, recording the kinds it is asked
// to reload.
class FakeWidgetHost : public QDBusVirtualObject {
public:
    explicit FakeWidgetHost(const QString& connectionName)
        : name_(connectionName), bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName)) {
        // The object is registered only if the name was obtained, so registered() is true only
        // when both steps worked.
        registered_ = bus_.registerService(QStringLiteral("com.kelvo.WidgetHost")) &&
                      bus_.registerVirtualObject(QStringLiteral("/com/kelvo/WidgetHost"), this);
    }
    // Gives the name up explicitly, so that a later test in this process finds no owner. The
    // disconnect comes last because the two calls before it need the connection.
    ~FakeWidgetHost() override {
        bus_.unregisterService(QStringLiteral("com.kelvo.WidgetHost"));
        bus_.unregisterObject(QStringLiteral("/com/kelvo/WidgetHost"));
        QDBusConnection::disconnectFromBus(name_);
    }

    bool registered() const { return registered_; }
    std::vector<std::string> kinds;

    QString introspect(const QString&) const override { return {}; }
    // Claims every message as handled, so Qt sends no error reply; a call with another member or
    // argument count is merely left out of kinds.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        if (message.interface() == QStringLiteral("com.kelvo.WidgetHost") &&
            message.member() == QStringLiteral("ReloadTimelines") && message.arguments().size() == 1) {
            kinds.push_back(message.arguments().front().toString().toStdString());
        }
        return true;
    }

private:
    QString name_;
    QDBusConnection bus_;
    bool registered_ = false;
};

class WidgetHostReloadTest : public testing::PublishingTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
        // Chosen before make(), so that the sync is built with the real bus call.
        reloadTimelines = WidgetSync::defaultReloadTimelines();
        make();
        addDay("春节");
    }
};

TEST_F(WidgetHostReloadTest, TheHostIsAskedToReloadBothKindsAfterAPublish) {
    FakeWidgetHost host(QStringLiteral("fake-widget-host"));
    ASSERT_TRUE(host.registered());
    sync->schedule(false, true);
    advance(std::chrono::milliseconds(0));

    // The host receives its calls through this thread's event loop, which qWaitFor keeps turning.
    // Waiting for two or more leaves the exact count and order to the comparison below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.kinds.size() >= 2; }, 10'000));
    EXPECT_EQ(host.kinds, (std::vector<std::string>{"KelvoSingleDay", "KelvoAgenda"}));
}

TEST_F(WidgetHostReloadTest, WithoutAHostThePublishStillSucceeds) {
    sync->schedule(false, true);
    advance(std::chrono::milliseconds(0));

    EXPECT_TRUE(sync->archive());
    EXPECT_EQ(sync->error(), std::nullopt);
    // The call went out without waiting for anyone: nothing owns the name, and nothing was started.
    EXPECT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("com.kelvo.WidgetHost")));
}

}  // namespace
}  // namespace kelvo
