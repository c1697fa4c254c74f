#include "Kelvo/Services/Shell/AppClock.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "Kelvo/Services/Shell/AppTimeZone.hpp"
#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Support/Clock.hpp"
#include "KelvoPlatform/SystemEvents/LinuxSystemEvents.hpp"
#include "KelvoPlatform/WakeGrid.hpp"

namespace kelvo {
namespace {

constexpr std::chrono::seconds heartbeatInterval{30};
// Should a zone notice be missed (a zone from the environment, a watch that failed), the system
// zone is still read again this often.
constexpr double hostZoneMaxAgeSeconds = 60;

Date dayStart(Date instant, const TimeZone& zone) {
    return DateEngine::gregorianCalendar(zone).startOfDay(instant);
}

}  // namespace

AppClock::AppClock(Date now, TimeZone timeZone, UserDefaults& defaults, SystemEvents& events, QObject* parent)
    : QObject(parent),
      defaults_(defaults),
      events_(events),
      now_(now),
      day_(dayStart(now, timeZone)),
      timeZone_(std::move(timeZone)),
      utcOffset_(timeZone_.secondsFromGMT(now)) {}

AppClock& AppClock::shared() {
    static AppClock* const clock =
        new AppClock(Clock::now(), AppTimeZone::current(), UserDefaults::standard(), LinuxSystemEvents::standard());
    return *clock;
}

void AppClock::start() {
    if (timer_) return;
    tick(false);
    scheduleMidnight();
    timer_ = std::make_unique<QTimer>(this);
    timer_->setObjectName(QStringLiteral("heartbeat"));
    connect(timer_.get(), &QTimer::timeout, this, [this] { tickLater(false); });
    timer_->start(heartbeatInterval);
    // Restarted on the wake grid, so the beat shares its wake-ups with the other slow timers.
    QTimer::singleShot(WakeGrid::untilNextPoint(), Qt::PreciseTimer, timer_.get(),
                       [timer = timer_.get()] { timer->start(); });
    for (auto notice : {&SystemEvents::timeZoneChanged, &SystemEvents::clockChanged, &SystemEvents::didWake}) {
        connect(&events_, notice, this, [this] {
            forgetHostZone();
            tickLater(true);
        });
    }
    connect(&defaults_, &UserDefaults::didChange, this, [this] { tickLater(false); });
}

void AppClock::tick(bool force) {
    if (!advance(Clock::now(), currentZone(), force)) return;
    if (effects_.refreshMenuBarLabel) effects_.refreshMenuBarLabel();
    if (effects_.scheduleWidgetPublish) effects_.scheduleWidgetPublish(false);
    scheduleMidnight();
    requestReminderReschedule();
}

bool AppClock::advance(Date to, const TimeZone& timeZone, bool force) {
    const Date day = dayStart(to, timeZone);
    const int offset = timeZone.secondsFromGMT(to);
    if (!force && day == day_ && timeZone.identifier() == timeZone_.identifier() && offset == utcOffset_) return false;
    day_ = day;
    timeZone_ = timeZone;
    utcOffset_ = offset;
    now_ = to;
    emit nowChanged();
    return true;
}

void AppClock::dataChanged() {
    if (advance(Clock::now(), currentZone(), false)) scheduleMidnight();
    if (effects_.refreshMenuBarLabel) effects_.refreshMenuBarLabel();
    if (effects_.scheduleWidgetPublish) effects_.scheduleWidgetPublish(true);
    if (effects_.refreshConflicts) effects_.refreshConflicts();
    requestReminderReschedule();
    emit dataDidChange();
}

void AppClock::scheduleMidnight() {
    const Calendar& calendar = DateEngine::gregorianCalendar(timeZone_);
    const Date current = Clock::now();
    midnight_ = calendar.adding(CalendarUnit::day, 1, calendar.startOfDay(current));
    if (!midnight_) {
        midnightTimer_.reset();
        return;
    }
    auto timer = std::make_unique<QTimer>(this);
    timer->setObjectName(QStringLiteral("midnight"));
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer.get(), &QTimer::timeout, this, [this] { tickLater(true); });
    const double seconds = std::max(0.0, midnight_->timeIntervalSince(current));
    timer->start(std::chrono::milliseconds(static_cast<long long>(std::ceil(seconds * 1000.0))));
    midnightTimer_ = std::move(timer);
}

// Detecting the system zone costs ICU a look at the zone file (and, where it is no link, a search
// of the zone folder); the heartbeat must stay cheap, so the answer is kept between notices.
TimeZone AppClock::currentZone() {
    const Date now = Clock::now();
    if (!hostZone_ || std::abs(now.timeIntervalSince(hostZoneReadAt_)) >= hostZoneMaxAgeSeconds) {
        hostZone_ = TimeZone::system();
        hostZoneReadAt_ = now;
    }
    return AppTimeZone::current(defaults_, *hostZone_);
}

void AppClock::requestReminderReschedule() {
    QMetaObject::invokeMethod(
        this, [this] { if (effects_.rescheduleReminders) effects_.rescheduleReminders(); }, Qt::QueuedConnection);
}

void AppClock::tickLater(bool force) {
    QMetaObject::invokeMethod(this, [this, force] { tick(force); }, Qt::QueuedConnection);
}

}  // namespace kelvo
