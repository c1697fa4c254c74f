/*
 * Stores notification requests in a file and shows them over D-Bus when they fall due.
 * changePendingRequests() writes the file first, then brings the optional ReminderTimers and the
 * single-shot timer_ in line with it. wake() runs when that timer fires or the notification server
 * changes; it moves due requests from pending to delivered and then presents them. Notifications
 * on screen are held in shown_ under the server's id, where the server's signals find them, and
 * deliveredGeneration_ marks answers that arrive after a withdrawal.
 */
#include "KelvoPlatform/Notifications/FreedesktopNotificationCenter.hpp"

#include <algorithm>
#include <cmath>

#include "KelvoCore/Support/Clock.hpp"
#include "KelvoPlatform/WakeGrid.hpp"

namespace kelvo {
namespace {

const std::string noServer = "系统没有可用的通知服务，无法发送提醒。";
const std::string noFireDate = "提醒的时间无效。";

}  // namespace

FreedesktopNotificationCenter::FreedesktopNotificationCenter(std::filesystem::path file, FreedesktopNotifier notifier,
                                                             std::function<bool()> isApplicationActive,
                                                             ReminderTimers* timers, QObject* parent)
    : QObject(parent),
      file_(std::move(file)),
      notifier_(std::move(notifier)),
      server_(notifier_.bus()),
      isApplicationActive_(std::move(isApplicationActive)),
      timers_(timers) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &FreedesktopNotificationCenter::wake);
    // Requests kept for want of a server go out as soon as one comes.
    connect(&server_, &NotificationServerWatch::changed, this, &FreedesktopNotificationCenter::wake);
    QDBusConnection bus = notifier_.bus();
    if (bus.isConnected()) {
        // No sender in the match: the check is ours, against whoever owns the server's name then.
        bus.connect(QString(), FreedesktopNotifier::path, FreedesktopNotifier::interface, QStringLiteral("ActionInvoked"),
                    this, SLOT(actionInvoked(QDBusMessage)));
        bus.connect(QString(), FreedesktopNotifier::path, FreedesktopNotifier::interface,
                    QStringLiteral("NotificationClosed"), this, SLOT(notificationClosed(QDBusMessage)));
    }
    // Requests that fell due while the application was not running.
    timer_.start(0);
}

NotificationAuthorizationStatus FreedesktopNotificationCenter::authorizationStatus() { return file_.read().status; }

bool FreedesktopNotificationCenter::requestAuthorization() {
    // Asked before the bus's first answers (just after the start) it has to ask the bus itself.
    const bool serverAvailable = server_.known() ? server_.available() : notifier_.serverAvailable();
    // A throw here leaves the stored status untouched. A repeated request finds the status already
    // authorized and reports no change to the file.
    if (!serverAvailable) throw NotificationCenterError(noServer);
    file_.update([](NotificationFile::State& state) {
        if (state.status == NotificationAuthorizationStatus::authorized) return false;
        state.status = NotificationAuthorizationStatus::authorized;
        return true;
    });
    return true;
}

std::vector<NotificationRequest> FreedesktopNotificationCenter::pendingRequests() {
    std::vector<NotificationRequest> requests;
    for (auto& entry : file_.read().pending) requests.push_back(std::move(entry.request));
    return requests;
}

void FreedesktopNotificationCenter::add(const NotificationRequest& request) { changePendingRequests({}, {request}); }

void FreedesktopNotificationCenter::removePendingRequests(const std::vector<std::string>& identifiers) {
    changePendingRequests(identifiers, {});
}

// Removals and additions share one file update. An identifier in both lists is taken out first and
// then added as new, so its timer is cancelled with the removed ones and scheduled again.
void FreedesktopNotificationCenter::changePendingRequests(const std::vector<std::string>& identifiers,
                                                          const std::vector<NotificationRequest>& requests) {
    const Date now = Clock::now();
    std::vector<NotificationFile::Pending> added;
    for (const NotificationRequest& request : requests) {
        const std::optional<Date> fire = fireDate(request.trigger, now);
        // The first request without a finite fire date ends the loop. If the second of three has
        // none, the first is still stored, the third is not looked at, the removals are carried
        // out, and the error is thrown at the end.
        if (!fire || !std::isfinite(fire->timeIntervalSinceReferenceDate())) break;
        added.push_back({request, *fire});
    }
    const bool refused = added.size() < requests.size();
    std::vector<NotificationFile::Pending> removed;
    // The fire date each addition replaced, to leave a unit alone whose time stays.
    std::vector<std::optional<Date>> replacedFires;
    NotificationFile::State after;
    if (!identifiers.empty() || !added.empty()) {
        file_.update([&](NotificationFile::State& state) {
            // The partition gathers the entries to remove at the end and keeps the order within
            // both groups; `kept` marks where the removed ones begin.
            const auto kept = std::stable_partition(state.pending.begin(), state.pending.end(), [&](const auto& entry) {
                return std::find(identifiers.begin(), identifiers.end(), entry.request.identifier) == identifiers.end();
            });
            removed.assign(kept, state.pending.end());
            state.pending.erase(kept, state.pending.end());
            for (const NotificationFile::Pending& entry : added) {
                const auto same = std::find_if(state.pending.begin(), state.pending.end(), [&](const auto& held) {
                    return held.request.identifier == entry.request.identifier;
                });
                // Each addition pushes exactly one element to replacedFires, on either branch, so
                // the two lists share their indexes in the timer loop below. If an identifier is
                // added twice in one call, the second finds the entry the first has just written.
                if (same != state.pending.end()) {
                    replacedFires.push_back(same->fireDate);
                    *same = entry;
                } else {
                    replacedFires.push_back(std::nullopt);
                    state.pending.push_back(entry);
                }
            }
            after = state;
            return !removed.empty() || !added.empty();
        });
        // Only once the file holds the change, so a failed write leaves the units as the file has them.
        cancelTimers(removed);
        // With no ReminderTimers the loop does not run at all.
        for (std::size_t index = 0; timers_ && index < added.size(); ++index) {
            // A request moved from 9:00 to 10:00 is cancelled and scheduled again, one that stays
            // at 9:00 is left alone, and a new one is only scheduled, since an absent date equals
            // no fire date.
            if (replacedFires[index] == added[index].fireDate) continue;
            if (replacedFires[index]) timers_->cancel(added[index].request.identifier);
            timers_->schedule(added[index].request.identifier, added[index].fireDate);
        }
        armTimer(after, now, false);
    }
    // Thrown last, so the requests ahead of the refused one are already in the file and have their
    // timers.
    if (refused) throw NotificationCenterError(noFireDate);
}

void FreedesktopNotificationCenter::removeAllPendingRequests() {
    std::vector<NotificationFile::Pending> removed;
    file_.update([&](NotificationFile::State& state) {
        removed = std::exchange(state.pending, {});
        return !removed.empty();
    });
    // The removed entries were taken out of the file first, so a failed update leaves the timers
    // in place. With nothing pending, timer_ has nothing to wait for.
    cancelTimers(removed);
    timer_.stop();
}

void FreedesktopNotificationCenter::cancelTimers(const std::vector<NotificationFile::Pending>& removed) {
    if (!timers_) return;
    for (const auto& entry : removed) timers_->cancel(entry.request.identifier);
}

void FreedesktopNotificationCenter::removeAllDeliveredNotifications() {
    // Raised so that a show() still waiting for its id sees a different generation when the answer
    // comes and closes its notification.
    ++deliveredGeneration_;
    // The exchange empties shown_ first, so the loop runs over its own map, whatever happens to
    // the member meanwhile.
    for (const auto& [id, request] : std::exchange(shown_, {})) notifier_.close(id);
    file_.update([](NotificationFile::State& state) {
        if (state.delivered.empty()) return false;
        state.delivered.clear();
        return true;
    });
}

void FreedesktopNotificationCenter::wake() {
    // Until it is known whether a server exists, it cannot be decided whether a due request goes
    // out or stays, so nothing is moved or dropped.
    if (!server_.known()) return;
    const Date now = Clock::now();
    const bool serverAvailable = server_.available();
    std::vector<NotificationRequest> due;
    NotificationFile::State after;
    file_.update([&](NotificationFile::State& state) {
        std::vector<NotificationFile::Pending> ready;
        // Entries that stay are those not yet due and, without a server, those due but not stale.
        // The rest, from `kept` on, mixes stale entries with ones to deliver. An entry exactly
        // staleAfterSeconds old is not stale yet.
        const auto kept = std::stable_partition(state.pending.begin(), state.pending.end(), [&](const auto& entry) {
            if (now < entry.fireDate) return true;
            // Too late to be of use: dropped. With no server yet, tried again at the next wake.
            if (now.timeIntervalSince(entry.fireDate) > staleAfterSeconds) return false;
            return !serverAvailable;
        });
        for (auto entry = kept; entry != state.pending.end(); ++entry) {
            // Separates the two kinds again with the opposite test. Without a server only stale
            // entries are in this range, so `ready` stays empty.
            if (now.timeIntervalSince(entry->fireDate) <= staleAfterSeconds) ready.push_back(*entry);
        }
        const bool changed = kept != state.pending.end();
        state.pending.erase(kept, state.pending.end());
        // Several reminders missed together appear oldest first; those with equal dates keep their
        // order in the file.
        std::stable_sort(ready.begin(), ready.end(),
                         [](const auto& a, const auto& b) { return a.fireDate < b.fireDate; });
        for (auto& entry : ready) {
            // The identifier is copied before the next line moves the request away.
            state.delivered.push_back({entry.request.identifier, entry.fireDate});
            due.push_back(std::move(entry.request));
        }
        after = state;
        return changed;
    });
    // Presented only after the update has recorded them as delivered, so a later wake does not
    // find them pending and show them twice.
    for (const NotificationRequest& request : due) present(request);
    armTimer(after, now, true);
}

void FreedesktopNotificationCenter::armTimer(const NotificationFile::State& state, Date now, bool afterWake) {
    std::optional<double> wait;
    for (const auto& entry : state.pending) {
        // One a wake left behind waits for a server: looked at again within the longest wait.
        const double seconds = std::max(0.0, entry.fireDate.timeIntervalSince(now));
        // After a wake, a wait of 0 would fire at once and find the same entry again, over and
        // over while no server comes. After a change of the requests 0 is right, since a wake has
        // yet to look at the entry.
        const double next = seconds == 0 && afterWake ? longestWaitMilliseconds / 1000.0 : seconds;
        wait = wait ? std::min(*wait, next) : next;
    }
    if (!wait) {
        timer_.stop();
        return;
    }
    // About a minute ahead at most, so a suspend or a clock change is noticed on the next wake;
    // such a wake falls on the wake grid, with the application's other slow timers.
    const std::chrono::milliseconds longest(longestWaitMilliseconds);
    // Rounded up so that the timer does not fire ahead of the date: 0.0004 seconds gives 1 ms,
    // where rounding down would give 0 and a wake that finds nothing due.
    const auto due = std::chrono::milliseconds(static_cast<long long>(std::ceil(*wait * 1000)));
    // A date nearer than the longest wait gets its exact time; anything else gets a wait aligned
    // to the grid, after which wake() arms the timer again.
    timer_.start(due < longest ? due : WakeGrid::alignedWait(longest));
}

void FreedesktopNotificationCenter::present(const NotificationRequest& request) {
    if (delegate_ && isApplicationActive_ && isApplicationActive_()) {
        // The delegate answers through the callback, so the request is captured by value and
        // outlives this call. Any answer other than bannerAndSound shows nothing, though the
        // request already counts as delivered.
        delegate_->willPresent(request, [this, request](NotificationPresentation presentation) {
            if (presentation == NotificationPresentation::bannerAndSound) show(request);
        });
        return;
    }
    show(request);
}

void FreedesktopNotificationCenter::show(const NotificationRequest& request) {
    // The generation is captured when the request is sent. Sent at 3 and withdrawn meanwhile,
    // which makes it 4, the notification is closed as soon as its id arrives and never enters
    // shown_.
    notifier_.show(request, this, [this, request, generation = deliveredGeneration_](std::optional<quint32> id) {
        if (!id) return;
        // Answered after the delivered ones were withdrawn: it goes with them.
        if (generation != deliveredGeneration_) {
            notifier_.close(*id);
            return;
        }
        shown_[*id] = request;
    });
}

void FreedesktopNotificationCenter::actionInvoked(const QDBusMessage& message) {
    // The signature guarantees an id followed by an action name, which the reads below rely on.
    if (message.signature() != QLatin1String("us") || !server_.isOwner(message.service())) return;
    const QVariantList arguments = message.arguments();
    const auto shown = shown_.find(arguments.value(0).toUInt());
    // Signals about other applications' notifications can arrive too; their ids are not in shown_
    // and are ignored. "default" is the action for activating the notification itself.
    if (shown == shown_.end() || arguments.value(1).toString() != QLatin1String("default")) return;
    if (delegate_) delegate_->didReceive(shown->second, [] {});
}

void FreedesktopNotificationCenter::notificationClosed(const QDBusMessage& message) {
    // Only the leading id is needed, so arguments after it are accepted whatever their types. The
    // delivered list in the file is not touched here.
    if (!message.signature().startsWith(QLatin1String("u")) || !server_.isOwner(message.service())) return;
    shown_.erase(message.arguments().value(0).toUInt());
}

}  // namespace kelvo
