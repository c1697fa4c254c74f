#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvo {

struct ReminderTime {
    int hour = 0;
    int minute = 0;
    bool operator==(const ReminderTime&) const = default;
};

// The reminder time as the user types it: pieces between colons, empty pieces ignored, exactly an
// hour 0–23 and a minute 0–59, each ASCII digits with an optional sign and nothing else.
class ReminderTimeText {
public:
    ReminderTimeText() = delete;

    static std::optional<ReminderTime> parse(std::string_view text);
    // "%02d:%02d".
    static std::string format(int hour, int minute);
};

}  // namespace kelvo
