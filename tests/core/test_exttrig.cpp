#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/exttrig.h"

using namespace korvo;

namespace {

TEST(ExtTrig, AgreesWithTheLibraryToTheLastPlaces) {
    ext worstSin = 0, worstCos = 0;
    // Radians as the ephemeris meets them: angles, and day counts times rates.
    for (long i = -200000; i <= 200000; ++i) {
        const ext x = i * 0.037L + 1e-7L;
        worstSin = std::fmax(worstSin, std::fabs(SinExt(x) - std::sin(x)));
        worstCos = std::fmax(worstCos, std::fabs(CosExt(x) - std::cos(x)));
    }
    EXPECT_LT(worstSin, 4e-19L);
    EXPECT_LT(worstCos, 4e-19L);
}

TEST(ExtTrig, QuadrantEdgesAndFallbacks) {
    const ext pio4 = Pi / 4;
    for (int k = -12; k <= 12; ++k)
        for (ext d : {-1e-15L, 0.0L, 1e-15L}) {
            const ext x = k * pio4 + d;
            EXPECT_NEAR((double)SinExt(x), (double)std::sin(x), 1e-18) << k;
            EXPECT_NEAR((double)CosExt(x), (double)std::cos(x), 1e-18) << k;
        }
    EXPECT_EQ(SinExt(0), 0);
    EXPECT_EQ(CosExt(0), 1);
    EXPECT_EQ(SinExt(1e9L), std::sin(1e9L));
    EXPECT_TRUE(std::isnan(SinExt(std::numeric_limits<ext>::quiet_NaN())));
    EXPECT_TRUE(std::isnan(CosExt(std::numeric_limits<ext>::infinity())));
}

}  // namespace
