#include "Astronomy/EarthState.hpp"

#include <cmath>
#include <span>
#include <vector>

#include <erfa.h>
#include <erfam.h>

#include "Astronomy/EarthSeriesTerms.hpp"
#include "Astronomy/SineCosine.hpp"

namespace kelvo {
namespace {

// The Gaussian gravitational constant squared: the sun's GM in au³/day².
constexpr double sunGravity = 0.01720209895 * 0.01720209895;

// A group of terms laid out two at a time, padded with a term of no amplitude.
struct PackedGroup {
    std::vector<DoublePair> amplitude;
    std::vector<DoublePair> phase;
    std::vector<DoublePair> frequency;
};

struct PackedBody {
    PackedGroup byPower[3][3];  // [power of t][axis]
};

PackedBody packed(const std::span<const SeriesTerm> (&byPower)[3][3]) {
    PackedBody body;
    for (int power = 0; power < 3; ++power) {
        for (int axis = 0; axis < 3; ++axis) {
            const std::span<const SeriesTerm> terms = byPower[power][axis];
            PackedGroup& group = body.byPower[power][axis];
            for (std::size_t i = 0; i < terms.size(); i += 2) {
                const SeriesTerm second = i + 1 < terms.size() ? terms[i + 1] : SeriesTerm{};
                group.amplitude.push_back(DoublePair{terms[i].amplitude, second.amplitude});
                group.phase.push_back(DoublePair{terms[i].phase, second.phase});
                group.frequency.push_back(DoublePair{terms[i].frequency, second.frequency});
            }
        }
    }
    return body;
}

struct PackedTerms {
    PackedBody sunToEarth = packed(earthSeriesTerms().sunToEarth);
    PackedBody barycentreToSun = packed(earthSeriesTerms().barycentreToSun);
};

// Σ amplitude·cos(angle) and Σ amplitude·frequency·sin(angle) of a group of terms at t.
struct GroupSum {
    double cosines = 0;
    double sines = 0;
};

GroupSum summed(const PackedGroup& group, double t) {
    DoublePair cosines = {0, 0};
    DoublePair sines = {0, 0};
    for (std::size_t i = 0; i < group.amplitude.size(); ++i) {
        const SineCosinePair angle = sineCosine(group.phase[i] + group.frequency[i] * t);
        cosines += group.amplitude[i] * angle.cosine;
        sines += group.amplitude[i] * group.frequency[i] * angle.sine;
    }
    return GroupSum{cosines[0] + cosines[1], sines[0] + sines[1]};
}

// One coordinate of a body, Σₖ tᵏ·Σ a·cos(b + c·t), with its rate per Julian year.
void addCoordinate(const PackedBody& body, int axis, double t, double& position, double& rate) {
    double power = 1;      // tᵏ
    double powerRate = 0;  // k·tᵏ⁻¹
    for (int k = 0; k < 3; ++k) {
        const GroupSum sum = summed(body.byPower[k][axis], t);
        position += power * sum.cosines;
        rate += powerRate * sum.cosines - power * sum.sines;
        powerRate = (k + 1) * power;
        power *= t;
    }
}

void rotated(const double (&matrix)[3][3], const double (&vector)[3], double (&into)[3]) {
    for (int i = 0; i < 3; ++i) into[i] = matrix[i][0] * vector[0] + matrix[i][1] * vector[1] + matrix[i][2] * vector[2];
}

}  // namespace

EarthState EarthState::at(double tt) {
    // ERFA's eraEpv00, summed with one sine-and-cosine per term. TT stands in for TDB: they
    // differ by under 2 ms.
    static const PackedTerms terms;
    const double t = tt / ERFA_DJY;
    double heliocentric[2][3] = {};
    double barycentric[2][3] = {};
    for (int axis = 0; axis < 3; ++axis) {
        addCoordinate(terms.sunToEarth, axis, t, heliocentric[0][axis], heliocentric[1][axis]);
        barycentric[0][axis] = heliocentric[0][axis];
        barycentric[1][axis] = heliocentric[1][axis];
        addCoordinate(terms.barycentreToSun, axis, t, barycentric[0][axis], barycentric[1][axis]);
        heliocentric[1][axis] /= ERFA_DJY;
        barycentric[1][axis] /= ERFA_DJY;
    }
    EarthState state;
    state.tt = tt;
    for (int row = 0; row < 2; ++row) {
        rotated(earthSeriesTerms().toBcrs, heliocentric[row], state.heliocentric[row]);
        rotated(earthSeriesTerms().toBcrs, barycentric[row], state.barycentric[row]);
    }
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
    double nutationInLongitude = 0;
    double nutationInObliquity = 0;
    eraNut00b(date1, date2, &nutationInLongitude, &nutationInObliquity);
    double toEcliptic[3][3];
    eraFw2m(gamma, phi, psi + nutationInLongitude, 0.0, toEcliptic);
    double ecliptic[3];
    eraRxp(toEcliptic, apparent, ecliptic);

    double longitude = 0;
    double latitude = 0;
    eraC2s(ecliptic, &longitude, &latitude);
    return astro_ecliptic_t{eraAnp(longitude) * ERFA_DR2D, latitude * ERFA_DR2D};
}

}  // namespace kelvo
