/*
 * Builds the fixed list of days that the other seed writers encode. The day's number decides which
 * optional fields are filled, so a short list covers many combinations. Repeated calls return
 * fresh, equal lists, which callers may change freely.
 */
#include "SeedDays.hpp"

#include <optional>
#include <string>

#include "KelvoCore/Support/UUID.hpp"

namespace kelvo::seeds {
namespace {

Event day(int number, std::string name, CalendarKind kind, Date target, std::string recurrence) {
    // Odd numbers get a start date, even ones a reminder, and multiples of 3 lack a time zone: day
    // 3 has a start date but no zone, day 6 a reminder but no zone. The lunar fields are filled
    // only for the lunar calendar.
    Event event({
        .id = *UUID::parse("0F8FAD5B-D9CB-469F-A165-70867728950" + std::to_string(number % 10)),
        .name = std::move(name),
        .calendarKind = kind,
        .targetDate = target,
        .lunarMonth = kind == CalendarKind::lunar ? std::optional<std::int64_t>(8) : std::nullopt,
        .lunarDay = kind == CalendarKind::lunar ? std::optional<std::int64_t>(15) : std::nullopt,
        .isLeapMonth = kind == CalendarKind::lunar ? std::optional<bool>(false) : std::nullopt,
        .recurrence = Recurrence::none,
        .startDate = number % 2 ? std::optional<Date>(seedCreated) : std::nullopt,
        .reminderEnabled = number % 2 == 0,
        .reminderHour = 9,
        .reminderMinute = 30,
        .reminderAdvanceDays = 1,
        .note = "备注 \"引号\" / 斜线",
        .iconFile = std::nullopt,
        .presetIcon = EventIcon::birthday,
        .dateTimeZoneID = number % 3 ? std::optional<std::string>("Asia/Shanghai") : std::nullopt,
        .displayUnit = DisplayUnit::month,
        .displayStyle = DisplayStyle::ring,
        .createdAt = seedCreated,
        .deletedAt = std::nullopt,
    });
    // Replaces the placeholder recurrence above with the one given as text.
    event.setRecurrenceRaw(std::move(recurrence));
    return event;
}

}  // namespace

// Callers pick days by position, the first two above all, so new days belong at the end.
std::vector<Event> seedDays() {
    return {
        day(1, "生日", CalendarKind::solar, Date(770'000'000), "yearly:februaryEnd"),
        day(2, "中秋", CalendarKind::lunar, Date(780'000'000), "lunarYearly"),
        day(3, "还款", CalendarKind::solar, Date(765'000'000), "monthly:monthEnd"),
        day(4, "母亲节", CalendarKind::solar, Date(768'000'000), "yearlyWeekday:5:2:1"),
        day(5, "清明", CalendarKind::solar, Date(765'500'000), "solarTerm:qingming"),
        day(6, "每周", CalendarKind::solar, Date(761'000'000), "weekly"),
    };
}

}  // namespace kelvo::seeds
