#pragma once

#include <QObject>
#include <QPointer>

#include "KelvoPlatform/Updates/StandardUpdateWindow.hpp"
#include "KelvoPlatform/Updates/UserDriver.hpp"

namespace kelvo {

// Shows the updater's sessions in the windows of UpdateWindows.hpp: one window of the session at a
// time (offer, progress, ready to install) and messages apart from it. A scheduled offer is left
// unshown when the delegate says it will show it itself.
class StandardUserDriver : public QObject, public UserDriver {
    Q_OBJECT

public:
    explicit StandardUserDriver(StandardUserDriverDelegate* delegate, QObject* parent = nullptr);
    ~StandardUserDriver() override;

    void showUpdateFound(const UpdateItem& item, const UpdateState& state, ChoiceReply reply) override;
    void showDownloadProgress(qint64 received, qint64 total) override;
    void showReadyToInstall(const UpdateItem& item, ChoiceReply reply) override;
    void showUpdateNotFound() override;
    void showUpdaterError(const QString& error) override;
    void showUpdateInFocus() override;
    void dismissUpdateInstallation() override;

    // The session's window on screen or waiting to be shown; none between sessions.
    StandardUpdateWindow* sessionWindow() const { return sessionWindow_; }

private:
    void replaceSessionWindow(StandardUpdateWindow* window);
    void showMessage(const QString& message);

    StandardUserDriverDelegate* delegate_;
    QPointer<StandardUpdateWindow> sessionWindow_;
    QPointer<StandardUpdateWindow> messageWindow_;
};

}  // namespace kelvo
