// The planet method, the fixed-source catalogue and the planet texts.
#include <gtest/gtest.h>

#include <erfa.h>

#include <cmath>
#include <string>

#include "core/catalogue.h"
#include "core/ephemeris.h"
#include "core/planetfmt.h"
#include "core/planets.h"
#include "core/state.h"

namespace korvo {
namespace {

// Pi in double, for the reference code and the ERFA comparisons, which work in double rather than
// ext.
constexpr double kPi = 3.14159265358979323846;

// Fills the clock fields the planet code reads, with UtHours as decimal hours.
void SetClock(int y, int mo, int d, int h, int mi, int s) {
    ClockState.Year = y;
    ClockState.Month = mo;
    ClockState.Day = d;
    ClockState.Hour = h;
    ClockState.Minute = mi;
    ClockState.Second = s;
    ClockState.UtHours = h + mi / 60.0L + s / 3600.0L;
}

// Signed difference of two angles in degrees, in (-180, 180].
double AngleDiff(double a, double b) { return std::remainder(a - b, 360.0); }

// Each test starts and ends with ResetSharedState, because the planet routines read and write
// globals.
class PlanetTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSharedState(); }
    void TearDown() override { ResetSharedState(); }

    // The order matters. The elements come first, then the clock, then the Julian date and
    // obliquity that PlanetPosition reads, then the figures built on its distance.
    void Compute(int code, int y, int mo, int d, int h, int mi, int s) {
        ASSERT_TRUE(LoadPlanetElements(code));
        SetClock(y, mo, d, h, mi, s);
        JulianDateAndObliquity();
        PlanetPosition();
        PlanetFigures();
    }
};

// ---------------------------------------------------------------- catalogue

TEST(Catalogue, EntriesByCode) {
    // Code 15's map position is the computing one rounded. An RA of 208.65 degrees divided by 15
    // is 13.91 hours, and a Dec of -62.216 maps to -62.21.
    const CatalogueEntry* p = FindCatalogueEntry(15);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->Name, "P1354-62");
    EXPECT_DOUBLE_EQ(static_cast<double>(p->RaDeg), 208.65);
    EXPECT_DOUBLE_EQ(static_cast<double>(p->RaDeg / 15), 13.91);
    EXPECT_DOUBLE_EQ(static_cast<double>(p->DecDeg), -62.216);
    EXPECT_DOUBLE_EQ(static_cast<double>(p->MapRaHours), 13.91);
    EXPECT_DOUBLE_EQ(static_cast<double>(p->MapDecDeg), -62.21);

    for (int code = FirstCatalogueCode; code <= LastCatalogueCode; ++code) {
        ASSERT_NE(FindCatalogueEntry(code), nullptr) << code;
        EXPECT_EQ(FindCatalogueEntry(code)->Code, code);
        // The map right ascension is the computing one in hours, to a few hundredths.
        EXPECT_NEAR(static_cast<double>(FindCatalogueEntry(code)->MapRaHours),
                    static_cast<double>(FindCatalogueEntry(code)->RaDeg / 15), 0.06) << code;
    }
    // Codes outside the catalogue range return null, including 1, 2, 19 and the planet codes from
    // 100 up.
    for (int code : {-1, 0, 1, 2, 19, 20, 99, 100, 107, 999})
        EXPECT_EQ(FindCatalogueEntry(code), nullptr) << code;

    // Rows whose map position differs from the computing position.
    EXPECT_DOUBLE_EQ(static_cast<double>(FindCatalogueEntry(3)->MapDecDeg), 0.5);
    EXPECT_DOUBLE_EQ(static_cast<double>(FindCatalogueEntry(13)->MapRaHours), 5.55);
    EXPECT_STREQ(FindCatalogueEntry(4)->Name, "Sagittarius A");
    EXPECT_STREQ(FindCatalogueEntry(7)->Name, "Cassiopeia");
}

// One and 20 both name the Moon, 3..14 are names in dark red, and 15..18 are catalogue names in
// white. 19 is the user position in red, and 100..107 are the planets in green.
TEST(Catalogue, SourceNameTable) {
    struct Row {
        int index;
        const char* name;
        TRgb colour;
    };
    const Row rows[] = {
        {1, "Moon", {0, 0, 0}},          {2, "Sun", {255, 0, 0}},
        {3, "Aquarius", {128, 0, 0}},    {4, "Sagittarius", {128, 0, 0}},
        {12, "Centaurus", {128, 0, 0}},  {14, "Orion M42", {128, 0, 0}},
        {15, "P1354-62", {255, 255, 255}}, {18, "P1641-45", {255, 255, 255}},
        {19, "User RA/Dec", {255, 0, 0}}, {20, "Moon", {0, 0, 0}},
        {100, "Mercury", {0, 128, 0}},   {103, "Jupiter", {0, 128, 0}},
        {107, "Pluto", {0, 128, 0}},
    };
    for (const Row& r : rows) {
        // The outputs are seeded so that a wrong write would show. When the lookup fails, both
        // must stay as given.
        std::string name = "old";
        TRgb c{1, 2, 3};
        ASSERT_TRUE(SourceNameFor(r.index, name, c)) << r.index;
        EXPECT_EQ(name, r.name);
        EXPECT_EQ(c, r.colour) << r.index;
    }
    for (int index : {0, 21, 99, 108, 999, -1}) {
        std::string name = "kept";
        TRgb c{1, 2, 3};
        EXPECT_FALSE(SourceNameFor(index, name, c)) << index;
        EXPECT_EQ(name, "kept");
        EXPECT_EQ(c, (TRgb{1, 2, 3}));
    }
}

// ------------------------------------------------------------- Julian date

TEST_F(PlanetTest, JulianDateMatchesErfaIncludingJanuaryAndFebruary) {
    // The cases cover January, February, a leap day and a century year, which exercise the month
    // shift in calendar-to-Julian conversion.
    struct Case {
        int y, mo, d, h, mi, s;
    };
    const Case cases[] = {
        {1989, 12, 31, 0, 0, 0}, {1990, 1, 1, 0, 0, 0},   {2000, 1, 1, 12, 0, 0},
        {2024, 2, 29, 6, 30, 15}, {1988, 1, 27, 0, 0, 0}, {2100, 2, 28, 23, 59, 59},
        {2023, 3, 1, 0, 0, 0},   {2006, 7, 15, 18, 45, 0},
    };
    for (const Case& c : cases) {
        SetClock(c.y, c.mo, c.d, c.h, c.mi, c.s);
        JulianDateAndObliquity();
        double jd0, jd;
        // eraCal2jd returns the date in two parts. The day fraction is added separately, so the
        // sum is the full Julian date.
        ASSERT_EQ(eraCal2jd(c.y, c.mo, c.d, &jd0, &jd), 0);
        const double fraction = (c.h + c.mi / 60.0 + c.s / 3600.0) / 24.0;
        const double expected = jd0 + jd + fraction;
        EXPECT_NEAR(static_cast<double>(JulianState.JD), expected, 1e-8) << c.y << "-" << c.mo << "-" << c.d;
        // d counts days from the elements' epoch Julian date 2447891.5. T counts Julian centuries
        // from 2451545.0.
        EXPECT_NEAR(static_cast<double>(JulianState.d), expected - 2447891.5, 1e-8);
        EXPECT_NEAR(static_cast<double>(JulianState.T), (expected - 2451545.0) / 36525, 1e-12);

        // Mean obliquity of date and the sidereal time from the Julian date.
        const double obl = eraObl80(jd0, jd + fraction) * 180 / kPi;
        EXPECT_NEAR(static_cast<double>(JulianState.ObliquityDeg), obl, 1e-6);
        const double gst = eraGmst82(jd0, jd + fraction) * 12 / kPi;
        // Within a second of time at any hour of the day.
        EXPECT_NEAR(std::remainder(static_cast<double>(JulianState.GstHours) - gst, 24.0), 0, 3e-4)
            << c.y << "-" << c.mo << "-" << c.d << " " << c.h;
        EXPECT_GE(JulianState.GstHours, 0);
        EXPECT_LT(JulianState.GstHours, 24);
    }
}

// At the epoch d is 0, so the mean motion term N is 0. The heliocentric longitude then reduces to
// epsilon plus the equation of centre (360/pi) e sin(epsilon - varpi), taken modulo 360.
TEST_F(PlanetTest, EpochGivesMeanLongitudePlusEquationOfCentre) {
    for (int code = 100; code <= 107; ++code) {
        Compute(code, 1989, 12, 31, 0, 0, 0);  // 1990 January 0.0
        ASSERT_EQ(JulianState.JD, 2447891.5L);
        ASSERT_EQ(JulianState.d, 0);
        // PlanetTable is indexed by code minus 100.
        const TPlanetElements& p = PlanetTable[code - 100];
        EXPECT_EQ(PlanetPos.N, 0) << p.Name;
        const double l = static_cast<double>(
            p.Epsilon + 360 / kPi * p.e * std::sin(static_cast<double>((p.Epsilon - p.Varpi) * RadPerDeg)));
        EXPECT_NEAR(static_cast<double>(PlanetPos.HelioLongitude), std::fmod(l + 360, 360), 1e-9) << p.Name;
    }
}

// A rejected code leaves PlanetElements holding the last good load, which here is code 101.
TEST_F(PlanetTest, LoadPlanetElementsRejectsOtherCodes) {
    ASSERT_TRUE(LoadPlanetElements(103));
    EXPECT_STREQ(PlanetElements.Name, "Jupiter");
    EXPECT_TRUE(PlanetElements.Outer);
    ASSERT_TRUE(LoadPlanetElements(101));
    EXPECT_FALSE(PlanetElements.Outer);
    for (int code : {0, 1, 19, 99, 108, 999}) {
        EXPECT_FALSE(LoadPlanetElements(code));
        EXPECT_STREQ(PlanetElements.Name, "Venus");
    }
}

// ------------------------------------- the method, re-derived in double precision

struct Reference {
    // RA and Dec are in degrees and the distance in AU. phase is the lit fraction from 0 to 1.
    // lambda and beta are the geocentric ecliptic longitude and latitude in degrees.
    double raDeg, decDeg, rho, phase, lambda, beta;
};

double Rd(double x) { return x * kPi / 180; }
double Dg(double x) { return x * 180 / kPi; }
// Reduces an angle to [0, 360) using floor, so negative angles wrap upward: -10 gives 350.
double Turn(double x) { return x - 360 * std::floor(x / 360); }

// The 1990-epoch method written out afresh from its description: heliocentric
// orbit of planet and earth, projection on the ecliptic, geocentric longitude
// and latitude, then equatorial coordinates with the obliquity of date.
Reference ReferencePosition(int code, int y, int mo, int d, double hours) {
    // One row for each planet code from 100, with the earth in the last row. The last column picks
    // the outer-planet formula for the geocentric longitude.
    static const double el[9][8] = {
        // Tp, eps, varpi, e, a, i, Omega, outer
        {0.240852, 60.750646, 77.299833, 0.205633, 0.387099, 7.00454, 48.21274, 0},
        {0.615211, 88.455855, 131.430236, 0.006778, 0.7233316, 3.394535, 76.58982, 0},
        {1.880932, 240.739474, 335.874939, 0.093396, 1.523688, 1.849736, 49.480308, 1},
        {11.863075, 90.638185, 14.170747, 0.048482, 5.202561, 1.303613, 100.353142, 1},
        {29.471362, 287.690033, 92.861407, 0.055581, 9.554747, 2.48898, 113.576139, 1},
        {84.039492, 271.063148, 172.884833, 0.046321, 19.21814, 0.773059, 73.926961, 1},
        {164.79246, 282.349556, 48.009758, 0.009003, 30.10957, 1.770646, 131.670559, 1},
        {246.77027, 221.4127, 224.133, 0.24624, 39.3414, 17.142, 110.144, 1},
        {1.00004, 99.403308, 102.768413, 0.016713, 1.0, 0, 0, 0},
    };
    double jd0, jd1;
    eraCal2jd(y, mo, d, &jd0, &jd1);
    // hours is decimal UT, added as a fraction of a day.
    const double jd = jd0 + jd1 + hours / 24;
    const double days = jd - 2447891.5;
    const double t = (jd - 2451545.0) / 36525;
    // Mean obliquity in degrees, as a cubic in T with the arcsecond terms divided by 3600.
    const double obl = 23.439292 - (46.815 * t + 0.0006 * t * t - 0.00181 * t * t * t) / 3600;

    // The mean anomaly grows with days divided by the period p[0] in years. The longitude adds the
    // equation of centre, and the radius follows the conic with semi-major axis p[4] and
    // eccentricity p[3].
    auto orbit = [&](const double* p, double& lon, double& rad) {
        const double n = Turn(360 / 365.242191 * days / p[0]);
        lon = Turn(n + 360 / kPi * p[3] * std::sin(Rd(n + p[1] - p[2])) + p[1]);
        rad = p[4] * (1 - p[3] * p[3]) / (1 + p[3] * std::cos(Rd(lon - p[2])));
    };
    const double* p = el[code - 100];
    double l, r, L, R;
    orbit(p, l, r);
    orbit(el[8], L, R);
    // psi is the heliocentric latitude from inclination p[5] and node p[6]. lp and rp are the
    // longitude and radius projected onto the ecliptic.
    const double psi = Dg(std::asin(std::sin(Rd(l - p[6])) * std::sin(Rd(p[5]))));
    const double lp = Turn(Dg(std::atan2(std::sin(Rd(l - p[6])) * std::cos(Rd(p[5])), std::cos(Rd(l - p[6])))) + p[6]);
    const double rp = r * std::cos(Rd(psi));
    double lambda;
    // The two branches are the textbook forms for a planet outside the earth's orbit and one
    // inside it. The inner form adds 180 degrees to the earth's longitude.
    if (p[7] != 0)
        lambda = lp + Dg(std::atan(R * std::sin(Rd(lp - L)) / (rp - R * std::cos(Rd(lp - L)))));
    else
        lambda = 180 + L + Dg(std::atan(rp * std::sin(Rd(L - lp)) / (R - rp * std::cos(Rd(L - lp)))));
    lambda = Turn(lambda);
    // This form becomes 0/0 when lp equals L, which is the case GeocentricLatitudeDeg is tested
    // for below.
    const double beta =
        Dg(std::atan(rp * std::tan(Rd(psi)) * std::sin(Rd(lambda - lp)) / (R * std::sin(Rd(lp - L)))));
    // Converts ecliptic to equatorial coordinates using the obliquity of date.
    const double dec = Dg(std::asin(std::sin(Rd(beta)) * std::cos(Rd(obl)) +
                                    std::cos(Rd(beta)) * std::sin(Rd(obl)) * std::sin(Rd(lambda))));
    const double ra = Turn(Dg(std::atan2(std::sin(Rd(lambda)) * std::cos(Rd(obl)) - std::tan(Rd(beta)) * std::sin(Rd(obl)),
                                         std::cos(Rd(lambda)))));
    // The earth-planet distance comes from the law of cosines on the two heliocentric radii. The
    // phase is 1 when lambda equals l.
    const double rho = std::sqrt(R * R + r * r - 2 * R * r * std::cos(Rd(l - L)));
    return {ra, dec, rho, (1 + std::cos(Rd(lambda - l))) / 2, lambda, beta};
}

// Same method and same inputs, so the tolerances are tight: 0.01 degree for angles and 1e-6 for
// distance and phase.
TEST_F(PlanetTest, AllPlanetsAgreeWithIndependentDerivation) {
    struct Date {
        int y, mo, d, h, mi;
    };
    const Date dates[] = {{2006, 1, 1, 0, 0}, {2024, 8, 17, 21, 35}, {1995, 2, 14, 7, 5}};
    for (const Date& dt : dates) {
        for (int code = 100; code <= 107; ++code) {
            Compute(code, dt.y, dt.mo, dt.d, dt.h, dt.mi, 0);
            const Reference ref = ReferencePosition(code, dt.y, dt.mo, dt.d, dt.h + dt.mi / 60.0);
            SCOPED_TRACE(std::string(PlanetElements.Name) + " " + std::to_string(dt.y));
            // AngleDiff stops a right ascension near 0 and one near 360 from reading as a
            // 360-degree error.
            EXPECT_NEAR(AngleDiff(static_cast<double>(PlanetPos.RaDeg), ref.raDeg), 0, 0.01);
            EXPECT_NEAR(static_cast<double>(PlanetPos.DecDeg), ref.decDeg, 0.01);
            EXPECT_NEAR(AngleDiff(static_cast<double>(PlanetPos.GeoLongitude), ref.lambda), 0, 0.01);
            EXPECT_NEAR(static_cast<double>(PlanetPos.GeoLatitude), ref.beta, 0.01);
            EXPECT_NEAR(static_cast<double>(PlanetPos.DistanceAu), ref.rho, 1e-6);
            EXPECT_NEAR(static_cast<double>(PlanetPos.Phase), ref.phase, 1e-6);
            // RaHours is RaDeg divided by 15, and RaDeg may equal 360 but not 0.
            EXPECT_NEAR(static_cast<double>(PlanetPos.RaHours * 15), static_cast<double>(PlanetPos.RaDeg), 1e-12);
            EXPECT_GT(PlanetPos.RaDeg, 0);
            EXPECT_LE(PlanetPos.RaDeg, 360);
            // Handed to the hour angle and azimuth steps in radians.
            EXPECT_NEAR(static_cast<double>(BodyPosition.RightAscension), Rd(static_cast<double>(PlanetPos.RaDeg)), 1e-12);
            EXPECT_NEAR(static_cast<double>(BodyPosition.Declination), Rd(static_cast<double>(PlanetPos.DecDeg)), 1e-12);
        }
    }
}

// A sanity check against a modern theory: the method is a low-precision one,
// so only gross faults (a wrong branch, a sign, degrees for radians) show.
TEST_F(PlanetTest, PositionsNearErfaPlanetaryTheory) {
    // Heliocentric planet position minus heliocentric earth position gives the geocentric vector.
    // eraPmat76 precesses it to the date, and eraC2s turns it into RA and Dec in radians.
    struct Case {
        int code, erfaPlanet;
        double tolDeg;  // the method's own error reaches about a degree by the 2020s
    };
    // ERFA numbers the planets from 1 for Mercury, with 3 for the earth, so Venus is 2 and Mars 4.
    // Code 107 has no eraPlan94 counterpart and is left out.
    const Case planets[] = {{100, 1, 2.0}, {101, 2, 1.5}, {102, 4, 2.0}, {103, 5, 1.5},
                            {104, 6, 1.5}, {105, 7, 1.5}, {106, 8, 1.5}};
    const int dates[][3] = {{2006, 1, 1}, {2024, 8, 17}, {1990, 6, 1}};
    for (const auto& date : dates) {
        double jd0, jd1;
        eraCal2jd(date[0], date[1], date[2], &jd0, &jd1);
        double earthH[2][3], earthB[2][3];
        eraEpv00(jd0, jd1, earthH, earthB);
        double precess[3][3];
        eraPmat76(jd0, jd1, precess);
        for (const Case& c : planets) {
            Compute(c.code, date[0], date[1], date[2], 0, 0, 0);
            double pv[2][3];
            ASSERT_EQ(eraPlan94(jd0, jd1, c.erfaPlanet, pv), 0);
            double geo[3], ofDate[3];
            for (int k = 0; k < 3; ++k) geo[k] = pv[0][k] - earthH[0][k];
            eraRxp(precess, geo, ofDate);
            double ra, dec;
            eraC2s(ofDate, &ra, &dec);
            SCOPED_TRACE(std::string(PlanetElements.Name) + " " + std::to_string(date[0]));
            // The RA error is scaled by cos(dec) so that it is an arc on the sky. A large RA
            // change near a pole, which is a small arc, then does not fail.
            EXPECT_NEAR(AngleDiff(static_cast<double>(PlanetPos.RaDeg), Dg(ra)) *
                            std::cos(Rd(static_cast<double>(PlanetPos.DecDeg))), 0, c.tolDeg);
            EXPECT_NEAR(static_cast<double>(PlanetPos.DecDeg), Dg(dec), c.tolDeg);
            // Distance must agree within 5 per cent plus 0.02 AU.
            EXPECT_NEAR(static_cast<double>(PlanetPos.DistanceAu), eraPm(geo), 0.05 * eraPm(geo) + 0.02);
        }
    }
}

// ------------------------------------------------------------------ figures

TEST_F(PlanetTest, PathLossDependsOnFrequencyNotOnDisplayUnit) {
    // Frequencies are held here as negative hertz, as SelectBand also sets them. The loss uses the
    // size, 144 MHz, whose wavelength is 300/144 metres.
    Frequency = -144000000;
    DistanceInKm = true;
    Compute(104, 2024, 8, 17, 12, 0, 0);
    const ext inKm = PlanetPos.PathLoss;
    DistanceInKm = false;
    Compute(104, 2024, 8, 17, 12, 0, 0);
    EXPECT_EQ(PlanetPos.PathLoss, inKm);
    // Free-space loss 20 log10(4 pi d / wavelength), d in metres.
    const double metres = static_cast<double>(PlanetPos.DistanceAu) * 1.498e11;
    EXPECT_NEAR(static_cast<double>(inKm), 20 * std::log10(4 * kPi * metres / (300.0 / 144)), 1e-9);
    EXPECT_NEAR(static_cast<double>(inKm), 20 * std::log10(4 * kPi * metres * 144e6 / 3e8), 1e-9);

    Frequency = -288000000;  // twice the frequency: 6.02 dB more
    Compute(104, 2024, 8, 17, 12, 0, 0);
    EXPECT_NEAR(static_cast<double>(PlanetPos.PathLoss - inKm), 20 * std::log10(2.0), 1e-9);

    Frequency = 0;  // no band chosen yet: a finite figure, not -infinity
    Compute(104, 2024, 8, 17, 12, 0, 0);
    EXPECT_TRUE(std::isfinite(PlanetPos.PathLoss));
}

// Decimal hours are split into whole hours, whole minutes and fractional seconds. For example,
// 1.2575 h is 1 h 15.45 min, which gives 1 h 15 min 27 s.
TEST(LightTime, SplitIntoHoursMinutesSeconds) {
    struct Case {
        ext hours;
        int h, m;
        double s;
    };
    const Case cases[] = {{0.5L, 0, 30, 0.0}, {1.2575L, 1, 15, 27.0}, {0.0L, 0, 0, 0.0},
                          {5.999L, 5, 59, 56.4}, {0.1386L, 0, 8, 18.96}};
    for (const Case& c : cases) {
        const TLightSplit s = LightTimeSplit(c.hours);
        EXPECT_EQ(s.Hours, c.h) << static_cast<double>(c.hours);
        EXPECT_EQ(s.Minutes, c.m) << static_cast<double>(c.hours);
        EXPECT_NEAR(static_cast<double>(s.Seconds), c.s, 1e-9) << static_cast<double>(c.hours);
    }
}

TEST_F(PlanetTest, LightTimeAndEchoDelayFollowDistance) {
    Compute(107, 2024, 8, 17, 0, 0, 0);
    const double rho = static_cast<double>(PlanetPos.DistanceAu);
    // Light time is 0.1386 hours per AU. The echo delay is the round trip in seconds: 2 x 0.1386 x
    // rho x 3600.
    EXPECT_NEAR(static_cast<double>(PlanetPos.LightTimeHours), 0.1386 * rho, 1e-12);
    EXPECT_NEAR(static_cast<double>(PlanetPos.DistanceKm), 1.498e8 * rho, 1e-3);
    EXPECT_GE(PlanetPos.LightHours, 4);  // Pluto is over 30 AU out
    EXPECT_NEAR(static_cast<double>(PlanetPos.EchoDelay), 2 * 0.1386 * rho * 3600, 1e-6);
    EXPECT_GE(PlanetPos.Phase, 0.99);  // seen from the earth an outer planet is nearly full
}

TEST(GeocentricLatitude, FiniteWhenSunEarthAndPlanetLineUp) {
    // An outer planet at opposition: l' = L exactly makes the textbook
    // quotient 0/0; the value must be its limit.
    const ext lp = 123.0L, rp = 5.0L, psi = 1.2L, R = 1.0L;
    const ext exact = GeocentricLatitudeDeg(lp, rp, psi, lp, lp, R);
    ASSERT_TRUE(std::isfinite(exact));
    const ext nearBy = 1e-6L;
    // This lambda is the outer-planet formula just past opposition. close therefore comes from the
    // ordinary quotient, and exact must equal its limit.
    const ext lambda = lp + nearBy + std::atan(R * std::sin(nearBy * RadPerDeg) /
                                      (rp - R * std::cos(nearBy * RadPerDeg))) * DegPerRad;
    const ext close = GeocentricLatitudeDeg(lp + nearBy, rp, psi, lambda, lp, R);
    EXPECT_NEAR(static_cast<double>(exact), static_cast<double>(close), 1e-6);
    // The limit is atan(rp tan psi / (rp - R)), which here is 5 tan(1.2 deg) / 4.
    EXPECT_NEAR(static_cast<double>(exact),
                Dg(std::atan(5.0 * std::tan(Rd(1.2)) / 4.0)), 1e-9);
}

// The station coordinates are zeroed and UtHours is cleared. This shows that ComputePlanetForHome
// copies home into station and rebuilds UtHours from the clock words: 3 h 30 min gives 3.5.
TEST_F(PlanetTest, HomeStationHourAngleElevationAndAzimuth) {
    HomeLatitude = 52.5L * RadPerDeg;
    HomeLongitude = -1.25L * RadPerDeg;
    StationLatitude = 0;
    StationLongitude = 0;
    ASSERT_TRUE(LoadPlanetElements(103));
    SetClock(2024, 8, 17, 3, 30, 0);
    ClockState.UtHours = 0;  // recomputed from the date and time words
    ComputePlanetForHome();

    EXPECT_NEAR(static_cast<double>(ClockState.UtHours), 3.5, 1e-12);
    EXPECT_EQ(StationLatitude, HomeLatitude);
    EXPECT_EQ(StationLongitude, HomeLongitude);
    // The two sidereal times agree to a small fraction of a degree.
    EXPECT_NEAR(std::remainder(static_cast<double>(ClockState.GstHours - JulianState.GstHours), 24.0), 0, 0.01);

    const double ra = static_cast<double>(BodyPosition.RightAscension);
    const double dec = static_cast<double>(BodyPosition.Declination);
    // The Greenwich hour angle is sidereal time minus right ascension, each as a fraction of a
    // turn. The local hour angle then adds the east longitude.
    const double gha = 2 * kPi * (static_cast<double>(ClockState.GstHours) / 24 - ra / (2 * kPi));
    EXPECT_NEAR(std::remainder(static_cast<double>(BodyPosition.GreenwichHourAngle) - gha, 2 * kPi), 0, 1e-9);
    const double lha = static_cast<double>(BodyPosition.GreenwichHourAngle + HomeLongitude);
    const double phi = Rd(52.5);
    // Standard spherical-triangle formulas for elevation and azimuth. The azimuth is compared
    // modulo 2 pi, so its range convention does not matter.
    const double sinH = std::cos(lha) * std::cos(dec) * std::cos(phi) + std::sin(dec) * std::sin(phi);
    EXPECT_NEAR(static_cast<double>(BodyPosition.Elevation), std::asin(sinH), 1e-9);
    const double az = std::atan2(-std::sin(lha) * std::cos(dec) * std::cos(phi),
                                 std::sin(dec) - std::sin(phi) * sinH);
    EXPECT_NEAR(std::remainder(static_cast<double>(BodyPosition.Azimuth) - az, 2 * kPi), 0, 1e-9);
    EXPECT_GT(PlanetPos.DistanceAu, 4);  // the figures ran too
}

// ------------------------------------------------------------------- texts

TEST(PlanetTexts, DecimalAndSexagesimal) {
    struct Case {
        std::string got, want;
    };
    // Sexagesimal forms pad each field to two digits, truncate the seconds and end in a space,
    // while the decimal Dec form is unpadded. For example, 13.90625 h is 13 h 54.375 min, and the
    // 22.5 s is truncated to 22. -62.216 gives 12.96 min, whose 57.6 s becomes 57.
    const Case cases[] = {
        {PlanetRaText(13.91L, false), "13.91"},
        {PlanetRaText(1.5L, false), "1.50"},
        {PlanetRaText(13.90625L, true), "13:54:22 "},  // seconds truncated
        {PlanetRaText(0.25L, true), "00:15:00 "},
        {PlanetDecText(-5.25L, false), "-5.25"},
        {PlanetDecText(5.25L, false), "5.25"},
        {PlanetDecText(-5.25L, true), "-05:15:00 "},
        {PlanetDecText(-62.216L, true), "-62:12:57 "},
        {PlanetDecText(23.5L, true), "23:30:00 "},
        {PlanetDecText(-0.5L, true), "-00:30:00 "},
        {PlanetGhaText(7.5L, false), " 7.50\u00B0"},
        {PlanetGhaText(123.456L, false), "123.46\u00B0"},
        {PlanetGhaText(123.4375L, true), "123:26:15 "},
        {FormatFixed(3.14159L, 5, 2), " 3.14"},
        {FormatFixed(-3.14159L, 4, 2), "-3.14"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(PlanetTexts, RightAscensionUnsignedWhateverTheDeclination) {
    ResetSharedState();
    Frequency = -432000000;
    // A planet south of the equator at the time.
    for (int code = 100; code <= 107; ++code) {
        ASSERT_TRUE(LoadPlanetElements(code));
        SetClock(2006, 1, 1, 0, 0, 0);
        JulianDateAndObliquity();
        PlanetPosition();
        if (PlanetPos.DecDeg >= 0) continue;
        EXPECT_EQ(PlanetRaText(PlanetPos.RaHours, true).find('-'), std::string::npos);
        EXPECT_EQ(PlanetDecText(PlanetPos.DecDeg, true).front(), '-');
    }
    ResetSharedState();
}

TEST(PlanetTexts, DistancesPathLossPhaseAndDelays) {
    TPlanetPosition p;
    p.DistanceAu = 5.123456789L;
    p.DistanceKm = 767493827.0L;
    p.LightHours = 0;
    p.LightMinutes = 42;
    p.LightSeconds = 36.456L;
    // The flag picks either km with thousands separators or AU to six decimals. PathLossValueText
    // rounds 252.35001 up to 252.4, while 252.349 gives 252.3.
    EXPECT_EQ(DistanceValueText(p, true), "767,493,827");
    EXPECT_EQ(DistanceValueText(p, false), "5.123457");
    EXPECT_EQ(DistanceText(p, true), "Distance  .. 767,493,827 kMs");
    EXPECT_EQ(DistanceText(p, false), "Distance  .. 5.123457 AU");
    EXPECT_EQ(LightDelayText(p), "Light Delay .. 0 Hrs 42 Min 36.46 Sec ");
    EXPECT_EQ(EchoDelayText(5112.94L), "Echo Delay .. 5112.9 seconds");
    EXPECT_EQ(PathLossText(252.349L), "Path Loss .. 252.3 dB");
    EXPECT_EQ(PathLossValueText(252.35001L), "252.4 dB");
    EXPECT_EQ(PhaseText(0.987L), "0.99");

    struct Case {
        ext value;
        int decimals;
        std::string want;
    };
    // FormatThousands rounds before grouping, so 999999.6 becomes 1,000,000. A value that rounds
    // to zero loses its minus sign, so -0.001 at two decimals gives 0.00.
    const Case thousands[] = {{0, 0, "0"},          {999, 0, "999"},       {1000, 0, "1,000"},
                              {999999.6L, 0, "1,000,000"}, {1234.5678L, 2, "1,234.57"},
                              {-1234567, 0, "-1,234,567"}, {-0.001L, 2, "0.00"},
                              {1234.0L, 6, "1,234.000000"}};
    for (const Case& c : thousands) EXPECT_EQ(FormatThousands(c.value, c.decimals), c.want);
}

}  // namespace
}  // namespace korvo
