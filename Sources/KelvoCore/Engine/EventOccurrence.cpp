#include "KelvoCore/Engine/EventOccurrence.hpp"

#include <charconv>
#include <string_view>

namespace kelvo {

std::string EventOccurrence::id() const {
    char number[40];
    const auto written = std::to_chars(number, number + sizeof number, date.timeIntervalSince1970());
    const std::string_view seconds(number, static_cast<std::size_t>(written.ptr - number));
    std::string text = event->id().uuidString();
    text.reserve(text.size() + 1 + seconds.size() + 2);
    text += ':';
    text += seconds;
    if (seconds.find_first_of(".en") == std::string_view::npos) text += ".0";
    return text;
}

}  // namespace kelvo
