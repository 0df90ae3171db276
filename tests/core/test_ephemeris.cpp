/*
 * Checks the classic moon and sun theory and the pointing routines, which all share the global
 * BodyPosition, ClockState and station coordinates. Each test resets shared state, sets an instant
 * or a body by hand, and calls the routines in order: body position, ecliptic to equatorial, hour
 * angle and elevation, azimuth, and then parallactic angle, distance or Doppler. A spread of
 * instants is also compared with ERFA's moon. UpdateNowTest fixes a clock and both stations, then
 * checks PathFigures against the same routines called by hand, and against changes of source,
 * mount and a frozen clock.
 */
#include <gtest/gtest.h>

#include <erfa.h>

#include <cmath>

// Degrees per radian, used to turn ERFA's radian results into degrees.
static constexpr double ERFA_DR2D_VALUE = 57.29577951308232087679815;

#include "core/ephemeris.h"
#include "core/services.h"
#include "core/timebase.h"
#include "core/updatenow.h"

using namespace korvo;

namespace {

// Writes the UTC fields into ClockState and calls ComputeClockFields, whose derived fields the
// position routines read.
void SetInstant(int y, int mo, int d, int h, int mi, int s) {
    ClockState.Year = (uint16_t)y;
    ClockState.Month = (uint16_t)mo;
    ClockState.Day = (uint16_t)d;
    ClockState.Hour = (uint16_t)h;
    ClockState.Minute = (uint16_t)mi;
    ClockState.Second = (uint16_t)s;
    ComputeClockFields();
}

// Converts a radian value to double degrees for EXPECT_NEAR.
double Deg(ext rad) { return static_cast<double>(rad * DegPerRad); }

}  // namespace

TEST(Ephemeris, SunAndMoonAtTheWorkedInstant) {
    ResetSharedState();
    Ephemeris = EphemerisMode::Standard;  // these are the classic theory's own figures
    SetInstant(2006, 1, 1, 0, 0, 0);
    // SunPosition fills the day count and the ecliptic longitude. EclipticToEquatorial then
    // converts whatever ecliptic coordinates BodyPosition holds.
    SunPosition();
    EXPECT_EQ(BodyPosition.DaysSinceEpoch, 9498);
    EXPECT_NEAR(Deg(BodyPosition.EclLongitude), 280.388, 0.001);
    EclipticToEquatorial();
    EXPECT_NEAR(Deg(BodyPosition.Declination), -23.035, 0.001);

    MoonPosition();
    EXPECT_NEAR(Deg(BodyPosition.EclLongitude), 292.364, 0.001);
    EXPECT_NEAR(Deg(BodyPosition.EclLatitude), -4.861, 0.001);
    EclipticToEquatorial();
    EXPECT_NEAR(Deg(BodyPosition.Declination), -26.380, 0.001);
    // Right ascension must lie in (0, 2π].
    EXPECT_GT(BodyPosition.RightAscension, 0);
    EXPECT_LE(BodyPosition.RightAscension, TwoPi);
}

TEST(Ephemeris, WhicheverBodyRanLastDecidesTheEquatorialStep) {
    ResetSharedState();
    Ephemeris = EphemerisMode::Standard;  // these are the classic theory's own figures
    SetInstant(2006, 1, 1, 0, 0, 0);
    // The moon runs first and the sun second, and the equatorial step then gives the sun's
    // declination. BodyPosition keeps only the last body's ecliptic coordinates.
    MoonPosition();
    SunPosition();
    EclipticToEquatorial();
    EXPECT_NEAR(Deg(BodyPosition.Declination), -23.035, 0.001);
}

TEST(Ephemeris, MeridianAzimuthIsNever0AndParallacticIsZero) {
    ResetSharedState();
    Ephemeris = EphemerisMode::Standard;  // these are the classic theory's own figures
    BodyPosition.Declination = 10 * RadPerDeg;
    BodyPosition.RightAscension = 2;
    // The GST in hours equals the right ascension of 2 rad in hours, so at longitude 0 the hour
    // angle is 0.
    ClockState.GstHours = 2 * DegPerRad / 15;  // GHA = 0
    // South of the object the parallactic angle is a half turn.
    struct Case { ext lat; double az, q; } cases[] = {{50 * RadPerDeg, 180.0, 0.0}, {-30 * RadPerDeg, 360.0, 180.0}};
    for (const auto& c : cases) {
        StationLatitude = c.lat;
        StationLongitude = 0;
        HourAngleElevation();
        AzimuthOf();
        ParallacticAngle();
        EXPECT_NEAR(Deg(BodyPosition.LocalHourAngle), 0, 1e-9);
        EXPECT_NEAR(Deg(BodyPosition.Azimuth), c.az, 1e-9);
        EXPECT_NEAR(std::fabs(Deg(BodyPosition.ParallacticAngle)), c.q, 1e-9);
        // On the meridian the elevation is 90 minus the gap between latitude and declination,
        // which is 50 in both cases.
        EXPECT_NEAR(Deg(BodyPosition.Elevation), 90 - std::fabs(Deg(c.lat) - 10), 1e-9);
    }
}

TEST(Ephemeris, ZenithGivesNinetyDegreesWithoutNaN) {
    ResetSharedState();
    Ephemeris = EphemerisMode::Standard;  // these are the classic theory's own figures
    // With the object at the pole and the station at the pole, the elevation is 90 and the azimuth
    // must still come out as a number, not NaN.
    BodyPosition.Declination = HalfPi;
    StationLatitude = HalfPi;
    HourAngleElevation();
    EXPECT_NEAR(Deg(BodyPosition.Elevation), 90, 1e-9);
    AzimuthOf();
    EXPECT_FALSE(std::isnan(BodyPosition.Azimuth));
}

// The 1980-epoch theory against ERFA's moon over a span of years: a wrong
// coefficient or argument shows up as degrees, the theory's own error is
// a few hundredths.
TEST(Ephemeris, MoonAgreesWithAModernTheory) {
    ResetSharedState();
    Ephemeris = EphemerisMode::Standard;  // these are the classic theory's own figures
    double worst = 0;
    for (int k = 0; k < 200; ++k) {
        // Year, month, day and hour step at different rates, so the 200 instants spread over 2000
        // to 2029 and all months. Days stay within 1 to 28, so every date is valid.
        const int y = 2000 + k % 30, mo = 1 + k % 12, d = 1 + (k * 7) % 28, h = (k * 5) % 24;
        SetInstant(y, mo, d, h, 0, 0);
        MoonPosition();
        EclipticToEquatorial();
        double d1, d2;
        // Gives the two-part Julian date of the UTC instant; 69 s is then added to the second part
        // as an approximate TT.
        eraDtf2d("UTC", y, mo, d, h, 0, 0, &d1, &d2);
        double pv[2][3];
        eraMoon98(d1, d2 + 69.0 / 86400.0, pv);  // TT ~ UTC + 69 s
        // GCRS -> true equator and equinox of date.
        double rnpb[3][3], p[3];
        // The bias-precession-nutation matrix takes GCRS vectors to the true equator and equinox
        // of date, the frame the theory's coordinates are compared in.
        eraPnm06a(d1, d2 + 69.0 / 86400.0, rnpb);
        eraRxp(rnpb, pv[0], p);
        double ra, dec;
        eraC2s(p, &ra, &dec);
        // std::remainder wraps the right ascension gap into ±180, and cos dec scales it, so sep
        // approximates the angular separation in degrees.
        const double dra = std::remainder(Deg(BodyPosition.RightAscension) - ra * ERFA_DR2D_VALUE, 360.0) *
                           std::cos(dec);
        const double sep = std::hypot(dra, Deg(BodyPosition.Declination) - dec * ERFA_DR2D_VALUE);
        worst = std::max(worst, sep);
    }
    // The worst of all 200 separations must stay under 0.35 degrees.
    EXPECT_LT(worst, 0.35);
}

TEST(PathFigures, SpatialOffsetFolding) {
    // Fields: home and DX parallactic angles, then the expected offset, which is home minus DX
    // folded by half turns into ±90. So 40 − (−60) = 100 gives −80, 170 − (−170) = 340 gives −20,
    // and 0 − 95 gives 85.
    struct Case { double home, dx, q; } cases[] = {
        {40, -60, -80}, {10, 110, 80}, {25, 25, 0}, {100, 10, 90}, {-100, 80, 0}, {0, 95, 85}, {170, -170, -20},
    };
    for (const auto& c : cases)
        EXPECT_NEAR((double)SpatialOffsetFrom(c.home * RadPerDeg, c.dx * RadPerDeg), c.q, 0.011) << c.home << " " << c.dx;
}

class UpdateNowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Order matters: shared state is reset, the fixed clock is installed in UTC mode, the band
        // is selected, and the stations are set before InitSharedState. The instant is set last.
        ResetSharedState();
        Ephemeris = EphemerisMode::Standard;  // these are the classic theory's own figures
        SetClock(&clock);
        HomeStation.ClockMode = "U";
        HomeStation.BandIndex = 2;
        HomeStation.MountType = 1;
        SelectBand();
        HomeLatitude = 52.0L * RadPerDeg;
        HomeLongitude = 5.0L * RadPerDeg;
        DxStation.DxLatitude = -33.9L * RadPerDeg;
        DxStation.DxLongitude = 151.2L * RadPerDeg;
        DxStation.DxSelected = true;
        InitSharedState();
        clock.Set(ClockReading{2024, 3, 15, 18, 30, 0, 0});
    }
    // Detaches the clock, a fixture member that is about to be destroyed.
    void TearDown() override { SetClock(nullptr); }
    FixedClock clock;
};

TEST_F(UpdateNowTest, MoonFiguresFollowTheRoutines) {
    UpdateNow();
    const TPathFigures p = PathFigures;
    // Recompute the home figures by hand through the routines.
    MoonPosition();
    // Repeats the home steps from the state UpdateNow left, so exact equality is expected rather
    // than a tolerance.
    EclipticToEquatorial();
    StationLatitude = HomeLatitude;
    StationLongitude = HomeLongitude;
    HourAngleElevation();
    AzimuthOf();
    MoonDistance();
    MoonDoppler();
    EXPECT_EQ(p.HomeElevation, BodyPosition.TopoElevation);
    EXPECT_EQ(p.HomeAzimuth, BodyPosition.Azimuth);
    EXPECT_EQ(p.HomeRangeRate, BodyPosition.RangeRate);
    EXPECT_LT(p.HomeElevation, BodyPosition.Elevation);  // parallax lowers the moon
    // Echo Doppler is 2·rate·(−f)/c with c taken as 3e8 in this mode. DX Doppler uses the sum of
    // both stations' rates.
    EXPECT_NEAR((double)p.HomeEchoDoppler, (double)(2 * p.HomeRangeRate * -144e6L / 3e8L), 1e-9);
    EXPECT_NEAR((double)p.DxDoppler, (double)((p.HomeRangeRate + p.DxRangeRate) * -144e6L / 3e8L), 1e-9);
    // Mount type 1 puts the azimuth on the first pointing axis.
    EXPECT_EQ(p.PointAxis1Deg, RadToDeg2(p.HomeAzimuth));
    EXPECT_EQ(p.SpatialOffsetDeg, SpatialOffsetFrom(p.HomeParallactic, p.DxParallactic));
    EXPECT_NE(p.HomeAzimuth, p.DxAzimuth);
}

TEST_F(UpdateNowTest, EchoDopplerSignAndScale) {
    // +100 m/s at 144 MHz gives -96 Hz.
    EXPECT_NEAR((double)(2 * 100.0L * -144000000.0L / 300000000.0L), -96.0, 1e-12);
    UpdateNow();
    if (PathFigures.HomeRangeRate > 0) EXPECT_LT(PathFigures.HomeEchoDoppler, 0);
    else EXPECT_GT(PathFigures.HomeEchoDoppler, 0);
}

TEST_F(UpdateNowTest, PolarMountShowsHourAngleAndDeclination) {
    HomeStation.MountType = 2;
    UpdateNow();
    EXPECT_EQ(PathFigures.PointAxis1Deg, RadToDeg2(BodyPosition.GreenwichHourAngle));
    EXPECT_EQ(PathFigures.PointAxis2Deg, RadToDeg2(BodyPosition.Declination));
}

TEST_F(UpdateNowTest, SunAndCatalogueSourcesKeepTheDxMoonFigures) {
    UpdateNow();
    const TPathFigures moon = PathFigures;
    SourceIndex = 2;
    UpdateNow();
    // For source 2 the home elevation is geocentric, while the DX and echo figures keep the moon
    // values from before.
    EXPECT_EQ(PathFigures.HomeElevation, BodyPosition.Elevation);  // geocentric
    EXPECT_EQ(PathFigures.DxElevation, moon.DxElevation);
    EXPECT_EQ(PathFigures.HomeEchoDoppler, moon.HomeEchoDoppler);
    SourceIndex = 8;  // Cygnus A
    UpdateNow();
    EXPECT_NEAR(Deg(BodyPosition.Declination), 40.59, 1e-9);
    EXPECT_EQ(PathFigures.DxAzimuth, moon.DxAzimuth);
    // Source 19 reads the user right ascension in hours and declination in degrees, so 6 h becomes
    // 90°.
    SourceIndex = 19;
    UserPosition.UserRaHours = 6;
    UserPosition.UserDecDeg = -5.5L;
    UpdateNow();
    EXPECT_NEAR(Deg(BodyPosition.RightAscension), 90, 1e-9);
    EXPECT_NEAR(Deg(BodyPosition.Declination), -5.5, 1e-9);
    // Planets are computed elsewhere: nothing here changes.
    const TPathFigures before = PathFigures;
    const ext ra = BodyPosition.RightAscension;
    // Source 103 must leave both BodyPosition and PathFigures untouched.
    SourceIndex = 103;
    UpdateNow();
    EXPECT_EQ(BodyPosition.RightAscension, ra);
    EXPECT_EQ(PathFigures.HomeAzimuth, before.HomeAzimuth);
}

TEST_F(UpdateNowTest, MoonOnTheHomeMeridianHasNoRotationTerm) {
    UpdateNow();
    // Put the home station on the moon's meridian.
    HomeLongitude = -BodyPosition.GreenwichHourAngle;
    // Minus the moon's Greenwich hour angle puts the home station on its meridian. Without DX, the
    // range rate should then be the orbital term alone.
    DxStation.DxSelected = false;
    ComputeSourceAndPath();
    const ext mm = BodyPosition.MoonMeanAnomaly;
    const ext c = mm + 0.10976L * std::sin(mm);
    const ext rho = BodyPosition.MoonDistanceRatio;
    // The expected rate is built from the moon's mean anomaly and distance ratio only.
    const ext orbital = 4449.0L * 0.01255L * rho * rho * std::sin(c) * (1 + 0.10976L * std::cos(mm));
    EXPECT_NEAR((double)PathFigures.HomeRangeRate, (double)orbital, 1e-6);
}

TEST_F(UpdateNowTest, FrozenClockChangesNothing) {
    UpdateNow();
    const ext az = PathFigures.HomeAzimuth;
    // With ClockFrozen set, a clock reading about half a day later must not move the azimuth.
    ClockFrozen = 1;
    clock.Set(ClockReading{2024, 3, 16, 3, 0, 0, 0});
    UpdateNow();
    EXPECT_EQ(PathFigures.HomeAzimuth, az);
}
