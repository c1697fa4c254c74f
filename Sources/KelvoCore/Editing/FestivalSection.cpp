/*
 * Supplies the Chinese title and subtitle of each library section. Both arrays are indexed by the
 * section's position, so their entries must follow the order of the enum cases.
 */
#include "KelvoCore/Editing/FestivalSection.hpp"

#include <cstddef>

namespace kelvo {

std::string_view FestivalSection::title() const {
    static constexpr std::array<std::string_view, 4> titles{"传统节日", "公历节日", "纪念日", "二十四节气"};
    return titles[static_cast<std::size_t>(index())];
}

std::string_view FestivalSection::subtitle() const {
    static constexpr std::array<std::string_view, 4> subtitles{
        "把传统与记忆，留在每一年的日历里。",
        "记录一年中值得留意的日子。",
        "铭记、致敬，也关心身边的世界。",
        "随四季流转，每年按实际节气日期更新。",
    };
    return subtitles[static_cast<std::size_t>(index())];
}

}  // namespace kelvo
