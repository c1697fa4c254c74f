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

// The day entity as schema versions 1 to 6 declared it. Versions 1 to 4 carry a unique id, the
// per-day pin mark and an ordering number, and declare no defaults; 5 and 6 keep the ordering number.
struct SchemaV1Event {
    static const EntityDescription& description();
};
struct SchemaV2Event {
    static const EntityDescription& description();
};
struct SchemaV3Event {
    static const EntityDescription& description();
};

// Read only for the pin marks, before a store is carried past version 4.
struct SchemaV4Event {
    static const EntityDescription& description();

    static constexpr AttributeKey<UUID> id{0, "id"};
    static constexpr AttributeKey<std::string> name{1, "name"};
    static constexpr AttributeKey<std::string> calendarKindRaw{2, "calendarKindRaw"};
    static constexpr AttributeKey<Date> targetDate{3, "targetDate"};
    static constexpr AttributeKey<std::optional<std::int64_t>> lunarMonth{4, "lunarMonth"};
    static constexpr AttributeKey<std::optional<std::int64_t>> lunarDay{5, "lunarDay"};
    static constexpr AttributeKey<std::optional<bool>> isLeapMonth{6, "isLeapMonth"};
    static constexpr AttributeKey<std::string> recurrenceRaw{7, "recurrenceRaw"};
    static constexpr AttributeKey<std::optional<std::string>> dateTimeZoneID{16, "dateTimeZoneID"};
    static constexpr AttributeKey<bool> pinned{20, "pinned"};
    static constexpr AttributeKey<double> sortOrder{21, "sortOrder"};
    static constexpr AttributeKey<Date> createdAt{22, "createdAt"};

    static FetchDescriptor withPin() { return {&description(), Predicate::equals(pinned, true)}; }
};

struct SchemaV5Event {
    static const EntityDescription& description();
};
struct SchemaV6Event {
    static const EntityDescription& description();
};

}  // namespace kelvo
