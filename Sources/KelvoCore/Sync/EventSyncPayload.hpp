#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "KelvoCore/Dates/EventDates.hpp"
#include "KelvoCore/Dates/Schedule.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/Json.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Support/UUID.hpp"

namespace kelvo {

class Event;

// The versioned content of one day as it travels between computers: the body of every revision
// and of every day row of the full sync archive. Its JSON form is fixed byte for byte (sorted
// keys, compact, "/" escaped, absent optionals left out), so that equal payloads encode alike.
//
// The raw fields hold whatever was stored or received; decoding checks only the JSON types.
struct EventSyncPayload {
    // A payload carries no image bytes, only their digest, so a real one is a few kilobytes; this
    // bounds what a hostile revision can make the reader build.
    static constexpr std::size_t maxBytes = 1024 * 1024;

    // Format of the payload: 2, 3, 4 or 6 when built from a day; a received one may carry none.
    std::optional<std::int64_t> formatVersion;
    UUID id;
    std::string name;
    std::string calendarKindRaw;
    Date targetDate;
    std::optional<std::int64_t> lunarMonth;
    std::optional<std::int64_t> lunarDay;
    std::optional<bool> isLeapMonth;
    // Built from a day, a monthly repetition is always qualified ("monthly:fixedDay").
    std::string recurrenceRaw;
    std::optional<Date> startDate;
    bool reminderEnabled = false;
    std::int64_t reminderHour = 0;
    std::int64_t reminderMinute = 0;
    std::int64_t reminderAdvanceDays = 0;
    std::string note;
    // The custom icon's file name on the writing computer.
    std::optional<std::string> iconFile;
    std::optional<std::string> presetIconRaw;
    std::optional<std::string> dateTimeZoneID;
    std::string displayUnitRaw;
    std::string displayStyleRaw;
    Date createdAt;
    std::optional<Date> deletedAt;
    // Set only in the tombstone of a day deleted for good.
    bool purged = false;
    // `imageHash` of the day's image bytes; absent when the day has none.
    std::optional<std::string> iconImageHash;

    // Every field empty or zero; the holder fills them in.
    EventSyncPayload() = default;
    // The day's current state. The format version reads a zone-less day's date in
    // `systemTimeZone`.
    EventSyncPayload(const Event& event, bool purged, const TimeZone& systemTimeZone);

    // The date fields, read as the day reads its own (see Event).
    EventDates dates() const;
    // The repetition read in `timeZone`; absent where the day would have none.
    std::optional<Schedule> schedule(const TimeZone& timeZone) const;

    // SHA-256 of the bytes as 64 lower-case hexadecimal digits: the system's text digest of bytes.
    static std::string imageHash(std::string_view bytes);

    json::Value toJson() const;
    // Any JSON failure of a field fails the whole payload with json::DecodingError.
    static EventSyncPayload fromJson(const json::Value& value, const std::string& path = "");
    // The members `fromJson` reads.
    static const json::Shape& jsonShape();

    // The compact JSON bytes; the same payload always gives the same bytes. Throws
    // json::EncodingError for an instant that is not finite (or text that is not UTF-8).
    static std::string encode(const EventSyncPayload& payload);
    // Reads without validating; received payloads are validated before use. More than `maxBytes`
    // bytes fail with json::DecodingError before parsing, and members it does not read are
    // never built.
    static EventSyncPayload decode(std::string_view bytes);

    // Every field equal: instants as exact doubles, texts by canonical equivalence.
    friend bool operator==(const EventSyncPayload& a, const EventSyncPayload& b);

    // Equal once differences without meaning are set aside: the format version, plain "monthly"
    // against "monthly:fixedDay", and the icon's file name when both name their image by hash.
    bool sameContent(const EventSyncPayload& other) const;

    // Checks a received payload before its content is trusted: a format this version reads, the
    // expected day (when `eventID` is given), finite dates, and, unless it is a tombstone, the
    // rules of a backup record (see BackupEvent::validate) and a well-formed image digest. Throws
    // EventValidationError.
    void validate(const std::optional<UUID>& eventID, const TimeZone& systemTimeZone) const;

    // The tombstone of a day deleted for good: only the id and the trash date survive, every other
    // field holds a new day's default, created at `now`.
    EventSyncPayload redacted(Date now) const;
};

}  // namespace kelvo
