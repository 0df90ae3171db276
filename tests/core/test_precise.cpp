// The precise ephemeris against ERFA's own astrometric chain, computed here
// by a different route: the barycentric moon at the retarded time, the
// observer's barycentric position and velocity from eraApco13 (CIO based,
// IAU 2006/2000A), stellar aberration, CIRS and eraAtioq. The code under
// test works geocentrically in the true equator and equinox of date with the
// IAU 2000B nutation.
#include <gtest/gtest.h>

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/ephemeris.h"
#include "core/precise.h"
#include "core/services.h"
#include "core/timebase.h"
#include "core/updatenow.h"

using namespace korvo;

namespace {

struct Instant {
    int y, mo, d, h, mi, s, ms;
};

struct Station {
    double lat, lon;  // degrees, geodetic, east positive
};

struct Observed {
    double az, el;  // degrees
    double distM;   // geometric station-moon distance at the instant
    double q;       // parallactic angle, degrees
};

double Deg(ext rad) { return static_cast<double>(rad * DegPerRad); }

double AngleDiff(double a, double b) { return std::remainder(a - b, 360.0); }

void TtOf(double utc1, double utc2, double& tt1, double& tt2) {
    double tai1, tai2;
    eraUtctai(utc1, utc2, &tai1, &tai2);
    eraTaitt(tai1, tai2, &tt1, &tt2);
}

// Moon relative to the observer, both barycentric, moon at t - lightTimeSec.
void Relative(double tt1, double tt2, double lightTimeSec, const eraASTROM& astrom, double rel[3]) {
    double pvh[2][3], pvb[2][3], pvm[2][3];
    const double t2 = tt2 - lightTimeSec / ERFA_DAYSEC;
    eraEpv00(tt1, t2, pvh, pvb);
    eraMoon98(tt1, t2, pvm);
    for (int i = 0; i < 3; ++i) rel[i] = pvb[0][i] + pvm[0][i] - astrom.eb[i];
}

Observed ErfaChain(const Instant& t, double secondOffset, const Station& st) {
    double utc1, utc2;
    eraDtf2d("UTC", t.y, t.mo, t.d, t.h, t.mi, t.s + t.ms / 1000.0, &utc1, &utc2);
    utc2 += secondOffset / ERFA_DAYSEC;
    eraASTROM astrom;
    double eo;
    // UT1 = UTC, no polar motion, pressure 0 (no refraction).
    eraApco13(utc1, utc2, 0.0, st.lon * ERFA_DD2R, st.lat * ERFA_DD2R, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, &astrom,
              &eo);
    double tt1, tt2;
    TtOf(utc1, utc2, tt1, tt2);

    double rel[3];
    Relative(tt1, tt2, 0.0, astrom, rel);
    const double geometricAu = eraPm(rel);
    double tau = geometricAu * ERFA_AULT;
    for (int k = 0; k < 3; ++k) {
        Relative(tt1, tt2, tau, astrom, rel);
        tau = eraPm(rel) * ERFA_AULT;
    }
    double dist, u[3], ppr[3], pci[3];
    eraPn(rel, &dist, u);
    eraAb(u, astrom.v, astrom.em, astrom.bm1, ppr);
    eraRxp(astrom.bpn, ppr, pci);
    double ri, di;
    eraC2s(pci, &ri, &di);
    double aob, zob, hob, dob, rob;
    eraAtioq(ri, di, &astrom, &aob, &zob, &hob, &dob, &rob);
    // Observed hour angle and declination refer to the geodetic zenith.
    const double phi = st.lat * ERFA_DD2R;
    const double q = std::atan2(std::sin(hob), std::tan(phi) * std::cos(dob) - std::sin(dob) * std::cos(hob));
    return {aob * ERFA_DR2D, 90.0 - zob * ERFA_DR2D, geometricAu * ERFA_DAU, q * ERFA_DR2D};
}

// Range rate from the chain's geometric distance over +-1 s.
double ChainRangeRate(const Instant& t, const Station& st) {
    return (ErfaChain(t, 1.0, st).distM - ErfaChain(t, -1.0, st).distM) / 2.0;
}

void SetInstant(const Instant& t) {
    ClockState.Year = static_cast<uint16_t>(t.y);
    ClockState.Month = static_cast<uint16_t>(t.mo);
    ClockState.Day = static_cast<uint16_t>(t.d);
    ClockState.Hour = static_cast<uint16_t>(t.h);
    ClockState.Minute = static_cast<uint16_t>(t.mi);
    ClockState.Second = static_cast<uint16_t>(t.s);
    ClockState.Millisecond = static_cast<uint16_t>(t.ms);
    ComputeClockFields();
}

ClockReading Reading(const Instant& t) {
    ClockReading r;
    r.Year = static_cast<uint16_t>(t.y);
    r.Month = static_cast<uint16_t>(t.mo);
    r.Day = static_cast<uint16_t>(t.d);
    r.Hour = static_cast<uint16_t>(t.h);
    r.Minute = static_cast<uint16_t>(t.mi);
    r.Second = static_cast<uint16_t>(t.s);
    r.Millisecond = static_cast<uint16_t>(t.ms);
    return r;
}

const Instant kInstants[] = {
    {2024, 1, 15, 6, 12, 5, 0},   {2024, 9, 3, 21, 47, 30, 250}, {2025, 3, 10, 18, 30, 0, 0},
    {2026, 6, 21, 0, 0, 59, 999}, {2027, 11, 2, 13, 5, 17, 500}, {2028, 2, 29, 9, 59, 1, 0},
    {2030, 12, 31, 23, 30, 45, 125},
};

// Home and DX pairs: mid latitudes, the tropics, both poles' neighbourhoods,
// east and west of Greenwich.
const struct {
    Station home, dx;
} kPairs[] = {
    {{52.0, 5.0}, {-33.9, 151.2}},
    {{64.13, -21.9}, {0.2, -78.5}},
    {{-77.85, 166.67}, {35.68, 139.69}},
    {{19.8, -155.5}, {-45.0, -70.0}},
};

class PreciseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSharedState();
        SetClock(&clock);
        HomeStation.ClockMode = "U";
        HomeStation.BandIndex = 8;  // 10 GHz
        HomeStation.MountType = 1;
        SelectBand();
        InitSharedState();
        DxStation.DxSelected = true;
    }
    void TearDown() override {
        SetClock(nullptr);
        ResetSharedState();
    }
    void Stations(const Station& home, const Station& dx) {
        HomeLatitude = home.lat * RadPerDeg;
        HomeLongitude = home.lon * RadPerDeg;
        DxStation.DxLatitude = dx.lat * RadPerDeg;
        DxStation.DxLongitude = dx.lon * RadPerDeg;
    }
    FixedClock clock;
};

void ExpectAgrees(double az, double el, double rangeRate, double q, const Instant& t, const Station& st,
                  const char* who) {
    const Observed o = ErfaChain(t, 0.0, st);
    SCOPED_TRACE(testing::Message() << who << " " << t.y << "-" << t.mo << "-" << t.d << " " << t.h << ":" << t.mi
                                    << ":" << t.s << "." << t.ms << " at " << st.lat << "," << st.lon);
    EXPECT_NEAR(AngleDiff(az, o.az), 0.0, 0.005);
    EXPECT_NEAR(el, o.el, 0.005);
    EXPECT_NEAR(rangeRate, ChainRangeRate(t, st), 0.05);
    EXPECT_NEAR(AngleDiff(q, o.q), 0.0, 0.005);
}

}  // namespace

// The main tick: home and DX figures of one precise UpdateNow.
TEST_F(PreciseTest, UpdateNowHomeAndDxAgreeWithErfasChain) {
    Ephemeris = EphemerisMode::Precise;
    for (const auto& pair : kPairs) {
        Stations(pair.home, pair.dx);
        for (const Instant& t : kInstants) {
            clock.Set(Reading(t));
            UpdateNow();
            const TPathFigures& p = PathFigures;
            ExpectAgrees(Deg(p.HomeAzimuth), Deg(p.HomeElevation), static_cast<double>(p.HomeRangeRate),
                         Deg(p.HomeParallactic), t, pair.home, "home");
            ExpectAgrees(Deg(p.DxAzimuth), Deg(p.DxElevation), static_cast<double>(p.DxRangeRate),
                         Deg(p.DxParallactic), t, pair.dx, "dx");
            EXPECT_NEAR(static_cast<double>(p.HomeEchoDoppler),
                        static_cast<double>(2 * p.HomeRangeRate * Frequency / 299792458.0L), 1e-6);
        }
    }
}

// A window computing for places of its own (the planner, the global spatial
// table) runs the routines in their order with its own station pair.
TEST_F(PreciseTest, RoutinesInTheirCallingOrderGiveTheTopocentricMoon) {
    Ephemeris = EphemerisMode::Precise;
    const Instant t = kInstants[4];
    SetInstant(t);
    MoonPosition();
    EclipticToEquatorial();
    const ext ra = BodyPosition.RightAscension, dec = BodyPosition.Declination;
    for (const auto& pair : kPairs) {
        for (const Station& st : {pair.home, pair.dx}) {
            StationLatitude = st.lat * RadPerDeg;
            StationLongitude = st.lon * RadPerDeg;
            HourAngleElevation();
            AzimuthOf();
            MoonDistance();
            MoonDoppler();
            ParallacticAngle();
            const TBodyPosition& b = BodyPosition;
            ExpectAgrees(Deg(b.Azimuth), Deg(b.TopoElevation), static_cast<double>(b.RangeRate),
                         Deg(b.ParallacticAngle), t, st, "place");
            // The geocentric steps keep describing the geocentre.
            EXPECT_EQ(b.RightAscension, ra);
            EXPECT_EQ(b.Declination, dec);
            EXPECT_NEAR(Deg(b.Elevation - b.TopoElevation), 0.95 * std::cos(static_cast<double>(b.Elevation)), 0.1);
        }
    }
}

// The global spatial table keeps the cycle's moon pair and puts it back into
// the shared fields, whatever ran in between (here the sun).
TEST_F(PreciseTest, MoonPairPutBackAfterTheSunStillGivesThePreciseMoon) {
    Ephemeris = EphemerisMode::Precise;
    const Instant t = kInstants[1];
    const Station st = kPairs[1].dx;
    SetInstant(t);
    MoonPosition();
    const ext lambda = BodyPosition.LastEclLongitude, beta = BodyPosition.LastEclLatitude;
    SunPosition();
    EclipticToEquatorial();
    BodyPosition.LastEclLongitude = lambda;
    BodyPosition.LastEclLatitude = beta;
    EclipticToEquatorial();
    StationLatitude = st.lat * RadPerDeg;
    StationLongitude = st.lon * RadPerDeg;
    HourAngleElevation();
    AzimuthOf();
    MoonDistance();
    MoonDoppler();
    ParallacticAngle();
    const TBodyPosition& b = BodyPosition;
    ExpectAgrees(Deg(b.Azimuth), Deg(b.TopoElevation), static_cast<double>(b.RangeRate),
                 Deg(b.ParallacticAngle), t, st, "restored");
}

// Geocentric apparent place and sidereal time against ERFA's CIO-based chain:
// the hour angle and declination of date do not depend on the equinox route.
TEST_F(PreciseTest, GeocentricMoonSunAndSiderealTimeAgreeWithErfa) {
    Ephemeris = EphemerisMode::Precise;
    for (const Instant& t : kInstants) {
        SCOPED_TRACE(testing::Message() << t.y << "-" << t.mo << "-" << t.d << " " << t.h << ":" << t.mi);
        SetInstant(t);
        double utc1, utc2, tt1, tt2;
        eraDtf2d("UTC", t.y, t.mo, t.d, t.h, t.mi, t.s + t.ms / 1000.0, &utc1, &utc2);
        TtOf(utc1, utc2, tt1, tt2);
        EXPECT_NEAR(static_cast<double>(ClockState.GstHours), eraGst06a(utc1, utc2, tt1, tt2) * 12.0 / ERFA_DPI, 2e-7);

        eraASTROM astrom;
        double eo;
        eraApci13(tt1, tt2, &astrom, &eo);
        const double era = eraEra00(utc1, utc2);
        auto expectPlace = [&](const double icrsFromGeocentre[3], const char* body) {
            double dist, u[3], ppr[3], pci[3], ri, di;
            eraPn(const_cast<double*>(icrsFromGeocentre), &dist, u);
            eraAb(u, astrom.v, astrom.em, astrom.bm1, ppr);
            eraRxp(astrom.bpn, ppr, pci);
            eraC2s(pci, &ri, &di);
            HourAngleElevation();
            SCOPED_TRACE(body);
            EXPECT_NEAR(AngleDiff(Deg(BodyPosition.GreenwichHourAngle), (era - ri) * ERFA_DR2D), 0.0, 0.0005);
            EXPECT_NEAR(Deg(BodyPosition.Declination), di * ERFA_DR2D, 0.0005);
        };

        MoonPosition();
        EclipticToEquatorial();
        // Moon at the retarded time relative to the geocentre, as the
        // barycentric route gives it once the Earth's own light-time motion
        // and the annual aberration cancel: apply aberration to the
        // barycentric retarded vector instead.
        double pvh[2][3], pvb[2][3], pvm[2][3], rel[3];
        double tau = 1.28;
        for (int k = 0; k < 3; ++k) {
            eraEpv00(tt1, tt2 - tau / ERFA_DAYSEC, pvh, pvb);
            eraMoon98(tt1, tt2 - tau / ERFA_DAYSEC, pvm);
            for (int i = 0; i < 3; ++i) rel[i] = pvb[0][i] + pvm[0][i] - astrom.eb[i];
            tau = eraPm(rel) * ERFA_AULT;
        }
        expectPlace(rel, "moon");

        SunPosition();
        EclipticToEquatorial();
        double sun[3];
        eraEpv00(tt1, tt2, pvh, pvb);
        eraSxp(-1.0, pvh[0], sun);
        expectPlace(sun, "sun");
    }
}

// Sub-second instants move the sky; a dropped millisecond shows as 15 arcsec.
TEST_F(PreciseTest, MillisecondsOfTheClockCount) {
    Ephemeris = EphemerisMode::Precise;
    const Instant a = {2026, 4, 1, 12, 0, 0, 0}, b = {2026, 4, 1, 12, 0, 0, 800};
    SetInstant(a);
    const ext gstA = ClockState.GstHours;
    SetInstant(b);
    EXPECT_NEAR(static_cast<double>((ClockState.GstHours - gstA) * 3600), 0.8 * 1.0027379, 1e-6);
}

// Leaving the precise mode leaves no trace in the standard figures, and the
// catalogue sources keep the plain formulas in either mode.
TEST_F(PreciseTest, StandardModeIsUntouchedAndOtherSourcesKeepThePlainFormulas) {
    const Instant t = kInstants[2];
    Stations(kPairs[0].home, kPairs[0].dx);
    clock.Set(Reading(t));
    Ephemeris = EphemerisMode::Standard;
    UpdateNow();
    const TPathFigures fresh = PathFigures;
    const TBodyPosition freshBody = BodyPosition;
    const ext freshGst = ClockState.GstHours;

    Ephemeris = EphemerisMode::Precise;
    UpdateNow();
    const TPathFigures preciseMoon = PathFigures;
    SourceIndex = 3;  // a catalogue source, right after the moon
    UpdateNow();
    const TPathFigures preciseSource = PathFigures;
    Ephemeris = EphemerisMode::Standard;
    UpdateNow();
    const TPathFigures standardSource = PathFigures;
    SourceIndex = 1;
    UpdateNow();

    EXPECT_EQ(PathFigures.HomeAzimuth, fresh.HomeAzimuth);
    EXPECT_EQ(PathFigures.HomeElevation, fresh.HomeElevation);
    EXPECT_EQ(PathFigures.DxRangeRate, fresh.DxRangeRate);
    EXPECT_EQ(PathFigures.HomeEchoDoppler, fresh.HomeEchoDoppler);
    EXPECT_EQ(PathFigures.SpatialOffsetDeg, fresh.SpatialOffsetDeg);
    EXPECT_EQ(BodyPosition.RightAscension, freshBody.RightAscension);
    EXPECT_EQ(BodyPosition.EclLongitude, freshBody.EclLongitude);
    EXPECT_EQ(ClockState.GstHours, freshGst);

    // The source differs between the modes only by the sidereal time
    // (seconds of time), not by anything taken from the moon.
    EXPECT_NE(preciseSource.HomeAzimuth, preciseMoon.HomeAzimuth);
    EXPECT_NEAR(Deg(preciseSource.HomeAzimuth - standardSource.HomeAzimuth), 0.0, 0.05);
    EXPECT_NEAR(Deg(preciseSource.HomeElevation - standardSource.HomeElevation), 0.0, 0.05);
}

// The standard theory's range rate has two known faults: the orbital term is
// the elliptic term alone, and the rotation term's 0.0753125 is above the
// rotation that matters, the Earth's (7.292115e-5 rad/s) less the moon's own
// motion along its orbit (2pi / 27.32 d = 2.66e-6 rad/s). Over a year the
// precise echo Doppler at 10 GHz must differ from the standard one by those
// faults' amounts: the station part in proportion to the rotation term, the
// rest within the elliptic term's error.
TEST_F(PreciseTest, EchoDopplerAt10GHzDiffersByTheStandardTheorysFaults) {
    Stations(kPairs[0].home, {90.0, 0.0});  // DX at the pole: no rotation term there
    const double f = static_cast<double>(Frequency), c = 300000000.0;
    ASSERT_EQ(f, -10e9);
    std::vector<double> orbital, echoDiff;
    double sxy = 0, sxx = 0;
    int y = 2025, mo = 1, d = 1;
    for (int k = 0; k < 1250; ++k) {
        const int h = (k * 7) % 24;
        if (k > 0 && h < 7) StepDateForward(y, mo, d);
        const Instant t = {y, mo, d, h, 0, 0, 0};
        clock.Set(Reading(t));
        Ephemeris = EphemerisMode::Standard;
        UpdateNow();
        const TPathFigures s = PathFigures;
        Ephemeris = EphemerisMode::Precise;
        UpdateNow();
        const TPathFigures p = PathFigures;

        double utc1, utc2, tt1, tt2, pv[2][3];
        eraDtf2d("UTC", y, mo, d, h, 0, 0, &utc1, &utc2);
        TtOf(utc1, utc2, tt1, tt2);
        eraMoon98(tt1, tt2, pv);
        const double geocentricRate = eraPdp(pv[0], pv[1]) / eraPm(pv[0]) * ERFA_DAU / ERFA_DAYSEC;

        const double rotationStd = static_cast<double>(s.HomeRangeRate - s.DxRangeRate);
        const double orbitalErr = static_cast<double>(s.DxRangeRate) - geocentricRate;
        const double stationErr = rotationStd - static_cast<double>(p.HomeRangeRate - geocentricRate);
        orbital.push_back(std::fabs(orbitalErr));
        sxy += stationErr * rotationStd;
        sxx += rotationStd * rotationStd;
        const double diffHz = static_cast<double>(s.HomeEchoDoppler - p.HomeEchoDoppler);
        echoDiff.push_back(std::fabs(diffHz));
        // The shift is the range rate error seen twice, with the receding sign,
        // and the standard theory's round 300,000 km/s.
        const double roundC = 2 * static_cast<double>(p.HomeRangeRate) * f * (1 / c - 1 / 299792458.0);
        EXPECT_NEAR(diffHz, 2 * (orbitalErr + stationErr) * f / c + roundC, 0.01);
    }
    std::sort(orbital.begin(), orbital.end());
    std::sort(echoDiff.begin(), echoDiff.end());
    const double predictedSlope = 1 - (7.292115e-5 - 2 * ERFA_DPI / (27.321661 * ERFA_DAYSEC)) / 7.53125e-5;
    EXPECT_NEAR(sxy / sxx, predictedSlope, 0.01);
    EXPECT_LT(orbital[orbital.size() / 2], 20.0);
    EXPECT_GT(orbital[orbital.size() / 2], 2.0);
    EXPECT_LT(orbital.back(), 50.0);
    // 1 m/s is 67 Hz of echo shift at 10 GHz.
    EXPECT_GT(echoDiff[echoDiff.size() / 2], 200.0);
    EXPECT_LT(echoDiff.back(), 2 * (50.0 + (predictedSlope + 0.01) * 300.0) * 10e9 / c);
}
