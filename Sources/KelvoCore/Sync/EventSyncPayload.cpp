/*
 * Builds the content of one day that travels between computers, writes it as JSON bytes and reads
 * it back. A payload is copied from an Event in one pass; encode then goes through toJson, while
 * decode bounds the size, parses and hands the value to fromJson. Comparison works on two payloads
 * in memory, never on their bytes. Reading checks JSON types but not meaning, so validate has to
 * run before received values are relied on. The members are listed by hand in toJson, fromJson,
 * jsonShape and operator==, and these lists have to change together.
 */
#include "KelvoCore/Sync/EventSyncPayload.hpp"

#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Support/Digest.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Support/Unicode.hpp"

namespace kelvo {
namespace {

// Two spellings of one rule. sameContent rewrites the first to the second before it compares.
constexpr std::string_view plainMonthly = "monthly";
constexpr std::string_view fixedDayMonthly = "monthly:fixedDay";

// An accented letter stored as one code point equals the same letter stored as base plus combining
// mark, which a plain string comparison would call different.
bool textEqual(const std::string& a, const std::string& b) {
    return unicode::canonicallyEqual(a, b);
}

// Absent and empty are different here. Once the first test has passed, both sides are set or both
// are absent, so looking at `a` alone is enough before reading through `b`.
bool textEqual(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || unicode::canonicallyEqual(*a, *b);
}

// fromJson passes this number straight to Date's constructor, so writing and reading have to keep
// the same reference point.
double seconds(Date date) {
    return date.timeIntervalSinceReferenceDate();
}

// The test is for presence, not for truth: an isLeapMonth of false or a lunarDay of 0 is still
// written, and only an absent value leaves its key out.
template <typename T>
void putOptional(json::Value& object, const char* key, const std::optional<T>& value) {
    if (value) object[key] = *value;
}

// As a non-template, this overload wins over the template above for an optional Date, so dates
// reach the JSON as seconds.
void putOptional(json::Value& object, const char* key, const std::optional<Date>& value) {
    if (value) object[key] = seconds(*value);
}

// A number of 0 is a real instant and gives a date; only a missing number gives an absent one.
std::optional<Date> optionalDate(const json::ObjectReader& reader, std::string_view key) {
    const auto number = reader.optionalNumber(key);
    if (!number) return std::nullopt;
    return Date(*number);
}

// The oldest format that carries the day's rule: 6 for lunar days, 4 for monthly days, 3 for
// solar days that repeat yearly on 29 February, 2 for every other day.
std::int64_t formatVersionOf(const Event& event, const TimeZone& systemTimeZone) {
    const Recurrence recurrence = event.recurrence();
    // Asked before the repetition, so a lunar day that repeats monthly gets 6 and not 4.
    if (event.calendarKind() == CalendarKind::lunar) return 6;
    if (recurrence == Recurrence::monthly) return 4;
    // A zone name that is not known falls back to the system zone, just like no name. The zone
    // matters because it decides the calendar day: 20:00 UTC on 28 February 2024 is already 04:00
    // on 29 February eight hours further east, so a yearly day at that instant gets 3 there and 2
    // in UTC.
    const TimeZone zone = event.dateTimeZoneID() ? TimeZone::named(*event.dateTimeZoneID()).value_or(systemTimeZone)
                                                 : systemTimeZone;
    const DateComponents day = DateEngine::gregorianCalendar(zone).components(event.targetDate());
    if (recurrence == Recurrence::yearly && day.month == 2 && day.day == 29) return 3;
    return 2;
}

}  // namespace

// Copies the stored values as they are, except for a monthly repetition, whose text comes from
// monthlyPolicy. `purged` is the caller's decision and is not read from the day.
EventSyncPayload::EventSyncPayload(const Event& event, bool purged, const TimeZone& systemTimeZone)
    : formatVersion(formatVersionOf(event, systemTimeZone)),
      id(event.id()),
      name(event.name()),
      calendarKindRaw(event.calendarKindRaw()),
      targetDate(event.targetDate()),
      lunarMonth(event.lunarMonth()),
      lunarDay(event.lunarDay()),
      isLeapMonth(event.isLeapMonth()),
      recurrenceRaw(event.recurrence() == Recurrence::monthly ? std::string(event.monthlyPolicy().recurrenceRaw())
                                                              : event.recurrenceRaw()),
      startDate(event.startDate()),
      reminderEnabled(event.reminderEnabled()),
      reminderHour(event.reminderHour()),
      reminderMinute(event.reminderMinute()),
      reminderAdvanceDays(event.reminderAdvanceDays()),
      note(event.note()),
      iconFile(event.iconFile()),
      presetIconRaw(event.presetIconRaw()),
      dateTimeZoneID(event.dateTimeZoneID()),
      displayUnitRaw(event.displayUnitRaw()),
      displayStyleRaw(event.displayStyleRaw()),
      createdAt(event.createdAt()),
      deletedAt(event.deletedAt()),
      purged(purged) {
    // Zero bytes are an image too: only a day without image data has no digest.
    if (event.iconImageData()) iconImageHash = imageHash(*event.iconImageData());
}

// A calendar kind that is not recognised is read as solar, so unknown received text still gives
// dates. The zone name is passed as a view into this payload's string, so the result must not
// outlive the payload or a change of that field.
EventDates EventSyncPayload::dates() const {
    return EventDates{
        .calendarKind = CalendarKind::fromRawValue(calendarKindRaw) == CalendarKind::lunar ? CalendarKind::lunar
                                                                                           : CalendarKind::solar,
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

std::optional<Schedule> EventSyncPayload::schedule(const TimeZone& timeZone) const {
    return dates().schedule(timeZone);
}

// validate accepts only this form and sameContent relies on equal images having equal text, so the
// digest's length and letter case must not change. Empty input still gives a full digest.
std::string EventSyncPayload::imageHash(std::string_view bytes) {
    return sha256Hex(bytes);
}

// Puts in whatever the fields hold, without range checks. Each optional field has to go through
// putOptional here and through an optional reader in fromJson, or a payload without it could not
// be read back.
json::Value EventSyncPayload::toJson() const {
    json::Value object = json::Value::object();
    putOptional(object, "formatVersion", formatVersion);
    object["id"] = id.uuidString();
    object["name"] = name;
    object["calendarKindRaw"] = calendarKindRaw;
    object["targetDate"] = seconds(targetDate);
    putOptional(object, "lunarMonth", lunarMonth);
    putOptional(object, "lunarDay", lunarDay);
    putOptional(object, "isLeapMonth", isLeapMonth);
    object["recurrenceRaw"] = recurrenceRaw;
    putOptional(object, "startDate", startDate);
    object["reminderEnabled"] = reminderEnabled;
    object["reminderHour"] = reminderHour;
    object["reminderMinute"] = reminderMinute;
    object["reminderAdvanceDays"] = reminderAdvanceDays;
    object["note"] = note;
    putOptional(object, "iconFile", iconFile);
    putOptional(object, "presetIconRaw", presetIconRaw);
    putOptional(object, "dateTimeZoneID", dateTimeZoneID);
    object["displayUnitRaw"] = displayUnitRaw;
    object["displayStyleRaw"] = displayStyleRaw;
    object["createdAt"] = seconds(createdAt);
    putOptional(object, "deletedAt", deletedAt);
    object["purged"] = purged;
    putOptional(object, "iconImageHash", iconImageHash);
    return object;
}

// The choice of reader is the rule for each member: those read with an optional reader may be
// missing, while a missing one of the others fails the whole payload. Values are taken as they
// stand, so a reminderHour of 99 passes here.
EventSyncPayload EventSyncPayload::fromJson(const json::Value& value, const std::string& path) {
    const json::ObjectReader reader(value, path);
    EventSyncPayload payload;
    payload.formatVersion = reader.optionalInteger<std::int64_t>("formatVersion");
    payload.id = reader.uuid("id");
    payload.name = reader.string("name");
    payload.calendarKindRaw = reader.string("calendarKindRaw");
    payload.targetDate = Date(reader.number("targetDate"));
    payload.lunarMonth = reader.optionalInteger<std::int64_t>("lunarMonth");
    payload.lunarDay = reader.optionalInteger<std::int64_t>("lunarDay");
    payload.isLeapMonth = reader.optionalBoolean("isLeapMonth");
    payload.recurrenceRaw = reader.string("recurrenceRaw");
    payload.startDate = optionalDate(reader, "startDate");
    payload.reminderEnabled = reader.boolean("reminderEnabled");
    payload.reminderHour = reader.integer<std::int64_t>("reminderHour");
    payload.reminderMinute = reader.integer<std::int64_t>("reminderMinute");
    payload.reminderAdvanceDays = reader.integer<std::int64_t>("reminderAdvanceDays");
    payload.note = reader.string("note");
    payload.iconFile = reader.optionalString("iconFile");
    payload.presetIconRaw = reader.optionalString("presetIconRaw");
    payload.dateTimeZoneID = reader.optionalString("dateTimeZoneID");
    payload.displayUnitRaw = reader.string("displayUnitRaw");
    payload.displayStyleRaw = reader.string("displayStyleRaw");
    payload.createdAt = Date(reader.number("createdAt"));
    payload.deletedAt = optionalDate(reader, "deletedAt");
    payload.purged = reader.boolean("purged");
    payload.iconImageHash = reader.optionalString("iconImageHash");
    return payload;
}

std::string EventSyncPayload::encode(const EventSyncPayload& payload) {
    return json::writeCompact(payload.toJson(), true);
}

EventSyncPayload EventSyncPayload::decode(std::string_view bytes) {
    // Exactly 1,048,576 bytes are still accepted; one more is refused before any parsing work is
    // done.
    if (bytes.size() > maxBytes) {
        throw json::DecodingError(json::DecodingError::Kind::dataCorrupted, "", "payload larger than 1 MiB");
    }
    return fromJson(json::parse(bytes, jsonShape(), 4 * maxBytes));
}

// Built once, on first use, and shared by later calls. A member that fromJson reads but this list
// lacks would never be built: a required one would make decoding fail, an optional one would
// silently read as absent.
const json::Shape& EventSyncPayload::jsonShape() {
    static const json::Shape shape = json::Shape::scalars(
        {"formatVersion", "id", "name", "calendarKindRaw", "targetDate", "lunarMonth", "lunarDay", "isLeapMonth",
         "recurrenceRaw", "startDate", "reminderEnabled", "reminderHour", "reminderMinute", "reminderAdvanceDays",
         "note", "iconFile", "presetIconRaw", "dateTimeZoneID", "displayUnitRaw", "displayStyleRaw", "createdAt",
         "deletedAt", "purged", "iconImageHash"});
    return shape;
}

// Compares field by field because the texts need textEqual, so a new field has to be added by hand
// or payloads differing only in it count as equal, in sameContent too. An instant that is not a
// number makes a payload unequal even to itself.
bool operator==(const EventSyncPayload& a, const EventSyncPayload& b) {
    return a.formatVersion == b.formatVersion && a.id == b.id && textEqual(a.name, b.name) &&
           textEqual(a.calendarKindRaw, b.calendarKindRaw) && a.targetDate == b.targetDate &&
           a.lunarMonth == b.lunarMonth && a.lunarDay == b.lunarDay && a.isLeapMonth == b.isLeapMonth &&
           textEqual(a.recurrenceRaw, b.recurrenceRaw) && a.startDate == b.startDate &&
           a.reminderEnabled == b.reminderEnabled && a.reminderHour == b.reminderHour &&
           a.reminderMinute == b.reminderMinute && a.reminderAdvanceDays == b.reminderAdvanceDays &&
           textEqual(a.note, b.note) && textEqual(a.iconFile, b.iconFile) &&
           textEqual(a.presetIconRaw, b.presetIconRaw) && textEqual(a.dateTimeZoneID, b.dateTimeZoneID) &&
           textEqual(a.displayUnitRaw, b.displayUnitRaw) && textEqual(a.displayStyleRaw, b.displayStyleRaw) &&
           a.createdAt == b.createdAt && a.deletedAt == b.deletedAt && a.purged == b.purged &&
           textEqual(a.iconImageHash, b.iconImageHash);
}

// Levels the differences on two copies and leaves the comparison to operator==, so neither payload
// is changed and any field not mentioned here still counts.
bool EventSyncPayload::sameContent(const EventSyncPayload& other) const {
    EventSyncPayload mine = *this;
    EventSyncPayload theirs = other;
    mine.formatVersion.reset();
    theirs.formatVersion.reset();
    for (EventSyncPayload* copy : {&mine, &theirs}) {
        // Only the plain spelling is rewritten. Any other monthly text stays as it is and remains
        // a real difference.
        if (copy->recurrenceRaw == plainMonthly) copy->recurrenceRaw = fixedDayMonthly;
    }
    // The digest names the image; the file name it was kept under does not count.
    if (mine.iconImageHash && theirs.iconImageHash) {
        // With a digest on one side only, the file names stay, but the result is already unequal
        // because an absent digest never equals a present one.
        mine.iconFile.reset();
        theirs.iconFile.reset();
    }
    return mine == theirs;
}

}  // namespace kelvo
