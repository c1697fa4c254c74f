#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"

namespace kelvo {

const EntityDescription& EventEntity::description() {
    using Type = AttributeType;
    static const EntityDescription entity(
        "Event",
        {
            requiredAttribute("id", Type::uuid, randomUUIDDefault()),
            requiredAttribute("name", Type::text, constantDefault(std::string())),
            requiredAttribute("calendarKindRaw", Type::text, constantDefault(std::string("solar"))),
            requiredAttribute("targetDate", Type::date, constantDefault(Date::fromSecondsSince1970(0).timeIntervalSinceReferenceDate())),
            optionalAttribute("lunarMonth", Type::integer),
            optionalAttribute("lunarDay", Type::integer),
            optionalAttribute("isLeapMonth", Type::boolean),
            requiredAttribute("recurrenceRaw", Type::text, constantDefault(std::string("none"))),
            optionalAttribute("startDate", Type::date),
            requiredAttribute("reminderEnabled", Type::boolean, constantDefault(std::int64_t{0})),
            requiredAttribute("reminderHour", Type::integer, constantDefault(std::int64_t{9})),
            requiredAttribute("reminderMinute", Type::integer, constantDefault(std::int64_t{0})),
            requiredAttribute("reminderAdvanceDays", Type::integer, constantDefault(std::int64_t{0})),
            requiredAttribute("note", Type::text, constantDefault(std::string())),
            optionalAttribute("iconFile", Type::text),
            externalAttribute("iconImageData", true),
            optionalAttribute("dateTimeZoneID", Type::text),
            optionalAttribute("presetIconRaw", Type::text),
            requiredAttribute("displayUnitRaw", Type::text, constantDefault(std::string("day"))),
            requiredAttribute("displayStyleRaw", Type::text, constantDefault(std::string("text"))),
            requiredAttribute("createdAt", Type::date, currentTimeDefault()),
            optionalAttribute("deletedAt", Type::date),
        });
    return entity;
}

}  // namespace kelvo
