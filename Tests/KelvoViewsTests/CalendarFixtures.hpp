#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "Kelvo/Theme/Environment/KBinding.hpp"
#include "KelvoCore/Dates/CalendarMonth.hpp"
#include "KelvoCore/Engine/EventCalendarSnapshot.hpp"
#include "ViewsHarness.hpp"

namespace kelvo::testing {

inline TimeZone shanghaiZone() { return TimeZone::named("Asia/Shanghai").value(); }

inline CalendarMonth monthOf(int year, int month) { return CalendarMonth::make(year, month).value(); }

// The views' harness at 2026-03-05 09:00, its clock counting in Shanghai, with the calendar's month
// kept in a state of its own (as the root keeps it) and the days its snapshots are made of.
struct CalendarFixture {
    ViewsHarness harness;
    KState<CalendarMonth> month{monthOf(2026, 3)};
    std::vector<EventReference> events;

    CalendarFixture() { harness.clock.advance(harness.clock.now(), shanghaiZone(), true); }

    EventReference add(Event event) {
        events.push_back(std::make_shared<const Event>(std::move(event)));
        return events.back();
    }

    // The snapshot the root makes: the month, the search as typed, the clock's now and zone, no pin.
    std::shared_ptr<const EventCalendarSnapshot> snapshot(const QString& search = {}) const {
        return snapshotOf(month.get(), search);
    }
    std::shared_ptr<const EventCalendarSnapshot> snapshotOf(const CalendarMonth& shown, const QString& search = {}) const {
        return std::make_shared<const EventCalendarSnapshot>(events, shown, search.toStdString(), harness.clock.now(),
                                                             harness.clock.timeZone(), std::nullopt);
    }
};

}  // namespace kelvo::testing
