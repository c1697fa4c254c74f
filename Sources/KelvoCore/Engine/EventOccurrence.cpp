#include "KelvoCore/Engine/EventOccurrence.hpp"

#include <charconv>
#include <cmath>
#include <string_view>

namespace kelvo {

std::string EventOccurrence::id() const {
    const double since1970 = date.timeIntervalSince1970();
    // Plain decimal notation: the shortest form alone would write round instants such as
    // 1008000000 as "1.008e+09". Room for the longest a double can take in that notation.
    char number[400];
    const auto written = std::to_chars(number, number + sizeof number, since1970, std::chars_format::fixed);
    const std::string_view seconds(number, static_cast<std::size_t>(written.ptr - number));
    std::string text = event->id().uuidString();
    text.reserve(text.size() + 1 + seconds.size() + 2);
    text += ':';
    text += seconds;
    if (std::isfinite(since1970) && seconds.find('.') == std::string_view::npos) text += ".0";
    return text;
}

}  // namespace kelvo
