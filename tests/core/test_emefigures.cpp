// The band figures against hand-computed cases: sky temperature at the band,
// the coldest sky, the moon's distance from a station, Dgrd and MNR.
#include <gtest/gtest.h>

#include <cmath>

#include "core/emefigures.h"
#include "core/ephemeris.h"
#include "core/moonview.h"
#include "core/updatenow.h"

using namespace korvo;

namespace {

// The shared tolerance for figures worked to six decimals.
constexpr ext Tol = 1e-3L;

TEST(EmeFigures, SkyAtTheBandScalesOnlyTheGalacticPart) {
    // Each case gives the sky temperature read at 432 MHz, the target band and the expected sky at
    // that band.
    const struct {
        ext sky432, mhz, expected;
    } cases[] = {
        {20, 432, 20},                  // the table's own band
        {2.7L, 144, 2.7L},              // the background alone does not scale
        {200, 144, 3251.973621L},       // hot sky on 2 m: 2.7 + 197.3 * 3^2.55
        {20, 1296, 3.750478L},          // cold sky on 23 cm: 2.7 + 17.3 * 3^-2.55
        {20, 50, 4230.906081L},         // 6 m
        {0, 144, 2.7L},                 // an unread table cell counts as the background
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (double)c.sky432 << " K at " << (double)c.mhz << " MHz");
        // Works as the case comments show. At 144 MHz, 432/144 = 3, so 200 K gives 2.7 + 197.3 ·
        // 3^2.55 ≈ 3251.97 K.
        EXPECT_NEAR(SkyTemperatureAtBand(c.sky432, c.mhz), c.expected, Tol);
    }
    // A zero frequency gives NaN rather than a figure.
    EXPECT_TRUE(std::isnan(SkyTemperatureAtBand(20, 0)));
}

TEST(EmeFigures, ColdestSky) {
    // The 408 MHz value is checked almost exactly. The 1296 MHz value, under 1 K, gets a finer
    // tolerance than Tol.
    EXPECT_NEAR(ColdestSkyAtBand(408), 13, 1e-9L);
    EXPECT_NEAR(ColdestSkyAtBand(432), 11.204746L, Tol);
    EXPECT_NEAR(ColdestSkyAtBand(144), 194.947332L, Tol);
    EXPECT_NEAR(ColdestSkyAtBand(1296), 0.644001L, 1e-5L);
}

TEST(EmeFigures, DegradationAtPerigeeAndApogeeColdAndHot) {
    // The coldest 432 MHz sky is the zero point: at the reference distance, Dgrd is exactly 0.
    const ext cold432 = ColdestSkyAtBand(432);
    const struct {
        const char* name;
        // Fields: sky at the band, frequency, receiver temperature, moon distance in km, and
        // expected Dgrd in dB.
        ext skyBand, mhz, tr, km, expected;
    } cases[] = {
        {"coldest sky at the reference distance", cold432, 432, 80, 356903, 0},
        {"coldest sky at apogee: the 2.25 dB operators know", cold432, 432, 80, 406700, -2.268959L},
        {"hot sky on 2 m at perigee", 3251.973621L, 144, 80, 356903, -10.834520L},
        {"hot sky on 2 m at apogee", 3251.973621L, 144, 80, 406700, -13.103479L},
        {"cold sky on 2 m at perigee", 287.608432L, 144, 80, 356903, -1.261360L},
        {"a noiseless receiver feels the sky fully", 2 * cold432, 432, 0, 356903, -3.010300L},
        {"closer than the reference is better than 0", cold432, 432, 80, 350000, 0.339286L},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The distance term goes as 40·log10(356903 / km): at 406700 km that is -2.269, the apogee
        // case, and the hot 2 m pair differs by the same amount. Doubling the sky with a noiseless
        // receiver gives 10·log10(1/2) = -3.0103.
        EXPECT_NEAR(Degradation(c.skyBand, c.mhz, c.tr, c.km), c.expected, Tol);
    }
    // A zero distance, a zero frequency or a negative receiver temperature each give NaN.
    EXPECT_TRUE(std::isnan(Degradation(100, 144, 80, 0)));
    EXPECT_TRUE(std::isnan(Degradation(100, 0, 80, 380000)));
    EXPECT_TRUE(std::isnan(Degradation(100, 144, -1, 380000)));
}

TEST(EmeFigures, PolarisationLoss) {
    const struct {
        // The figures follow -20·log10|cos 2θ|. 30° gives cos 60° = 0.5 and 6.02 dB, 40° gives
        // 15.21 dB, and ±90° gives 0. Near 45° the cosine falls below a floor and the loss stops
        // at 25.005 dB.
        ext offset, expected;
    } cases[] = {
        {0, 0}, {90, 0}, {-90, 0}, {45, 25.005274L}, {-45, 25.005274L}, {30, 6.020600L}, {-30, 6.020600L},
        {40, 15.206595L}, {44, 25.005274L},  // |cos 88°| = 0.035 is below the floor
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((double)c.offset);
        EXPECT_NEAR(PolarisationLoss(c.offset), c.expected, Tol);
    }
}

TEST(EmeFigures, MoonDistanceFromAStation) {
    const ext r = 384401;
    // Overhead the station is one earth radius (6378 km) nearer than the earth's centre, and below
    // the horizon one radius farther. On the horizon the distance is sqrt(384401² + 6378²) ≈
    // 384453.9 km.
    EXPECT_NEAR(TopocentricMoonDistanceKm(1, HalfPi), r - 6378, 1e-6L);  // overhead
    EXPECT_NEAR(TopocentricMoonDistanceKm(1, 0), 384453.908401L, Tol);  // on the horizon
    EXPECT_NEAR(TopocentricMoonDistanceKm(1, -HalfPi), r + 6378, 1e-6L);
    // A zero distance ratio gives NaN.
    EXPECT_TRUE(std::isnan(TopocentricMoonDistanceKm(0, 0)));
}

TEST(EmeFigures, FiguresForTheSelectedBandAndReceiver) {
    ResetSharedState();
    // Band index 2 makes SelectBand choose 144 MHz, as the first expectation confirms.
    HomeStation.BandIndex = 2;
    SelectBand();
    // ReceiverNoiseK is shared, so it is saved here and restored afterwards for later tests.
    const ext keepTr = ReceiverNoiseK;
    ReceiverNoiseK = 80;
    // 200 K at apogee with a 45° offset repeats two worked cases above: the hot 2 m apogee Dgrd
    // and the floored polarisation loss.
    const TEmeFigures f = EmeFigures(200, 406700, 45);
    EXPECT_EQ(f.FrequencyMHz, 144);
    EXPECT_NEAR(f.SkyBandK, 3251.973621L, Tol);
    EXPECT_NEAR(f.Dgrd, -13.103479L, Tol);
    EXPECT_NEAR(f.Mnr, 25.005274L, Tol);
    ReceiverNoiseK = keepTr;
    ResetSharedState();
}

TEST(EmeFigures, TextsNeedNoLocaleAndShowNoMinusZero) {
    // -0.004 rounds to zero and prints with no sign, and NaN prints as an empty string.
    EXPECT_EQ(FigureText(-0.004L, 2), "0.00");
    EXPECT_EQ(FigureText(-1.236L, 2), "-1.24");
    EXPECT_EQ(FigureText(std::nanl(""), 1), "");
    EXPECT_EQ(BandMHzText(144), "144 MHz");
    EXPECT_EQ(PlainNumberText(10368.1L), "10368.1");
    EXPECT_EQ(PlainNumberText(80), "80");
}

// The main window's distance is the home station's, not the DX station's.
TEST(EmeFigures, PathFiguresCarryTheHomeMoonDistance) {
    ResetSharedState();
    SourceIndex = 1;
    ClockState.Year = 2026;
    ClockState.Month = 12;
    ClockState.Day = 12;
    ClockState.Hour = 16;
    ComputeClockFields();
    HomeLatitude = 52.8L * RadPerDeg;
    HomeLongitude = 6.4L * RadPerDeg;
    DxStation.DxLatitude = -33.9L * RadPerDeg;
    DxStation.DxLongitude = 151.2L * RadPerDeg;
    ComputeSourceAndPath();
    const ext km = PathFigures.HomeMoonDistanceKm;
    // dxKm uses the elevation BodyPosition holds after ComputeSourceAndPath. The last check
    // requires it to differ from the home distance by over 1000 km.
    const ext dxKm = TopocentricMoonDistanceKm(BodyPosition.MoonDistanceRatio, BodyPosition.Elevation);
    // Recomputes the home elevation with StartMoonView and the distance ratio with MoonDistance.
    // The expected home distance is thus built apart from PathFigures.
    const ext homeEl = StartMoonView(HomeLatitude, HomeLongitude);
    MoonDistance();
    EXPECT_NEAR(km, TopocentricMoonDistanceKm(BodyPosition.MoonDistanceRatio, homeEl), 1e-6L);
    EXPECT_GT(std::fabs(km - dxKm), 1000);  // the stations see the moon at very different heights
    ResetSharedState();
}

}  // namespace
