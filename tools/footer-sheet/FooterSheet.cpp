// Renders the footer, its menus, the import preview and the recovery page to PNG files:
// FooterSheet <folder>.
#include <functional>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include "FakeFileDialogs.hpp"
#include "FakeViewBackups.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Overlays/KActionMenu.hpp"
#include "Kelvo/Theme/Overlays/KFloatingWindow.hpp"
#include "Kelvo/Theme/Overlays/KOverlayHost.hpp"
#include "Kelvo/Views/List/BackupCommands.hpp"
#include "Kelvo/Views/List/FooterBar.hpp"
#include "Kelvo/Views/List/ListPageView.hpp"
#include "Kelvo/Views/MainWindow/EventListView.hpp"
#include "ViewsHarness.hpp"

namespace kelvo::footersheet {
namespace {

using testing::day;
using testing::shanghaiDate;

// Draws the list window with its footer in several situations, including open menus and import
// previews that lie in panels of their own. Window sets up a harness, fake backups and dialogs and
// the shown view; a scene's action then works on it, and composite paints the window and its
// overlay panels into one picture. The footer and import helpers are there for those actions. The
// stored days, sort mode and startup error are set before the view is built, so it starts from
// them.
BackupFile backupOf(bool withSettings) {
    BackupFile file;
    file.exportedAt = shanghaiDate(2026, 3, 5, 12);
    // Gives 日子0, 日子1 and 日子2, all on the same date.
    for (int index = 0; index < 3; ++index)
        file.events.emplace_back(day("日子" + std::to_string(index), shanghaiDate(2026, 5, 1)), std::nullopt, false, 0);
    // Without settings the field stays unset, which differs from an empty map.
    if (withSettings) file.settings = std::map<std::string, std::string>{{"fontScale", "1"}};
    return file;
}

// Members are destroyed in reverse order, so the QWidget and its views go before the dialogs,
// backups and harness they use.
struct Window {
    testing::ViewsHarness harness;
    test::FakeViewBackups backups;
    test::FakeFileDialogs dialogs;
    QWidget window;
    KOverlayHost* host = nullptr;
    EventListView* view = nullptr;

    Window(bool dark, std::optional<std::string> startupError) {
        harness.store.add(day("妈妈生日", shanghaiDate(1960, 3, 9), Recurrence::yearly));
        harness.store.add(day("去海边", shanghaiDate(2026, 3, 21)));
        harness.store.add(day("结婚纪念日", shanghaiDate(2018, 3, 28), Recurrence::yearly));
        auto trashed = harness.store.add(day("旧日子", shanghaiDate(2026, 3, 12)));
        // This day carries a deletion date, so the store holds a deleted day beside the three live
        // ones.
        trashed->set(EventEntity::deletedAt, std::optional<Date>(shanghaiDate(2026, 3, 1)));
        harness.store.mainContext().save();
        harness.store.error = std::move(startupError);
        // The services keep plain pointers to these members, so they are set before the view is
        // built.
        harness.services.backups = &backups;
        harness.services.dialogs = &dialogs;
        harness.defaults.set("sortMode", std::string("daysAsc"));
        KEnv env;
        env.dark = dark;
        env.timeZone = [] { return *TimeZone::named("Asia/Shanghai"); };
        KEnv::install(&window, env);
        view = new EventListView(harness.services);
        host = new KOverlayHost(view);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(host);
        // composite relies on this place and size: 40 + 760 + 40 is its width of 840, and 40 + 630
        // + 40 its height of 710.
        window.setGeometry(40, 40, 760, 630);
        window.show();
        testing::settle();
    }

    FooterBar* footer() const {
        // Takes the calendar's footer when it is on screen, otherwise the list's. The cast gives
        // null if that page's footer is not a FooterBar.
        if (view->calendarFooter() && view->calendarFooter()->isVisible()) return view->calendarFooter();
        return qobject_cast<FooterBar*>(view->listPage()->footer());
    }

    void import(bool withSettings) {
        // The reader and the answer must be ready before the import starts, since it asks the
        // fakes for both.
        backups.reader = [withSettings](const std::filesystem::path&) { return backupOf(withSettings); };
        dialogs.backupAnswer = "/backups/days.kelvo-backup";
        view->backupCommands()->importBackup();
        QElapsedTimer waited;
        waited.start();
        // The import may finish in later events, so they are run in slices of up to 20 ms. The
        // wait ends after 5 seconds even if nothing arrives.
        while (!view->backupCommands()->importing() && waited.elapsed() < 5000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        testing::settle();
    }
};

QImage composite(Window& scene) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The picture uses screen coordinates with (0, 0) at the top left, so positions can be used as
    // they are. A smaller screen limits it.
    QImage image(QSize(std::min(screen.width(), 840), std::min(screen.height(), 710)), QImage::Format_ARGB32);
    image.fill(QColor(0x70, 0x78, 0x80));
    QPainter painter(&image);
    painter.drawPixmap(scene.window.pos(), scene.window.grab());
    // Painted in the store's order, so a later panel covers an earlier one.
    for (const KOverlayEntry& entry : scene.host->store().entries()) {
        QWidget* panel = scene.host->store().window(entry.id);
        if (!panel) continue;
        // The panel's mask, which the offscreen platform does not apply.
        QPainterPath shape;
        shape.addRoundedRect(QRectF(panel->geometry()), KFloatingWindow::cornerRadius, KFloatingWindow::cornerRadius);
        // Saved and restored around each panel; otherwise its clip would cut off the next one.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipPath(shape);
        painter.drawPixmap(panel->pos(), panel->grab());
        painter.restore();
    }
    return image;
}

// startupError goes in before the view is built, while act runs on the shown window.
struct Scene {
    const char* name;
    std::optional<std::string> startupError;
    std::function<void(Window&)> act;
};

const std::vector<Scene> scenes{
    {"list", std::nullopt, {}},
    {"calendar", std::nullopt, [](Window& w) { w.harness.defaults.set("mainViewMode", std::string("calendar")); }},
    {"sort-menu", std::nullopt, [](Window& w) { w.footer()->sortMenu()->click(); }},
    {"backup-menu", std::nullopt, [](Window& w) { w.footer()->backupMenu()->click(); }},
    {"preview", std::nullopt, [](Window& w) { w.import(false); }},
    {"preview-settings", std::nullopt, [](Window& w) { w.import(true); }},
    {"recovery", "file is not a database (26): /home/me/.local/share/Kelvo/default.store", {}},
};

void render(const Scene& scene, bool dark, const QDir& folder) {
    Window window(dark, scene.startupError);
    // A menu or preview opened here needs the settling below before composite can find its panel.
    if (scene.act) scene.act(window);
    testing::settle();
    const QString file = folder.filePath(QStringLiteral("footer-%1-%2.png")
                                             .arg(QString::fromLatin1(scene.name), dark ? QStringLiteral("dark") : QStringLiteral("light")));
    if (!composite(window).save(file)) qFatal("cannot write %s", qPrintable(file));
}

}  // namespace
}  // namespace kelvo::footersheet

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("footer-sheet"));
    folder.mkpath(QStringLiteral("."));
    for (const auto& scene : kelvo::footersheet::scenes) {
        for (const bool dark : {false, true}) kelvo::footersheet::render(scene, dark, folder);
    }
    return 0;
}
