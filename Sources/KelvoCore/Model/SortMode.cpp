/*
 * Labels are picked by index(), so they must keep the order of the cases.
 */
#include "KelvoCore/Model/SortMode.hpp"

namespace kelvo {

std::string_view SortMode::displayName() const {
    static constexpr std::array<std::string_view, 3> names{"剩余天数正序", "剩余天数倒序", "手动排序"};
    return names[static_cast<std::size_t>(index())];
}

}  // namespace kelvo
