#pragma once

namespace kelvo {

// The nutation in longitude (radians) at a TT in days from J2000, as ERFA's eraNut00b gives it
// (IAU 2000B: within a milliarcsecond of 2000A).
double nutationInLongitude(double tt);

}  // namespace kelvo
