// Arc tangent of 80-bit extended values, several times faster than the C
// library's atanl and within a few units of the last place of it (about 1e-19
// radians), for the ephemeris routines that call it on every step.
//
// atan(n/d) for 0 <= n <= d: a table holds atan(k/64); the nearest k is picked
// in double precision and the rest, atan((n - c d) / (d + c n)) with c = k/64,
// lies within 1/128 where a short odd series is exact to far below 1e-20.
#pragma once

#include <array>
#include <cmath>

#include "core/state.h"

namespace korvo {

namespace extatan_detail {

inline constexpr int Steps = 64;

// Filled once at start-up, so that reading it costs no initialisation check.
inline const std::array<ext, Steps + 1> Table = [] {
    std::array<ext, Steps + 1> t{};
    for (int k = 0; k <= Steps; ++k) t[k] = std::atan(static_cast<ext>(k) / Steps);
    return t;
}();

// atan(n/d) for finite 0 <= n <= d, d > 0.
inline ext AtanRatio(ext n, ext d) {
    // Picking k needs no more than double precision; operands beyond the
    // double range take the library's way.
    const double q = static_cast<double>(n) / static_cast<double>(d);
    if (!(q >= 0 && q <= 1)) return std::atan(n / d);
    const int k = static_cast<int>(q * Steps + 0.5);
    const ext c = static_cast<ext>(k) / Steps;
    const ext z = (n - c * d) / (d + c * n);
    const ext z2 = z * z;
    // |z| <= 1/128: the first term left out, z^11/11, is below 1e-24.
    const ext series = z - z * z2 * (1.0L / 3 - z2 * (1.0L / 5 - z2 * (1.0L / 7 - z2 * (1.0L / 9))));
    return Table[k] + series;
}

}  // namespace extatan_detail

// The same quadrant rules as Atan2Safe (both operands 0 give pi/2), with the
// fast arc tangent; non-finite operands go to Atan2Safe.
inline ext Atan2Ext(ext y, ext x) {
    if (!std::isfinite(y) || !std::isfinite(x)) return Atan2Safe(y, x);
    if (y == 0 && x == 0) y = 1e-5L;
    const ext ax = std::fabs(x), ay = std::fabs(y);
    ext r = (ax >= ay) ? extatan_detail::AtanRatio(ay, ax) : HalfPi - extatan_detail::AtanRatio(ax, ay);
    if (x < 0) r = Pi - r;
    if (y < 0) r = -r;
    return r;
}

}  // namespace korvo
