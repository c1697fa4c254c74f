#pragma once

#include <cstdint>
#include <optional>

#include "KelvoCore/Engine/LocalDayClock.hpp"
#include "KelvoCore/Engine/OccurrenceRule.hpp"
#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Support/Date.hpp"

namespace kelvo {

// One reminder of a day before it becomes a plan: the texts are made only for reminders kept.
struct ReminderFire {
    Date occurrence;
    Date fireDate;
    // Calendar days from the fire date's day to the occurrence's.
    int days = 0;
};

// A day's reminders one at a time, in the order and with the results of `ReminderPlanner::plans`:
// the day's schedule is read once and its occurrences stepped by rule on day numbers, with the
// fire time placed by the zone's offset. Around a clock change, and wherever the rule is unsure,
// a step takes the day's next date and the calendar's reminder time instead. The clock must
// outlive the walk; the day need not.
class ReminderWalk {
public:
    ReminderWalk(const Event& event, Date now, const LocalDayClock& clock, int limit);

    // The next reminder, or none once the walk has ended.
    std::optional<ReminderFire> next();

private:
    // One occurrence: its reminder when that lies after now.
    std::optional<ReminderFire> advance();
    void finish() { finished_ = true; }

    const LocalDayClock* clock_;
    Date now_;
    int hour_ = 0;
    int minute_ = 0;
    int advance_ = 0;
    int limit_ = 0;
    bool repeats_ = false;
    std::optional<OccurrenceRule> rule_;
    // A day that does not repeat: its one occurrence.
    std::optional<Date> onlyOccurrence_;
    Date cursor_;
    std::int64_t baseDay_ = 0;
    int step_ = 0;
    int produced_ = 0;
    bool finished_ = false;
};

}  // namespace kelvo
