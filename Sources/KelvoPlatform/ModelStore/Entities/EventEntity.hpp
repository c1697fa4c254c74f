#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/UUID.hpp"
#include "KelvoPlatform/ModelStore/AttributeKey.hpp"
#include "KelvoPlatform/ModelStore/EntityDescription.hpp"
#include "KelvoPlatform/ModelStore/FetchDescriptor.hpp"

namespace kelvo {

// The stored day of schema versions 7 and 8, as the core's Event declares its attributes: 22 in
// declaration order, each required one with its default; iconImageData is kept outside the row.
struct EventEntity {
    static const EntityDescription& description();

    static constexpr AttributeKey<UUID> id{0, "id"};
    static constexpr AttributeKey<std::string> name{1, "name"};
    static constexpr AttributeKey<std::string> calendarKindRaw{2, "calendarKindRaw"};
    static constexpr AttributeKey<Date> targetDate{3, "targetDate"};
    static constexpr AttributeKey<std::optional<std::int64_t>> lunarMonth{4, "lunarMonth"};
    static constexpr AttributeKey<std::optional<std::int64_t>> lunarDay{5, "lunarDay"};
    static constexpr AttributeKey<std::optional<bool>> isLeapMonth{6, "isLeapMonth"};
    static constexpr AttributeKey<std::string> recurrenceRaw{7, "recurrenceRaw"};
    static constexpr AttributeKey<std::optional<Date>> startDate{8, "startDate"};
    static constexpr AttributeKey<bool> reminderEnabled{9, "reminderEnabled"};
    static constexpr AttributeKey<std::int64_t> reminderHour{10, "reminderHour"};
    static constexpr AttributeKey<std::int64_t> reminderMinute{11, "reminderMinute"};
    static constexpr AttributeKey<std::int64_t> reminderAdvanceDays{12, "reminderAdvanceDays"};
    static constexpr AttributeKey<std::string> note{13, "note"};
    static constexpr AttributeKey<std::optional<std::string>> iconFile{14, "iconFile"};
    static constexpr AttributeKey<std::optional<Blob>> iconImageData{15, "iconImageData"};
    static constexpr AttributeKey<std::optional<std::string>> dateTimeZoneID{16, "dateTimeZoneID"};
    static constexpr AttributeKey<std::optional<std::string>> presetIconRaw{17, "presetIconRaw"};
    static constexpr AttributeKey<std::string> displayUnitRaw{18, "displayUnitRaw"};
    static constexpr AttributeKey<std::string> displayStyleRaw{19, "displayStyleRaw"};
    static constexpr AttributeKey<Date> createdAt{20, "createdAt"};
    static constexpr AttributeKey<std::optional<Date>> deletedAt{21, "deletedAt"};

    static FetchDescriptor all() { return {&description()}; }
    static FetchDescriptor withID(const UUID& eventID) { return {&description(), Predicate::equals(id, eventID)}; }
    // Rows that are not in the trash.
    static FetchDescriptor notDeleted() { return {&description(), Predicate::isNull(deletedAt)}; }
    // Rows in the trash.
    static FetchDescriptor trashed() { return {&description(), Predicate::isNotNull(deletedAt)}; }
    // Rows that name a custom icon file.
    static FetchDescriptor withIconFile() { return {&description(), Predicate::isNotNull(iconFile)}; }
    // Rows whose dates have no time zone yet.
    static FetchDescriptor withoutTimeZone() { return {&description(), Predicate::isNull(dateTimeZoneID)}; }
};

}  // namespace kelvo
