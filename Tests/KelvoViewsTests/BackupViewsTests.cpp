/*
 * Exercises the backup parts of the main window through its widgets: the footer's menus, the
 * import sheet, and the page shown when the store could not be opened. A window is built on an
 * in-memory harness with faked backups and dialogs, and the tests click real controls and settle
 * the event loop. They then check what the fakes recorded, what was stored in the preferences and
 * which overlay panels are open. Reading a backup finishes later than the click that asks for it,
 * so the tests wait for the sheet's panel by its title.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QVBoxLayout>

#include "FakeFileDialogs.hpp"
#include "FakeViewBackups.hpp"
#include "Kelvo/Theme/Controls/KButton.hpp"
#include "Kelvo/Theme/Controls/KIconButton.hpp"
#include "Kelvo/Theme/Controls/KToggle.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Overlays/KActionMenu.hpp"
#include "Kelvo/Theme/Overlays/KDialogHeader.hpp"
#include "Kelvo/Theme/Overlays/KOverlayHost.hpp"
#include "Kelvo/Theme/Text/KParagraph.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "Kelvo/Views/List/BackupCommands.hpp"
#include "Kelvo/Views/List/FooterBar.hpp"
#include "Kelvo/Views/List/ImportPreviewView.hpp"
#include "Kelvo/Views/List/ListPageView.hpp"
#include "Kelvo/Views/List/LiveViewBackups.hpp"
#include "Kelvo/Views/List/RecoveryView.hpp"
#include "Kelvo/Views/MainWindow/EventListView.hpp"
#include "KelvoPlatform/BundleInfo.hpp"
#include "ScopedEnvironment.hpp"
#include "ViewsHarness.hpp"

namespace kelvo {
namespace {

using testing::day;
using testing::settle;
using testing::shanghaiDate;

// Builds a backup without touching the disk. The export time is 04:00 UTC on 5 March 2026, which
// is noon in Shanghai, so the sheet is expected to read 5 March. The names are numbered from 0 and
// the days share one date; settings left as nullopt stand for a backup that carries no
// preferences.
BackupFile backupOf(std::size_t days, std::optional<std::map<std::string, std::string>> settings) {
    BackupFile file;
    file.exportedAt = Date::fromSecondsSince1970(static_cast<double>(daysFromCivil(2026, 3, 5) * 86400 + 4 * 3600));
    for (std::size_t index = 0; index < days; ++index)
        file.events.emplace_back(day("日子" + std::to_string(index), shanghaiDate(2026, 5, 1)), std::nullopt, false, 0);
    file.settings = std::move(settings);
    return file;
}

// The main window's content with the backups and dialogs faked: three days this month, two in the
// trash, in an overlay host.
struct BackupWindow : testing::ViewsHarness {
    test::FakeViewBackups backups;
    test::FakeFileDialogs dialogs;
    // Declared after the fakes and so destroyed before them, together with the widgets it owns,
    // which may still refer to the fakes.
    QWidget window;
    KOverlayHost* host = nullptr;
    EventListView* view = nullptr;

    // A startup error puts the window on its recovery page; without one it shows the list. The
    // order matters: the rows are saved before the error is set, the fakes are placed in the
    // services before the view is made from them, and the environment is installed before the view
    // joins the window. Indexes 0 to 2 stay live and 3 and 4 are given a deletion date, which
    // gives the 3 days and 2 trashed days the footer reports.
    explicit BackupWindow(std::optional<std::string> startupError = std::nullopt) {
        for (int index = 0; index < 5; ++index) {
            auto row = store.add(day("日子" + std::to_string(index), shanghaiDate(2026, 3, 10 + index)));
            if (index >= 3) row->set(EventEntity::deletedAt, std::optional<Date>(shanghaiDate(2026, 3, 1)));
        }
        store.mainContext().save();
        store.error = std::move(startupError);
        services.backups = &backups;
        services.dialogs = &dialogs;
        KEnv env;
        env.timeZone = [] { return *TimeZone::named("Asia/Shanghai"); };
        KEnv::install(&window, env);
        view = new EventListView(services);
        host = new KOverlayHost(view);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(host);
        window.resize(900, 700);
        window.show();
        settle();
    }

    FooterBar* listFooter() const { return qobject_cast<FooterBar*>(view->listPage()->footer()); }

    // The panel of the one open overlay with that title; none while it is not open.
    QWidget* panel(const QString& title) const {
        // Overlays are found by title and the first match wins, so a test can tell the import
        // sheet from the notice that follows it.
        for (const auto& entry : host->store().entries()) {
            if (entry.title == title) return host->store().window(entry.id);
        }
        return nullptr;
    }

    // The menu's panel is looked up by the menu's accessible name, which doubles as the overlay's
    // title. If the panel did not open the result is empty, so callers assert the number of rows
    // before indexing them.
    std::vector<KActionRow*> openMenu(KActionMenu* menu) const {
        menu->click();
        settle();
        QWidget* shown = panel(menu->accessibleName());
        if (!shown) return {};
        const QList<KActionRow*> rows = shown->findChildren<KActionRow*>();
        return {rows.begin(), rows.end()};
    }
};

TEST(BackupViewsTests, TheFooterStandsUnderTheListAndTheCalendarAndOnlyTheListSorts) {
    BackupWindow shown;
    FooterBar* list = shown.listFooter();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->countText()->text(), QStringLiteral("3 个日子"));
    EXPECT_EQ(list->trashText()->text(), QStringLiteral("回收站 2"));
    EXPECT_EQ(list->trashButton()->accessibleName(), QStringLiteral("回收站 2"));
    EXPECT_TRUE(list->sortMenu()->isVisible());

    // Writing the preference is enough to switch the view, as the window follows the stored value.
    // The calendar has a footer of its own, so it is fetched separately from the list's.
    shown.defaults.set("mainViewMode", std::string("calendar"));
    settle();
    FooterBar* calendar = shown.view->calendarFooter();
    ASSERT_NE(calendar, nullptr);
    EXPECT_TRUE(calendar->isVisible());
    EXPECT_FALSE(calendar->sortMenu()->isVisible());
    for (QWidget* kept : {static_cast<QWidget*>(calendar->festivalsButton()), static_cast<QWidget*>(calendar->backupMenu()),
                          static_cast<QWidget*>(calendar->trashButton()), static_cast<QWidget*>(calendar->countText())})
        EXPECT_TRUE(kept->isVisible()) << kept->objectName().toStdString();
    EXPECT_EQ(calendar->countText()->text(), QStringLiteral("3 个日子"));

    calendar->festivalsButton()->click();
    EXPECT_TRUE(shown.router.showingFestivals());
    // Reset before the next click, so that the trash is opened from a plain state and not over the
    // festivals.
    shown.router.setShowingFestivals(false);
    calendar->trashButton()->click();
    EXPECT_TRUE(shown.router.showingTrash());
}

TEST(BackupViewsTests, TheSortMenuChecksTheStoredOrderAndWritesTheChosenOne) {
    BackupWindow shown;
    // The stored order matches neither row of the menu, so no row may carry a checkmark until one
    // is chosen.
    shown.defaults.set("sortMode", std::string("manual"));
    settle();
    std::vector<KActionRow*> rows = shown.openMenu(shown.listFooter()->sortMenu());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->text(), QStringLiteral("距离最近"));
    EXPECT_EQ(rows[1]->text(), QStringLiteral("距离最远"));
    for (KActionRow* row : rows) EXPECT_EQ(row->systemImage(), "") << row->text().toStdString();

    rows[0]->click();
    settle();
    EXPECT_EQ(shown.defaults.string("sortMode"), "daysAsc");
    EXPECT_FALSE(shown.listFooter()->sortMenu()->isOpen());

    // The menu closed after the choice, so its rows are collected again from the newly opened
    // panel. The checkmark now has to follow the stored "daysAsc", which belongs to the first row.
    rows = shown.openMenu(shown.listFooter()->sortMenu());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->systemImage(), "checkmark");
    EXPECT_EQ(rows[1]->systemImage(), "");
}

// The toggle for restoring settings exists only when the backup carries settings, and it starts
// off. The second case leaves it alone and expects false to be passed on; the third clicks it once
// and expects true. The first case has no toggle to click, which is why only a case with settings
// may set flipToggle.
TEST(BackupViewsTests, TheBackupMenuExportsAndImportsThroughTheSheet) {
    struct Case {
        const char* name;
        std::optional<std::map<std::string, std::string>> settings;
        bool flipToggle;
        bool restoreSettings;
    };
    for (const Case& c : std::vector<Case>{{"without settings", std::nullopt, false, false},
                                           {"with settings, left off", std::map<std::string, std::string>{{"fontScale", "1.2"}}, false, false},
                                           {"with settings, turned on", std::map<std::string, std::string>{{"fontScale", "1.2"}}, true, true}}) {
        SCOPED_TRACE(c.name);
        BackupWindow shown;
        shown.backups.reader = [settings = c.settings](const std::filesystem::path&) { return backupOf(3, settings); };
        // The faked result differs from the 3 days in the backup on purpose of the check: the
        // final message must use these numbers, 2 imported and 1 skipped, and not the size of the
        // file.
        shown.backups.summary = {2, 1};
        shown.dialogs.backupAnswer = "/backups/days.kelvo-backup";

        std::vector<KActionRow*> rows = shown.openMenu(shown.listFooter()->backupMenu());
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0]->text(), QStringLiteral("导出备份…"));
        EXPECT_EQ(rows[1]->text(), QStringLiteral("导入备份…"));
        rows[1]->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.panel(QStringLiteral("找回记录的日子")) != nullptr; }, 10'000));
        auto* preview = shown.panel(QStringLiteral("找回记录的日子"))->findChild<ImportPreviewView*>();
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->width(), 460);
        EXPECT_EQ(preview->summary()->text(), QStringLiteral("备份包含 3 个日子，导出于 2026年3月5日。"));
        EXPECT_EQ(preview->header()->closeButton()->accessibleName(), QStringLiteral("取消导入备份"));
        EXPECT_EQ(preview->restoreSettings() != nullptr, c.settings.has_value());
        if (c.flipToggle) preview->restoreSettings()->click();

        preview->importButton()->click();
        settle();
        ASSERT_EQ(shown.backups.confirms.size(), 1u);
        EXPECT_EQ(shown.backups.confirms[0].restoreSettings, c.restoreSettings);
        // Confirming closes the sheet, and the result then opens as a separate overlay with its
        // own title.
        EXPECT_EQ(shown.panel(QStringLiteral("找回记录的日子")), nullptr);
        EXPECT_EQ(shown.view->model().message(), QStringLiteral("已导入 2 个日子，跳过 1 个重复记录。"));
        EXPECT_NE(shown.panel(QStringLiteral("备份")), nullptr);
    }
}

// Both ways out must clear the pending import as well as close the panel. A leftover pending
// import would keep the commands in the importing state, and a message would suggest that
// something had been imported.
TEST(BackupViewsTests, ClosingOrCancellingTheSheetImportsNothing) {
    for (const bool viaHeader : {true, false}) {
        SCOPED_TRACE(viaHeader ? "the header's close button" : "取消");
        BackupWindow shown;
        shown.backups.reader = [](const std::filesystem::path&) { return backupOf(3, std::nullopt); };
        shown.dialogs.backupAnswer = "/backups/days.kelvo-backup";
        shown.view->backupCommands()->importBackup();
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.panel(QStringLiteral("找回记录的日子")) != nullptr; }, 10'000));
        auto* preview = shown.panel(QStringLiteral("找回记录的日子"))->findChild<ImportPreviewView*>();
        if (viaHeader) preview->header()->closeButton()->click();
        else preview->cancelButton()->click();
        settle();
        EXPECT_FALSE(shown.view->backupCommands()->importing());
        EXPECT_EQ(shown.panel(QStringLiteral("找回记录的日子")), nullptr);
        EXPECT_TRUE(shown.backups.confirms.empty());
        EXPECT_FALSE(shown.view->model().message());
    }
}

TEST(BackupViewsTests, TheRecoveryPageExplainsShowsTheErrorAndLeadsToTheImport) {
    BackupWindow shown("file is not a database (26)");
    auto* page = qobject_cast<RecoveryView*>(shown.view->shownPage());
    ASSERT_NE(page, nullptr);
    QStringList texts;
    // The page's wording is spread over two widget classes, so both are gathered before looking
    // for the sentences.
    for (KText* text : page->findChildren<KText*>()) texts << text->text();
    for (KParagraph* text : page->findChildren<KParagraph*>()) texts << text->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("日子还在，先恢复数据")));
    EXPECT_TRUE(texts.contains(QStringLiteral("当前数据库未能打开。原文件保留在应用支持目录，修复之前不会写入或覆盖它。")));

    // The error can be selected from the keyboard, and so copied.
    QLabel* error = page->errorText();
    EXPECT_EQ(error->text(), QStringLiteral("file is not a database (26)"));
    EXPECT_TRUE(error->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    QTest::keyClick(error, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(error->selectedText(), QStringLiteral("file is not a database (26)"));

    page->folderButton()->click();
    // The fake records the folder instead of opening it, so the path can be compared exactly.
    EXPECT_EQ(shown.dialogs.openedFolders, std::vector<std::filesystem::path>{"/data/Kelvo"});
    page->restoreButton()->click();
    // No answer is set for the dialog in this test; it only checks that the button asks for a
    // backup file once.
    EXPECT_EQ(shown.dialogs.backupDialogs, 1);
    // Neither the list's footer nor its days show under the recovery page.
    EXPECT_FALSE(shown.view->listPage()->isVisible());
}

// The sheet is the same as for a normal import, but with a store that failed to open the
// confirmation has to arrive as a recovery and not as a merge. The recovered days go to a separate
// new store, so the running window cannot show them and the message asks for a restart.
TEST(BackupViewsTests, ARecoveryConfirmedFromTheSheetAsksForARestart) {
    BackupWindow shown("file is not a database (26)");
    shown.backups.reader = [](const std::filesystem::path&) { return backupOf(3, std::nullopt); };
    shown.dialogs.backupAnswer = "/backups/days.kelvo-backup";
    qobject_cast<RecoveryView*>(shown.view->shownPage())->restoreButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.panel(QStringLiteral("找回记录的日子")) != nullptr; }, 10'000));
    auto* preview = shown.panel(QStringLiteral("找回记录的日子"))->findChild<ImportPreviewView*>();
    EXPECT_EQ(preview->importButton()->text(), QStringLiteral("合并导入"));
    preview->importButton()->click();
    settle();
    ASSERT_EQ(shown.backups.confirms.size(), 1u);
    EXPECT_TRUE(shown.backups.confirms[0].recovery);
    EXPECT_EQ(shown.view->model().message(),
              QStringLiteral("备份已恢复至独立新库，原库完整保留。请退出并重新打开Kelvo以载入恢复后的日子。"));
    // The page stays until Kelvo quits.
    EXPECT_NE(qobject_cast<RecoveryView*>(shown.view->shownPage()), nullptr);
}

// The folder name depends on the bundle identifier of the running build, so the expectation is
// chosen at run time: Kelvo for the release identifier and KelvoPreview for any other.
TEST(BackupViewsTests, TheDataFolderIsTheApplicationsFolderInTheDataHome) {
    ScopedEnvironment data("XDG_DATA_HOME", "/tmp/kelvo-data-home");
    const bool release = BundleInfo::main().bundleIdentifier() == BundleInfo::releaseBundleIdentifier;
    EXPECT_EQ(LiveViewBackups().dataFolder(),
              std::filesystem::path("/tmp/kelvo-data-home") / (release ? "Kelvo" : "KelvoPreview"));
}

}  // namespace
}  // namespace kelvo
