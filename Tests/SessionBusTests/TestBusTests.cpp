#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>

namespace kelvo {
namespace {

// Whatever servers the machine has installed, the suites' bus can start none of them: a test meets
// only the fakes it starts itself, and a notification server never answers in their place.
TEST(TestBusTests, TheSuitesBusCanStartNoServiceOfTheMachines) {
    const QString daemon = QStringLiteral("org.freedesktop.DBus");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        daemon, QStringLiteral("/org/freedesktop/DBus"), daemon, QStringLiteral("ListActivatableNames")));
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(reply.arguments().value(0).toStringList(), QStringList{daemon});
}

}  // namespace
}  // namespace kelvo
