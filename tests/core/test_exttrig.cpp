#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/extatan.h"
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

// The ephemeris takes its arc tangents from Atan2Ext: every quadrant, tiny and
// huge ratios, the table's knots and the points between them.
TEST(ExtAtan, AgreesWithAtan2SafeToTheLastPlaces) {
    ext worst = 0;
    for (long i = -100000; i <= 100000; ++i) {
        const ext a = i * 3.1e-5L * Pi;  // about -pi .. pi
        for (ext r : {1.0L, 1e-6L, 3.7L, 1e6L}) {
            const ext y = r * SinExt(a), x = r * CosExt(a);
            worst = std::fmax(worst, std::fabs(Atan2Ext(y, x) - Atan2Safe(y, x)));
        }
    }
    EXPECT_LT(worst, 5e-19L);
    for (int k = 0; k <= 64; ++k)
        for (ext d : {-1e-17L, 0.0L, 1e-17L}) {
            const ext t = k / 64.0L + d;
            EXPECT_NEAR((double)(Atan2Ext(t, 1) - std::atan(t)), 0.0, 5e-19) << k;
        }
    EXPECT_EQ(Atan2Ext(0, 0), Atan2Safe(0, 0));  // both operands 0: pi/2
    EXPECT_EQ(Atan2Ext(0, 1), 0);
    EXPECT_NEAR((double)Atan2Ext(-1e-300L, -1), -(double)Pi, 1e-18);
    EXPECT_NEAR((double)Atan2Ext(1e-4000L, 1e-4000L), (double)(Pi / 4), 1e-18);  // beyond the double range
    EXPECT_TRUE(std::isnan(Atan2Ext(std::numeric_limits<ext>::quiet_NaN(), 1)));
}

}  // namespace
