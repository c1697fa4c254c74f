#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include "KelvoWidgetSupport/WidgetArchiveStore.hpp"
#include "NumberedID.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

const QString service = QStringLiteral("com.kelvo.WidgetHost");
const QString objectPath = QStringLiteral("/com/kelvo/WidgetHost");

class WidgetHostProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<WidgetEvent> events;
        for (int number = 1; number <= 5; ++number) {
            WidgetEvent event;
            event.id = testing::numberedID(number);
            event.name = "日子 " + std::to_string(number);
            event.targetDate = Date::fromSecondsSince1970(1741400100 + 86'400.0 * 3 * number);
            event.recurrenceRaw = "none";
            event.symbol = "calendar";
            events.push_back(event);
        }
        WidgetArchiveStore::write(WidgetArchive(events, Date(0), "Asia/Shanghai", "Asia/Shanghai", SortMode::daysAsc,
                                                ThemeTokens::fallback(), ThemeTokens::fallback()),
                                  archiveFolder());
    }
    void TearDown() override {
        if (host.state() != QProcess::NotRunning) {
            host.terminate();
            host.waitForFinished(5000);
        }
    }

    fs::path archiveFolder() const {
        return folder.path() / "data" / "kelvo-app-groups" / KELVO_WIDGETS_APP_GROUP / "Library" /
               "Application Support" / "Widgets";
    }
    fs::path placements() const { return folder.path() / "config" / "kelvo-widget-host" / "widgets.json"; }

    QProcessEnvironment environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString((folder.path() / "data").string()));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString((folder.path() / "config").string()));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("TZ"), QStringLiteral("Asia/Shanghai"));
        return environment;
    }

    void placeTwoWidgets() {
        fs::create_directories(placements().parent_path());
        std::ofstream(placements()) << R"({"widgets": [
            {"id": "day", "bundle": "com.kelvo.app.widgets", "kind": "KelvoSingleDay", "family": "small", "values": {}, "position": [10, 10]},
            {"id": "list", "bundle": "com.kelvo.app.widgets", "kind": "KelvoAgenda", "family": "medium", "values": {}, "position": [200, 10]}]})";
    }

    bool startHost(const QStringList& arguments = {}) {
        host.setProcessEnvironment(environment());
        host.start(QStringLiteral(KELVO_WIDGET_HOST), arguments);
        if (!host.waitForStarted(5000)) return false;
        return QTest::qWaitFor(
            [] { return QDBusConnection::sessionBus().interface()->isServiceRegistered(service).value(); }, 2000);
    }

    QDBusMessage call(const QString& method, const QVariantList& arguments = {}) {
        QDBusMessage message = QDBusMessage::createMethodCall(service, objectPath, service, method);
        message.setArguments(arguments);
        return QDBusConnection::sessionBus().call(message, QDBus::Block, 10'000);
    }

    std::map<QString, int> builtByKind() {
        std::map<QString, int> built;
        const QDBusMessage reply = call(QStringLiteral("Instances"));
        for (const QJsonValue& value : QJsonDocument::fromJson(reply.arguments().value(0).toString().toUtf8()).array()) {
            built[value[QStringLiteral("kind")].toString()] = value[QStringLiteral("timelinesBuilt")].toInt();
        }
        return built;
    }

    int render(const QStringList& arguments) {
        QProcess render;
        render.setProcessEnvironment(environment());
        render.setWorkingDirectory(QString::fromStdString(folder.path().string()));
        render.start(QStringLiteral(KELVO_WIDGET_HOST), QStringList{QStringLiteral("render")} + arguments);
        if (!render.waitForFinished(30'000)) return -1;
        return render.exitStatus() == QProcess::NormalExit ? render.exitCode() : -1;
    }

    testing::TemporaryFolder folder;
    QProcess host;
};

TEST_F(WidgetHostProcessTest, ReloadsReachOnlyTheKindNamed) {
    placeTwoWidgets();
    ASSERT_TRUE(startHost());
    const std::map<QString, int> before{{QStringLiteral("KelvoAgenda"), 1}, {QStringLiteral("KelvoSingleDay"), 1}};
    EXPECT_EQ(builtByKind(), before);

    call(QStringLiteral("ReloadTimelines"), {QStringLiteral("Nope")});
    EXPECT_EQ(builtByKind(), before);
    call(QStringLiteral("ReloadTimelines"), {QStringLiteral("KelvoAgenda")});
    EXPECT_EQ(builtByKind(), (std::map<QString, int>{{QStringLiteral("KelvoAgenda"), 2}, {QStringLiteral("KelvoSingleDay"), 1}}));
    call(QStringLiteral("ReloadAllTimelines"));
    EXPECT_EQ(builtByKind(), (std::map<QString, int>{{QStringLiteral("KelvoAgenda"), 3}, {QStringLiteral("KelvoSingleDay"), 2}}));
}

TEST_F(WidgetHostProcessTest, ASecondStartHandsOverTheGalleryAndSigtermKeepsThePlacements) {
    placeTwoWidgets();
    ASSERT_TRUE(startHost());
    const std::string placed = [&] {
        std::ifstream stream(placements());
        return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    }();

    QProcess second;
    second.setProcessEnvironment(environment());
    second.start(QStringLiteral(KELVO_WIDGET_HOST), {QStringLiteral("--gallery")});
    ASSERT_TRUE(second.waitForFinished(15'000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    ::kill(static_cast<pid_t>(host.processId()), SIGTERM);
    ASSERT_TRUE(host.waitForFinished(10'000));
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.exitCode(), 0);
    std::ifstream stream(placements());
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>()), placed);
    // The launcher and activation entries name the program.
    EXPECT_TRUE(fs::exists(folder.path() / "data" / "applications" / "com.kelvo.WidgetHost.desktop"));
    EXPECT_TRUE(fs::exists(folder.path() / "config" / "autostart" / "com.kelvo.WidgetHost.desktop"));
}

TEST_F(WidgetHostProcessTest, RenderWritesTheImageAndTheTimeline) {
    const QStringList common{QStringLiteral("--kind"), QStringLiteral("KelvoAgenda"), QStringLiteral("--family"),
                             QStringLiteral("medium"), QStringLiteral("--scheme"), QStringLiteral("dark"),
                             QStringLiteral("--now"), QStringLiteral("2025-03-08T02:15:00Z"), QStringLiteral("--tz"),
                             QStringLiteral("Asia/Shanghai")};
    ASSERT_EQ(render(common + QStringList{"--out", "x.png", "--timeline-json", "t.json"}), 0);
    EXPECT_EQ(QImage(QString::fromStdString(folder.file("x.png").string())).size(), QSize(328, 164));
    std::ifstream stream(folder.file("t.json"));
    const QJsonObject timeline = QJsonDocument::fromJson(
        QByteArray::fromStdString(std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>()))).object();
    EXPECT_EQ(timeline.value(QStringLiteral("entries")).toArray().size(), 9);
    EXPECT_EQ(timeline.value(QStringLiteral("entries")).toArray().at(0)[QStringLiteral("days")].toArray().size(), 5);

    struct Case {
        const char* family;
        const char* scale;
        QSize size;
    };
    for (const Case& test : {Case{"small", "1", {164, 164}}, Case{"medium", "2", {656, 328}}, Case{"large", "2", {656, 688}}}) {
        ASSERT_EQ(render({"--kind", "KelvoSingleDay", "--family", test.family, "--scale", test.scale, "--out", "y.png"}), 0);
        EXPECT_EQ(QImage(QString::fromStdString(folder.file("y.png").string())).size(), test.size) << test.family;
    }
    EXPECT_NE(render({"--kind", "Nope", "--family", "small", "--out", "z.png"}), 0);
}

TEST_F(WidgetHostProcessTest, RenderingLeavesAReadOnlyAppGroupUntouched) {
    const fs::path group = folder.path() / "data" / "kelvo-app-groups";
    std::map<fs::path, std::pair<std::string, fs::file_time_type>> before;
    for (const auto& entry : fs::recursive_directory_iterator(group)) {
        if (entry.is_regular_file()) {
            std::ifstream stream(entry.path(), std::ios::binary);
            before[entry.path()] = {std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>()),
                                    entry.last_write_time()};
            fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        }
    }
    std::vector<fs::path> folders{group};
    for (const auto& entry : fs::recursive_directory_iterator(group)) {
        if (entry.is_directory()) folders.push_back(entry.path());
    }
    for (const fs::path& path : folders) fs::permissions(path, fs::perms::owner_read | fs::perms::owner_exec |
                                                                   fs::perms::group_read | fs::perms::group_exec |
                                                                   fs::perms::others_read | fs::perms::others_exec);

    const int status = render({"--kind", "KelvoSingleDay", "--family", "large", "--out", "r.png", "--timeline-json", "r.json"});

    std::map<fs::path, std::pair<std::string, fs::file_time_type>> after;
    std::size_t entries = 0;
    for (const auto& entry : fs::recursive_directory_iterator(group)) {
        ++entries;
        if (entry.is_regular_file()) {
            std::ifstream stream(entry.path(), std::ios::binary);
            after[entry.path()] = {std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>()),
                                   entry.last_write_time()};
        }
    }
    for (const fs::path& path : folders) fs::permissions(path, fs::perms::owner_all);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(after, before);
    EXPECT_EQ(entries, folders.size() - 1 + before.size());
    EXPECT_TRUE(fs::exists(folder.file("r.png")));
}

}  // namespace
}  // namespace kelvo
