#pragma once

namespace kelvo {

// Plain floating-point geometry, in whatever unit the caller works in (points or pixels).
struct Size {
    double width = 0;
    double height = 0;

    bool operator==(const Size&) const = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const Rect&) const = default;
};

}  // namespace kelvo
