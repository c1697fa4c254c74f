#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <signal.h>

#include <QFile>
#include <QProcess>
#include <QTest>

#include "KelvoCore/Model/Event.hpp"
#include "KelvoPlatform/FolderCloud/FolderCloudConfiguration.hpp"
#include "KelvoPlatform/FolderCloud/SignedInState.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRowMapping.hpp"
#include "KelvoPlatform/ModelStore/KelvoSchemas.hpp"
#include "KelvoPlatform/ModelStore/ModelContainer.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

// One computer: Kelvo as the user runs it (the release identity, not a test run) in a home of its
// own, on a session bus of its own, signed in to "alice" on the cloud root it shares.
class Computer {
public:
    Computer(fs::path home, const fs::path& root) : home_(std::move(home)), root_(root) {
        fs::create_directories(home_ / "runtime");
        fs::permissions(home_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
        SignedInState signedIn;
        signedIn.account = "alice";
        signedIn.status = CloudAccountStatus::available;
        EXPECT_FALSE(signedIn.write(FolderCloudConfiguration{root_, home_ / "config" / "kelvo-cloud"}));
    }
    ~Computer() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished(5000);
    }

    void start() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("KELVO_TEST_RUN"));
        const auto path = [this](const char* name) { return QString::fromStdString((home_ / name).string()); };
        environment.insert(QStringLiteral("HOME"), path(""));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("runtime"));
        environment.insert(QStringLiteral("KELVO_TRACE"), path("trace.log"));
        environment.insert(QStringLiteral("KELVO_CLOUD_ROOT"), QString::fromStdString(root_.string()));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        fs::remove(home_ / "trace.log");
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The shell notes Kelvo's own process id, then becomes Kelvo, so a stop reaches Kelvo and
        // not the bus's runner.
        process_.start(QStringLiteral(KELVO_DBUS_RUN_SESSION),
                       {QStringLiteral("--config-file=" KELVO_TEST_SESSION_BUS_CONFIG), QStringLiteral("--"),
                        QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("echo $$ > \"$0\"; exec \"$1\""),
                        path("kelvo.pid"), QStringLiteral(KELVO_PROGRAM)});
        ASSERT_TRUE(process_.waitForStarted());
    }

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
    std::vector<fs::path> stores() const {
        std::vector<fs::path> found;
        std::error_code error;
        for (const auto& item : fs::recursive_directory_iterator(home_ / "data", error)) {
            if (item.path().filename() == "default.store") found.push_back(item.path());
        }
        return found;
    }

private:
    fs::path home_;
    fs::path root_;
    QProcess process_;
};

TEST(KelvoSyncProcessTests, ADayInOneComputersStoreShowsUpInTheOthersRunningList) {
    testing::TemporaryFolder folder;
    const fs::path root = folder.file("cloud");
    Computer first(folder.file("first"), root);
    Computer second(folder.file("second"), root);

    // A first run makes the first computer's account copy; the day is then written into it while
    // Kelvo is closed, as a copy from before sync would hold it.
    first.start();
    ASSERT_TRUE(first.waitForTrace(QStringLiteral("listed 0"), 30000)) << first.trace().join('\n').toStdString();
    ASSERT_TRUE(first.stop());
    const std::vector<fs::path> stores = first.stores();
    ASSERT_EQ(stores.size(), 1u);
    ASSERT_TRUE(stores.front().string().find("/Accounts/") != std::string::npos) << "the account's own copy";
    {
        ModelContainer store(KelvoSchemaV8(), KelvoMigrationPlan(), ModelConfiguration::file(stores.front()));
        Event day(Date(800'000'000));
        day.setName("从第一台电脑来的日子");
        day.setTargetDate(Date(820'000'000));
        auto row = ModelObject::make(EventEntity::description());
        EventRowMapping::write(day, *row, ImageBytes::included);
        store.mainContext().insert(row);
        store.mainContext().save();
    }

    second.start();
    ASSERT_TRUE(second.waitForTrace(QStringLiteral("listed 0"), 30000)) << second.trace().join('\n').toStdString();
    first.start();
    EXPECT_TRUE(first.waitForTrace(QStringLiteral("listed 1"), 30000)) << first.trace().join('\n').toStdString();
    EXPECT_TRUE(second.waitForTrace(QStringLiteral("listed 1"), 30000)) << second.trace().join('\n').toStdString();
    EXPECT_TRUE(first.stop());
    EXPECT_TRUE(second.stop());
}

}  // namespace
}  // namespace kelvo
