#pragma once

#include <optional>

#include <QObject>
#include <QString>

#include "KelvoCore/Support/Date.hpp"

namespace kelvo {

// Checks a feed for newer builds and installs them through a user driver, reporting to its delegate.
// `stateChanged` follows every change of the can-check state, the two flags or the last-check date.
class Updater : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The reason, a Chinese sentence, when the updater cannot run.
    virtual std::optional<QString> start() = 0;
    virtual void checkForUpdatesInBackground() = 0;
    virtual void checkForUpdates() = 0;

    virtual bool canCheckForUpdates() const = 0;
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool on) = 0;
    virtual bool automaticallyDownloadsUpdates() const = 0;
    virtual void setAutomaticallyDownloadsUpdates(bool on) = 0;
    virtual std::optional<Date> lastUpdateCheckDate() const = 0;
    virtual bool sessionInProgress() const = 0;

signals:
    void stateChanged();
};

}  // namespace kelvo
