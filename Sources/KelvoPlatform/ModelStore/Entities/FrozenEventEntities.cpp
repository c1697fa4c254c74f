/*
 * Rebuilds the Event entity as schema versions 1 to 6 declared it, without consulting the core's
 * present Event. Two builders cover the six versions, one for 1 to 4 and one for 5 and 6, and each
 * description() keeps its result in a static, so every version has one object with a stable
 * address. Order matters throughout, because typed keys find an attribute by its position.
 */
#include "KelvoPlatform/ModelStore/Entities/FrozenEventEntities.hpp"

#include <vector>

namespace kelvo {

namespace {

using Type = AttributeType;

// Versions 1 to 4 differ only by the optional attributes added among the others.
EntityDescription legacyEvent(int version) {
    // These fifteen take positions 0 to 14 in every legacy version. No makeDefault is given, so
    // the required ones have no value to fall back on.
    std::vector<AttributeDescription> attributes{
        requiredAttribute("id", Type::uuid),
        requiredAttribute("name", Type::text),
        requiredAttribute("calendarKindRaw", Type::text),
        requiredAttribute("targetDate", Type::date),
        optionalAttribute("lunarMonth", Type::integer),
        optionalAttribute("lunarDay", Type::integer),
        optionalAttribute("isLeapMonth", Type::boolean),
        requiredAttribute("recurrenceRaw", Type::text),
        optionalAttribute("startDate", Type::date),
        requiredAttribute("reminderEnabled", Type::boolean),
        requiredAttribute("reminderHour", Type::integer),
        requiredAttribute("reminderMinute", Type::integer),
        requiredAttribute("reminderAdvanceDays", Type::integer),
        requiredAttribute("note", Type::text),
        optionalAttribute("iconFile", Type::text),
    };
    // The tests run 3, 4, 2 because they follow the position in the row, not the version that
    // added the attribute. Version 4 gets presetIconRaw at 15, dateTimeZoneID at 16 and deletedAt
    // at 17; version 2 gets only deletedAt, at 15.
    if (version >= 3) attributes.push_back(optionalAttribute("presetIconRaw", Type::text));
    if (version >= 4) attributes.push_back(optionalAttribute("dateTimeZoneID", Type::text));
    if (version >= 2) attributes.push_back(optionalAttribute("deletedAt", Type::date));
    attributes.push_back(requiredAttribute("displayUnitRaw", Type::text));
    attributes.push_back(requiredAttribute("displayStyleRaw", Type::text));
    // Lands at 17 in version 1 and at 20 in version 4, where SchemaV4Event::pinned expects it.
    attributes.push_back(requiredAttribute("pinned", Type::boolean));
    attributes.push_back(requiredAttribute("sortOrder", Type::floatingPoint));
    attributes.push_back(requiredAttribute("createdAt", Type::date));
    return EntityDescription("Event", std::move(attributes));
}

// Versions 5 and 6: the current attributes with their defaults, plus the ordering number.
EntityDescription cloudReadyEvent(bool withImageData) {
    // Defaults are given in stored form: a boolean as integer 0, and a date as seconds since 2001,
    // so the start of 1970 becomes -978307200.
    std::vector<AttributeDescription> attributes{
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
    };
    // Placed here the image takes position 15 and moves the later attributes up by one:
    // dateTimeZoneID is at 15 in version 5 and at 16 in version 6.
    if (withImageData) attributes.push_back(externalAttribute("iconImageData", true));
    attributes.push_back(optionalAttribute("dateTimeZoneID", Type::text));
    attributes.push_back(optionalAttribute("presetIconRaw", Type::text));
    attributes.push_back(requiredAttribute("displayUnitRaw", Type::text, constantDefault(std::string("day"))));
    attributes.push_back(requiredAttribute("displayStyleRaw", Type::text, constantDefault(std::string("text"))));
    // Dropping this attribute from version 6 leaves 22 attributes in the order of the current
    // EventEntity.
    attributes.push_back(requiredAttribute("sortOrder", Type::floatingPoint, constantDefault(0.0)));
    attributes.push_back(requiredAttribute("createdAt", Type::date, currentTimeDefault()));
    attributes.push_back(optionalAttribute("deletedAt", Type::date));
    return EntityDescription("Event", std::move(attributes));
}

}  // namespace

const EntityDescription& SchemaV1Event::description() {
    static const EntityDescription entity = legacyEvent(1);
    return entity;
}

const EntityDescription& SchemaV2Event::description() {
    static const EntityDescription entity = legacyEvent(2);
    return entity;
}

const EntityDescription& SchemaV3Event::description() {
    static const EntityDescription entity = legacyEvent(3);
    return entity;
}

// The keys declared in SchemaV4Event depend on the order built here, up to createdAt at 22.
const EntityDescription& SchemaV4Event::description() {
    static const EntityDescription entity = legacyEvent(4);
    return entity;
}

const EntityDescription& SchemaV5Event::description() {
    static const EntityDescription entity = cloudReadyEvent(false);
    return entity;
}

const EntityDescription& SchemaV6Event::description() {
    static const EntityDescription entity = cloudReadyEvent(true);
    return entity;
}

}  // namespace kelvo
