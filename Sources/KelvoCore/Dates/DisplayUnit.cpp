/*
 * Looks up a unit's Chinese label by its index, so names must follow the order of Case.
 */
#include "KelvoCore/Dates/DisplayUnit.hpp"

namespace kelvo {

std::string_view DisplayUnit::displayName() const {
    static constexpr std::array<std::string_view, 4> names{"天", "周", "月", "年"};
    return names[static_cast<std::size_t>(index())];
}

}  // namespace kelvo
