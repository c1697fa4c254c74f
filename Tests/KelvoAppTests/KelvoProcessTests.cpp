#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include <signal.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include "KelvoFiles/FolderLock.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

const QString sampleDay = QStringLiteral("00000000-0000-4000-8000-000000000101");

// Kelvo as its own process, in a home of its own: private XDG folders, offscreen, a test run (the
// preview's identity and sample days), with its milestones traced to a file.
class KelvoProcess {
public:
    explicit KelvoProcess(const testing::TemporaryFolder& home) : home_(home) {}

    QProcessEnvironment environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const auto path = [this](const char* name) { return QString::fromStdString(home_.file(name).string()); };
        environment.insert(QStringLiteral("HOME"), path(""));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("runtime"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return environment;
    }

    // `trace` names the milestones' file, for a launch whose milestones are to be told apart.
    void start(QProcess& process, const QStringList& arguments, const char* trace = "trace.log") const {
        std::filesystem::create_directories(home_.file("runtime"));
        std::filesystem::permissions(home_.file("runtime"), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        process.setProcessEnvironment(environment());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(KELVO_TEST_RUN_PROGRAM),
                      QStringList{QStringLiteral("--trace"), QString::fromStdString(home_.file(trace).string())} + arguments);
    }

    QStringList trace(const char* name = "trace.log") const {
        QFile file(QString::fromStdString(home_.file(name).string()));
        if (!file.open(QIODevice::ReadOnly)) return {};
        QStringList milestones;
        for (const QByteArray& line : file.readAll().split('\n')) {
            // "<ms> <milestone>"
            const qsizetype space = line.indexOf(' ');
            if (space > 0) milestones << QString::fromUtf8(line.mid(space + 1));
        }
        return milestones;
    }

    // "main-window shown" or "main-window hidden", whichever came last; empty before either.
    QString windowState() const {
        const QStringList states = trace().filter(QStringLiteral("main-window"));
        return states.isEmpty() ? QString() : states.last();
    }

    bool waitForTrace(const QString& milestone, int milliseconds = 10000) const {
        return QTest::qWaitFor([&] { return trace().contains(milestone); }, milliseconds);
    }

private:
    const testing::TemporaryFolder& home_;
};

struct ProcessHarness {
    ProcessHarness() : kelvo(home) {}
    ~ProcessHarness() {
        if (first.state() != QProcess::NotRunning) {
            first.kill();
            first.waitForFinished(2000);
        }
    }

    // Runs a second launch to its end; its exit code, or -1 when it is not done within 2 s.
    int secondLaunch(const QStringList& arguments) {
        QProcess second;
        kelvo.start(second, arguments);
        if (!second.waitForFinished(2000)) {
            second.kill();
            second.waitForFinished();
            return -1;
        }
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
    }

    testing::TemporaryFolder home;
    KelvoProcess kelvo;
    QProcess first;
};

TEST(KelvoProcessTests, ASecondLaunchHandsItsLinkToTheFirstAndLeaves) {
    ProcessHarness harness;
    const QString link = QStringLiteral("kelvo-preview://event/") + sampleDay;
    // The link Kelvo starts with waits until it is ready, then opens.
    harness.kelvo.start(harness.first, {link});
    ASSERT_TRUE(harness.first.waitForStarted());
    ASSERT_TRUE(harness.kelvo.waitForTrace(QStringLiteral("link %1 selected").arg(link)));
    const QStringList launch = harness.kelvo.trace();
    EXPECT_LT(launch.indexOf(QStringLiteral("ready")), launch.indexOf(QStringLiteral("link %1 selected").arg(link)));
    EXPECT_TRUE(harness.kelvo.waitForTrace(QStringLiteral("selected ") + sampleDay)) << "the list marks it";

    EXPECT_EQ(harness.secondLaunch({link}), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return harness.kelvo.trace().count(QStringLiteral("link %1 selected").arg(link)) == 2; }));
    EXPECT_TRUE(harness.kelvo.waitForTrace(QStringLiteral("link %1 selected").arg(link)));
    // The list rebuilds on the next turn of its event loop, so its mark may follow the link's line.
    EXPECT_TRUE(harness.kelvo.waitForTrace(QStringLiteral("selected ") + sampleDay)) << "the list marks it";

    // The launcher names the running program as the handler of the preview's links.
    QFile launcher(QString::fromStdString(harness.home.file("data/applications/com.kelvo.preview.desktop").string()));
    ASSERT_TRUE(launcher.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(launcher.readAll());
    EXPECT_TRUE(entry.contains(QStringLiteral("Exec=%1 %u").arg(QStringLiteral(KELVO_TEST_RUN_PROGRAM)))) << entry.toStdString();
    EXPECT_TRUE(entry.contains(QStringLiteral("MimeType=x-scheme-handler/kelvo-preview;")));
}

TEST(KelvoProcessTests, ASecondLaunchWithoutALinkShowsTheHiddenWindow) {
    ProcessHarness harness;
    harness.kelvo.start(harness.first, {QStringLiteral("--background")});
    ASSERT_TRUE(harness.kelvo.waitForTrace(QStringLiteral("ready")));
    ASSERT_EQ(harness.kelvo.windowState(), QStringLiteral("main-window hidden"));

    EXPECT_EQ(harness.secondLaunch({}), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return harness.kelvo.windowState() == QStringLiteral("main-window shown"); }, 5000));
}

// Whether a launch traced in `trace` opens the store (gets ready) within a few seconds: longer than
// a launch used to wait for the running Kelvo's answer before starting in its place.
bool opensTheStoreSoon(const KelvoProcess& kelvo, const char* trace, const QProcess& launch) {
    const auto ready = [&] { return kelvo.trace(trace).contains(QStringLiteral("ready")); };
    return QTest::qWaitFor([&] { return ready() || launch.state() == QProcess::NotRunning; }, 5000) && ready();
}

TEST(KelvoProcessTests, ASecondLaunchWaitsForAFirstThatDoesNotAnswerAndNeverOpensTheStore) {
    ProcessHarness harness;
    harness.kelvo.start(harness.first, {QStringLiteral("--background")});
    ASSERT_TRUE(harness.kelvo.waitForTrace(QStringLiteral("ready")));
    // Stopped, as a first instance deep in a long import answers nobody.
    ::kill(static_cast<pid_t>(harness.first.processId()), SIGSTOP);

    QProcess second;
    harness.kelvo.start(second, {}, "second.log");
    EXPECT_FALSE(opensTheStoreSoon(harness.kelvo, "second.log", second)) << "a second instance on the same store";
    EXPECT_EQ(second.state(), QProcess::Running) << "it waits for the first";

    ::kill(static_cast<pid_t>(harness.first.processId()), SIGCONT);
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return harness.kelvo.windowState() == QStringLiteral("main-window shown"); }, 5000));
    EXPECT_FALSE(harness.kelvo.trace("second.log").contains(QStringLiteral("ready")));
}

TEST(KelvoProcessTests, ALaunchWaitsWhileAnotherProcessHoldsTheStoreFolderAndStartsOnceItIsFree) {
    ProcessHarness harness;
    // A holder that does not listen for launches: only its lock says the store is taken.
    std::optional<FolderLock> holder(std::in_place, harness.home.file("data/KelvoPreview"));
    ASSERT_FALSE(holder->tryLock());

    harness.kelvo.start(harness.first, {QStringLiteral("--background")});
    EXPECT_FALSE(opensTheStoreSoon(harness.kelvo, "trace.log", harness.first)) << "it opened a store another process holds";
    EXPECT_EQ(harness.first.state(), QProcess::Running) << "it waits for the holder";

    holder.reset();
    EXPECT_TRUE(harness.kelvo.waitForTrace(QStringLiteral("ready")));
}

TEST(KelvoProcessTests, SigtermEndsTheRunWithExitCodeZeroAndTheWidgetArchiveWritten) {
    ProcessHarness harness;
    // The preview's app group, in the data folder the process was given.
    const std::filesystem::path archive = harness.home.file("data") / "kelvo-app-groups" / "group.com.kelvo.preview" /
                                          "Library" / "Application Support" / "Widgets" / "days-v1.json";
    harness.kelvo.start(harness.first, {});
    ASSERT_TRUE(harness.kelvo.waitForTrace(QStringLiteral("first-frame")));
    ::kill(static_cast<pid_t>(harness.first.processId()), SIGTERM);
    ASSERT_TRUE(harness.first.waitForFinished(4000));
    EXPECT_EQ(harness.first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(harness.first.exitCode(), 0);
    EXPECT_TRUE(harness.kelvo.trace().filter(QStringLiteral("quit ")).size() == 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(archive)) << archive;
}

}  // namespace
}  // namespace kelvo
