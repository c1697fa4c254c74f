#pragma once

namespace kelvo {

// Earth's heliocentric and barycentric position and velocity (au, au/day, BCRS axes) at a TT in
// days from J2000: ERFA's eraEpv00 model, summed here for speed (agrees to centimetres).
void sumEarthSeries(double tt, double (&heliocentric)[2][3], double (&barycentric)[2][3]);

}  // namespace kelvo
