/*
 * Decides whether a received payload may be used, and makes the payload that stands for a day
 * deleted for good. validate checks format and identity first, then the dates, lets a tombstone go
 * at that point, and rebuilds anything else as a temporary day to be judged by the rules of a
 * backup record. Neither method changes the payload. What redacted returns passes validate as long
 * as the trash date and `now` are finite.
 */
#include <algorithm>

#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Model/EventValidationError.hpp"
#include "KelvoCore/Sync/BackupEvent.hpp"
#include "KelvoCore/Sync/EventSyncPayload.hpp"

namespace kelvo {
namespace {

constexpr std::int64_t oldestReadableFormat = 1;
// Both bounds are inclusive. This has to rise with the highest number formatVersionOf can give, or
// a computer would refuse payloads it wrote itself.
constexpr std::int64_t newestReadableFormat = 6;

// One message for a newer format and for a payload of another day: either way this version can
// only keep the raw data.
[[noreturn]] void refuseAsNewer() {
    throw EventValidationError("此修订需要更新版本的Kelvo，暂时只能保留原始数据。");
}

// Upper-case digits are refused because imageHash writes lower case and digests are compared as
// text.
bool isLowerHexDigest(const std::string& text) {
    return text.size() == 64 &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The day the payload describes, detached from any store, without icon file, image or trash date.
Event detachedDay(const EventSyncPayload& payload) {
    Event day(payload.id, payload.createdAt);
    day.setName(payload.name);
    day.setCalendarKindRaw(payload.calendarKindRaw);
    day.setTargetDate(payload.targetDate);
    day.setLunarMonth(payload.lunarMonth);
    day.setLunarDay(payload.lunarDay);
    day.setIsLeapMonth(payload.isLeapMonth);
    day.setRecurrenceRaw(payload.recurrenceRaw);
    day.setStartDate(payload.startDate);
    day.setReminderEnabled(payload.reminderEnabled);
    day.setReminderHour(payload.reminderHour);
    day.setReminderMinute(payload.reminderMinute);
    day.setReminderAdvanceDays(payload.reminderAdvanceDays);
    day.setNote(payload.note);
    day.setPresetIconRaw(payload.presetIconRaw);
    day.setDateTimeZoneID(payload.dateTimeZoneID);
    day.setDisplayUnitRaw(payload.displayUnitRaw);
    day.setDisplayStyleRaw(payload.displayStyleRaw);
    return day;
}

}  // namespace

void EventSyncPayload::validate(const std::optional<UUID>& eventID, const TimeZone& systemTimeZone) const {
    // A payload without a version passes; a version of 0 or 7 does not.
    if (formatVersion && (*formatVersion < oldestReadableFormat || *formatVersion > newestReadableFormat)) {
        refuseAsNewer();
    }
    if (eventID && *eventID != id) refuseAsNewer();
    // Stands before the tombstone exit, so a tombstone needs finite dates as well.
    if (!targetDate.isFinite() || !createdAt.isFinite() || (deletedAt && !deletedAt->isFinite())) {
        throw EventValidationError("修订包含无效日期");
    }
    // A tombstone keeps only identity and trash date; its other fields mean nothing.
    if (purged) return;
    // Any error thrown here goes on to the caller. The detached day does not carry the image
    // digest, which is why that is checked separately below.
    BackupEvent(detachedDay(*this), std::nullopt, false, 0).validate(systemTimeZone);
    if (iconImageHash && !isLowerHexDigest(*iconImageHash)) {
        throw EventValidationError("修订图片标识无效");
    }
}

// Starts from an empty payload rather than a copy, so the zone, lunar fields, icon names and image
// digest stay absent, and a field added later is dropped unless it is copied here on purpose.
EventSyncPayload EventSyncPayload::redacted(Date now) const {
    EventSyncPayload tombstone;
    // The format formatVersionOf gives a solar day that does not repeat, which is what the fields
    // below describe.
    tombstone.formatVersion = 2;
    tombstone.id = id;
    tombstone.name = "";
    tombstone.calendarKindRaw = "solar";
    // A fixed instant, so the tombstone does not reveal the deleted day's own date.
    tombstone.targetDate = Date::fromSecondsSince1970(0);
    tombstone.recurrenceRaw = "none";
    tombstone.reminderEnabled = false;
    tombstone.reminderHour = 9;
    tombstone.reminderMinute = 0;
    tombstone.reminderAdvanceDays = 0;
    tombstone.note = "";
    tombstone.displayUnitRaw = "day";
    tombstone.displayStyleRaw = "text";
    tombstone.createdAt = now;
    tombstone.deletedAt = deletedAt;
    tombstone.purged = true;
    return tombstone;
}

}  // namespace kelvo
