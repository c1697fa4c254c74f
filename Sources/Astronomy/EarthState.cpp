#include "Astronomy/EarthState.hpp"

#include <cmath>

#include <erfa.h>
#include <erfam.h>

#include "Astronomy/EarthSeriesSum.hpp"
#include "Astronomy/NutationInLongitude.hpp"

namespace kelvo {
namespace {

// The Gaussian gravitational constant squared: the sun's GM in au³/day².
constexpr double sunGravity = 0.01720209895 * 0.01720209895;

}  // namespace

EarthState EarthState::at(double tt) {
    EarthState state;
    state.tt = tt;
    sumEarthSeries(tt, state.heliocentric, state.barycentric);
    return state;
}

EarthState EarthState::movedTo(double tt) const {
    // Second order in the sun's pull; what it leaves out, mostly the Moon's pull on Earth
    // (~250 km/day²), adds ½·a·Δt², about 10 m after a quarter of an hour.
    const double days = tt - this->tt;
    const double distance = std::sqrt(heliocentric[0][0] * heliocentric[0][0] +
                                      heliocentric[0][1] * heliocentric[0][1] +
                                      heliocentric[0][2] * heliocentric[0][2]);
    const double pull = -sunGravity / (distance * distance * distance);
    EarthState moved;
    moved.tt = tt;
    const auto carry = [&](const double (&from)[2][3], double (&to)[2][3]) {
        for (int i = 0; i < 3; ++i) {
            const double acceleration = pull * heliocentric[0][i];
            to[0][i] = from[0][i] + days * (from[1][i] + 0.5 * days * acceleration);
            to[1][i] = from[1][i] + days * acceleration;
        }
    };
    carry(heliocentric, moved.heliocentric);
    carry(barycentric, moved.barycentric);
    return moved;
}

astro_ecliptic_t apparentSun(const EarthState& earth) {
    const double date1 = ERFA_DJ00;
    const double date2 = earth.tt;
    const auto& heliocentric = earth.heliocentric;
    const auto& barycentric = earth.barycentric;

    // The sun as seen now: where it was when the light left it, a light time earlier. Over those
    // ~500 s its barycentric motion is a straight line to far below a milliarcsecond.
    double sun[3];
    double sunVelocity[3];
    for (int i = 0; i < 3; ++i) {
        sun[i] = barycentric[0][i] - heliocentric[0][i];
        sunVelocity[i] = barycentric[1][i] - heliocentric[1][i];
    }
    double direction[3];
    double distance = 0;
    double lightTime = 0;
    for (int pass = 0; pass < 2; ++pass) {
        double retarded[3];
        for (int i = 0; i < 3; ++i) retarded[i] = sun[i] - sunVelocity[i] * lightTime - barycentric[0][i];
        eraPn(retarded, &distance, direction);
        lightTime = distance * ERFA_AULT / ERFA_DAYSEC;
    }

    // Annual aberration from Earth's barycentric velocity.
    double velocity[3];
    double speedSquared = 0;
    for (int i = 0; i < 3; ++i) {
        velocity[i] = barycentric[1][i] * ERFA_AULT / ERFA_DAYSEC;  // in units of c
        speedSquared += velocity[i] * velocity[i];
    }
    double apparent[3];
    eraAb(direction, velocity, distance, std::sqrt(1.0 - speedSquared), apparent);

    // GCRS to the ecliptic of date with its origin at the true equinox: the IAU 2006 precession as
    // Fukushima–Williams angles, the nutation in longitude added to the ecliptic angle. The
    // IAU 2000B nutation is within a milliarcsecond of 2000A at a twentieth of the cost.
    double gamma = 0;
    double phi = 0;
    double psi = 0;
    double meanObliquity = 0;
    eraPfw06(date1, date2, &gamma, &phi, &psi, &meanObliquity);
    double toEcliptic[3][3];
    eraFw2m(gamma, phi, psi + nutationInLongitude(date2), 0.0, toEcliptic);
    double ecliptic[3];
    eraRxp(toEcliptic, apparent, ecliptic);

    double longitude = 0;
    double latitude = 0;
    eraC2s(ecliptic, &longitude, &latitude);
    return astro_ecliptic_t{eraAnp(longitude) * ERFA_DR2D, latitude * ERFA_DR2D};
}

}  // namespace kelvo
