#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "KelvoCore/Support/Date.hpp"

namespace kelvo {

// One stored field of a persistent record, as the store builds its table from it. The records
// list their attributes in field order; no attribute is unique or indexed and no record has
// relationships.
struct SchemaAttribute {
    enum class Type { uuid, string, integer, boolean, date, data };

    // Defaults that are made afresh for every new record rather than written as a constant.
    enum class GeneratedDefault { randomUUID, currentTime };

    // No value (`std::monostate`, for optional fields), a constant, or a generated default. Text
    // and data constants are both `std::string`.
    using Default = std::variant<std::monostate, std::string, std::int64_t, bool, Date, GeneratedDefault>;

    std::string_view name;
    Type type;
    bool isOptional;
    Default defaultValue;
    // Large values kept outside the record's row.
    bool externalStorage;
};

}  // namespace kelvo
