#pragma once

#include <functional>

#include <QString>

#include "KelvoPlatform/Updates/UpdateItem.hpp"

namespace kelvo {

// What the updater shows to the user, and the user's answers. Every reply is taken once; later
// calls of the same reply are ignored.
class UserDriver {
public:
    using ChoiceReply = std::function<void(UpdateChoice)>;

    virtual ~UserDriver() = default;

    virtual void showUpdateFound(const UpdateItem& item, const UpdateState& state, ChoiceReply reply) = 0;
    virtual void showDownloadProgress(qint64 received, qint64 total) = 0;
    // install: now, with a restart; dismiss: at the quit; skip: not at all.
    virtual void showReadyToInstall(const UpdateItem& item, ChoiceReply reply) = 0;
    virtual void showUpdateNotFound() = 0;
    virtual void showUpdaterError(const QString& error) = 0;
    virtual void showUpdateInFocus() = 0;
    // The session is over: every window of it goes.
    virtual void dismissUpdateInstallation() = 0;
};

// The application's answers to the standard driver.
class StandardUserDriverDelegate {
public:
    virtual ~StandardUserDriverDelegate() = default;

    virtual bool supportsGentleScheduledUpdateReminders() const = 0;
    // False: the driver makes the offer's window but leaves showing it to the application.
    virtual bool standardUserDriverShouldHandleShowingScheduledUpdate(const UpdateItem& item, bool immediateFocus) = 0;
    virtual void standardUserDriverWillHandleShowingUpdate(bool handleShowing, const UpdateItem& item,
                                                           const UpdateState& state) = 0;
    virtual void standardUserDriverWillFinishUpdateSession() = 0;
};

}  // namespace kelvo
