#pragma once

#include <optional>
#include <ostream>

#include "KelvoCore/Support/UUID.hpp"
#include "KelvoCore/Sync/BackupEvent.hpp"
#include "KelvoCore/Sync/EventSyncPayload.hpp"

namespace kelvo {

// Failure messages show ids as text and payloads as JSON.
inline void PrintTo(const UUID& id, std::ostream* stream) { *stream << id.uuidString(); }
inline void PrintTo(const EventSyncPayload& payload, std::ostream* stream) {
    *stream << payload.toJson().dump(-1, ' ', false, json::Value::error_handler_t::replace);
}

}  // namespace kelvo

namespace kelvo::testing {

inline UUID uuid(const char* text) { return *UUID::parse(text); }

// The payload of a plain solar day that does not repeat: every required field set, no optional one.
inline EventSyncPayload plainPayload() {
    EventSyncPayload payload;
    payload.formatVersion = 2;
    payload.id = uuid("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    payload.name = "生日";
    payload.calendarKindRaw = "solar";
    payload.targetDate = Date(757382400);
    payload.recurrenceRaw = "none";
    payload.reminderEnabled = false;
    payload.reminderHour = 9;
    payload.reminderMinute = 0;
    payload.reminderAdvanceDays = 0;
    payload.note = "";
    payload.displayUnitRaw = "day";
    payload.displayStyleRaw = "text";
    payload.createdAt = Date(757000000);
    payload.purged = false;
    return payload;
}

// The backup record of a plain solar day that does not repeat, dated at midnight of 1 May 2024 in
// Shanghai, its own zone: every required field set, no other optional one.
inline BackupEvent plainRecord() {
    BackupEvent record;
    record.id = uuid("3B1F8E2A-6C4D-4F5E-9A8B-7C6D5E4F3A2B");
    record.name = "生日";
    record.calendarKind = "solar";
    record.targetDate = Date::fromSecondsSince1970(1714492800);  // 2024-05-01 00:00 +08:00
    record.recurrence = "none";
    record.reminderEnabled = false;
    record.reminderHour = 9;
    record.reminderMinute = 0;
    record.reminderAdvanceDays = 0;
    record.note = "";
    record.displayUnit = "day";
    record.displayStyle = "text";
    record.pinned = false;
    record.sortOrder = 0;
    record.createdAt = Date::fromSecondsSince1970(1700000000);
    record.dateTimeZoneID = "Asia/Shanghai";
    return record;
}

}  // namespace kelvo::testing
