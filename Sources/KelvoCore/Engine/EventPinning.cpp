/*
 * One pass over the list keeps three candidates, the nearest day from today on, the latest past
 * day and the newest by creation time, and the first of them that exists is the answer.
 */
#include "KelvoCore/Engine/EventPinning.hpp"

#include <optional>

namespace kelvo {

EventReference EventPinning::chooseKeeper(const std::vector<EventReference>& events, Date now,
                                          const TimeZone& timeZone) {
    if (events.empty()) return nullptr;
    if (events.size() == 1) return events.front();

    EventReference nearestUpcoming;
    int nearestDays = 0;
    EventReference latestPast;
    int latestDays = 0;
    EventReference newest;
    for (const EventReference& day : events) {
        if (!newest || day->createdAt() > newest->createdAt()) newest = day;
        const std::optional<CountdownResult> countdown = day->countdown(now, timeZone);
        if (!countdown) continue;
        const int days = countdown->signedDays;
        if (days >= 0) {
            // Strict comparisons leave a tie with the earlier day. Past counts are negative, so
            // the larger one is nearer: -3 beats -10.
            if (!nearestUpcoming || days < nearestDays) {
                nearestUpcoming = day;
                nearestDays = days;
            }
        } else if (!latestPast || days > latestDays) {
            latestPast = day;
            latestDays = days;
        }
    }
    if (nearestUpcoming) return nearestUpcoming;
    if (latestPast) return latestPast;
    return newest;
}

}  // namespace kelvo
