#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "KelvoCore/Dates/CalendarKind.hpp"
#include "KelvoCore/Dates/EventDates.hpp"
#include "KelvoCore/Dates/Schedule.hpp"
#include "KelvoCore/Model/DisplayStyle.hpp"
#include "KelvoCore/Dates/DisplayUnit.hpp"
#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/Json.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Support/UUID.hpp"

namespace kelvo {

// One day as the widgets receive it: what they need to compute and draw it, nothing else.
struct WidgetEvent {
    UUID id;
    std::string name;
    Date targetDate;
    CalendarKind calendarKind = CalendarKind::solar;
    std::optional<std::int64_t> lunarMonth;
    std::optional<std::int64_t> lunarDay;
    std::optional<bool> isLeapMonth;
    // A monthly rule always in its explicit form, "monthly:fixedDay" or "monthly:monthEnd".
    std::string recurrenceRaw;
    std::optional<Date> startDate;
    Date createdAt;
    std::optional<std::string> dateTimeZoneID;
    DisplayUnit displayUnit = DisplayUnit::day;
    DisplayStyle displayStyle = DisplayStyle::text;
    bool pinned = false;
    double sortOrder = 0;
    // The raw value of a preset icon.
    std::string symbol;
    // PNG bytes of the custom icon, a small thumbnail.
    std::optional<std::string> iconData;

    WidgetEvent() = default;

    // The record of a stored day. The name is cut to 160 characters; the symbol is the day's
    // preset icon, else its solar term's icon, else the icon its full name suggests.
    WidgetEvent(const Event& event, bool pinned, double sortOrder, std::optional<std::string> iconData);

    static constexpr std::size_t nameCharacterLimit = 160;

    // A transient day with the record's fields and the model's defaults for everything else, for
    // the application's list order, which works on days.
    Event event() const;

    // The date fields, read as the day reads its own (see Event).
    EventDates dates() const;
    // The repetition read in `timeZone`; absent where the day would have none.
    std::optional<Schedule> schedule(const TimeZone& timeZone) const;

    // Dates as seconds since 2001, the id in upper case, the icon as Base64; absent fields are
    // left out. Throws json::EncodingError for a date or sort order that JSON cannot hold.
    json::Value toJson() const;
    // Absent and null optional members read as absent; unknown members are ignored. Throws
    // json::DecodingError.
    static WidgetEvent fromJson(const json::Value& value, const std::string& path = "");
    // The members `fromJson` reads.
    static const json::Shape& jsonShape();

    // Field by field; texts by canonical equivalence.
    friend bool operator==(const WidgetEvent& a, const WidgetEvent& b);
};

}  // namespace kelvo
