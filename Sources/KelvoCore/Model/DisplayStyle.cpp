/*
 * Looks up a style's Chinese label by case index, so both orders must agree.
 */
#include "KelvoCore/Model/DisplayStyle.hpp"

namespace kelvo {

std::string_view DisplayStyle::displayName() const {
    static constexpr std::array<std::string_view, 4> names{"倒数文本", "进度条", "进度环", "百分比"};
    return names[static_cast<std::size_t>(index())];
}

}  // namespace kelvo
