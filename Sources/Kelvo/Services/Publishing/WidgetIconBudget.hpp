#pragma once

#include <cstddef>

namespace kelvo {

// How many bytes of icon pictures one widget archive may carry: each picture is small, and all
// of them together stay far below the archive's size limit.
class WidgetIconBudget {
public:
    static constexpr std::size_t pictureLimit = 65'536;
    static constexpr std::size_t archiveLimit = 4'000'000;

    bool hasRoom() const { return remaining_ > 0; }
    // Spends the bytes when a picture of this size fits, else spends nothing: a smaller picture
    // of a later day may still fit.
    bool take(std::size_t bytes);

private:
    std::size_t remaining_ = archiveLimit;
};

}  // namespace kelvo
