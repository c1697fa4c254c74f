/*
 * Paints overlay scenes to PNG files, once in the light and once in the dark look. For each scene
 * a fresh window is built, a callback opens its overlays, the event loop is run until they are in
 * place, and the window and its overlay panels are put together into one image. The panels are
 * separate windows, so grabbing the main window alone would miss them; their positions are read
 * from the overlay host's store. The scene object must stay alive until its image is saved.
 */
#include "ViewSheetOverlays.hpp"

#include <functional>

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include "Kelvo/Theme/Controls/KButton.hpp"
#include "Kelvo/Theme/Controls/KMenuField.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "Kelvo/Theme/Overlays/KActionMenu.hpp"
#include "Kelvo/Theme/Overlays/KFloatingWindow.hpp"
#include "Kelvo/Theme/Overlays/KOverlayHost.hpp"
#include "Kelvo/Theme/Overlays/KOverlayModifiers.hpp"
#include "Kelvo/Theme/Text/KText.hpp"

namespace kelvo::viewsheet {
namespace {

// The colour is looked up at paint time from the environment installed on this widget, so Scene
// installs one before the window is shown.
class Backdrop : public QWidget {
public:
    void paintEvent(QPaintEvent*) override {
        const KEnv& env = KEnv::of(this);
        QPainter(this).fillRect(rect(), themeColor(env.theme, ThemeColorSlot::background, env.dark));
    }
};

// Showing a window or clicking a control can post further events, such as layout requests, while
// earlier ones are handled, hence several turns. The function does not sleep, so it gives no
// guarantee for work that waits on a timer.
void settle() {
    for (int turn = 0; turn < 5; ++turn) QApplication::processEvents();
}

// The main window with some content in its overlay host; `open` opens the scene's overlays.
struct Scene {
    Backdrop window;
    // Created without a parent; it is handed to the overlay host in the constructor.
    QWidget* content = new QWidget;
    KOverlayHost* host = nullptr;

    explicit Scene(bool dark) {
        KEnv env;
        env.dark = dark;
        KEnv::install(&window, env);
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(24, 24, 24, 24);
        layout->setSpacing(12);
        layout->addWidget(new KText(QStringLiteral("我的日子"), 20, QFont::Medium, ThemeColorSlot::textPrimary));
        for (const char* name : {"妈妈生日 · 还有 12 天", "结婚纪念日 · 还有 40 天", "冬至 · 还有 5 天"}) {
            layout->addWidget(new KText(QString::fromUtf8(name), 14, QFont::Normal, ThemeColorSlot::textSecondary));
        }
        layout->addWidget(new KPrimaryButton(QStringLiteral("新建日子")), 0, Qt::AlignLeft);
        layout->addStretch();
        auto* root = new QVBoxLayout(&window);
        root->setContentsMargins(0, 0, 0, 0);
        host = new KOverlayHost(content);
        // The layout belongs to the window, so adding the host makes it a child of the window,
        // which deletes it together with the scene.
        root->addWidget(host);
        // The position matters as well as the size: composite() draws the window at its pos(), and
        // the panels are placed in the same screen coordinates.
        window.setGeometry(60, 60, 760, 560);
    }
};

// Works in screen coordinates on an image the size of the primary screen, so a window at 60,60 is
// drawn at 60,60. This relies on the screen's geometry starting at 0,0. Panels are painted in the
// order of the store's entries, so a later one covers an earlier one where they overlap.
QImage composite(Scene& scene) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QImage image(screen.size(), QImage::Format_ARGB32);
    image.fill(QColor(0x70, 0x78, 0x80));
    QPainter painter(&image);
    painter.drawPixmap(scene.window.pos(), scene.window.grab());
    for (const KOverlayEntry& entry : scene.host->store().entries()) {
        QWidget* panel = scene.host->store().window(entry.id);
        // An entry may have no window; it is left out of the picture.
        if (!panel) continue;
        // The panel's mask, which the offscreen platform does not apply.
        QPainterPath shape;
        shape.addRoundedRect(QRectF(panel->geometry()), KFloatingWindow::cornerRadius, KFloatingWindow::cornerRadius);
        // Saving and restoring the painter keeps the rounded clip and the antialiasing hint to
        // this one panel.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipPath(shape);
        painter.drawPixmap(panel->pos(), panel->grab());
        painter.restore();
    }
    return image;
}

// A failed write ends the whole program through qFatal, so no later picture is made. The folder
// has to exist already, since QImage::save does not create it.
void save(const QImage& image, const QString& file) {
    if (!image.save(file)) qFatal("cannot write %s", qPrintable(file));
}

}  // namespace

// The scene's name and the look go into the file name, for example overlays-alert-light.png.
void renderOverlays(const QString& folder) {
    const bool realScreen = QGuiApplication::platformName() == QLatin1String("xcb");
    for (const bool dark : {false, true}) {
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        const std::pair<const char*, std::function<void(Scene&)>> scenes[] = {
            {"alert",
             [](Scene& scene) {
                 // The state is true from the start, so the alert needs no click to open, unlike
                 // the menus in the other scenes.
                 KState<bool> shown(true);
                 kAlert(scene.content, QStringLiteral("删除这个日子？"), shown.binding(), [] {
                     auto* remove = new KDialogButton(QStringLiteral("删除"), KDialogButton::Role::destructive);
                     remove->setDefault(true);
                     return QList<KDialogButton*>{new KDialogButton(QStringLiteral("取消"), KDialogButton::Role::cancel), remove};
                 }, [] { return QStringLiteral("删除后可以在回收站里找回，三十天后自动清除。"); });
                 scene.window.show();
             }},
            {"menu-field",
             [](Scene& scene) {
                 KState<bool> shown(true);
                 // Static storage lets the builder below use it without a capture, and both looks
                 // share the one state. Its value of 3 gives the field the title "提前 3 个月".
                 static KState<int> months(3);
                 kPopover(scene.content, shown.binding(), QStringLiteral("提前提醒"), false, 22, [] {
                     auto* body = new QWidget;
                     body->setFixedWidth(300);
                     auto* layout = new QVBoxLayout(body);
                     layout->setContentsMargins(14, 6, 14, 14);
                     std::vector<int> options{0, 1, 2, 3, 6, 12};
                     auto* field = new KMenuField<int>(options, [](int value) {
                         return value == 0 ? QStringLiteral("不提前") : QStringLiteral("提前 %1 个月").arg(value);
                     }, months.binding());
                     field->setObjectName(QStringLiteral("field"));
                     layout->addWidget(field);
                     return body;
                 });
                 scene.window.show();
                 // The popover's content has to exist before the field inside it can be looked up
                 // and clicked.
                 settle();
                 for (const KOverlayEntry& entry : scene.host->store().entries()) {
                     // The lookup goes through the base class because findChild needs a class with
                     // its own meta-object, and a class template such as KMenuField cannot have
                     // one.
                     if (auto* field = scene.host->store().window(entry.id)->findChild<KMenuFieldBase*>(QStringLiteral("field"))) {
                         field->click();
                     }
                 }
             }},
            {"action-menu",
             [](Scene& scene) {
                 auto* menu = new KActionMenu(QStringLiteral("排序"), "arrow.up.arrow.down", [](std::function<void()> close) {
                     QList<KActionRow*> rows;
                     for (const char* title : {"按日期", "按名称", "按创建时间"}) rows.push_back(new KActionRow(QString::fromUtf8(title), close));
                     return rows;
                 });
                 // Added after the stretch from the Scene constructor, so the button sits at the
                 // bottom of the content.
                 scene.content->layout()->addWidget(menu);
                 scene.window.show();
                 // The button must be shown and laid out before the click, because the menu opens
                 // from its place on the screen.
                 settle();
                 menu->click();
             }},
        };
        for (const auto& [name, open] : scenes) {
            // A new scene for each picture, destroyed at the end of the turn, keeps the panels of
            // one scene out of the next.
            Scene scene(dark);
            open(scene);
            settle();
            save(composite(scene), QStringLiteral("%1/overlays-%2-%3.png").arg(folder, QString::fromLatin1(name), look));
            // Just the dark menu-field scene is also taken from the real screen, while its window
            // is still open. This picture shows what the window system displays, where composite()
            // puts the panels together itself.
            if (realScreen && dark && QString::fromLatin1(name) == QLatin1String("menu-field")) {
                save(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), QStringLiteral("%1/overlays-screen.png").arg(folder));
            }
        }
    }
}

}  // namespace kelvo::viewsheet
