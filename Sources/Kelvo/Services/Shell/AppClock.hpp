#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QTimer>

#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoPlatform/SystemEvents/SystemEvents.hpp"
#include "KelvoPlatform/UserDefaults.hpp"

namespace kelvo {

// The application's heartbeat and its data-changed signal. `now` is the instant of the last
// counted tick, not the wall clock: a tick counts when it is forced or when the day, the zone
// identifier or the zone's offset from UTC moved, so the views redraw only then.
class AppClock : public QObject {
    Q_OBJECT

public:
    // What a counted tick and the data-changed signal set off elsewhere, filled in by the
    // application; an entry left empty does nothing.
    struct Effects {
        std::function<void()> refreshMenuBarLabel;
        std::function<void(bool immediately)> scheduleWidgetPublish;
        std::function<void()> refreshConflicts;
        std::function<void()> rescheduleReminders;
    };

    // The zone is read through `defaults` (the setting timeZoneIdentifier, else the system's);
    // `events` and `defaults.didChange` tick the clock once it is started.
    AppClock(Date now, TimeZone timeZone, UserDefaults& defaults, SystemEvents& events, QObject* parent = nullptr);

    // The process's own on the standard defaults and the computer's events; creating it starts nothing.
    static AppClock& shared();

    void setEffects(Effects effects) { effects_ = std::move(effects); }

    Date now() const { return now_; }
    const TimeZone& timeZone() const { return timeZone_; }
    // When the midnight timer fires: the next day start in `timeZone`; absent while none is armed.
    std::optional<Date> midnight() const { return midnight_; }
    const QTimer* heartbeatTimer() const { return timer_.get(); }
    const QTimer* midnightTimer() const { return midnightTimer_.get(); }

    // Arms the 30-second heartbeat, the midnight timer and the observers, once.
    void start();
    void tick(bool force);
    // Whether the instant and zone count as a change; if so they are stored and `now` published.
    bool advance(Date to, const TimeZone& timeZone, bool force);
    void dataChanged();

signals:
    void nowChanged();
    // After every data change, whether or not it moved `now`: views that list the days read them again.
    void dataDidChange();

private:
    void scheduleMidnight();
    TimeZone currentZone();
    void forgetHostZone() { hostZone_.reset(); }
    void requestReminderReschedule();
    // Timer and observer callbacks tick on a later turn of the event loop, never inside themselves.
    void tickLater(bool force);

    UserDefaults& defaults_;
    SystemEvents& events_;
    Effects effects_;
    Date now_;
    std::unique_ptr<QTimer> timer_;
    std::unique_ptr<QTimer> midnightTimer_;
    std::optional<Date> midnight_;
    Date day_;
    TimeZone timeZone_;
    int utcOffset_;
    // The system zone as last read, and when.
    std::optional<TimeZone> hostZone_;
    Date hostZoneReadAt_;
};

}  // namespace kelvo
