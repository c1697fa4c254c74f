#pragma once

namespace kelvo {

// The sun's apparent longitude from its mean orbit and equation of centre (Meeus, Astronomical
// Algorithms, ch. 25): within about 0.01° of the full computation over 1900–2100, for a few sines.
struct LowPrecisionSun {
    double longitude = 0;     // degrees, not reduced to 0–360
    double degreesPerDay = 0; // its rate, to within a few parts in ten thousand

    static LowPrecisionSun at(double tt);
};

}  // namespace kelvo
