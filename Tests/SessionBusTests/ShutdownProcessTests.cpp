/*
 * Starts the real program in a home of its own and checks that logind's shutdown signal ends it in
 * order. The test owns logind's name on the session bus and hands the program that bus as its
 * system bus. What the program has reached is read from the trace file it writes: the signal goes
 * out after the first frame, and the quit entry is counted once the process has ended.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QProcess>
#include <QTest>

#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

// Returns the text after the first space of each line, so "12 first-frame" gives "first-frame";
// lines without a space, or starting with one, are skipped. A file that does not exist yet gives
// an empty list, which lets the caller poll from the start.
QStringList milestones(const std::filesystem::path& trace) {
    QFile file(QString::fromStdString(trace.string()));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (const qsizetype space = line.indexOf(' '); space > 0) lines << QString::fromUtf8(line.mid(space + 1));
    }
    return lines;
}

TEST(ShutdownProcessTests, LogindAnnouncingTheShutdownEndsKelvo) {
    const QString bus = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    ASSERT_FALSE(bus.isEmpty());
    QDBusConnection logind = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-logind-process"));
    ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));

    testing::TemporaryFolder home;
    std::filesystem::create_directories(home.file("runtime"));
    // A runtime directory is meant for its owner alone, so the rights are set outright and do not
    // depend on the umask.
    std::filesystem::permissions(home.file("runtime"), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const auto path = [&](const char* name) { return QString::fromStdString(home.file(name).string()); };
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(home.path().string()));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("runtime"));
    // Lets the program draw its first frame without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The program's system bus is this suite's bus, where the fake logind lives.
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus);
    QProcess kelvo;
    kelvo.setProcessEnvironment(environment);
    kelvo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    kelvo.start(QStringLiteral(KELVO_TEST_RUN_PROGRAM), {QStringLiteral("--trace"), path("trace.log")});
    // D-Bus does not keep signals for later listeners, so one sent before the program listens
    // would be lost.
    ASSERT_TRUE(QTest::qWaitFor([&] { return milestones(home.file("trace.log")).contains(QStringLiteral("first-frame")); }, 10000));

    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                     QStringLiteral("org.freedesktop.login1.Manager"),
                                                     QStringLiteral("PrepareForShutdown"));
    signal << true;
    ASSERT_TRUE(logind.send(signal));
    const bool ended = kelvo.waitForFinished(4000);
    // Comes before the assertion, which leaves the test when it fails, so a hanging program is not
    // left running until then.
    if (!ended) kelvo.kill();
    ASSERT_TRUE(ended);
    EXPECT_EQ(kelvo.exitCode(), 0);
    // The space in the filter asks for an entry with text after "quit"; exactly one means the
    // program went through quitting once.
    EXPECT_EQ(milestones(home.file("trace.log")).filter(QStringLiteral("quit ")).size(), 1);
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-logind-process"));
}

}  // namespace
}  // namespace kelvo
