/*
 * Converts a lunar date to a JSON object and back under the same keys, so an absent era stays
 * absent after a round trip.
 */
#include "KelvoCore/Dates/LunarComponents.hpp"

namespace kelvo {

json::Value LunarComponents::toJson() const {
    json::Value value = json::Value::object();
    value["year"] = year;
    if (era) value["era"] = *era;
    value["month"] = month;
    value["day"] = day;
    value["isLeapMonth"] = isLeapMonth;
    return value;
}

LunarComponents LunarComponents::fromJson(const json::Value& value, const std::string& path) {
    const json::ObjectReader reader(value, path);
    // The constructor takes era last, unlike the field order.
    return LunarComponents(reader.integer<int>("year"), reader.integer<int>("month"), reader.integer<int>("day"),
                           reader.boolean("isLeapMonth"), reader.optionalInteger<int>("era"));
}

}  // namespace kelvo
