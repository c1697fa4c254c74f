/*
 * Keeps at most one session window and one message window, each held by a QPointer that turns null
 * when the user closes it. Each session step builds its window and swaps it in through
 * replaceSessionWindow, and a window's choice goes straight to the reply it was given. A later
 * step appears on screen only if the window before it was visible, so an offer left hidden stays
 * quiet until showUpdateInFocus.
 */
#include "KelvoPlatform/Updates/StandardUserDriver.hpp"

#include "KelvoPlatform/Updates/UpdateWindows.hpp"

namespace kelvo {

StandardUserDriver::StandardUserDriver(StandardUserDriverDelegate* delegate, QObject* parent)
    : QObject(parent), delegate_(delegate) {}

StandardUserDriver::~StandardUserDriver() {
    // The windows are created without a parent, so they are deleted here; a null pointer makes
    // this a no-op.
    delete sessionWindow_;
    delete messageWindow_;
}

void StandardUserDriver::replaceSessionWindow(StandardUpdateWindow* window) {
    if (sessionWindow_) {
        // The old window's answers are over; closing it must not answer again.
        sessionWindow_->disconnect(this);
        // This can run inside the old window's own signal, so deletion waits for the event loop.
        sessionWindow_->deleteLater();
        sessionWindow_->hide();
    }
    sessionWindow_ = window;
}

void StandardUserDriver::showUpdateFound(const UpdateItem& item, const UpdateState& state, ChoiceReply reply) {
    auto* window = new UpdateOfferWindow(item, state);
    replaceSessionWindow(window);
    connect(window, &UpdateOfferWindow::chosen, this, [reply = std::move(reply)](UpdateChoice choice) { reply(choice); });
    // A check the user started is shown at once. For a scheduled one a delegate that supports
    // reminders decides; on false the window exists but stays hidden.
    bool handleShowing = true;
    if (!state.userInitiated && delegate_ && delegate_->supportsGentleScheduledUpdateReminders()) {
        handleShowing = delegate_->standardUserDriverShouldHandleShowingScheduledUpdate(item, false);
    }
    if (delegate_) delegate_->standardUserDriverWillHandleShowingUpdate(handleShowing, item, state);
    if (handleShowing) showUpdateInFocus();
}

void StandardUserDriver::showDownloadProgress(qint64 received, qint64 total) {
    auto* window = qobject_cast<UpdateProgressWindow*>(sessionWindow_.data());
    if (!window) {
        // Read before the swap, which hides the old window. Later calls find the progress window
        // in place and only update its numbers.
        const bool wasVisible = sessionWindow_ && sessionWindow_->isVisible();
        window = new UpdateProgressWindow;
        replaceSessionWindow(window);
        if (wasVisible) showUpdateInFocus();
    }
    window->setProgress(received, total);
}

void StandardUserDriver::showReadyToInstall(const UpdateItem& item, ChoiceReply reply) {
    auto* window = new UpdateReadyWindow(item);
    const bool wasVisible = sessionWindow_ && sessionWindow_->isVisible();
    replaceSessionWindow(window);
    connect(window, &UpdateReadyWindow::chosen, this, [reply = std::move(reply)](UpdateChoice choice) { reply(choice); });
    if (wasVisible) showUpdateInFocus();
}

void StandardUserDriver::showUpdateNotFound() { showMessage(QStringLiteral("Kelvo 已是最新版本。")); }

void StandardUserDriver::showUpdaterError(const QString& error) { showMessage(error); }

void StandardUserDriver::showMessage(const QString& message) {
    // Closing also deletes the earlier message, so messages don't pile up.
    if (messageWindow_) messageWindow_->close();
    messageWindow_ = new UpdateMessageWindow(message);
    messageWindow_->show();
    messageWindow_->raise();
    messageWindow_->activateWindow();
}

void StandardUserDriver::showUpdateInFocus() {
    if (!sessionWindow_) return;
    sessionWindow_->show();
    sessionWindow_->raise();
    sessionWindow_->activateWindow();
}

void StandardUserDriver::dismissUpdateInstallation() {
    // The window goes first, so sessionWindow() is already null when the delegate hears that the
    // session is over.
    replaceSessionWindow(nullptr);
    if (delegate_) delegate_->standardUserDriverWillFinishUpdateSession();
}

}  // namespace kelvo
