#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <signal.h>

#include <QFile>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include "KelvoPlatform/FolderCloud/FolderCloudConfiguration.hpp"
#include "KelvoPlatform/FolderCloud/SignedInState.hpp"

namespace kelvo::testing {

// One computer: Kelvo as the user runs it (the release identity, not a test run) in a home of its
// own, on a session bus of its own, signed in to "alice" on the cloud root it shares.
class KelvoComputer {
public:
    KelvoComputer(std::filesystem::path home, const std::filesystem::path& root)
        : home_(std::move(home)), root_(root) {
        std::filesystem::create_directories(home_ / "runtime");
        std::filesystem::permissions(home_ / "runtime", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        SignedInState signedIn;
        signedIn.account = "alice";
        signedIn.status = CloudAccountStatus::available;
        EXPECT_FALSE(signedIn.write(FolderCloudConfiguration{root_, home_ / "config" / "kelvo-cloud"}));
    }
    ~KelvoComputer() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished(5000);
    }

    void start() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const auto path = [this](const char* name) { return QString::fromStdString((home_ / name).string()); };
        environment.insert(QStringLiteral("HOME"), path(""));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("runtime"));
        environment.insert(QStringLiteral("KELVO_CLOUD_ROOT"), QString::fromStdString(root_.string()));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        std::filesystem::remove(home_ / "trace.log");
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The shell notes Kelvo's own process id, then becomes Kelvo, so a stop reaches Kelvo and
        // not the bus's runner.
        process_.start(QStringLiteral(KELVO_DBUS_RUN_SESSION),
                       {QStringLiteral("--config-file=" KELVO_TEST_SESSION_BUS_CONFIG), QStringLiteral("--"),
                        QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("echo $$ > \"$0\"; exec \"$1\" --trace \"$2\""),
                        path("kelvo.pid"), QStringLiteral(KELVO_PROGRAM), path("trace.log")});
        ASSERT_TRUE(process_.waitForStarted());
    }

    bool running() const { return process_.state() == QProcess::Running; }

    // Ends the run as the desktop does at log-out; whether it ended with status 0.
    bool stop() {
        std::ifstream pidFile(home_ / "kelvo.pid");
        pid_t pid = 0;
        if (!(pidFile >> pid) || pid <= 0) return false;
        ::kill(pid, SIGTERM);
        return process_.waitForFinished(10000) && process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }

    QStringList trace() const {
        QFile file(QString::fromStdString((home_ / "trace.log").string()));
        if (!file.open(QIODevice::ReadOnly)) return {};
        QStringList milestones;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const qsizetype space = line.indexOf(' ');
            if (space > 0) milestones << QString::fromUtf8(line.mid(space + 1));
        }
        return milestones;
    }

    bool waitForTrace(const QString& milestone, int milliseconds) const {
        return QTest::qWaitFor([&] { return trace().contains(milestone); }, milliseconds);
    }

    // The store files of the data folder.
    std::vector<std::filesystem::path> stores() const {
        std::vector<std::filesystem::path> found;
        std::error_code error;
        for (const auto& item : std::filesystem::recursive_directory_iterator(home_ / "data", error)) {
            if (item.path().filename() == "default.store") found.push_back(item.path());
        }
        return found;
    }

private:
    std::filesystem::path home_;
    std::filesystem::path root_;
    QProcess process_;
};

}  // namespace kelvo::testing
