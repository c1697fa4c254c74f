/*
 * Carries one day between an Event, a flat backup record and JSON. On export the record is built
 * from an Event and goes out as a JSON tree or straight to a writer. On import it is read from
 * JSON without judging its values, and becomes an Event only after validation has passed. Until
 * then its strings may name kinds, units or icons that do not exist. The tree, the writer, the
 * reader and the shape name the same members, so a new member has to be added to each of them.
 */
#include "KelvoCore/Sync/BackupEvent.hpp"

#include <cmath>
#include <string_view>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Dates/EventDateRange.hpp"
#include "KelvoCore/Model/EventValidationError.hpp"
#include "KelvoCore/Model/ReminderBounds.hpp"
#include "KelvoCore/Support/Base64.hpp"
#include "KelvoCore/Support/InternetDateTime.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Support/Unicode.hpp"

namespace kelvo {
namespace {

// Both text limits count user-perceived characters, not bytes, so an emoji built from several
// scalars counts once.
constexpr std::size_t maximumNameCharacters = 120;
constexpr std::size_t maximumNoteCharacters = 100'000;
// Measures the Base64 text, not the icon: 3,000,000 characters hold about 2,250,000 bytes.
constexpr std::size_t maximumIconBase64Bytes = 3'000'000;
// A record's name comes from outside: messages quote only its start, and never a character that
// could break or reorder the line it is shown in.
constexpr std::size_t quotedNameCharacters = 40;

// Bidirectional controls need their own test: Unicode classes them as format characters, which the
// category checks do not cover.
bool isUnsafeInMessage(UChar32 scalar) {
    const auto type = u_charType(scalar);
    return type == U_CONTROL_CHAR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR ||
           u_hasBinaryProperty(scalar, UCHAR_BIDI_CONTROL);
}

// Cuts at whole characters first, then goes through the scalars of that prefix. An unsafe or
// ill-formed one becomes a space, so a name with a line break between "a" and "b" is quoted as "a
// b".
std::string quotedName(const std::string& name) {
    const std::string prefix = unicode::characterPrefix(name, quotedNameCharacters);
    std::string quoted;
    // Replacing never lengthens the text, so the prefix and the three UTF-8 bytes of the ellipsis
    // fit without growing.
    quoted.reserve(prefix.size() + 3);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(prefix.data());
    const auto length = static_cast<std::int32_t>(prefix.size());
    for (std::int32_t index = 0; index < length;) {
        const std::int32_t start = index;
        UChar32 scalar = 0;
        // Moves `index` past one scalar, which is why the loop has no step of its own. The bytes
        // from `start` to `index` are then that scalar.
        U8_NEXT(bytes, index, length, scalar);
        // ICU reports ill-formed bytes as a negative value; testing that first keeps it out of the
        // property lookups.
        if (scalar < 0 || isUnsafeInMessage(scalar)) {
            quoted.push_back(' ');
        } else {
            quoted.append(prefix, static_cast<std::size_t>(start), static_cast<std::size_t>(index - start));
        }
    }
    // Asks the full name, not the prefix: a name of exactly 40 characters gets no ellipsis, one of
    // 41 does.
    if (unicode::hasMoreCharactersThan(name, quotedNameCharacters)) quoted += "…";
    return quoted;
}

[[noreturn]] void refuse(std::string_view message) {
    throw EventValidationError(message);
}

// The suffix has to begin with the closing quotation mark, since only the opening one is added
// here.
[[noreturn]] void refuseRecord(const std::string& name, const char* suffix) {
    refuse("备份中的「" + quotedName(name) + suffix);
}

// The checks that share the "invalid field" message; the repetition kind when they all pass.
std::optional<Recurrence> checkedFields(const BackupEvent& record) {
    const bool lunar = record.calendarKind == CalendarKind(CalendarKind::lunar).rawValue();
    if (!lunar && record.calendarKind != CalendarKind(CalendarKind::solar).rawValue()) return std::nullopt;
    // Gives only the kind of repetition. A weekday rule or solar term in the same string is
    // checked afterwards in `validate`, which has messages of its own for them.
    const auto recurrence = Recurrence::decode(record.recurrence);
    if (!recurrence) return std::nullopt;
    if (!DisplayUnit::fromRawValue(record.displayUnit) || !DisplayStyle::fromRawValue(record.displayStyle)) {
        return std::nullopt;
    }
    // A name made only of whitespace counts as missing; the name itself is not trimmed.
    if (unicode::trimming(record.name, unicode::WhitespaceSet::whitespacesAndNewlines).empty()) return std::nullopt;
    if (unicode::hasMoreCharactersThan(record.name, maximumNameCharacters)) return std::nullopt;
    if (unicode::hasMoreCharactersThan(record.note, maximumNoteCharacters)) return std::nullopt;
    // NaN and infinities are stopped here, before the later checks work out calendar days from the
    // dates.
    if (!std::isfinite(record.sortOrder) || !record.targetDate.isFinite() || !record.createdAt.isFinite()) {
        return std::nullopt;
    }
    if (record.startDate && !record.startDate->isFinite()) return std::nullopt;
    if (!ReminderBounds::contains(record.reminderHour, record.reminderMinute, record.reminderAdvanceDays)) {
        return std::nullopt;
    }
    // The two calendars exclude each other's repetitions: a lunar day needs one that is available
    // to it, and a solar day may not repeat by the lunar year.
    if (lunar ? !recurrence->availableForLunar() : *recurrence == Recurrence::lunarYearly) return std::nullopt;
    return recurrence;
}

// The length is tested first so that an oversized text is never decoded. Text that decodes to no
// bytes is refused as well.
bool isValidIcon(const std::string& text) {
    if (text.size() > maximumIconBase64Bytes) return false;
    const auto bytes = base64Decode(text);
    return bytes && !bytes->empty();
}

// Absence is accepted, but a member that is there must hold a readable date.
std::optional<Date> optionalDate(const json::ObjectReader& reader, std::string_view key) {
    const json::Value* member = reader.optionalValue(key);
    if (!member) return std::nullopt;
    return json::readInternetDateTime(*member, reader.pathOf(key));
}

Date requiredDate(const json::ObjectReader& reader, std::string_view key) {
    return json::readInternetDateTime(reader.value(key), reader.pathOf(key));
}

// An absent value leaves the member out instead of writing null; `writeOptional` does the same for
// the streamed form.
template <typename T>
void putOptional(json::Value& object, const char* key, const std::optional<T>& value) {
    if (value) object[key] = *value;
}

// A stored day's creation time was never checked against the years a backup holds: the person
// needs to learn which day cannot be exported.
void requireExportableCreation(const BackupEvent& record) {
    // A date that is not finite passes this check and is left to the conversion that follows.
    if (record.createdAt.isFinite() && !hasCommonEraInternetDateTimeText(record.createdAt)) {
        refuse("「" + quotedName(record.name) + "」的创建时间不在公元 1 年至 9999 年之间，无法导出备份");
    }
}

// The characters are held in a local so that the view given to the writer stays valid during the
// call.
void writeDate(json::PrettyWriter& writer, std::string_view key, Date date) {
    writer.key(key);
    const auto text = json::internetDateTimeValueCharacters(date);
    writer.string({text.data(), text.size()});
}

void writeScalar(json::PrettyWriter& writer, const std::string& value) {
    writer.string(value);
}

void writeScalar(json::PrettyWriter& writer, std::int64_t value) {
    writer.integer(value);
}

// Without this overload a bool would convert to the integer one and be written as a number. The
// overloads must stand above `writeOptional`, because for these types a template finds only
// functions declared before it.
void writeScalar(json::PrettyWriter& writer, bool value) {
    writer.boolean(value);
}

// The type inside the optional picks the `writeScalar` overload, so text, integers and booleans
// share this one path.
template <typename T>
void writeOptional(json::PrettyWriter& writer, std::string_view key, const std::optional<T>& value) {
    if (!value) return;
    writer.key(key);
    writeScalar(writer, *value);
}

}  // namespace

// Takes the event's raw strings over without checking them. A monthly event gives its policy's
// string instead of its own, so that the month-end policy survives in the record. The icon's
// content, the pinning and the sort order are handed in by the caller. Inside the parentheses the
// names mean the parameters, not the members.
BackupEvent::BackupEvent(const Event& event, std::optional<std::string> iconBase64, bool pinned, double sortOrder)
    : id(event.id()),
      name(event.name()),
      calendarKind(event.calendarKindRaw()),
      targetDate(event.targetDate()),
      lunarMonth(event.lunarMonth()),
      lunarDay(event.lunarDay()),
      isLeapMonth(event.isLeapMonth()),
      recurrence(event.recurrence() == Recurrence::monthly ? std::string(event.monthlyPolicy().recurrenceRaw())
                                                           : event.recurrenceRaw()),
      startDate(event.startDate()),
      reminderEnabled(event.reminderEnabled()),
      reminderHour(event.reminderHour()),
      reminderMinute(event.reminderMinute()),
      reminderAdvanceDays(event.reminderAdvanceDays()),
      note(event.note()),
      displayUnit(event.displayUnitRaw()),
      displayStyle(event.displayStyleRaw()),
      pinned(pinned),
      sortOrder(sortOrder),
      createdAt(event.createdAt()),
      iconBase64(std::move(iconBase64)),
      presetIcon(event.presetIconRaw()),
      dateTimeZoneID(event.dateTimeZoneID()) {}

// Gives the same text as the first refusal in `validate`, but returns it instead of throwing.
std::string BackupEvent::invalidFieldMessage(const std::string& name) {
    return "备份中的「" + quotedName(name) + "」包含无效字段";
}

// Stops at the first fault. The field checks must come first: what follows relies on a known
// calendar kind, a decoded repetition and finite dates.
void BackupEvent::validate(const TimeZone& systemTimeZone) const {
    const auto recurrenceKind = checkedFields(*this);
    if (!recurrenceKind) refuseRecord(name, "」包含无效字段");
    // The kind alone does not prove that the rule in the string can be read, so the whole string
    // is parsed again here, and likewise for the solar term below.
    if (*recurrenceKind == Recurrence::yearlyWeekday && !YearlyWeekdayRule::fromRawValue(recurrence)) {
        refuseRecord(name, "」缺少有效的星期规则");
    }
    if (*recurrenceKind == Recurrence::solarTerm && !SolarTerm::fromRecurrenceRaw(recurrence)) {
        refuseRecord(name, "」缺少有效节气规则");
    }
    const bool lunar = calendarKind == CalendarKind(CalendarKind::lunar).rawValue();
    // The presence tests come before the values are read. Month 12 day 30 passes whether or not
    // that month has 30 days in a given year; a solar record is not checked for its lunar members.
    if (lunar && (!lunarMonth || !lunarDay || *lunarMonth < 1 || *lunarMonth > 12 || *lunarDay < 1 || *lunarDay > 30)) {
        refuseRecord(name, "」缺少合法农历日期");
    }
    std::optional<TimeZone> namedZone;
    if (dateTimeZoneID) {
        namedZone = TimeZone::named(*dateTimeZoneID);
        // An unknown zone refuses the record instead of falling back to the system's, where the
        // same instant could fall on another day.
        if (!namedZone) refuse("备份中的日期时区无效");
    }
    // A record without a zone is judged in the system's zone, so near midnight its day can depend
    // on the device.
    const TimeZone zone = namedZone ? *namedZone : systemTimeZone;
    // Also refuses dates before year 1, which the one range message does not name. The creation
    // time is no day of the zone, but a backup must be able to write it and read it back.
    if (!EventDateRange::contains(targetDate, zone) || (startDate && !EventDateRange::contains(*startDate, zone)) ||
        !hasCommonEraInternetDateTimeText(createdAt)) {
        refuse(EventDateRange::message);
    }
    // Compares the full string, since the kind does not tell the monthly policies apart. 31
    // January passes and 30 January does not, both read in `zone`.
    if (recurrence == MonthlyPolicy(MonthlyPolicy::monthEnd).recurrenceRaw() &&
        (lunar || !MonthlyPolicy::isLastDay(targetDate, zone))) {
        refuse("每月最后一天策略的起算日期必须为公历当月最后一天");
    }
    if (recurrence == LeapDayPolicy(LeapDayPolicy::februaryEnd).recurrenceRaw()) {
        // Only 29 February will do: 29 February 2024 passes, while 28 February 2023 is refused
        // although it ends its month.
        const DateComponents day = DateEngine::gregorianCalendar(zone).components(targetDate);
        if (lunar || day.month != 2 || day.day != 29) refuse("每年 2 月末策略仅适用于公历 2 月 29 日");
    }
    if (presetIcon && !EventIcon::fromRawValue(*presetIcon)) refuse("备份中的预设图标无效");
    // Stands last, so the icon is decoded only for a record that has passed the other checks.
    if (iconBase64 && !isValidIcon(*iconBase64)) refuse("备份中的图标无效或过大");
}

// The event gets the caller's `iconFile`. The record's `iconBase64`, `pinned` and `sortOrder` are
// not carried over, so a caller that needs them has to take them from the record.
Event BackupEvent::makeEvent(std::optional<std::string> iconFile, const TimeZone& systemTimeZone) const {
    // Must run first: the raw values below are dereferenced without a test, which is undefined for
    // one that names nothing.
    validate(systemTimeZone);
    Event event({
        .id = id,
        .name = name,
        .calendarKind = *CalendarKind::fromRawValue(calendarKind),
        .targetDate = targetDate,
        .lunarMonth = lunarMonth,
        .lunarDay = lunarDay,
        .isLeapMonth = isLeapMonth,
        .recurrence = *Recurrence::decode(recurrence),
        .startDate = startDate,
        .reminderEnabled = reminderEnabled,
        .reminderHour = reminderHour,
        .reminderMinute = reminderMinute,
        .reminderAdvanceDays = reminderAdvanceDays,
        .note = note,
        .iconFile = std::move(iconFile),
        .presetIcon = presetIcon ? EventIcon::fromRawValue(*presetIcon) : std::nullopt,
        .dateTimeZoneID = dateTimeZoneID,
        .displayUnit = *DisplayUnit::fromRawValue(displayUnit),
        .displayStyle = *DisplayStyle::fromRawValue(displayStyle),
        .createdAt = createdAt,
        .deletedAt = std::nullopt,
    });
    // Keeps the parameter folded into the repetition string (policy, weekday rule, term).
    event.setRecurrenceRaw(recurrence);
    return event;
}

// Builds the record as a tree of values. Optional members that are absent do not appear in it.
json::Value BackupEvent::toJson() const {
    json::Value object = json::Value::object();
    object["id"] = id.uuidString();
    object["name"] = name;
    object["calendarKind"] = calendarKind;
    object["targetDate"] = json::internetDateTimeValue(targetDate);
    putOptional(object, "lunarMonth", lunarMonth);
    putOptional(object, "lunarDay", lunarDay);
    putOptional(object, "isLeapMonth", isLeapMonth);
    object["recurrence"] = recurrence;
    if (startDate) object["startDate"] = json::internetDateTimeValue(*startDate);
    object["reminderEnabled"] = reminderEnabled;
    object["reminderHour"] = reminderHour;
    object["reminderMinute"] = reminderMinute;
    object["reminderAdvanceDays"] = reminderAdvanceDays;
    object["note"] = note;
    object["displayUnit"] = displayUnit;
    object["displayStyle"] = displayStyle;
    object["pinned"] = pinned;
    object["sortOrder"] = sortOrder;
    // Comes before the conversion so that a year outside the range is reported with the day's
    // name.
    requireExportableCreation(*this);
    object["createdAt"] = json::internetDateTimeValue(createdAt);
    putOptional(object, "iconBase64", iconBase64);
    putOptional(object, "presetIcon", presetIcon);
    putOptional(object, "dateTimeZoneID", dateTimeZoneID);
    return object;
}

// Streams the record without building the tree. The writer gets the keys in the order of these
// calls, so a new member belongs at its alphabetical place: "id" before "isLeapMonth", "lunarDay"
// before "lunarMonth".
void BackupEvent::write(json::PrettyWriter& writer) const {
    // The members of `toJson` in key order.
    writer.beginObject();
    writer.key("calendarKind");
    writer.string(calendarKind);
    // The object is already open at this point, so when this throws the writer is left with an
    // unfinished document that cannot be used.
    requireExportableCreation(*this);
    writeDate(writer, "createdAt", createdAt);
    writeOptional(writer, "dateTimeZoneID", dateTimeZoneID);
    writer.key("displayStyle");
    writer.string(displayStyle);
    writer.key("displayUnit");
    writer.string(displayUnit);
    writeOptional(writer, "iconBase64", iconBase64);
    writer.key("id");
    const auto idText = id.characters();
    writer.string({idText.data(), idText.size()});
    writeOptional(writer, "isLeapMonth", isLeapMonth);
    writeOptional(writer, "lunarDay", lunarDay);
    writeOptional(writer, "lunarMonth", lunarMonth);
    writer.key("name");
    writer.string(name);
    writer.key("note");
    writer.string(note);
    writer.key("pinned");
    writer.boolean(pinned);
    writeOptional(writer, "presetIcon", presetIcon);
    writer.key("recurrence");
    writer.string(recurrence);
    writer.key("reminderAdvanceDays");
    writer.integer(reminderAdvanceDays);
    writer.key("reminderEnabled");
    writer.boolean(reminderEnabled);
    writer.key("reminderHour");
    writer.integer(reminderHour);
    writer.key("reminderMinute");
    writer.integer(reminderMinute);
    writer.key("sortOrder");
    writer.number(sortOrder);
    if (startDate) writeDate(writer, "startDate", *startDate);
    writeDate(writer, "targetDate", targetDate);
    writer.endObject();
}

// Checks that the members can be read as their types, not that their values make sense: a lunar
// month of 13 is read here and refused later by `validate`.
BackupEvent BackupEvent::fromJson(const json::Value& value, const std::string& path) {
    const json::ObjectReader reader(value, path);
    BackupEvent record;
    record.id = reader.uuid("id");
    record.name = reader.string("name");
    record.calendarKind = reader.string("calendarKind");
    record.targetDate = requiredDate(reader, "targetDate");
    record.lunarMonth = reader.optionalInteger<std::int64_t>("lunarMonth");
    record.lunarDay = reader.optionalInteger<std::int64_t>("lunarDay");
    record.isLeapMonth = reader.optionalBoolean("isLeapMonth");
    record.recurrence = reader.string("recurrence");
    record.startDate = optionalDate(reader, "startDate");
    record.reminderEnabled = reader.boolean("reminderEnabled");
    record.reminderHour = reader.integer<std::int64_t>("reminderHour");
    record.reminderMinute = reader.integer<std::int64_t>("reminderMinute");
    record.reminderAdvanceDays = reader.integer<std::int64_t>("reminderAdvanceDays");
    record.note = reader.string("note");
    record.displayUnit = reader.string("displayUnit");
    record.displayStyle = reader.string("displayStyle");
    record.pinned = reader.boolean("pinned");
    record.sortOrder = reader.number("sortOrder");
    record.createdAt = requiredDate(reader, "createdAt");
    record.iconBase64 = reader.optionalString("iconBase64");
    record.presetIcon = reader.optionalString("presetIcon");
    record.dateTimeZoneID = reader.optionalString("dateTimeZoneID");
    return record;
}

// Has to list each member that `fromJson` reads, because the parser uses it to decide which
// members are built. It is made once, on the first call, and the reference stays valid afterwards.
const json::Shape& BackupEvent::jsonShape() {
    static const json::Shape shape = json::Shape::scalars(
        {"id", "name", "calendarKind", "targetDate", "lunarMonth", "lunarDay", "isLeapMonth", "recurrence",
         "startDate", "reminderEnabled", "reminderHour", "reminderMinute", "reminderAdvanceDays", "note",
         "displayUnit", "displayStyle", "pinned", "sortOrder", "createdAt", "iconBase64", "presetIcon",
         "dateTimeZoneID"});
    return shape;
}

}  // namespace kelvo
