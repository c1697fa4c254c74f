#pragma once

#include <bit>
#include <cstdint>

namespace kelvo {

// Two doubles worked on at once (SSE2, which every x86-64 has; other targets split it).
using DoublePair = double __attribute__((vector_size(16)));

struct SineCosinePair {
    DoublePair sine;
    DoublePair cosine;
};

// Sine and cosine of two angles without a call into libm, for the thousands of series terms a
// position sums. Within 1.2e-16·max(1, |angle|) of std::sin and std::cos, about as close as the
// angle itself is known, for |angle| up to 1e12.
inline SineCosinePair sineCosine(DoublePair angle) {
    using Words = std::uint64_t __attribute__((vector_size(16)));
    // The quarter turn in two parts: the first has 33 significant bits, so its product with any
    // quadrant number below 2²⁰ (angles up to 1.6e6) is exact and the reduced angle keeps its low
    // bits; above that the product's rounding stays below the angle's own.
    constexpr double quarterTurnHigh = 1.57079632673412561417e+00;
    constexpr double quarterTurnLow = 6.07710050650619224932e-11;
    constexpr double quadrantsPerRadian = 6.36619772367581382433e-01;
    // Adding 1.5·2⁵² rounds to an integer and leaves it, modulo 2⁵¹, in the low bits.
    constexpr double roundingShift = 6755399441055744.0;
    const DoublePair shifted = angle * quadrantsPerRadian + roundingShift;
    const DoublePair quadrant = shifted - roundingShift;
    const DoublePair r = (angle - quadrant * quarterTurnHigh) - quadrant * quarterTurnLow;

    // Taylor series on |r| ≤ π/4: the first terms left out are below 5e-17.
    const DoublePair r2 = r * r;
    const DoublePair sine =
        r + r * r2 *
                (-1.0 / 6 +
                 r2 * (1.0 / 120 +
                       r2 * (-1.0 / 5040 +
                             r2 * (1.0 / 362880 +
                                   r2 * (-1.0 / 39916800 +
                                         r2 * (1.0 / 6227020800 + r2 * (-1.0 / 1307674368000.0)))))));
    const DoublePair cosine =
        1.0 + r2 * (-0.5 +
                    r2 * (1.0 / 24 +
                          r2 * (-1.0 / 720 +
                                r2 * (1.0 / 40320 +
                                      r2 * (-1.0 / 3628800 +
                                            r2 * (1.0 / 479001600 +
                                                  r2 * (-1.0 / 87178291200.0 + r2 * (1.0 / 20922789888000.0))))))));

    // Quadrant q: sin = (s, c, −s, −c)[q], cos = (c, −s, −c, s)[q], chosen without branches.
    const Words turn = std::bit_cast<Words>(shifted);
    const Words odd = -(turn & 1);
    const Words sineBits = std::bit_cast<Words>(sine);
    const Words cosineBits = std::bit_cast<Words>(cosine);
    const Words signOfSine = (turn & 2) << 62;
    const Words signOfCosine = ((turn + 1) & 2) << 62;
    return SineCosinePair{
        std::bit_cast<DoublePair>(((cosineBits & odd) | (sineBits & ~odd)) ^ signOfSine),
        std::bit_cast<DoublePair>(((sineBits & odd) | (cosineBits & ~odd)) ^ signOfCosine),
    };
}

}  // namespace kelvo
