#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/Json.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Support/UUID.hpp"

namespace kelvo {

class Event;

// One day inside a backup document. It carries the day's stored strings unchecked; `validate()`
// is the gate every record passes before it may become a day (backup import, recovery, and the
// content of received sync payloads).
struct BackupEvent {
    UUID id;
    // Untrimmed, as stored.
    std::string name;
    // "solar" or "lunar".
    std::string calendarKind;
    Date targetDate;
    std::optional<std::int64_t> lunarMonth;
    std::optional<std::int64_t> lunarDay;
    std::optional<bool> isLeapMonth;
    // The repetition string; a monthly repetition is written in its qualified form.
    std::string recurrence;
    std::optional<Date> startDate;
    bool reminderEnabled = false;
    std::int64_t reminderHour = 0;
    std::int64_t reminderMinute = 0;
    std::int64_t reminderAdvanceDays = 0;
    std::string note;
    std::string displayUnit;
    std::string displayStyle;
    // Whether the day was the pinned one where the backup was made.
    bool pinned = false;
    // Written as 0 and not read back, but it must be finite.
    double sortOrder = 0;
    Date createdAt;
    // The custom icon's image bytes as standard Base64.
    std::optional<std::string> iconBase64;
    std::optional<std::string> presetIcon;
    std::optional<std::string> dateTimeZoneID;

    BackupEvent() = default;
    // The record of a day, as stored; plain "monthly" is written as "monthly:fixedDay".
    BackupEvent(const Event& event, std::optional<std::string> iconBase64, bool pinned, double sortOrder);

    // Throws the first failing rule as EventValidationError. A record without a zone of its own
    // has its dates read in `systemTimeZone`.
    void validate(const TimeZone& systemTimeZone) const;
    // The sentence that refuses a record of this name for an invalid field, quoting the name's start
    // safely.
    static std::string invalidFieldMessage(const std::string& name);
    // A new day made from the record (not stored anywhere), once it has passed `validate()`.
    Event makeEvent(std::optional<std::string> iconFile, const TimeZone& systemTimeZone) const;

    // Dates as ISO 8601 text in UTC at whole seconds. Throws json::EncodingError for a date that
    // has no such text.
    json::Value toJson() const;
    // The text of `toJson` added to `writer`, without building the value. Of several faults it may
    // throw for another one first (BackupFile::prettyText restores the order).
    void write(json::PrettyWriter& writer) const;
    static BackupEvent fromJson(const json::Value& value, const std::string& path = "");
    // The members `fromJson` reads.
    static const json::Shape& jsonShape();
};

}  // namespace kelvo
