/*
 * Runs the widget host executable for real, both as a lasting process questioned over the session
 * bus and as a one-shot render command, and checks what can be seen from outside: build counts,
 * exit codes, windows, images and files. The fixture writes an archive before each test, and tests
 * that start the host place two widgets first. The files lie in a temporary folder that the child
 * processes reach through their XDG variables.
 */
#include <gtest/gtest.h>

#include <algorithm>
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

#include "TemporaryFolder.hpp"
#include "WidgetHostProcess.hpp"
#include "XvfbServer.hpp"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

class WidgetHostProcessTest : public ::testing::Test {
protected:
    void SetUp() override { process.writeArchive(); }

    fs::path placements() const { return process.placements(); }
    QProcessEnvironment environment() const { return process.environment(); }
    void placeTwoWidgets() { process.placeTwoWidgets(); }
    bool startHost(const QStringList& arguments = {}) { return process.start(arguments); }
    QDBusMessage call(const QString& method, const QVariantList& arguments = {}) {
        return testing::WidgetHostProcess::call(method, arguments);
    }
    std::map<QString, int> builtByKind() { return testing::WidgetHostProcess::builtByKind(); }

    int render(const QStringList& arguments) {
        QProcess render;
        render.setProcessEnvironment(environment());
        // Relative output names such as "x.png" then land in the temporary folder, where
        // folder.file() finds them.
        render.setWorkingDirectory(QString::fromStdString(folder.path().string()));
        render.start(QStringLiteral(KELVO_WIDGET_HOST), QStringList{QStringLiteral("render")} + arguments);
        // Also false when the program could not be started. A timeout, a failed start and a crash
        // all come back as -1, which no caller takes for success.
        if (!render.waitForFinished(30'000)) return -1;
        return render.exitStatus() == QProcess::NormalExit ? render.exitCode() : -1;
    }

    // The order of these three matters: process takes its root from folder, and host refers into
    // process. In reverse, the host process is ended before its folder goes away.
    testing::TemporaryFolder folder;
    testing::WidgetHostProcess process{folder.path()};
    QProcess& host = process.process();
};

TEST_F(WidgetHostProcessTest, ReloadsReachOnlyTheKindNamed) {
    placeTwoWidgets();
    ASSERT_TRUE(startHost());
    const std::map<QString, int> before{{QStringLiteral("KelvoAgenda"), 1}, {QStringLiteral("KelvoSingleDay"), 1}};
    EXPECT_EQ(builtByKind(), before);

    // A kind nobody has placed must leave both counts as they were.
    call(QStringLiteral("ReloadTimelines"), {QStringLiteral("Nope")});
    EXPECT_EQ(builtByKind(), before);
    call(QStringLiteral("ReloadTimelines"), {QStringLiteral("KelvoAgenda")});
    // Only the agenda moves, from 1 to 2; the reload of all kinds below then adds one to each,
    // giving 3 and 2. The counts are read without waiting, so a reload has to be counted by the
    // time the next call is answered.
    EXPECT_EQ(builtByKind(), (std::map<QString, int>{{QStringLiteral("KelvoAgenda"), 2}, {QStringLiteral("KelvoSingleDay"), 1}}));
    call(QStringLiteral("ReloadAllTimelines"));
    EXPECT_EQ(builtByKind(), (std::map<QString, int>{{QStringLiteral("KelvoAgenda"), 3}, {QStringLiteral("KelvoSingleDay"), 2}}));
}

TEST_F(WidgetHostProcessTest, ASecondStartHandsOverTheGalleryAndSigtermKeepsThePlacements) {
    placeTwoWidgets();
    ASSERT_TRUE(startHost());
    // Taken while the host is running, to be compared byte for byte with the file after it has
    // ended.
    const std::string placed = [&] {
        std::ifstream stream(placements());
        return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    }();

    QProcess second;
    second.setProcessEnvironment(environment());
    second.start(QStringLiteral(KELVO_WIDGET_HOST), {QStringLiteral("--gallery")});
    // The second process has to end by itself while the first keeps running; one that stayed as
    // another host would run into the time limit.
    ASSERT_TRUE(second.waitForFinished(15'000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    ::kill(static_cast<pid_t>(host.processId()), SIGTERM);
    ASSERT_TRUE(host.waitForFinished(10'000));
    // A process that dies from the signal itself is reported as a crash, so a normal exit with
    // code 0 shows that the host handled SIGTERM and shut down.
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.exitCode(), 0);
    std::ifstream stream(placements());
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>()), placed);
    // The launcher and activation entries name the program.
    EXPECT_TRUE(fs::exists(folder.path() / "data" / "applications" / "com.kelvo.WidgetHost.desktop"));
    EXPECT_TRUE(fs::exists(folder.path() / "config" / "autostart" / "com.kelvo.WidgetHost.desktop"));
}

// On a private X server, so that the windows the first host maps can be looked at from here.
TEST_F(WidgetHostProcessTest, ASecondGalleryStartShowsTheGalleryOfTheFirstHost) {
    testing::XvfbServer display;
    ASSERT_TRUE(display.running());
    QProcessEnvironment onDisplay = environment();
    // Replaces the offscreen platform of environment(), under which no window would reach the X
    // server. Both processes get this environment, so they share display, folders and bus.
    onDisplay.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    onDisplay.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display.display()));
    placeTwoWidgets();
    ASSERT_TRUE(process.start({}, onDisplay));
    const auto galleryShown = [&] {
        const std::vector<std::string> titles = display.viewableWindowTitles();
        return std::find(titles.begin(), titles.end(), "小组件中心") != titles.end();
    };
    // The first host was started without --gallery: its two widgets only.
    ASSERT_TRUE(QTest::qWaitFor([&] { return display.viewableWindowTitles().size() == 2; }, 10'000));
    // Without this check a gallery that was open from the start would satisfy the last
    // expectation.
    EXPECT_FALSE(galleryShown());

    QProcess second;
    second.setProcessEnvironment(onDisplay);
    second.start(QStringLiteral(KELVO_WIDGET_HOST), {QStringLiteral("--gallery")});
    // The second process is gone before the windows are looked at again, so a gallery on the
    // screen has to belong to the first host.
    ASSERT_TRUE(second.waitForFinished(15'000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(QTest::qWaitFor(galleryShown, 10'000));
}

TEST_F(WidgetHostProcessTest, RenderWritesTheImageAndTheTimeline) {
    // The fixed time and zone keep the timeline independent of when and where the test runs.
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
    // The first entry lists all five days of the archive.
    EXPECT_EQ(timeline.value(QStringLiteral("entries")).toArray().at(0)[QStringLiteral("days")].toArray().size(), 5);

    struct Case {
        const char* family;
        const char* scale;
        QSize size;
    };
    // The pixel size is the family's size times the scale: medium is 328 by 164 at scale 1, as in
    // the image above, and 656 by 328 at scale 2. Large at scale 2 gives 656 by 688, so 328 by 344
    // unscaled.
    for (const Case& test : {Case{"small", "1", {164, 164}}, Case{"medium", "2", {656, 328}}, Case{"large", "2", {656, 688}}}) {
        // Each round overwrites the same file, so a failed render stops the test here before the
        // image of the round before is measured.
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
            // Content and write time are both kept, so that a file rewritten with the same bytes
            // is noticed too. Both are read before the permissions change, which does not touch
            // the write time.
            before[entry.path()] = {std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>()),
                                    entry.last_write_time()};
            fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        }
    }
    // The iterator does not yield the folder it starts from, so the group itself is put in by
    // hand.
    std::vector<fs::path> folders{group};
    for (const auto& entry : fs::recursive_directory_iterator(group)) {
        if (entry.is_directory()) folders.push_back(entry.path());
    }
    // Without write permission no entry can be created, renamed or removed in a folder; the
    // execute bit stays so that files inside can still be opened. Root is not bound by these bits,
    // but the comparison below would still show a change.
    for (const fs::path& path : folders) fs::permissions(path, fs::perms::owner_read | fs::perms::owner_exec |
                                                                   fs::perms::group_read | fs::perms::group_exec |
                                                                   fs::perms::others_read | fs::perms::others_exec);

    // The status is only stored here, because a failed assertion at this point would leave the
    // folders read-only and the temporary folder could not be cleared.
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
    // Comes before the expectations for the same reason: write permission is back whatever they
    // find.
    for (const fs::path& path : folders) fs::permissions(path, fs::perms::owner_all);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(after, before);
    // Catches what the map of regular files cannot, such as a new empty folder. The group counts
    // in folders but not in entries, hence the minus one: five folders including the group and one
    // file give 5 - 1 + 1 = 5 entries.
    EXPECT_EQ(entries, folders.size() - 1 + before.size());
    EXPECT_TRUE(fs::exists(folder.file("r.png")));
}

}  // namespace
}  // namespace kelvo
