// The interpolated precise ephemeris against the exact one: the error of the
// day series, measured over whole years, for the degree the planner uses and
// (printed, for choosing it) a few others.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "core/interpolation.h"
#include "core/timebase.h"

using namespace korvo;

namespace {

struct Errors {
    double moonPos = 0, moonVel = 0, gast = 0, obliquity = 0, sunDir = 0;
    long samplesPerDay = 0;
};

double Dist(const double a[3], const double b[3]) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

double Norm(const double a[3]) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

// The largest differences at instants `stride` minutes apart from the start
// of `year` over `days` days, whole minutes as the planner asks for them.
Errors Measure(int degree, int year, int days, int stride) {
    TPreciseTable table(degree);
    Errors e;
    const ext first = DayNumber(year, 1, 1);
    for (long m = 0; m < days * 1440L; m += stride) {
        const ext day = first + m / 1440;
        const ext ut = (m % 1440) / 60.0L;
        precise::TGeocentric exact, interp;
        precise::ComputeGeocentric(day, ut, 0, precise::MoonPart | precise::SunPart, exact);
        table.Fill(day, ut, 0, precise::FramePart | precise::MoonPart | precise::SunPart, interp);
        e.moonPos = std::max(e.moonPos, Dist(exact.MoonP, interp.MoonP));
        e.moonVel = std::max(e.moonVel, Dist(exact.MoonV, interp.MoonV));
        e.gast = std::max(e.gast, std::fabs(std::remainder(exact.Gast - interp.Gast, 2 * M_PI)));
        e.obliquity = std::max(e.obliquity, std::fabs(exact.Obliquity - interp.Obliquity));
        e.sunDir = std::max(e.sunDir, Dist(exact.Sun, interp.Sun) / Norm(exact.Sun));
    }
    e.samplesPerDay = table.Samples() / days;
    return e;
}

void Print(int degree, int year, const Errors& e) {
    std::printf("degree %2d, %d: %ld exact instants a day; moon %.2e m, %.2e m/s; GAST %.1e rad; "
                "obliquity %.1e rad; sun %.1e rad\n",
                degree, year, e.samplesPerDay, e.moonPos, e.moonVel, e.gast, e.obliquity, e.sunDir);
}

}  // namespace

// What a row shows: 0.01 degree is 1.7e-4 rad, or 67 km at the moon; 1 Hz at
// 24 GHz is 0.006 m/s of range rate. The limits below keep a margin of
// thousands over both.
TEST(PreciseTable, DaySeriesMatchTheExactEphemerisOverAYear) {
    for (int year : {2026, 2016}) {  // 2016 ends with a leap second
        const Errors e = Measure(TPreciseTable::DefaultDegree, year, 366, 97);
        Print(TPreciseTable::DefaultDegree, year, e);
        EXPECT_LT(e.moonPos, 1.0);      // m
        EXPECT_LT(e.moonVel, 1e-5);     // m/s
        EXPECT_LT(e.gast, 1e-11);       // rad
        EXPECT_LT(e.obliquity, 1e-12);  // rad
        EXPECT_LT(e.sunDir, 1e-10);     // rad
        EXPECT_EQ(e.samplesPerDay, TPreciseTable::DefaultDegree + 1);
    }
}

TEST(PreciseTable, EdgesOfTheCalendar) {
    for (int year : {1901, 1960, 2099}) {
        const Errors e = Measure(TPreciseTable::DefaultDegree, year, 20, 29);
        Print(TPreciseTable::DefaultDegree, year, e);
        EXPECT_LT(e.moonPos, 1.0);
        EXPECT_LT(e.moonVel, 1e-5);
        EXPECT_LT(e.gast, 1e-11);
    }
}

// The experiment behind the degree: the error falls with the degree until
// it meets the rounding of the exact figures themselves (below a millimetre),
// at degree 7; degree 5 is a few hundred times worse and would still do.
TEST(PreciseTable, ErrorByDegree) {
    double error[12] = {};
    for (int degree : {3, 5, 7, 9}) {
        const Errors e = Measure(degree, 2026, 60, 61);
        Print(degree, 2026, e);
        error[degree] = e.moonPos;
    }
    EXPECT_GT(error[3], 10 * error[5]);
    EXPECT_GT(error[5], 10 * error[7]);
    EXPECT_LT(error[7], 1e-3);
    EXPECT_LT(error[9], 1e-3);
}

TEST(PreciseTable, ChebyshevSeriesReproducesAPolynomial) {
    TChebyshevSeries s;
    constexpr int degree = 4;
    double values[(degree + 1) * 2];
    auto f = [](double x, double* out) {
        out[0] = 3 * x * x * x * x - x + 0.5;
        out[1] = std::cos(x);
    };
    for (int j = 0; j <= degree; ++j) f(TChebyshevSeries::Node(degree, j), &values[j * 2]);
    s.Fit(degree, 2, values);
    for (double x : {-1.0, -0.3, 0.0, 0.77, 1.0}) {
        double got[2], want[2];
        s.Eval(x, got);
        f(x, want);
        EXPECT_NEAR(got[0], want[0], 1e-12) << x;
        EXPECT_NEAR(got[1], want[1], 1e-4) << x;
    }
}
