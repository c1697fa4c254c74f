#pragma once

#include "Astronomy/Astronomy.hpp"

namespace kelvo {

// Earth's heliocentric and barycentric position and velocity (au, au/day, BCRS axes) at a TT.
struct EarthState {
    double tt = 0;
    double heliocentric[2][3] = {};
    double barycentric[2][3] = {};

    static EarthState at(double tt);

    // The state a short time away, carried along the orbit from this one: within a quarter of an
    // hour it stays within tens of metres of the full series, within an hour a few hundred.
    EarthState movedTo(double tt) const;
};

// The sun's apparent geocentric ecliptic coordinates of date seen from Earth in that state.
astro_ecliptic_t apparentSun(const EarthState& earth);

}  // namespace kelvo
