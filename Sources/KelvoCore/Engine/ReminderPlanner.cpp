#include "KelvoCore/Engine/ReminderPlanner.hpp"

#include <algorithm>
#include <cstdlib>
#include <queue>
#include <string>

#include "KelvoCore/Dates/CountdownResult.hpp"
#include "KelvoCore/Engine/LocalDayClock.hpp"
#include "KelvoCore/Engine/ReminderWalk.hpp"

namespace kelvo {
namespace {

std::string reminderBody(int days) {
    CountdownResult result;
    result.isPast = days < 0;
    result.text = std::to_string(std::abs(days));
    result.unitText = "天";
    result.signedDays = days;
    return result.sentence();
}

ReminderPlan planOf(const Event& event, const ReminderFire& fire) {
    return ReminderPlan{event.id(), fire.occurrence, fire.fireDate, event.name(), reminderBody(fire.days)};
}

// A day's reminder waiting in the merge. Until `known`, `fireDate` is only a bound: the day's
// reminders come in fire-date order, so its next one fires no earlier than the last one taken.
struct Pending {
    Date fireDate;
    std::size_t list = 0;
    bool known = false;
    ReminderFire fire;
};

// Latest first out of std::priority_queue: earliest fire date, then the earlier list, as the
// stable sort of `budgeted` orders them.
bool firesLater(const Pending& a, const Pending& b) {
    if (a.fireDate != b.fireDate) return b.fireDate < a.fireDate;
    return a.list > b.list;
}

}  // namespace

std::vector<ReminderPlan> ReminderPlanner::plans(const Event& event, Date now, const TimeZone& timeZone, int limit) {
    const LocalDayClock clock(timeZone);
    ReminderWalk walk(event, now, clock, limit);
    std::vector<ReminderPlan> result;
    while (const auto fire = walk.next()) result.push_back(planOf(event, *fire));
    return result;
}

std::vector<ReminderPlan> ReminderPlanner::budgeted(const std::vector<std::vector<ReminderPlan>>& plans, int capacity) {
    if (capacity < 1) return {};
    std::vector<const ReminderPlan*> firsts;
    std::vector<const ReminderPlan*> rest;
    firsts.reserve(plans.size());
    for (const auto& list : plans) {
        if (list.empty()) continue;
        firsts.push_back(&list.front());
        for (auto plan = list.begin() + 1; plan != list.end(); ++plan) rest.push_back(&*plan);
    }
    const auto byFireDate = [](const ReminderPlan* a, const ReminderPlan* b) { return a->fireDate < b->fireDate; };
    std::stable_sort(firsts.begin(), firsts.end(), byFireDate);

    const auto wanted = static_cast<std::size_t>(capacity);
    std::vector<ReminderPlan> result;
    result.reserve(std::min(wanted, firsts.size() + rest.size()));
    for (const ReminderPlan* plan : firsts) {
        if (result.size() == wanted) return result;
        result.push_back(*plan);
    }
    // Only as many of the rest as still fit need their order settled.
    const std::size_t fromRest = std::min(wanted - result.size(), rest.size());
    std::stable_sort(rest.begin(), rest.end(), byFireDate);
    for (std::size_t index = 0; index < fromRest; ++index) result.push_back(*rest[index]);
    return result;
}

std::vector<ReminderPlan> ReminderPlanner::budgetedPlans(const std::vector<EventReference>& events, Date now,
                                                         const TimeZone& timeZone, int limit, int capacity) {
    if (capacity < 1) return {};
    const LocalDayClock clock(timeZone);
    std::vector<ReminderWalk> walks;
    walks.reserve(events.size());
    std::vector<Pending> firsts;
    for (std::size_t list = 0; list < events.size(); ++list) {
        walks.emplace_back(*events[list], now, clock, limit);
        if (const auto fire = walks.back().next()) firsts.push_back({fire->fireDate, list, true, *fire});
    }
    std::stable_sort(firsts.begin(), firsts.end(),
                     [](const Pending& a, const Pending& b) { return a.fireDate < b.fireDate; });

    const auto wanted = static_cast<std::size_t>(capacity);
    std::vector<ReminderPlan> result;
    result.reserve(std::min(wanted, firsts.size()));
    for (const Pending& first : firsts) {
        if (result.size() == wanted) return result;
        result.push_back(planOf(*events[first.list], first.fire));
    }

    // The rest, merged lazily: a day's next reminder is planned only once its bound comes first.
    std::priority_queue<Pending, std::vector<Pending>, decltype(&firesLater)> queue(&firesLater);
    for (const Pending& first : firsts) queue.push({first.fireDate, first.list, false, {}});
    while (result.size() < wanted && !queue.empty()) {
        const Pending top = queue.top();
        queue.pop();
        if (top.known) {
            result.push_back(planOf(*events[top.list], top.fire));
            queue.push({top.fireDate, top.list, false, {}});
            continue;
        }
        const auto fire = walks[top.list].next();
        if (!fire) continue;
        if (fire->fireDate < top.fireDate) {
            // A day whose reminders came out of order: no bound holds, so plan everything.
            std::vector<std::vector<ReminderPlan>> lists;
            lists.reserve(events.size());
            for (const EventReference& event : events) lists.push_back(plans(*event, now, timeZone, limit));
            return budgeted(lists, capacity);
        }
        queue.push({fire->fireDate, top.list, true, *fire});
    }
    return result;
}

}  // namespace kelvo
