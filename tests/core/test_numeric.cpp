/*
 * Checks the numeric helpers and shared-state routines from core/state.h. These cover rounding
 * that adds a half and truncates toward zero, floor-based fractions, angle wrapping, an arctangent
 * that is defined at the origin, and hemisphere signs. They also cover band selection, the
 * shared-state reset and init, and two text helpers. Tests that touch shared globals call
 * ResetSharedState first, so values from earlier tests do not leak in.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/state.h"

using namespace korvo;

// Two decimals are kept by adding a half in the last place and truncating, so negative values move
// one step toward zero. -pi/4 gives -4500 + 0.5, truncated to -4499, so -44.99. -0.01 rad is about
// -0.573 degrees and gives -0.56.
TEST(Numeric, RadToDeg2TruncatesTowardZeroAfterAddingAHalf) {
    struct Case { ext rad, deg; } cases[] = {
        {Pi, 180.0L}, {Pi / 4, 45.0L}, {-Pi / 4, -44.99L}, {-0.01L, -0.56L}, {0.0L, 0.0L}, {TwoPi, 360.0L},
    };
    for (const auto& c : cases) EXPECT_NEAR(static_cast<double>(RadToDeg2(c.rad)), static_cast<double>(c.deg), 1e-12) << (double)c.rad;
}

TEST(Numeric, Round1) {
    // 2.25 becomes 22.5, plus 0.5 is 23, so 2.3. For 0.04, 0.4 + 0.5 truncates to 0.
    EXPECT_NEAR((double)Round1(2.25L), 2.3, 1e-12);
    EXPECT_NEAR((double)Round1(-2.25L), -2.2, 1e-12);  // truncation toward zero after +0.5
    EXPECT_NEAR((double)Round1(0.04L), 0.0, 1e-12);
}

// Computed as x minus floor(x), so negatives wrap upward: -0.25 gives 0.75 and whole numbers give
// 0.
TEST(Numeric, FracFloorLiesInZeroToOne) {
    struct Case { ext x, f; } cases[] = {{5, 0}, {-5, 0}, {-0.25L, 0.75L}, {-0.3L, 0.7L}, {-2, 0}, {2.75L, 0.75L}};
    for (const auto& c : cases) EXPECT_NEAR((double)FracFloor(c.x), (double)c.f, 1e-15) << (double)c.x;
}

TEST(Numeric, WrapTwoPi) {
    EXPECT_NEAR((double)WrapTwoPi(-0.5L), (double)(TwoPi - 0.5L), 1e-15);
    EXPECT_NEAR((double)WrapTwoPi(TwoPi * 3 + 1), 1.0, 1e-12);
    EXPECT_EQ(WrapTwoPi(0), 0);
}

// At the origin the result is pi/2. The other cases follow the usual atan2 quadrants.
TEST(Numeric, Atan2SafeQuadrantsAndTheOrigin) {
    struct Case { ext y, x, r; } cases[] = {
        {0, 0, HalfPi}, {0, -1, Pi}, {-1, 0, -HalfPi}, {1, 1, Pi / 4}, {1, -1, 3 * Pi / 4},
        {-1, -1, -3 * Pi / 4}, {-1, 1, -Pi / 4}, {2, 1, std::atan2(2.0L, 1.0L)},
    };
    for (const auto& c : cases)
        EXPECT_NEAR((double)Atan2Safe(c.y, c.x), (double)c.r, 1e-15) << (double)c.y << "," << (double)c.x;
}

// Only S and W, in either case, make the angle negative. Any other letter, or none, leaves it
// positive.
TEST(Numeric, HemisphereLettersNegateOnlySouthAndWest) {
    const ext v = (10 + 30 / 60.0L) * RadPerDeg;
    struct Case { const char* letter; ext sign; } cases[] = {
        {"N", 1}, {"n", 1}, {"S", -1}, {"s", -1}, {"E", 1}, {"W", -1}, {"w", -1}, {"?", 1}, {"", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(DmsToRadians(10, 30, 0, c.letter), c.sign * v) << c.letter;
}

// Each call rescales SkyTemperature, so two calls apply the factor twice: 2 times 263 squared. An
// index outside the table leaves both the temperature and the frequency as they were.
TEST(Numeric, SelectBandScalesSkyTemperatureOnEachCall) {
    ResetSharedState();
    HomeStation.BandIndex = 1;
    SkyTemperature = 2;
    SelectBand();
    SelectBand();
    EXPECT_EQ(SkyTemperature, 2 * 263 * 263);
    EXPECT_EQ(Frequency, -50000000.0L);

    HomeStation.BandIndex = 8;
    SkyTemperature = -125;  // |T|/10 to the nearest, halves to even
    SelectBand();
    EXPECT_EQ(SkyTemperature, 12);
    EXPECT_EQ(Frequency, -10000000000.0L);

    HomeStation.BandIndex = 10;  // outside the table: nothing changes
    SkyTemperature = 7;
    SelectBand();
    EXPECT_EQ(SkyTemperature, 7);
    EXPECT_EQ(Frequency, -10000000000.0L);
}

// Sets fields that InitSharedState must clear, so any default it failed to set would show.
TEST(Numeric, InitSharedStateDefaults) {
    ResetSharedState();
    DxStation.DxSelected = true;
    DxStation.Location = "Far away";
    StartupFlags.MainStarted = true;
    Tracker.TrackingWindow = 4;
    InitSharedState();
    EXPECT_EQ(SourceIndex, 1);
    EXPECT_EQ(SourceName, "Moon");
    EXPECT_FALSE(DxStation.DxSelected);
    EXPECT_TRUE(DxStation.Location.empty());
    EXPECT_FALSE(StartupFlags.MainStarted);
    EXPECT_EQ(TrackerWork.WindowWidth, 1.0L);
    EXPECT_EQ(TrackerWork.ElWindowSet, 1.0L);
}

// SummerTime 1 sets the season text, and other values leave the last text in place. CutTo counts
// characters, not bytes: the two-byte ü counts once, so 15 keeps the whole 15-character first
// word.
TEST(Numeric, SeasonTextAndCutTo) {
    ResetSharedState();
    HomeStation.SummerTime = 1;
    SetSeasonText();
    EXPECT_EQ(ClockState.SeasonText, "Summer");
    HomeStation.SummerTime = 7;  // any other value leaves it
    SetSeasonText();
    EXPECT_EQ(ClockState.SeasonText, "Summer");
    EXPECT_EQ(CutTo("Zürich-Oerlikon West", 15), "Zürich-Oerlikon");
    EXPECT_EQ(CutTo("VK2ABCDEF", 8), "VK2ABCDE");
    EXPECT_EQ(CutTo("ab", 8), "ab");
}
