/*
 * Derives what the library shows for a festival and converts the festival to and from JSON.
 * Section, icon and label each depend on whether the day is lunar, but an explicit section or
 * weekday rule takes precedence over that.
 */
#include "KelvoCore/Editing/Festival.hpp"

#include "KelvoCore/Dates/DateEngine.hpp"

namespace kelvo {

FestivalSection Festival::librarySection() const {
    if (section) return *section;
    return isLunar() ? FestivalSection::lunar : FestivalSection::solar;
}

EventIcon Festival::icon() const {
    return EventIcon::automatic(name, isLunar() ? CalendarKind::lunar : CalendarKind::solar);
}

std::string Festival::ruleLabel() const {
    if (weekdayRule) return weekdayRule->displayName();
    if (isLunar()) {
        // The engine names numbers outside its tables "未知月" / "未知日"; narrowing a huge number to
        // int first could wrap it into range.
        const int lunarMonth = month >= 1 && month <= 12 ? static_cast<int>(month) : 0;
        // Zero lies outside both name tables, so day 31 reads "未知日". Without the range test, a
        // month of 4294967297 would typically narrow to 1 and read "正月".
        const int lunarDay = day >= 1 && day <= 30 ? static_cast<int>(day) : 0;
        return "农历 " + DateEngine::lunarMonthName(lunarMonth, false) + DateEngine::lunarDayName(lunarDay);
    }
    return "公历 " + std::to_string(month) + " 月 " + std::to_string(day) + " 日";
}

// An absent optional leaves its key out instead of writing null, and reading the result back
// leaves that field empty again.
json::Value Festival::toJson() const {
    json::Value value{{"id", id},       {"name", name}, {"calendarKind", calendarKind},
                      {"month", month}, {"day", day},   {"emoji", emoji}};
    if (note) value["note"] = *note;
    if (weekdayRule) value["weekdayRule"] = weekdayRule->toJson();
    if (section) value["section"] = section->toJson();
    return value;
}

Festival Festival::fromJson(const json::Value& value, const std::string& path) {
    const json::ObjectReader reader(value, path);
    Festival festival;
    festival.id = reader.string("id");
    festival.name = reader.string("name");
    festival.calendarKind = reader.string("calendarKind");
    festival.month = reader.integer<std::int64_t>("month");
    festival.day = reader.integer<std::int64_t>("day");
    festival.emoji = reader.string("emoji");
    festival.note = reader.optionalString("note");
    // The nested decoder receives the path extended by its key, so a failure inside the rule can
    // be located from the row's own path, such as "[2]" for the third row.
    if (const json::Value* rule = reader.optionalValue("weekdayRule")) {
        festival.weekdayRule = YearlyWeekdayRule::fromJson(*rule, reader.pathOf("weekdayRule"));
    }
    if (const json::Value* section = reader.optionalValue("section")) {
        festival.section = FestivalSection::fromJson(*section, reader.pathOf("section"));
    }
    return festival;
}

}  // namespace kelvo
