/*
 * Gives the sun's apparent ecliptic position, computed from Earth's state at TT.
 */
#include "Astronomy/Astronomy.hpp"
#include "Astronomy/EarthState.hpp"

namespace kelvo {

astro_ecliptic_t Astronomy_SunPosition(astro_time_t time) {
    return apparentSun(EarthState::at(time.tt));
}

}  // namespace kelvo
