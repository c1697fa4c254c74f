/*
 * Sums cosine series for Earth's position and velocity, sharing the costly trigonometry between
 * terms. The first call builds a table that later calls reuse: the distinct frequencies, and for
 * each term an index into them with the sine and cosine of its phase. Each call then turns the
 * frequencies by t, two at a time, combines them with the stored phases, weights the sums by
 * powers of t and rotates them to the output axes. The barycentric result adds the sun-to-Earth
 * and barycentre-to-sun parts.
 */
#include "Astronomy/EarthSeriesSum.hpp"

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include <erfam.h>

#include "Astronomy/EarthSeriesTerms.hpp"
#include "Astronomy/SineCosine.hpp"

namespace kelvo {
namespace {

// The model's ~2,000 terms run at ~700 frequencies: one sine and cosine of frequency·t serves
// every term at that frequency, which turns it by its own phase.
struct PhasedTerm {
    std::size_t frequency = 0;  // index into Prepared::frequencies
    double amplitude = 0;
    double amplitudeRate = 0;  // amplitude · frequency
    double phaseCosine = 1;
    double phaseSine = 0;
};

struct Prepared {
    std::vector<double> frequencies;          // distinct, an even number of them
    std::vector<PhasedTerm> groups[2][3][3];  // [sun to Earth, barycentre to sun][power of t][axis]
};

// Works in two passes over the same terms, because an index can only be stored once the list of
// frequencies is final.
Prepared prepared() {
    const EarthSeriesTerms& terms = earthSeriesTerms();
    const auto group = [&](int body, int power, int axis) {
        return body == 0 ? terms.sunToEarth[power][axis] : terms.barycentreToSun[power][axis];
    };
    Prepared result;
    for (int body = 0; body < 2; ++body) {
        for (int power = 0; power < 3; ++power) {
            for (int axis = 0; axis < 3; ++axis) {
                for (const SeriesTerm& term : group(body, power, axis)) result.frequencies.push_back(term.frequency);
            }
        }
    }
    // unique drops only neighbouring equals, so the sort comes first. Equality is exact:
    // frequencies that differ in the last bit stay separate.
    std::sort(result.frequencies.begin(), result.frequencies.end());
    result.frequencies.erase(std::unique(result.frequencies.begin(), result.frequencies.end()),
                             result.frequencies.end());
    if (result.frequencies.size() % 2 != 0) result.frequencies.push_back(0.0);

    for (int body = 0; body < 2; ++body) {
        for (int power = 0; power < 3; ++power) {
            for (int axis = 0; axis < 3; ++axis) {
                for (const SeriesTerm& term : group(body, power, axis)) {
                    const auto found =
                        std::lower_bound(result.frequencies.begin(), result.frequencies.end(), term.frequency);
                    // Both lanes hold the same phase; only lane 0 is kept.
                    const SineCosinePair phase = sineCosine(DoublePair{term.phase, term.phase});
                    result.groups[body][power][axis].push_back(
                        PhasedTerm{static_cast<std::size_t>(found - result.frequencies.begin()), term.amplitude,
                                   term.amplitude * term.frequency, phase.cosine[0], phase.sine[0]});
                }
            }
        }
    }
    return result;
}

// The output must not be the input vector, which is still being read while the output is written.
void rotated(const double (&matrix)[3][3], const double (&vector)[3], double (&into)[3]) {
    for (int i = 0; i < 3; ++i) into[i] = matrix[i][0] * vector[0] + matrix[i][1] * vector[1] + matrix[i][2] * vector[2];
}

}  // namespace

void sumEarthSeries(double tt, double (&heliocentric)[2][3], double (&barycentric)[2][3]) {
    static const Prepared series = prepared();
    const double t = tt / ERFA_DJY;  // Julian years; TT stands in for TDB (under 2 ms apart)

    const std::size_t pairs = series.frequencies.size() / 2;
    std::vector<SineCosinePair> turns(pairs);
    for (std::size_t i = 0; i < pairs; ++i) {
        turns[i] = sineCosine(DoublePair{series.frequencies[2 * i], series.frequencies[2 * i + 1]} * t);
    }

    // Per body and axis: Σₖ tᵏ·Σ a·cos(b + c·t) and its rate per Julian year.
    double sums[2][2][3] = {};  // [body][position, rate][axis]
    for (int body = 0; body < 2; ++body) {
        for (int axis = 0; axis < 3; ++axis) {
            double power = 1;      // tᵏ
            double powerRate = 0;  // k·tᵏ⁻¹
            for (int k = 0; k < 3; ++k) {
                double cosines = 0;  // Σ a·cos(b + c·t)
                double sines = 0;    // Σ a·c·sin(b + c·t)
                for (const PhasedTerm& term : series.groups[body][k][axis]) {
                    // Frequencies sit two to a pair: index 7 is found in turns[3], lane 1.
                    const double turnCosine = turns[term.frequency / 2].cosine[term.frequency % 2];
                    const double turnSine = turns[term.frequency / 2].sine[term.frequency % 2];
                    // Angle addition, cos(b + θ) = cos b·cos θ − sin b·sin θ, so no term needs a
                    // trigonometric call of its own.
                    cosines += term.amplitude * (term.phaseCosine * turnCosine - term.phaseSine * turnSine);
                    sines += term.amplitudeRate * (term.phaseSine * turnCosine + term.phaseCosine * turnSine);
                }
                sums[body][0][axis] += power * cosines;
                // The product rule on tᵏ·Σ a·cos(b + c·t): the cosine's derivative brings the
                // minus sign and the factor c already held in amplitudeRate.
                sums[body][1][axis] += powerRate * cosines - power * sines;
                // Must run before power advances. With t = 0.5 at the end of k = 1, power is still
                // 0.5, so the rate becomes 2 · 0.5 = 1, the derivative of t² there; power then
                // becomes 0.25.
                powerRate = (k + 1) * power;
                power *= t;
            }
        }
    }

    double barycentricSums[2][3];
    for (int row = 0; row < 2; ++row) {
        for (int axis = 0; axis < 3; ++axis) {
            const double perDay = row == 0 ? 1.0 : 1.0 / ERFA_DJY;
            // Row 1 is a rate per Julian year and is divided by 365.25. This sum reads sums[0]
            // before the next line scales it in place; the other way round, the sun-to-Earth
            // velocity would be scaled twice.
            barycentricSums[row][axis] = (sums[0][row][axis] + sums[1][row][axis]) * perDay;
            sums[0][row][axis] *= perDay;
        }
        rotated(earthSeriesTerms().toBcrs, sums[0][row], heliocentric[row]);
        rotated(earthSeriesTerms().toBcrs, barycentricSums[row], barycentric[row]);
    }
}

}  // namespace kelvo
