#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QDBusMessage>
#include <QObject>
#include <QTimer>

#include "KelvoPlatform/Notifications/FreedesktopNotifier.hpp"
#include "KelvoPlatform/Notifications/NotificationCenter.hpp"
#include "KelvoPlatform/Notifications/NotificationFile.hpp"
#include "KelvoPlatform/Notifications/NotificationServerWatch.hpp"
#include "KelvoPlatform/Notifications/ReminderTimers.hpp"

namespace kelvo {

// The notification centre of the running application on Linux: pending requests in the private
// file, fired by one timer and shown through the desktop's notification server, whose answers
// come back through the event loop, as does what the bus says of the server. Main thread only.
class FreedesktopNotificationCenter : public QObject, public NotificationCenter {
    Q_OBJECT

public:
    static constexpr double staleAfterSeconds = 86400;
    static constexpr int longestWaitMilliseconds = 60'000;

    // `isApplicationActive` says whether the application is in front; `timers` may be null and
    // must outlive the centre. Due requests are looked at once the event loop runs.
    FreedesktopNotificationCenter(std::filesystem::path file, FreedesktopNotifier notifier,
                                  std::function<bool()> isApplicationActive, ReminderTimers* timers,
                                  QObject* parent = nullptr);

    NotificationAuthorizationStatus authorizationStatus() override;
    bool requestAuthorization() override;
    std::vector<NotificationRequest> pendingRequests() override;
    void add(const NotificationRequest& request) override;
    void removePendingRequests(const std::vector<std::string>& identifiers) override;
    // One write of the file, however many requests change.
    void changePendingRequests(const std::vector<std::string>& identifiers,
                               const std::vector<NotificationRequest>& requests) override;
    void removeAllPendingRequests() override;
    void removeAllDeliveredNotifications() override;
    void setDelegate(NotificationCenterDelegate* delegate) override { delegate_ = delegate; }

    // Shows what is due now, drops what is over a day late, and arms the timer for the next one;
    // before the bus has said whether a server runs, it waits for that answer.
    void wake();
    const QTimer& timer() const { return timer_; }

private slots:
    void actionInvoked(const QDBusMessage& message);
    void notificationClosed(const QDBusMessage& message);

private:
    void present(const NotificationRequest& request);
    void show(const NotificationRequest& request);
    void armTimer(const NotificationFile::State& state, Date now, bool afterWake);
    void cancelTimers(const std::vector<NotificationFile::Pending>& removed);

    NotificationFile file_;
    FreedesktopNotifier notifier_;
    NotificationServerWatch server_;
    std::function<bool()> isApplicationActive_;
    ReminderTimers* timers_;
    NotificationCenterDelegate* delegate_ = nullptr;
    QTimer timer_;
    // What this run has shown, by the server's id.
    std::map<quint32, NotificationRequest> shown_;
    // Counts withdrawals of the delivered notifications, for answers that come in after one.
    unsigned deliveredGeneration_ = 0;
};

}  // namespace kelvo
