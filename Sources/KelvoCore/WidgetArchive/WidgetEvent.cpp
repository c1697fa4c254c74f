/*
 * Flattens an event into a record that a widget can use without the original, and turns the record
 * back into what date calculations need. The constructor settles what depends on the full event:
 * the shortened name, the recurrence text and the symbol. toJson and fromJson then carry the
 * record through the archive. On the reading side, schedule works from the light view that dates
 * gives, while event rebuilds a whole Event and puts neutral values where the record keeps
 * nothing.
 */
#include "KelvoCore/WidgetArchive/WidgetEvent.hpp"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "KelvoCore/Dates/SolarTerm.hpp"
#include "KelvoCore/Model/EventIcon.hpp"
#include "KelvoCore/Dates/Recurrence.hpp"
#include "KelvoCore/Support/Base64.hpp"
#include "KelvoCore/Support/Unicode.hpp"

namespace kelvo {
namespace {

EventIcon symbolOf(const Event& event) {
    // The first match wins: a preset icon, then the icon of a solar term if the recurrence text
    // names one, then one picked from the name and the calendar kind.
    if (auto icon = event.presetIcon()) return *icon;
    if (auto term = SolarTerm::fromRecurrenceRaw(event.recurrenceRaw())) return EventIcon::forTerm(*term);
    return EventIcon::automatic(event.name(), event.calendarKind());
}

std::string archivedRecurrence(const Event& event) {
    // For a monthly event the text comes from its monthly policy, so the policy travels inside
    // recurrenceRaw and needs no member of its own.
    if (event.recurrence() == Recurrence::monthly) return std::string(event.monthlyPolicy().recurrenceRaw());
    return event.recurrenceRaw();
}

json::Value number(double value, const UUID& id) {
    if (!std::isfinite(value)) {
        // The id goes into the message because one bad number stops the writing of the whole
        // archive, and it shows which day to look at.
        throw json::EncodingError("widget record " + id.uuidString() + " has a number that JSON cannot hold");
    }
    return value;
}

std::optional<Date> optionalDate(const json::ObjectReader& reader, std::string_view key) {
    const auto seconds = reader.optionalNumber(key);
    // Absent stays absent; falling back to zero seconds would turn a missing date into a real one.
    if (!seconds) return std::nullopt;
    return Date(*seconds);
}

bool sameText(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    // Two absent texts are equal, and an absent one differs from any present one, even an empty
    // one.
    if (!a || !b) return a.has_value() == b.has_value();
    return unicode::canonicallyEqual(*a, *b);
}

}  // namespace

// Pinning, sort order and icon bytes come from the caller and are not looked up in the event. The
// symbol is chosen from the event itself, so an automatic icon sees the full name and not the
// shortened one stored here.
WidgetEvent::WidgetEvent(const Event& event, bool pinned, double sortOrder, std::optional<std::string> iconData)
    : id(event.id()),
      name(unicode::characterPrefix(event.name(), nameCharacterLimit)),
      targetDate(event.targetDate()),
      calendarKind(event.calendarKind()),
      lunarMonth(event.lunarMonth()),
      lunarDay(event.lunarDay()),
      isLeapMonth(event.isLeapMonth()),
      recurrenceRaw(archivedRecurrence(event)),
      startDate(event.startDate()),
      createdAt(event.createdAt()),
      dateTimeZoneID(event.dateTimeZoneID()),
      displayUnit(event.displayUnit()),
      displayStyle(event.displayStyle()),
      pinned(pinned),
      sortOrder(sortOrder),
      symbol(symbolOf(event).rawValue()),
      iconData(std::move(iconData)) {}

Event WidgetEvent::event() const {
    Event day(Event::Arguments{
        .id = id,
        .name = name,
        .calendarKind = calendarKind,
        .targetDate = targetDate,
        .lunarMonth = lunarMonth,
        .lunarDay = lunarDay,
        .isLeapMonth = isLeapMonth,
        .recurrence = Recurrence::none,
        .startDate = startDate,
        .reminderEnabled = false,
        .reminderHour = 9,
        .reminderMinute = 0,
        .reminderAdvanceDays = 0,
        .note = "",
        .iconFile = std::nullopt,
        .presetIcon = std::nullopt,
        .dateTimeZoneID = dateTimeZoneID,
        .displayUnit = displayUnit,
        .displayStyle = displayStyle,
        .createdAt = createdAt,
        .deletedAt = std::nullopt,
    });
    // The recurrence goes in as text after construction, replacing the none given above. This way
    // the exact archived text, including one that stands for a monthly policy, reaches the event.
    day.setRecurrenceRaw(recurrenceRaw);
    return day;
}

EventDates WidgetEvent::dates() const {
    return EventDates{
        .calendarKind = calendarKind,
        .targetDate = targetDate,
        .lunarMonth = lunarMonth,
        .lunarDay = lunarDay,
        .isLeapMonth = isLeapMonth,
        .recurrenceRaw = recurrenceRaw,
        .startDate = startDate,
        .createdAt = createdAt,
        .dateTimeZoneID = dateTimeZoneID ? std::optional<std::string_view>(*dateTimeZoneID) : std::nullopt,
    };
}

std::optional<Schedule> WidgetEvent::schedule(const TimeZone& timeZone) const {
    // The temporary from dates lives until the call returns, so its view of the zone id stays
    // valid throughout, and no Event has to be built.
    return dates().schedule(timeZone);
}

json::Value WidgetEvent::toJson() const {
    json::Value object = json::Value::object();
    object["id"] = id.uuidString();
    object["name"] = name;
    object["targetDate"] = number(targetDate.timeIntervalSinceReferenceDate(), id);
    object["calendarKind"] = calendarKind.toJson();
    // Absent optional members are left out of the object, here and below, and fromJson reads them
    // back as absent.
    if (lunarMonth) object["lunarMonth"] = *lunarMonth;
    if (lunarDay) object["lunarDay"] = *lunarDay;
    if (isLeapMonth) object["isLeapMonth"] = *isLeapMonth;
    object["recurrenceRaw"] = recurrenceRaw;
    if (startDate) object["startDate"] = number(startDate->timeIntervalSinceReferenceDate(), id);
    object["createdAt"] = number(createdAt.timeIntervalSinceReferenceDate(), id);
    if (dateTimeZoneID) object["dateTimeZoneID"] = *dateTimeZoneID;
    object["displayUnit"] = displayUnit.toJson();
    object["displayStyle"] = displayStyle.toJson();
    object["pinned"] = pinned;
    object["sortOrder"] = number(sortOrder, id);
    object["symbol"] = symbol;
    // JSON text cannot carry raw bytes, hence Base64. An icon of zero bytes is still written, as
    // an empty text, which keeps it apart from a day without an icon.
    if (iconData) object["iconData"] = base64Encode(*iconData);
    return object;
}

WidgetEvent WidgetEvent::fromJson(const json::Value& value, const std::string& path) {
    const json::ObjectReader reader(value, path);
    WidgetEvent record;
    record.id = reader.uuid("id");
    record.name = reader.string("name");
    // Dates are read as the plain seconds that toJson took from timeIntervalSinceReferenceDate, so
    // both sides have to keep the same starting point.
    record.targetDate = Date(reader.number("targetDate"));
    record.calendarKind = CalendarKind::fromJson(reader.value("calendarKind"), reader.pathOf("calendarKind"));
    record.lunarMonth = reader.optionalInteger<std::int64_t>("lunarMonth");
    record.lunarDay = reader.optionalInteger<std::int64_t>("lunarDay");
    record.isLeapMonth = reader.optionalBoolean("isLeapMonth");
    record.recurrenceRaw = reader.string("recurrenceRaw");
    record.startDate = optionalDate(reader, "startDate");
    record.createdAt = Date(reader.number("createdAt"));
    record.dateTimeZoneID = reader.optionalString("dateTimeZoneID");
    record.displayUnit = DisplayUnit::fromJson(reader.value("displayUnit"), reader.pathOf("displayUnit"));
    record.displayStyle = DisplayStyle::fromJson(reader.value("displayStyle"), reader.pathOf("displayStyle"));
    record.pinned = reader.boolean("pinned");
    record.sortOrder = reader.number("sortOrder");
    record.symbol = reader.string("symbol");
    if (auto text = reader.optionalString("iconData")) {
        // Empty bytes are written as an empty text, which the strict decoder alone would refuse.
        auto bytes = text->empty() ? std::optional<std::string>(std::string()) : base64Decode(*text);
        // Text that is present but not valid Base64 fails the whole record; it is not treated as a
        // missing icon.
        if (!bytes) {
            throw json::DecodingError(json::DecodingError::Kind::dataCorrupted, reader.pathOf("iconData"),
                                      "invalid Base64 text");
        }
        record.iconData = std::move(bytes);
    }
    return record;
}

const json::Shape& WidgetEvent::jsonShape() {
    // Has to name each member that fromJson reads, because the archive is parsed with this shape
    // nested under its events.
    static const json::Shape shape = json::Shape::scalars(
        {"id", "name", "targetDate", "calendarKind", "lunarMonth", "lunarDay", "isLeapMonth", "recurrenceRaw",
         "startDate", "createdAt", "dateTimeZoneID", "displayUnit", "displayStyle", "pinned", "sortOrder", "symbol",
         "iconData"});
    return shape;
}

bool operator==(const WidgetEvent& a, const WidgetEvent& b) {
    // WidgetArchive::hasSameContent compares days through this, so a field left out here could
    // change without the archive counting as changed. Texts compare by canonical equivalence, but
    // icon data compares byte for byte.
    return a.id == b.id && unicode::canonicallyEqual(a.name, b.name) && a.targetDate == b.targetDate &&
           a.calendarKind == b.calendarKind && a.lunarMonth == b.lunarMonth && a.lunarDay == b.lunarDay &&
           a.isLeapMonth == b.isLeapMonth && unicode::canonicallyEqual(a.recurrenceRaw, b.recurrenceRaw) &&
           a.startDate == b.startDate && a.createdAt == b.createdAt && sameText(a.dateTimeZoneID, b.dateTimeZoneID) &&
           a.displayUnit == b.displayUnit && a.displayStyle == b.displayStyle && a.pinned == b.pinned &&
           a.sortOrder == b.sortOrder && unicode::canonicallyEqual(a.symbol, b.symbol) && a.iconData == b.iconData;
}

}  // namespace kelvo
