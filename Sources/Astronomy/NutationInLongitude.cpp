// The nutation in longitude of ERFA's eraNut00b (IAU 2000B), with the longitude columns of its
// table unchanged (ERFA 2.0.0, src/nut00b.c), summed two terms at a time. ERFA's licence:
//
// Copyright (C) 2013-2021, NumFOCUS Foundation.
// All rights reserved.
//
// This library is derived, with permission, from the International
// Astronomical Union's "Standards of Fundamental Astronomy" library,
// available from http://www.iausofa.org.
//
// The ERFA version is intended to retain identical functionality to
// the SOFA library, but made distinct through different function and
// file names, as set out in the SOFA license conditions.  The SOFA
// original has a role as a reference standard for the IAU and IERS,
// and consequently redistribution is permitted only in its unaltered
// state.  The ERFA version is not subject to this restriction and
// therefore can be included in distributions which do not support the
// concept of "read only" software.
//
// Although the intent is to replicate the SOFA API (other than
// replacement of prefix names) and results (with the exception of
// bugs;  any that are discovered will be fixed), SOFA is not
// responsible for any errors found in this version of the library.
//
// If you wish to acknowledge the SOFA heritage, please acknowledge
// that you are using a library derived from SOFA, rather than SOFA
// itself.
//
// TERMS AND CONDITIONS
//
// Redistribution and use in source and binary forms, with or without
// modification, are permitted provided that the following conditions
// are met:
//
// 1 Redistributions of source code must retain the above copyright
//   notice, this list of conditions and the following disclaimer.
//
// 2 Redistributions in binary form must reproduce the above copyright
//   notice, this list of conditions and the following disclaimer in
//   the documentation and/or other materials provided with the
//   distribution.
//
// 3 Neither the name of the Standards Of Fundamental Astronomy Board,
//   the International Astronomical Union nor the names of its
//   contributors may be used to endorse or promote products derived
//   from this software without specific prior written permission.
//
// THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT HOLDERS AND CONTRIBUTORS
// "AS IS" AND ANY EXPRESS OR IMPLIED WARRANTIES, INCLUDING, BUT NOT
// LIMITED TO, THE IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS
// FOR A PARTICULAR PURPOSE ARE DISCLAIMED.  IN NO EVENT SHALL THE
// COPYRIGHT HOLDER OR CONTRIBUTORS BE LIABLE FOR ANY DIRECT, INDIRECT,
// INCIDENTAL, SPECIAL, EXEMPLARY, OR CONSEQUENTIAL DAMAGES (INCLUDING,
// BUT NOT LIMITED TO, PROCUREMENT OF SUBSTITUTE GOODS OR SERVICES;
// LOSS OF USE, DATA, OR PROFITS; OR BUSINESS INTERRUPTION) HOWEVER
// CAUSED AND ON ANY THEORY OF LIABILITY, WHETHER IN CONTRACT, STRICT
// LIABILITY, OR TORT (INCLUDING NEGLIGENCE OR OTHERWISE) ARISING IN
// ANY WAY OUT OF THE USE OF THIS SOFTWARE, EVEN IF ADVISED OF THE
// POSSIBILITY OF SUCH DAMAGE.

#include "Astronomy/NutationInLongitude.hpp"

#include <cmath>
#include <cstddef>

#include <erfam.h>

#include "Astronomy/SineCosine.hpp"

namespace kelvo {
namespace {

struct NutationTerm {
    double multiples[5];    // of l, l', F, D, Ω
    double sine;            // 0.1 µas
    double sinePerCentury;  // 0.1 µas per Julian century
    double cosine;          // 0.1 µas
};

constexpr NutationTerm terms[] = {
    {{0, 0, 0, 0, 1}, -172064161.0, -174666.0, 33386.0},
    {{0, 0, 2, -2, 2}, -13170906.0, -1675.0, -13696.0},
    {{0, 0, 2, 0, 2}, -2276413.0, -234.0, 2796.0},
    {{0, 0, 0, 0, 2}, 2074554.0, 207.0, -698.0},
    {{0, 1, 0, 0, 0}, 1475877.0, -3633.0, 11817.0},
    {{0, 1, 2, -2, 2}, -516821.0, 1226.0, -524.0},
    {{1, 0, 0, 0, 0}, 711159.0, 73.0, -872.0},
    {{0, 0, 2, 0, 1}, -387298.0, -367.0, 380.0},
    {{1, 0, 2, 0, 2}, -301461.0, -36.0, 816.0},
    {{0, -1, 2, -2, 2}, 215829.0, -494.0, 111.0},
    {{0, 0, 2, -2, 1}, 128227.0, 137.0, 181.0},
    {{-1, 0, 2, 0, 2}, 123457.0, 11.0, 19.0},
    {{-1, 0, 0, 2, 0}, 156994.0, 10.0, -168.0},
    {{1, 0, 0, 0, 1}, 63110.0, 63.0, 27.0},
    {{-1, 0, 0, 0, 1}, -57976.0, -63.0, -189.0},
    {{-1, 0, 2, 2, 2}, -59641.0, -11.0, 149.0},
    {{1, 0, 2, 0, 1}, -51613.0, -42.0, 129.0},
    {{-2, 0, 2, 0, 1}, 45893.0, 50.0, 31.0},
    {{0, 0, 0, 2, 0}, 63384.0, 11.0, -150.0},
    {{0, 0, 2, 2, 2}, -38571.0, -1.0, 158.0},
    {{0, -2, 2, -2, 2}, 32481.0, 0.0, 0.0},
    {{-2, 0, 0, 2, 0}, -47722.0, 0.0, -18.0},
    {{2, 0, 2, 0, 2}, -31046.0, -1.0, 131.0},
    {{1, 0, 2, -2, 2}, 28593.0, 0.0, -1.0},
    {{-1, 0, 2, 0, 1}, 20441.0, 21.0, 10.0},
    {{2, 0, 0, 0, 0}, 29243.0, 0.0, -74.0},
    {{0, 0, 2, 0, 0}, 25887.0, 0.0, -66.0},
    {{0, 1, 0, 0, 1}, -14053.0, -25.0, 79.0},
    {{-1, 0, 0, 2, 1}, 15164.0, 10.0, 11.0},
    {{0, 2, 2, -2, 2}, -15794.0, 72.0, -16.0},
    {{0, 0, -2, 2, 0}, 21783.0, 0.0, 13.0},
    {{1, 0, 0, -2, 1}, -12873.0, -10.0, -37.0},
    {{0, -1, 0, 0, 1}, -12654.0, 11.0, 63.0},
    {{-1, 0, 2, 2, 1}, -10204.0, 0.0, 25.0},
    {{0, 2, 0, 0, 0}, 16707.0, -85.0, -10.0},
    {{1, 0, 2, 2, 2}, -7691.0, 0.0, 44.0},
    {{-2, 0, 2, 0, 0}, -11024.0, 0.0, -14.0},
    {{0, 1, 2, 0, 2}, 7566.0, -21.0, -11.0},
    {{0, 0, 2, 2, 1}, -6637.0, -11.0, 25.0},
    {{0, -1, 2, 0, 2}, -7141.0, 21.0, 8.0},
    {{0, 0, 0, 2, 1}, -6302.0, -11.0, 2.0},
    {{1, 0, 2, -2, 1}, 5800.0, 10.0, 2.0},
    {{2, 0, 2, -2, 2}, 6443.0, 0.0, -7.0},
    {{-2, 0, 0, 2, 1}, -5774.0, -11.0, -15.0},
    {{2, 0, 2, 0, 1}, -5350.0, 0.0, 21.0},
    {{0, -1, 2, -2, 1}, -4752.0, -11.0, -3.0},
    {{0, 0, 0, -2, 1}, -4940.0, -11.0, -21.0},
    {{-1, -1, 0, 2, 0}, 7350.0, 0.0, -8.0},
    {{2, 0, 0, -2, 1}, 4065.0, 0.0, 6.0},
    {{1, 0, 0, 2, 0}, 6579.0, 0.0, -24.0},
    {{0, 1, 2, -2, 1}, 3579.0, 0.0, 5.0},
    {{1, -1, 0, 0, 0}, 4725.0, 0.0, -6.0},
    {{-2, 0, 2, 0, 2}, -3075.0, 0.0, -2.0},
    {{3, 0, 2, 0, 2}, -2904.0, 0.0, 15.0},
    {{0, -1, 0, 2, 0}, 4348.0, 0.0, -10.0},
    {{1, -1, 2, 0, 2}, -2878.0, 0.0, 8.0},
    {{0, 0, 0, 1, 0}, -4230.0, 0.0, 5.0},
    {{-1, -1, 2, 2, 2}, -2819.0, 0.0, 7.0},
    {{-1, 0, 2, 0, 0}, -4056.0, 0.0, 5.0},
    {{0, -1, 2, 2, 2}, -2647.0, 0.0, 11.0},
    {{-2, 0, 0, 0, 1}, -2294.0, 0.0, -10.0},
    {{1, 1, 2, 0, 2}, 2481.0, 0.0, -7.0},
    {{2, 0, 0, 0, 1}, 2179.0, 0.0, -2.0},
    {{-1, 1, 0, 1, 0}, 3276.0, 0.0, 1.0},
    {{1, 1, 0, 0, 0}, -3389.0, 0.0, 5.0},
    {{1, 0, 2, 0, 0}, 3339.0, 0.0, -13.0},
    {{-1, 0, 2, -2, 1}, -1987.0, 0.0, -6.0},
    {{1, 0, 0, 0, 2}, -1981.0, 0.0, 0.0},
    {{-1, 0, 0, 1, 0}, 4026.0, 0.0, -353.0},
    {{0, 0, 2, 1, 2}, 1660.0, 0.0, -5.0},
    {{-1, 0, 2, 4, 2}, -1521.0, 0.0, 9.0},
    {{-1, 1, 0, 1, 1}, 1314.0, 0.0, 0.0},
    {{0, -2, 2, -2, 1}, -1283.0, 0.0, 0.0},
    {{1, 0, 2, 2, 1}, -1331.0, 0.0, 8.0},
    {{-2, 0, 2, 2, 2}, 1383.0, 0.0, -2.0},
    {{-1, 0, 0, 0, 2}, 1405.0, 0.0, 4.0},
    {{1, 1, 2, -2, 2}, 1290.0, 0.0, 0.0},
};

constexpr std::size_t termCount = sizeof terms / sizeof terms[0];

// The fundamental arguments (Simon et al. 1994), radians, as eraNut00b reduces them.
void fundamentalArguments(double t, double (&arguments)[5]) {
    constexpr double start[5] = {485868.249036, 1287104.79305, 335779.526232, 1072260.70369, 450160.398036};
    constexpr double rate[5] = {1717915923.2178, 129596581.0481, 1739527262.8478, 1602961601.2090, -6962890.5431};
    for (int i = 0; i < 5; ++i) arguments[i] = std::fmod(start[i] + rate[i] * t, ERFA_TURNAS) * ERFA_DAS2R;
}

DoublePair pairOf(double first, double second) {
    return DoublePair{first, second};
}

}  // namespace

double nutationInLongitude(double tt) {
    const double t = tt / ERFA_DJC;
    double arguments[5];
    fundamentalArguments(t, arguments);
    DoublePair sum = {0, 0};
    for (std::size_t i = 0; i < termCount; i += 2) {
        const NutationTerm& first = terms[i];
        const NutationTerm second = i + 1 < termCount ? terms[i + 1] : NutationTerm{};
        DoublePair angle = {0, 0};
        for (int k = 0; k < 5; ++k) angle += pairOf(first.multiples[k], second.multiples[k]) * arguments[k];
        const SineCosinePair value = sineCosine(angle);
        sum += pairOf(first.sine + first.sinePerCentury * t, second.sine + second.sinePerCentury * t) * value.sine +
               pairOf(first.cosine, second.cosine) * value.cosine;
    }
    // The fixed offset in lieu of the planetary terms, as in eraNut00b.
    constexpr double planetaryOffset = -0.135 * ERFA_DMAS2R;
    return (sum[0] + sum[1]) * (ERFA_DAS2R / 1e7) + planetaryOffset;
}

}  // namespace kelvo
