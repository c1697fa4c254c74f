/*
 * Keeps the notification centre's pending reminders equal to the plans computed from the active
 * events. A request to reschedule waits a settle delay, reads the events, plans them within a
 * budget and sends the centre only the difference; a timer repeats this at a fixed interval.
 * Requests made during a run fold into one further run. A generation number, raised by each run
 * and by suspension, lets a run that has been overtaken stop without publishing its result. The
 * delegate callbacks for shown and opened notifications also go through rescheduling before they
 * answer.
 */
#include "Kelvo/Services/Reminders/NotificationService.hpp"

#include <map>
#include <set>
#include <utility>

#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Engine/ReminderPlanner.hpp"

namespace kelvo {
namespace {

const std::string failurePrefix = "提醒排期失败：";
const std::string overBudgetNotice = "提醒事件超过当前排期预算，将优先安排最近的 60 个。";

bool allowsPosting(NotificationAuthorizationStatus status) {
    return status == NotificationAuthorizationStatus::authorized || status == NotificationAuthorizationStatus::provisional;
}

// A repeating trigger or one of another kind never matches, so the caller plans that request again
// instead of keeping it.
bool triggerMatches(const NotificationTrigger& trigger, const CalendarNotificationTrigger& planned) {
    const auto* calendar = std::get_if<CalendarNotificationTrigger>(&trigger);
    return calendar && !calendar->repeats && *calendar == planned;
}

}  // namespace

NotificationService::NotificationService(NotificationCenter& center, Scheduler& scheduler, Neighbours neighbours,
                                         QObject* parent)
    : QObject(parent), center_(center), scheduler_(scheduler), neighbours_(std::move(neighbours)) {}

// The refresh and settle callbacks capture this object, so both are cancelled before its members
// go. Cancelling the settle wait also means that a waiter of the current run is not called.
NotificationService::~NotificationService() {
    cancelRefresh();
    if (settleWait_) scheduler_.cancel(*settleWait_);
    center_.setDelegate(nullptr);
}

// Emits only on a real change, and after the assignment, so a listener that reads the error back
// sees the new value.
void NotificationService::setLastError(std::optional<std::string> error) {
    if (lastError_ == error) return;
    lastError_ = std::move(error);
    emit lastErrorChanged();
}

void NotificationService::setPendingCount(int count) {
    if (pendingCount_ == count) return;
    pendingCount_ = count;
    emit pendingCountChanged();
}

bool NotificationService::guardBlocksWrites() const {
    return neighbours_.writesBlocked() || neighbours_.requiresRestart() || neighbours_.identityBlocksWrites();
}

// Adds preview mode and suspension to the guards. It is asked again when each run begins, because
// the answer can change between a request and its rerun.
bool NotificationService::blocked() const {
    return neighbours_.isPreview() || suspended_ || guardBlocksWrites();
}

void NotificationService::start() {
    if (neighbours_.isPreview()) return;
    if (guardBlocksWrites()) {
        suspendForAccountTransition();
        return;
    }
    center_.setDelegate(this);
    // A second call replaces the refresh timer; without this, two chains of refreshes would run
    // side by side.
    cancelRefresh();
    armRefresh();
    scheduler_.post([this] { reschedule(); });
}

void NotificationService::armRefresh() {
    refreshTimer_ = scheduler_.postAfter(refreshInterval, [this] {
        // The token has already fired, so it is dropped before the next one is stored. Arming
        // comes before the reschedule, so the chain goes on whatever that run does.
        refreshTimer_.reset();
        armRefresh();
        reschedule();
    });
}

void NotificationService::cancelRefresh() {
    if (refreshTimer_) scheduler_.cancel(*refreshTimer_);
    refreshTimer_.reset();
}

// Starts a run, or marks the current one for repetition. Three calls during a run set the same
// flag and cause one rerun, not three. Their `done` is called at once, without waiting for that
// rerun; only the call that starts the chain has its `done` held until the chain ends.
void NotificationService::reschedule(std::function<void()> done) {
    if (blocked() || rescheduling_) {
        if (rescheduling_ && !blocked()) rerun_ = true;
        if (done) done();
        return;
    }
    rescheduling_ = true;
    rerun_ = false;
    if (done) chainWaiters_.push_back(std::move(done));
    performReschedule([this] { finishRun(); });
}

// While a rerun is due, `rescheduling_` stays true, so new requests still fold into this chain and
// its waiters keep waiting.
void NotificationService::finishRun() {
    if (rerun_) {
        rerun_ = false;
        performReschedule([this] { finishRun(); });
        return;
    }
    rescheduling_ = false;
    // The list is emptied and the flag cleared before the calls, so a waiter may itself call
    // reschedule and start a new chain without disturbing this loop.
    for (const auto& waiter : std::exchange(chainWaiters_, {})) waiter();
}

// Calls `finished` on every path, even when the run was overtaken during the wait, since the chain
// would otherwise stay marked as running. Only destruction, which cancels the wait, prevents it.
void NotificationService::performReschedule(std::function<void()> finished) {
    if (blocked() || neighbours_.storeFailedToStart()) {
        finished();
        return;
    }
    const std::int64_t run = ++generation_;
    settleWait_ = scheduler_.postAfter(settleDelay, [this, run, finished = std::move(finished)] {
        settleWait_.reset();
        continueRun(run);
        finished();
    });
}

// The generation is compared again after the calls that leave this class, so a suspension that
// happens during one of them is not overwritten by an older count or error.
void NotificationService::continueRun(std::int64_t run) {
    if (generation_ != run) return;
    if (!allowsPosting(center_.authorizationStatus())) {
        // Without permission only this service's own requests are withdrawn, recognised by their
        // prefix.
        removeAllPending(center_, prefix);
        if (generation_ == run) setPendingCount(0);
        return;
    }
    std::vector<EventReference> events;
    try {
        events = neighbours_.activeEvents();
    } catch (const std::exception& error) {
        if (generation_ == run) setLastError(failurePrefix + error.what());
        return;
    }
    const Date now = neighbours_.now();
    const TimeZone zone = neighbours_.timeZone();
    // Equal to budgeting every day's 24 plans, but plans only what can still make the cut.
    const std::vector<ReminderPlan> plans = ReminderPlanner::budgetedPlans(events, now, zone, plansPerDay, capacity);
    std::size_t remindersOn = 0;
    for (const EventReference& event : events) remindersOn += event->reminderEnabled() ? 1 : 0;
    try {
        apply(center_, plans, prefix, zone);
    } catch (const std::exception& error) {
        if (generation_ == run) setLastError(failurePrefix + error.what());
        return;
    }
    if (generation_ != run) return;
    // Counts all plans in force, including those already pending and left untouched by the diff.
    setPendingCount(static_cast<int>(plans.size()));
    // The error doubles as a notice: exactly `capacity` events with reminders on raise none, one
    // more does. Otherwise a successful run clears an earlier failure.
    setLastError(remindersOn > static_cast<std::size_t>(capacity) ? std::optional<std::string>(overBudgetNotice)
                                                                   : std::nullopt);
}

void NotificationService::suspendForAccountTransition() {
    suspended_ = true;
    // Makes a run still in its settle wait stop before it touches the centre. The wait itself is
    // left to fire, so that its waiters are answered.
    ++generation_;
    rerun_ = false;
    cancelRefresh();
    if (neighbours_.isPreview()) return;
    // Unlike removeAllPending, this takes every request whatever its prefix, and delivered
    // notifications too.
    center_.removeAllPendingRequests();
    center_.removeAllDeliveredNotifications();
    setPendingCount(0);
}

// A refusal returns false and leaves the last error as it was; only an exception sets it.
bool NotificationService::requestAuthorization() {
    if (neighbours_.isPreview()) return true;
    bool granted = false;
    try {
        granted = center_.requestAuthorization();
    } catch (const std::exception& error) {
        setLastError(std::string(error.what()));
        return false;
    }
    if (granted) reschedule();
    return granted;
}

NotificationAuthorizationStatus NotificationService::currentAuthorizationStatus() {
    if (neighbours_.isPreview()) return NotificationAuthorizationStatus::authorized;
    return center_.authorizationStatus();
}

std::optional<std::string> NotificationService::eventID(const NotificationRequest& request) {
    if (!request.userInfo.is_object()) return std::nullopt;
    const auto entry = request.userInfo.find("eventID");
    if (entry == request.userInfo.end() || !entry->is_string()) return std::nullopt;
    return entry->get<std::string>();
}

void NotificationService::willPresent(const NotificationRequest& request,
                                      std::function<void(NotificationPresentation)> completion) {
    // Rescheduling comes first, and the blocks are checked again inside the callback because one
    // may have begun during the settle wait.
    reschedule([this, id = eventID(request), completion = std::move(completion)] {
        if (suspended_ || guardBlocksWrites()) {
            completion(NotificationPresentation::none);
            return;
        }
        completion(presentationOptions(id, neighbours_.activeEvents));
    });
}

// An absent or malformed event ID only skips the day selection; the completion is handed on either
// way.
void NotificationService::didReceive(const NotificationRequest& request, std::function<void()> completion) {
    if (const auto text = eventID(request)) {
        if (const auto id = UUID::parse(*text)) neighbours_.selectDay(*id);
    }
    reschedule(std::move(completion));
}

// Events are read afresh, so a reminder deleted or switched off after it was scheduled stays
// silent. An unreadable ID or a failed read does the same.
NotificationPresentation NotificationService::presentationOptions(
    const std::optional<std::string>& eventID, const std::function<std::vector<EventReference>()>& readEvents) {
    if (!eventID) return NotificationPresentation::none;
    const std::optional<UUID> id = UUID::parse(*eventID);
    if (!id) return NotificationPresentation::none;
    std::vector<EventReference> events;
    try {
        events = readEvents();
    } catch (const std::exception&) {
        return NotificationPresentation::none;
    }
    for (const EventReference& event : events) {
        if (event->id() == *id && !event->isDeleted() && event->reminderEnabled()) {
            return NotificationPresentation::bannerAndSound;
        }
    }
    return NotificationPresentation::none;
}

// The components are written in UTC, so the trigger names one instant: a fire date of 09:00 at
// UTC+8 becomes hour 1 with the UTC identifier. The same instant therefore compares equal in
// diffPlans whatever zone is passed.
CalendarNotificationTrigger NotificationService::notificationTrigger(Date fireDate, const TimeZone& timeZone) {
    (void)timeZone;
    const TimeZone utc = TimeZone::utc();
    const DateComponents all = DateEngine::gregorianCalendar(utc).components(fireDate);
    CalendarNotificationTrigger trigger;
    trigger.components.year = all.year;
    trigger.components.month = all.month;
    trigger.components.day = all.day;
    trigger.components.hour = all.hour;
    trigger.components.minute = all.minute;
    trigger.components.second = all.second;
    trigger.calendar = CalendarIdentifier::gregorian;
    trigger.timeZoneIdentifier = utc.identifier();
    trigger.repeats = false;
    return trigger;
}

NotificationRequest NotificationService::request(const ReminderPlan& plan, const TimeZone& timeZone) {
    NotificationRequest request;
    request.identifier = plan.id();
    request.title = plan.title;
    request.body = plan.body;
    request.sound = true;
    // The key must stay the one that eventID() looks up, or shown and opened notifications lose
    // their event.
    request.userInfo = json::Value::object({{"eventID", plan.eventID.uuidString()}});
    request.trigger = notificationTrigger(plan.fireDate, timeZone);
    return request;
}

// Compares by identifier, then by title, body and trigger. With A, B and C pending and A, a
// retitled B and D planned, `add` holds B and D and `remove` holds C. A changed request appears
// only in `add`, under its old identifier.
NotificationService::PlanDiff NotificationService::diffPlans(const std::vector<ReminderPlan>& plans,
                                                             const std::vector<NotificationRequest>& pending,
                                                             const TimeZone& timeZone) {
    std::map<std::string, const NotificationRequest*> byIdentifier;
    // The map points into `pending`, which must outlive this call; the returned diff holds copies.
    // Of two requests with one identifier, the first is compared.
    for (const NotificationRequest& request : pending) byIdentifier.emplace(request.identifier, &request);
    std::set<std::string> planned;
    PlanDiff diff;
    for (const ReminderPlan& plan : plans) {
        std::string identifier = plan.id();
        const auto held = byIdentifier.find(identifier);
        const bool unchanged = held != byIdentifier.end() && held->second->title == plan.title &&
                               held->second->body == plan.body &&
                               triggerMatches(held->second->trigger, notificationTrigger(plan.fireDate, timeZone));
        if (!unchanged) diff.add.push_back(plan);
        planned.insert(std::move(identifier));
    }
    for (const NotificationRequest& request : pending) {
        if (!planned.contains(request.identifier)) diff.remove.push_back(request.identifier);
    }
    return diff;
}

void NotificationService::apply(NotificationCenter& center, const std::vector<ReminderPlan>& plans,
                                const std::string& prefix, const TimeZone& timeZone) {
    const PlanDiff diff = diffPlans(plans, center.pendingRequests(), timeZone);
    std::vector<std::string> withdrawn;
    for (const std::string& identifier : diff.remove) {
        // The diff lists every unplanned request, so this filter is what keeps requests of other
        // origin in place.
        if (identifier.starts_with(prefix)) withdrawn.push_back(identifier);
    }
    std::vector<NotificationRequest> added;
    added.reserve(diff.add.size());
    for (const ReminderPlan& plan : diff.add) added.push_back(request(plan, timeZone));
    center.changePendingRequests(withdrawn, added);
}

void NotificationService::removeAllPending(NotificationCenter& center, const std::string& prefix) {
    std::vector<std::string> owned;
    for (const NotificationRequest& request : center.pendingRequests()) {
        if (request.identifier.starts_with(prefix)) owned.push_back(request.identifier);
    }
    if (!owned.empty()) center.removePendingRequests(owned);
}

}  // namespace kelvo
