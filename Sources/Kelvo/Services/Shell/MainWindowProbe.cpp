/*
 * Sets up a main window the first time configure sees it, with the stored settings deciding its
 * frame and whether it stays visible. The steps depend on their order: the saved frame is restored
 * first, the one-time height then adjusts that frame, and hiding comes last. The mark for a
 * finished window lives on the window itself, so a new window is set up afresh.
 */
#include "Kelvo/Services/Shell/MainWindowProbe.hpp"

#include <algorithm>

#include <QCoreApplication>
#include <QScreen>

#include "Kelvo/Services/Shell/AppRuntime.hpp"
#include "Kelvo/Services/Shell/WindowFrameAutosave.hpp"

namespace kelvo {
namespace {

constexpr const char* configuredProperty = "kelvoMainWindowConfigured";
constexpr const char* heightAppliedKey = "mainWindowHeightV4Applied";
constexpr int oneTimeHeight = 630;

}  // namespace

MainWindowProbe::MainWindowProbe(MainWindowController& controller, UserDefaults& defaults, QStringList arguments,
                                 bool preview)
    : controller_(controller), defaults_(defaults), arguments_(std::move(arguments)), preview_(preview) {}

MainWindowProbe MainWindowProbe::standard() {
    return MainWindowProbe(MainWindowController::shared(), UserDefaults::standard(), QCoreApplication::arguments(),
                           AppRuntime::isPreview());
}

// A separate name keeps the frame of a preview run from replacing the one saved for the normal
// window.
QString MainWindowProbe::autosaveName(bool preview) {
    return preview ? QStringLiteral("KelvoPreviewMain") : QStringLiteral("KelvoMainV2");
}

void MainWindowProbe::configure(QWidget* window) const {
    if (!window || window->property(configuredProperty).toBool()) return;
    window->setProperty(configuredProperty, true);

    window->setWindowTitle(QStringLiteral("Kelvo"));
    controller_.setMainWindow(window);
    window->setMinimumSize(640, 460);

    WindowFrameAutosave* autosave = WindowFrameAutosave::attach(*window, defaults_, autosaveName(preview_));
    autosave->restore();
    if (!defaults_.boolean(heightAppliedKey)) {
        applyOneTimeHeight(*window);
        // Saved before the flag is set, so the new height is stored by the time later launches
        // skip this step.
        autosave->save();
        defaults_.set(heightAppliedKey, true);
    }

    if (arguments_.contains(QStringLiteral("--background"))) window->hide();
    // Queued so that it runs after the current call chain, and so also hides a window its creator
    // shows right after configure returns.
    if (defaults_.boolean("menuBarOnly")) {
        // The window is the call's context: a window gone by then takes the call with it.
        QMetaObject::invokeMethod(window, [window] { window->hide(); }, Qt::QueuedConnection);
    }
}

// Sets the height of the whole frame, decorations included, and keeps the content's left edge and
// width.
void MainWindowProbe::applyOneTimeHeight(QWidget& window) const {
    const QRect frame = window.frameGeometry();
    const QRect content = window.geometry();
    const int topMargin = content.top() - frame.top();
    const int bottomMargin = frame.bottom() - content.bottom();

    const QScreen* screen = window.screen();
    const int height = screen ? std::min(oneTimeHeight, screen->availableGeometry().height()) : oneTimeHeight;
    int top = frame.top();
    if (screen) {
        // Screen coordinates grow downwards: the bottom is kept off the area below the visible
        // frame, then the top inside it, which wins when both cannot hold.
        const QRect visible = screen->availableGeometry();
        // With a visible area from 30 to 830 and a frame top of 300, the height is 630, the lowest
        // top is 30 + 800 - 630 = 200, and the window moves up to 200.
        top = std::max(visible.top(), std::min(top, visible.top() + visible.height() - height));
    }
    // setGeometry takes the content area, so the decorations come off: with a top margin of 28 and
    // none below, a frame at 200 of height 630 gives content at 228 of height 602.
    window.setGeometry(content.left(), top + topMargin, content.width(), height - topMargin - bottomMargin);
}

}  // namespace kelvo
