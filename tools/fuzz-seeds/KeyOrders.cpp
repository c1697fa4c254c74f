/*
 * Parses a JSON text, rebuilds it from the inside out with its object members in another order,
 * and writes it out again; values and array order stay as they were.
 */
#include "KeyOrders.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace kelvo::seeds {
namespace {

using Ordered = nlohmann::ordered_json;

Ordered reorder(const Ordered& value, KeyOrder order) {
    if (value.is_array()) {
        Ordered array = Ordered::array();
        for (const Ordered& element : value) array.push_back(reorder(element, order));
        return array;
    }
    if (!value.is_object()) return value;
    std::vector<std::pair<std::string, Ordered>> members;
    for (const auto& [key, member] : value.items()) members.emplace_back(key, reorder(member, order));
    if (order == KeyOrder::reversed) {
        std::reverse(members.begin(), members.end());
    } else {
        // Five members a b c d e split at 5 / 2 = 2 and become c d e a b.
        std::rotate(members.begin(), members.begin() + static_cast<std::ptrdiff_t>(members.size() / 2), members.end());
    }
    Ordered object = Ordered::object();
    // An ordered object keeps insertion order; the library's default type would sort the keys
    // again.
    for (auto& [key, member] : members) object[key] = std::move(member);
    return object;
}

}  // namespace

std::string reordered(const std::string& document, KeyOrder order) {
    return reorder(Ordered::parse(document), order).dump();
}

}  // namespace kelvo::seeds
