#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QObject>

#include "KelvoCore/Engine/ReminderPlan.hpp"
#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoPlatform/Notifications/NotificationCenter.hpp"
#include "KelvoPlatform/Scheduler.hpp"

namespace kelvo {

// Keeps the notification centre's pending reminders in step with the days, and answers the
// centre about reminders shown in front and clicked. One per process, main thread only.
class NotificationService : public QObject, public NotificationCenterDelegate {
    Q_OBJECT

public:
    // What the service reads of the application; every entry must be filled in.
    struct Neighbours {
        std::function<bool()> isPreview;
        std::function<bool()> writesBlocked;
        std::function<bool()> requiresRestart;
        std::function<bool()> identityBlocksWrites;
        std::function<bool()> storeFailedToStart;
        // The active days in store order; throws when the store cannot be read.
        std::function<std::vector<EventReference>()> activeEvents;
        std::function<Date()> now;
        std::function<TimeZone()> timeZone;
        // Selects the day without an occurrence and shows the main window.
        std::function<void(const UUID&)> selectDay;
    };

    static constexpr const char* prefix = "kelvo-event-";
    static constexpr int plansPerDay = 24;
    static constexpr int capacity = 60;
    static constexpr std::chrono::milliseconds settleDelay{150};
    static constexpr std::chrono::milliseconds refreshInterval{3600 * 1000};

    // The centre and the scheduler must outlive the service.
    NotificationService(NotificationCenter& center, Scheduler& scheduler, Neighbours neighbours,
                        QObject* parent = nullptr);
    ~NotificationService() override;

    // The process's own, on the desktop's notification centre; created on first use.
    static NotificationService& shared();

    const std::optional<std::string>& lastError() const { return lastError_; }
    void setLastError(std::optional<std::string> error);
    int pendingCount() const { return pendingCount_; }
    bool suspended() const { return suspended_; }
    bool rescheduling() const { return rescheduling_; }
    bool hasRefreshTimer() const { return refreshTimer_.has_value(); }

    // Registers the delegate, starts the hourly refresh and the first reschedule; suspends instead
    // while the account guard blocks writes.
    void start();
    // Coalesced: while a run is in progress it only asks for one more and calls `done` at once;
    // otherwise `done` is called when the chain of runs has ended.
    void reschedule(std::function<void()> done = {});
    // For good: nothing is scheduled again in this process.
    void suspendForAccountTransition();

    // True when reminders may be posted; a failure to ask lands in lastError without prefix.
    bool requestAuthorization();
    NotificationAuthorizationStatus currentAuthorizationStatus();

    void willPresent(const NotificationRequest& request,
                     std::function<void(NotificationPresentation)> completion) override;
    void didReceive(const NotificationRequest& request, std::function<void()> completion) override;

    struct PlanDiff {
        std::vector<ReminderPlan> add;
        std::vector<std::string> remove;
    };
    static PlanDiff diffPlans(const std::vector<ReminderPlan>& plans, const std::vector<NotificationRequest>& pending,
                              const TimeZone& timeZone);
    // One-shot, from the fire date's fields at UTC whatever the zone: the trigger names the instant.
    static CalendarNotificationTrigger notificationTrigger(Date fireDate, const TimeZone& timeZone);
    static NotificationRequest request(const ReminderPlan& plan, const TimeZone& timeZone);
    // Withdraws what the plans no longer hold (only identifiers with the prefix) and adds the new
    // and changed plans in order, in one change of the centre; the first refusal ends it.
    static void apply(NotificationCenter& center, const std::vector<ReminderPlan>& plans, const std::string& prefix,
                      const TimeZone& timeZone);
    static void removeAllPending(NotificationCenter& center, const std::string& prefix);
    static NotificationPresentation presentationOptions(const std::optional<std::string>& eventID,
                                                        const std::function<std::vector<EventReference>()>& readEvents);
    // The text under "eventID", if text.
    static std::optional<std::string> eventID(const NotificationRequest& request);

signals:
    void lastErrorChanged();
    void pendingCountChanged();

private:
    bool blocked() const;
    bool guardBlocksWrites() const;
    void setPendingCount(int count);
    void performReschedule(std::function<void()> finished);
    void continueRun(std::int64_t run);
    void finishRun();
    void armRefresh();
    void cancelRefresh();

    NotificationCenter& center_;
    Scheduler& scheduler_;
    Neighbours neighbours_;
    std::optional<std::string> lastError_;
    int pendingCount_ = 0;
    bool suspended_ = false;
    std::int64_t generation_ = 0;
    bool rescheduling_ = false;
    bool rerun_ = false;
    std::optional<Scheduler::Token> refreshTimer_;
    std::optional<Scheduler::Token> settleWait_;
    // Who awaits the chain of runs in progress.
    std::vector<std::function<void()>> chainWaiters_;
};

}  // namespace kelvo
