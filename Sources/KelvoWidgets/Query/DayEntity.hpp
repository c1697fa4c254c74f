#pragma once

#include <string>
#include <string_view>

namespace kelvo::widgets {

// One archived day as the configuration offers it: its upper-case UUID text and its name as stored.
struct DayEntity {
    std::string id;
    std::string name;

    static constexpr std::string_view typeName = "日子";

    bool operator==(const DayEntity&) const = default;
};

}  // namespace kelvo::widgets
