/*
 * Runs a WidgetHost against a fake bundle, a clock the test sets and a list that collects opened
 * links, so nothing depends on real time or a real application. Tests place widgets through the
 * host, move the clock or use the window and dialogs, then read the outcome from the host's JSON,
 * the placements file or the bundle's records. Searches in the configuration dialog answer from
 * another thread, so those tests have to wait for the event loop before they look.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCheckBox>
#include <filesystem>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>

#include "ConfigurationDialog.hpp"
#include "FakeBundle.hpp"
#include "GalleryDialog.hpp"
#include "LinkOpener.hpp"
#include "TemporaryFolder.hpp"
#include "WidgetHost.hpp"
#include "WidgetWindow.hpp"

namespace kelvo {
namespace {

using Family = WidgetBundle::Family;

// The host keeps a pointer to `bundle` and callbacks that capture the fixture, so a host made here
// must not outlive the test. The tests hold it in a local variable for that reason.
class WidgetHostTest : public ::testing::Test {
protected:
    void SetUp() override { clock = QDateTime(QDate(2025, 3, 8), QTime(2, 15), Qt::UTC); }

    // The clock callback reads `clock` at each call: a test moves time by assigning the field and
    // then calling check(). Hosts made in one test share a placements file. Pass true only where
    // real windows are needed.
    std::unique_ptr<WidgetHost> makeHost(bool windows = false) {
        auto host = std::make_unique<WidgetHost>(
            std::vector<WidgetBundle*>{&bundle}, WidgetPlacementStore(placements()),
            WidgetHost::Options{[this] { return clock; }, QByteArrayLiteral("Asia/Shanghai"),
                                [this](const QUrl& url) { opened.append(url); }, windows});
        host->start();
        return host;
    }
    QString placements() const { return QString::fromStdString(folder.file("widgets.json").string()); }
    // An index past the end gives an empty object, whose counts read as 0 rather than failing.
    QJsonObject instance(const WidgetHost& host, int index) const {
        return QJsonDocument::fromJson(host.instancesJson().toUtf8()).array().at(index).toObject();
    }

    testing::TemporaryFolder folder;
    testing::FakeBundle bundle;
    QDateTime clock;
    QList<QUrl> opened;
};

TEST_F(WidgetHostTest, EntriesAdvanceWithTheClockAndTimelinesAreRebuiltOnlyWhenDue) {
    auto host = makeHost();
    const QString id = host->addWidget(QStringLiteral("test.bundle"), QStringLiteral("Clock"), Family::small);
    const QDateTime start = clock;
    // Adding a widget builds its first timeline at once, so the count starts at 1.
    EXPECT_EQ(instance(*host, 0).value(QStringLiteral("timelinesBuilt")).toInt(), 1);

    // One second past the 2 hour entry: that entry becomes current, and the reload at 6 hours is
    // still ahead, so nothing is rebuilt.
    clock = start.addSecs(2 * 3600 + 1);
    host->check();
    EXPECT_EQ(host->currentEntry(id)->date, start.addSecs(2 * 3600));
    EXPECT_EQ(instance(*host, 0).value(QStringLiteral("timelinesBuilt")).toInt(), 1);

    // A clock moved back shows the entry of that moment again.
    clock = start.addSecs(60);
    host->check();
    EXPECT_EQ(host->currentEntry(id)->date, start);

    // Reaching the reload time exactly is enough. The new timeline starts at the present reading,
    // so its entry at offset 0 is the current one.
    clock = start.addSecs(6 * 3600);
    host->check();
    EXPECT_EQ(instance(*host, 0).value(QStringLiteral("timelinesBuilt")).toInt(), 2);
    EXPECT_EQ(host->currentEntry(id)->date, clock);

    // A reload by kind does not wait for the due time. The unknown kind matches no widget, so the
    // two calls together add one build.
    host->reloadTimelines(QStringLiteral("Clock"));
    host->reloadTimelines(QStringLiteral("Nope"));
    EXPECT_EQ(instance(*host, 0).value(QStringLiteral("timelinesBuilt")).toInt(), 3);
    EXPECT_EQ(WidgetHost::checkIntervalMilliseconds, 60'000);
}

TEST_F(WidgetHostTest, PlacementsSurviveARestartAndUnreadableEntriesAreDropped) {
    {
        // The inner scope destroys the host, so what is loaded afterwards can only come from the
        // file.
        auto host = makeHost();
        const QString id = host->addWidget(QStringLiteral("test.bundle"), QStringLiteral("Clock"), Family::medium);
        host->moveWidget(id, QPoint(40, 50));
        host->configure(id, QJsonObject{{QStringLiteral("look"), QStringLiteral("b")}});
    }
    const auto widgets = WidgetPlacementStore(placements()).load();
    ASSERT_EQ(widgets.size(), 1);
    EXPECT_EQ(widgets[0].family, Family::medium);
    EXPECT_EQ(widgets[0].position, QPoint(40, 50));
    EXPECT_EQ(widgets[0].values.value(QStringLiteral("look")).toString(), QStringLiteral("b"));
    EXPECT_EQ(std::filesystem::status(folder.file("widgets.json")).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // Two kinds of bad entry in valid JSON: an object with an unknown family and a number where an
    // object belongs. Both are skipped.
    folder.write("widgets.json", R"({"widgets": [{"id": "x", "bundle": "b", "kind": "k", "family": "huge"}, 7]})");
    EXPECT_TRUE(WidgetPlacementStore(placements()).load().isEmpty());
}

TEST_F(WidgetHostTest, OnlyTheApplicationsLinksAreOpened) {
    auto host = makeHost();
    const QString id = host->addWidget(QStringLiteral("test.bundle"), QStringLiteral("Clock"), Family::small);
    struct Case {
        QString link;
        bool opens;
    };
    // The scheme decides: kelvo and kelvo-preview pass, while web links, local files and an empty
    // link are refused. click() has to report the same outcome that the collected list shows.
    for (const Case& test : {Case{QStringLiteral("kelvo://event/0F8FAD5B-D9CB-469F-A165-70867728950E"), true},
                             Case{QStringLiteral("kelvo-preview://home"), true}, Case{QStringLiteral("https://x"), false},
                             Case{QStringLiteral("file:///etc/passwd"), false}, Case{QString(), false}}) {
        opened.clear();
        // The host asks the bundle for the link at each click, so changing it after the widget was
        // placed takes effect.
        bundle.link = test.link;
        EXPECT_EQ(host->click(id, QPointF(10, 10)), test.opens) << test.link.toStdString();
        EXPECT_EQ(opened.size(), test.opens ? 1 : 0);
    }
}

TEST_F(WidgetHostTest, AClickOnTheWindowOpensAndADragMoves) {
    auto host = makeHost(true);
    const QString id = host->addWidget(QStringLiteral("test.bundle"), QStringLiteral("Clock"), Family::small);
    WidgetWindow* window = host->window(id);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(164, 164));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnBottomHint));
    // The name is the bundle's text for the current entry, here the date of the entry at offset 0.
    EXPECT_EQ(window->accessibleName(), clock.toString(Qt::ISODate));
    bundle.link = QStringLiteral("kelvo://home");
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("kelvo://home"))});

    // The caller owns the menu and deletes it below.
    QMenu* menu = window->buildMenu();
    QStringList titles;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) titles.append(action->text());
    }
    // The sizes come from the descriptor's families, so small and medium appear and large does
    // not.
    EXPECT_EQ(titles, (QStringList{"编辑小组件", "添加小组件…", "小", "中", "移除小组件"}));
    delete menu;
}

TEST_F(WidgetHostTest, TheDialogConfiguresOneInstanceThroughTheQuery) {
    auto host = makeHost();
    const QString first = host->addWidget(QStringLiteral("test.bundle"), QStringLiteral("Clock"), Family::small);
    // A second widget of the same kind shows that configuring the first leaves its neighbour
    // alone.
    const QString second = host->addWidget(QStringLiteral("test.bundle"), QStringLiteral("Clock"), Family::small);

    ConfigurationDialog dialog(*host, first);
    // Controls are found by object name: the parameter's own name, with "-search" or "-error"
    // added for the parts that belong to an entity.
    auto* choice = dialog.findChild<QComboBox*>(QStringLiteral("event"));
    auto* search = dialog.findChild<QLineEdit*>(QStringLiteral("event-search"));
    ASSERT_TRUE(choice && search);
    // The null default of the entity shows as the "none" item, and the summary uses that item's
    // title as well.
    EXPECT_EQ(choice->currentText(), QStringLiteral("不选择"));
    EXPECT_EQ(dialog.findChild<QComboBox*>(QStringLiteral("look"))->currentText(), QStringLiteral("甲"));
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("configuration-summary"))->text(), QStringLiteral("展示不选择"));
    for (QWidget* control : dialog.findChildren<QWidget*>()) {
        if (qobject_cast<QLineEdit*>(control) || qobject_cast<QComboBox*>(control) || qobject_cast<QPushButton*>(control) ||
            qobject_cast<QCheckBox*>(control)) {
            EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
        }
    }

    QTest::keyClicks(search, QStringLiteral("ban"));
    // The two items are "none" at index 0 and Banana at index 1, which is why index 1 is picked
    // below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return choice->count() == 2; }));
    ASSERT_EQ(choice->count(), 2);
    choice->setCurrentIndex(1);
    dialog.findChild<QCheckBox*>(QStringLiteral("past"))->setChecked(true);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("configuration-done")), Qt::LeftButton);

    const QJsonObject stored = WidgetPlacementStore(placements()).load()[0].values;
    // An entity is stored as an object with its id, not as a bare string.
    EXPECT_EQ(stored.value(QStringLiteral("event")).toObject().value(QStringLiteral("id")).toString(), QStringLiteral("B-2"));
    EXPECT_TRUE(stored.value(QStringLiteral("past")).toBool());
    // One build from adding and one from configuring; the other widget keeps its single build.
    EXPECT_EQ(instance(*host, 0).value(QStringLiteral("timelinesBuilt")).toInt(), 2);
    EXPECT_EQ(instance(*host, 1).value(QStringLiteral("timelinesBuilt")).toInt(), 1);
    EXPECT_EQ(bundle.valuesSeen.last(), stored);
    (void)second;

    // A failing query shows its sentence and keeps the stored day.
    bundle.queryError = QStringLiteral("找不到文件。");
    ConfigurationDialog again(*host, first);
    auto* error = again.findChild<QLabel*>(QStringLiteral("event-error"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !error->text().isEmpty(); }));
    EXPECT_EQ(error->text(), QStringLiteral("找不到文件。"));
    // The query failed, so this name can only come from the stored value.
    EXPECT_EQ(again.findChild<QComboBox*>(QStringLiteral("event"))->currentText(), QStringLiteral("Banana"));
    EXPECT_EQ(again.values().value(QStringLiteral("event")), stored.value(QStringLiteral("event")));
}

TEST_F(WidgetHostTest, TheDialogShowsOnlyTheAnswerToTheLatestSearch) {
    auto host = makeHost();
    const QString id = host->addWidget(QStringLiteral("test.bundle"), QStringLiteral("Clock"), Family::small);
    // Starts with nothing to acquire, so the search for "a" blocks on its worker thread until the
    // test releases it. Declared before the dialog so that it outlives the searches the dialog
    // waits for.
    QSemaphore held;
    bundle.beforeMatching = [&](const QString& text) {
        if (text == QStringLiteral("a")) held.acquire();
    };
    ConfigurationDialog dialog(*host, id);
    // The dialog waits for its searches when it goes: let the held one go first, whatever happens.
    const QSemaphoreReleaser letGo(held);
    auto* choice = dialog.findChild<QComboBox*>(QStringLiteral("event"));
    auto* search = dialog.findChild<QLineEdit*>(QStringLiteral("event-search"));

    // "a" (Apple and Banana) is still being looked up when "an" (Banana) answers.
    QTest::keyClicks(search, QStringLiteral("an"));
    // "none" and Banana make two; the answer to "a" would make three.
    ASSERT_TRUE(QTest::qWaitFor([&] { return choice->count() == 2; }));
    // Now the outdated answer arrives last. Waiting for the pool lets its worker finish, and
    // processing events delivers the result to the dialog, so the checks below see whether it was
    // dropped. Without both steps they could pass before it had arrived.
    held.release();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    ASSERT_EQ(choice->count(), 2);
    EXPECT_EQ(choice->itemText(1), QStringLiteral("Banana"));
}

TEST_F(WidgetHostTest, TheGalleryAddsTheWidgetClicked) {
    auto host = makeHost();
    GalleryDialog gallery(*host);
    // Buttons are named after kind and family, one for each family the descriptor lists, so the
    // lookup for large finds nothing.
    auto* add = gallery.findChild<QPushButton*>(QStringLiteral("add-Clock-medium"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->text(), QStringLiteral("中"));
    EXPECT_EQ(gallery.findChild<QPushButton*>(QStringLiteral("add-Clock-large")), nullptr);
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_EQ(host->placedWidgets().size(), 1);
    EXPECT_EQ(host->placedWidgets()[0].family, Family::medium);
    EXPECT_FALSE(gallery.findChild<QLineEdit*>(QStringLiteral("gallery-search"))->accessibleName().isEmpty());
}

}  // namespace
}  // namespace kelvo
