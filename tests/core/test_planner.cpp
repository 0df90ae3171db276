/*
 * Tests the planner listing, the rise-set listing, their table layout, sorting and helper texts
 * against figures built straight from the ephemeris routines, which work on shared global state.
 * Before each test the fixture resets and initialises that state, fills the sky table and places
 * the home station. Reference rebuilds one step's cells with printf, and ForEachStep walks steps
 * in the order the planner must emit them, so each planner step row can be matched cell by cell.
 * Boundary tests use Solve to find a longitude that gives an exact rounded elevation or offset,
 * then check the keep-or-drop rule there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>

#include "core/emefigures.h"
#include "core/planner.h"
#include "core/updatenow.h"
#include "planning_fixture.h"

using namespace korvo;
using namespace planning_test;

namespace {

constexpr TCalendarDate Jan10{2024, 1, 10};
constexpr TCalendarDate Jan11{2024, 1, 11};
constexpr TCalendarDate Jan12{2024, 1, 12};

// Formats into a 64-byte buffer, so output longer than 63 characters is cut off by snprintf; every
// use here prints one short number.
std::string Printf(const char* format, auto... args) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, args...);
    return buf;
}

// One step computed straight from the ephemeris routines, with the texts made
// by printf: what the planner must show for it, if it keeps it.
struct RefStep {
    // False when any of the elevation or spatial-offset limits rejects the step; Text is then left
    // empty.
    bool Kept = false;
    std::array<std::string, PlannerColumns> Text;
    // Set when the sun lies close enough to the moon that column 13 must use the red font.
    bool SunRed = false;
};

RefStep Reference(const TPlannerInputs& in, ext day, int minute) {
    RefStep r;
    const ext ut = minute / 60.0L;
    MoonAt(day, ut, in.StartDate.Year);
    const ext ra = BodyPosition.RightAscension, dec = BodyPosition.Declination;
    const Seen h = SeeFrom(HomeLatitude, HomeLongitude);
    const ext gha = BodyPosition.GreenwichHourAngle;
    if (!(std::trunc(RadToDeg2(h.Elevation)) > in.MinHomeElevation)) return r;
    Seen d{};
    ext s = 0;
    if (in.DxSelected) {
        // The DX elevation is compared without truncation, and the comparison is strict, so a step
        // exactly at MinDxElevation is dropped.
        d = SeeFrom(DxStation.DxLatitude, DxStation.DxLongitude);
        if (!(RadToDeg2(d.Topo) > in.MinDxElevation)) return r;
        s = SpatialOffsetFrom(h.Parallactic, d.Parallactic);
        // nearbyint in the default rounding mode rounds halves to even. An offset of 45.5 becomes
        // 46 and is dropped under a limit of 45, while 44.5 becomes 44 and is kept under a limit
        // of 44.
        if (std::nearbyint(std::fabs(s)) > in.MaxSpatialOffset) return r;
    }
    r.Kept = true;
    // The sky lookup runs with SourceIndex forced to 1 and the caller's source is put back
    // afterwards. The planner is expected to behave the same way, as SharedStateIsLeftAsItWas
    // checks.
    const int32_t keepSource = SourceIndex;
    SourceIndex = 1;
    SkyLookupRaHours = RadToDeg2(ra / 15);
    SkyLookupDecDeg = RadToDeg2(dec);
    SkyTempLookup();
    SourceIndex = keepSource;
    // From here on BodyPosition holds the sun, worked out for the home station, so only the local
    // copies still describe the moon.
    SunPosition();
    EclipticToEquatorial();
    StationLatitude = HomeLatitude;
    StationLongitude = HomeLongitude;
    HourAngleElevation();
    AzimuthOf();
    const ext sunEl = RadToDeg2(BodyPosition.Elevation), sunAz = RadToDeg2(BodyPosition.Azimuth);

    const TLocalTimeTexts t = LocalTimeStrings(ut, HomeStation.UtcZone, HomeStation.SummerTime, DxStation.UtcZone);
    // Pads any value below 10 with one leading space so the columns line up. For example, 5.25
    // prints as " 5.25" and 12.5 prints as "12.50"; negative values also get the space.
    auto el = [](ext deg) { return (deg < 10 ? " " : "") + Printf("%.2Lf", deg); };
    auto& x = r.Text;
    x[0] = t.Utc;
    x[1] = t.HomeDayMark + t.Home;
    x[2] = Printf("%6.2Lf", RadToDeg2(h.Azimuth));
    x[3] = el(RadToDeg2(h.Topo));
    x[4] = Printf("%.2Lf", RadToDeg2(dec));
    x[5] = Printf("%.2Lf", RadToDeg2(gha));
    // The home-to-home shift is twice the range rate times Frequency over 3e8. It is truncated
    // toward zero and right-aligned in five characters.
    x[6] = Printf("%5lld", (long long)std::trunc(2 * h.RangeRate * Frequency / 3e8L));
    if (in.DxSelected) {
        x[7] = in.DxZoneKnown ? t.Dx : "----";
        x[8] = Printf("%6.2Lf", RadToDeg2(d.Azimuth));
        x[9] = el(RadToDeg2(d.Topo));
        x[10] = Printf("%5lld", (long long)std::trunc((h.RangeRate + d.RangeRate) * Frequency / 3e8L));
        // This keeps the sign of the offset, rounded half to even in the same way as the filter
        // above.
        x[11] = Printf("%ld", std::lround(std::nearbyint(s)));
    } else if (sunEl >= 0) {
        x[8] = Printf("%6.2Lf", sunAz);
        x[9] = el(sunEl);
    }
    ext p = Round1(-10 * std::log10(std::pow(h.Rho, 4.0L))) - 1.03L;
    // A loss that is not negative is replaced by a tiny negative value, so it prints as "-0.00"
    // rather than "0.00".
    if (p >= 0) p = -1e-8L;
    x[12] = Printf("%.2Lf", p);
    x[13] = std::to_string(SkyTemperature);
    // The band columns from the formulas, with the distance from the geometry
    // of the home station and the moon.
    const ext f = std::fabs(Frequency) / 1e6L;
    const ext rm = h.Rho * 384401, R = 6378;
    // This is the law of cosines on the scaled moon distance and R, with the sine of the home
    // elevation as the cosine term.
    const ext distance = std::sqrt(rm * rm + R * R - 2 * rm * R * std::sin(h.Elevation));
    // The sky temperature found by the lookup is scaled to the working frequency in MHz (f). Only
    // the part above 2.7 is scaled by the power law.
    const ext tsky = 2.7L + (SkyTemperature - 2.7L) * std::pow(f / 432, -2.55L);
    const ext tmin = 13 * std::pow(408 / f, 2.6L);
    const ext tr = ReceiverNoiseK;
    x[14] = Printf("%.0Lf", tsky);
    x[15] = Printf("%.2Lf", -10 * std::log10((tsky + tr) / (tmin + tr)) - 40 * std::log10(distance / 356903));
    // The cosine is floored at 0.0562, which caps this degradation at about 25.0 dB, so a
    // right-angle offset never divides by zero.
    if (in.DxSelected) x[16] = Printf("%.1Lf", -20 * std::log10(std::max(std::fabs(std::cos(2 * s * RadPerDeg)), 0.0562L)));
    const ext moonAz = RadToDeg2(h.Azimuth), moonEl = RadToDeg2(h.Topo);
    // The sun counts as near when it lies within the beam width on both axes, or within 0.5
    // degrees on both axes whatever the beam. Azimuths are subtracted directly here, with no wrap
    // at 0/360.
    r.SunRed = (std::fabs(sunAz - moonAz) < HomeStation.BeamWidth && std::fabs(sunEl - moonEl) < HomeStation.BeamWidth) ||
               (std::fabs(sunAz - moonAz) < 0.5L && std::fabs(sunEl - moonEl) < 0.5L);
    return r;
}

// Rounds the row's UT hours to the nearest whole minute; for example, 23.9833 h gives 1439.
int MinuteOf(const TPlanRow& row) { return static_cast<int>(std::lround(static_cast<double>(row.UtHours * 60))); }

// The pointers refer to rows inside t, so they are valid only while that table lives and is not
// changed.
std::vector<const TPlanRow*> StepRows(const TPlanTable& t) {
    std::vector<const TPlanRow*> out;
    for (const TPlanRow& r : t.Rows)
        if (r.Kind == PlanRowKind::Step) out.push_back(&r);
    return out;
}

class PlannerTest : public ::testing::Test {
protected:
    // ResetSharedState has to run before InitSharedState so that each test starts from the same
    // globals. Every PlannerTest runs with the standard ephemeris and a home beam width of 3
    // unless the test changes them.
    void SetUp() override {
        ResetSharedState();
        Ephemeris = EphemerisMode::Standard;  // these are the classic theory's own figures
        InitSharedState();
        FillSkyTable();
        SetHome(-37.8167L, 144.9667L, 10);
        HomeStation.BeamWidth = 3;
    }

    TPlannerInputs Inputs(TCalendarDate from, TCalendarDate to, int step, bool dx) {
        TPlannerInputs in;
        in.StartDate = from;
        in.EndDate = to;
        in.StepMinutes = step;
        in.DxSelected = dx;
        // The DX zone counts as known exactly when a DX station is selected, so column 7 shows the
        // DX local time rather than "----".
        in.DxZoneKnown = dx;
        return in;
    }

    // Every step of the listing's days, in order.
    static void ForEachStep(const TPlannerInputs& in, const std::function<void(ext, int)>& f) {
        const ext start = DayNumber(in.StartDate.Year, in.StartDate.Month, in.StartDate.Day);
        const ext end = DayNumber(in.EndDate.Year, in.EndDate.Month, in.EndDate.Day);
        // The minute counter runs on across midnight instead of restarting at zero each day. With
        // a 7-minute step the last step of a day is minute 1435 (23:55), and the next is 1442,
        // which is minute 2 of the following day.
        for (long m = 0; start + m / 1440 <= end; m += in.StepMinutes) f(start + m / 1440, m % 1440);
    }

    // Bisection on a home or DX longitude so that f(longitude) lands on `target`
    // to 0.01; f rounds with RadToDeg2 and rises with the longitude in [lo, hi].
    static ext Solve(ext lo, ext hi, ext target, const std::function<ext(ext)>& f) {
        // Because f rounds its result, the exact target can be reached, so the loop stops on a
        // match within 1e-9 rather than on the width of the interval. A value below the target
        // moves lo up.
        for (int i = 0; i < 200; ++i) {
            const ext mid = (lo + hi) / 2, v = f(mid);
            if (std::fabs(v - target) < 1e-9L) return mid;
            (v < target ? lo : hi) = mid;
        }
        ADD_FAILURE() << "no longitude gives " << (double)target;
        return lo;
    }
};

TEST_F(PlannerTest, StepRowsMatchTheEphemerisRoutines) {
    // A DX station gives the DX branch of Reference, and the loop also repeats the check with DX
    // switched off.
    SetDx(-31.95L, 115.85L, 8);  // Perth: a long mutual window
    for (bool dx : {true, false}) {
        // The shared DX flag is set to match the inputs, so the planner and Reference read the
        // same setting.
        DxStation.DxSelected = dx;
        TPlannerInputs in = Inputs(Jan10, Jan11, 10, dx);
        in.MinHomeElevation = 2;
        in.MinDxElevation = 1.5L;
        in.MaxSpatialOffset = 60;
        const TPlanResult r = RunPlanner(in);
        ASSERT_EQ(r.Status, PlanStatus::Done);
        const auto steps = StepRows(r.Table);
        std::size_t i = 0;
        // Reference steps and planner step rows have to line up one for one and in order; a kept
        // reference step with no row left fails at once.
        ForEachStep(in, [&](ext day, int minute) {
            const RefStep ref = Reference(in, day, minute);
            if (!ref.Kept) return;
            ASSERT_LT(i, steps.size()) << "missing step at day " << (double)day << " minute " << minute;
            const TPlanRow& row = *steps[i++];
            EXPECT_EQ(row.DayNumber, day);
            EXPECT_EQ(MinuteOf(row), minute);
            for (int c = 0; c < PlannerColumns; ++c) EXPECT_EQ(row.Cells[c].Text, ref.Text[c]) << "column " << c;
            EXPECT_EQ(row.Cells[0].Background, RgbMoneyGreen);
            EXPECT_EQ(row.Cells[13].Font, ref.SunRed ? RgbRed : RgbBlack);
            // Columns 8 and 9 use the red font only when they show the sun, that is, without a DX
            // station.
            const TRgb sunFont = dx ? RgbBlack : RgbRed;
            EXPECT_EQ(row.Cells[8].Font, sunFont);
            EXPECT_EQ(row.Cells[9].Font, sunFont);
        });
        EXPECT_EQ(i, steps.size()) << "extra step rows";
        // The check also needs a real overlap window, so that the comparison covers more than a
        // handful of rows.
        EXPECT_GT(steps.size(), 20u);
    }
}

TEST_F(PlannerTest, RunsSeparatorsAndDateRows) {
    SetDx(-31.95L, 115.85L, 8);
    // One-minute steps make each run a block of consecutive minutes. The table ends with the date
    // row of the day after the last listed day, which is why the last row reads "13".
    TPlannerInputs in = Inputs(Jan10, Jan12, 1, true);
    in.MaxSpatialOffset = 30;  // interrupts the mutual window
    const TPlanResult r = RunPlanner(in);
    ASSERT_EQ(r.Status, PlanStatus::Done);
    const auto& rows = r.Table.Rows;
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(rows[0].Kind, PlanRowKind::Title);
    EXPECT_EQ(rows[1].Kind, PlanRowKind::Date);
    EXPECT_EQ(rows.back().Kind, PlanRowKind::Date);
    EXPECT_EQ(rows.back().Cells[1].Text, "13");

    // dates starts at 1 because the loop begins after the first date row at index 1.
    int runs = 0, dates = 1, maxRunsInADay = 0, runsToday = 0;
    for (std::size_t i = 2; i < rows.size(); ++i) {
        const TPlanRow& row = rows[i];
        const TPlanRow& before = rows[i - 1];
        // Every date row after the first must come straight after a separator that closes the
        // previous day.
        if (row.Kind == PlanRowKind::Date) {
            ++dates;
            EXPECT_EQ(before.Kind, PlanRowKind::Separator) << "row " << i;
            runsToday = 0;
        } else if (row.Kind == PlanRowKind::Separator) {
            EXPECT_NE(before.Kind, PlanRowKind::Separator) << "two empty rows at " << i;
            for (const TGridCell& c : row.Cells) EXPECT_TRUE(c.Text.empty());
        } else if (row.Kind == PlanRowKind::Step) {
            ASSERT_NE(before.Kind, PlanRowKind::Title);
            // t counts minutes from the day-number origin, so steps on different days can be
            // compared.
            const ext t = row.DayNumber * 1440 + MinuteOf(row);
            if (before.Kind == PlanRowKind::Step) {
                EXPECT_EQ(t, before.DayNumber * 1440 + MinuteOf(before) + 1) << "a run skips a step at row " << i;
            } else if (before.Kind == PlanRowKind::Date) {
                // The run goes on across midnight: the last step of the day before was kept.
                ASSERT_GE(i, 3u);
                // When a run crosses midnight the rows read step, separator, date, step, so the
                // step three rows back must be the previous day's minute 1439.
                const TPlanRow& last = rows[i - 3];
                ASSERT_EQ(last.Kind, PlanRowKind::Step) << "row " << i;
                EXPECT_EQ(MinuteOf(last), 1439);
                EXPECT_EQ(MinuteOf(row), 0);
            } else {
                // A new run: the step before it was rejected (or this is the first).
                ++runs;
                maxRunsInADay = std::max(maxRunsInADay, ++runsToday);
                // The minute just before a new run must have been rejected. This is not checked
                // for the listing's very first minute, which has no minute before it.
                const ext prev = t - 1;
                const ext day = std::floor(prev / 1440);
                if (t > DayNumber(2024, 1, 10) * 1440) {
                    EXPECT_FALSE(Reference(in, day, static_cast<int>(prev - day * 1440)).Kept) << "row " << i;
                }
            }
        }
    }
    // Three listed days plus the closing date row make 4 date rows.
    EXPECT_EQ(dates, 4);
    EXPECT_GE(maxRunsInADay, 2) << "the spatial limit should split a day's window";
    EXPECT_GT(runs, 2);
}

TEST_F(PlannerTest, HomeElevationThresholdIsTheWholeDegreeAboveTheMinimum) {
    // One step a day, at 0 h UT; the home longitude sets the elevation.
    const ext day = DayNumber(2024, 1, 10);
    // Gives the home elevation of the moon at 0 h UT on the first listing day, at latitude -37.8
    // and the given longitude.
    auto elevationAt = [&](ext lonDeg) {
        MoonAt(day, 0, 2024);
        return RadToDeg2(SeeFrom(-37.8L * RadPerDeg, lonDeg * RadPerDeg).Elevation);
    };
    // Going east the setting moon sinks through the horizon.
    ext lonRising = 1000;
    // Searches east in 1-degree steps for a longitude where the moon stands above 5 degrees and is
    // below -5 degrees 20 degrees further east. The value 1000 marks that no such longitude was
    // found.
    for (ext lon = -180; lon < 180 && lonRising == 1000; lon += 1)
        if (elevationAt(lon) > 5 && elevationAt(lon + 20) < -5) lonRising = lon;
    ASSERT_NE(lonRising, 1000);
    // Negating the elevation gives a function that rises across that interval, which is what Solve
    // requires.
    auto falling = [&](ext lon) { return -elevationAt(lon); };
    // Each case pairs an exact elevation and a minimum with the expected result of the
    // truncate-then-compare rule. For example, 2.99 truncates to 2, which is not above 2, so the
    // step is dropped.
    struct Case {
        ext el, min;
        bool kept;
    } cases[] = {{0.99L, 0, false}, {1.00L, 0, true}, {3.00L, 2.5L, true}, {2.99L, 2, false}, {3.00L, 3, false}};
    for (const Case& c : cases) {
        const ext lon = Solve(lonRising, lonRising + 20, -c.el, falling);
        ASSERT_NEAR((double)elevationAt(lon), (double)c.el, 1e-9);
        SetHome(-37.8L, lon);
        // A 1440-minute step over a single day gives exactly one step, at 0 h UT, so the row count
        // is either 0 or 1.
        TPlannerInputs in = Inputs(Jan10, Jan10, 1440, false);
        in.MinHomeElevation = c.min;
        const auto steps = StepRows(RunPlanner(in).Table);
        EXPECT_EQ(steps.size(), c.kept ? 1u : 0u) << "elevation " << (double)c.el << " minimum " << (double)c.min;
    }
}

TEST_F(PlannerTest, SpatialLimitRoundsHalvesToEven) {
    const ext day = DayNumber(2024, 1, 10);
    MoonAt(day, 0, 2024);
    // The next lines read the moon's GHA and declination from BodyPosition after this call.
    SeeFrom(0, 0);
    // Home under the moon; the DX longitude sets the spatial offset.
    const ext homeLon = -RadToDeg2(BodyPosition.GreenwichHourAngle);
    const ext homeLat = RadToDeg2(BodyPosition.Declination) + 20;
    // The DX station sits 10 degrees south of home, and only its longitude varies.
    auto offsetAt = [&](ext dxLon) {
        MoonAt(day, 0, 2024);
        const Seen h = SeeFrom(homeLat * RadPerDeg, homeLon * RadPerDeg);
        const Seen d = SeeFrom((homeLat - 10) * RadPerDeg, dxLon * RadPerDeg);
        return std::fabs(SpatialOffsetFrom(h.Parallactic, d.Parallactic));
    };
    // hi moves east one degree at a time until the offset reaches at least 46 or 80 degrees have
    // been covered. The later ASSERT fails if 46 is never reached.
    ext lo = homeLon, hi = homeLon;
    while (offsetAt(hi) < 46 && hi < homeLon + 80) hi += 1;
    ASSERT_GE(offsetAt(hi), 46);
    // These cases check half-to-even rounding: 45.5 rounds to 46, which passes a limit of 46 and
    // fails a limit of 45; 44.51 rounds to 45 and fails a limit of 44.
    struct Case {
        ext offset, limit;
        bool kept;
    } cases[] = {{45.5L, 45, false}, {44.5L, 44, true}, {45.5L, 46, true}, {44.51L, 44, false}};
    for (const Case& c : cases) {
        const ext dxLon = Solve(lo, hi, c.offset, offsetAt);
        ASSERT_NEAR((double)offsetAt(dxLon), (double)c.offset, 1e-9);
        SetHome(homeLat, homeLon);
        SetDx(homeLat - 10, dxLon);
        TPlannerInputs in = Inputs(Jan10, Jan10, 1440, true);
        in.MaxSpatialOffset = c.limit;
        const auto steps = StepRows(RunPlanner(in).Table);
        EXPECT_EQ(steps.size(), c.kept ? 1u : 0u) << "offset " << (double)c.offset << " limit " << (double)c.limit;
    }
}

TEST_F(PlannerTest, IncrementRemainderCarriesIntoTheNextDay) {
    // Home under the moon at midnight between the two days.
    const ext day2 = DayNumber(2024, 1, 11);
    MoonAt(day2, 0, 2024);
    SeeFrom(0, 0);
    // With home at latitude equal to the declination and longitude equal to minus the GHA, the
    // moon is overhead at midnight between the two days, so steps on both sides of the date row
    // are kept.
    SetHome(RadToDeg2(BodyPosition.Declination), -RadToDeg2(BodyPosition.GreenwichHourAngle));
    // For a step of 10 minutes: 1430 is the last minute of the first day (23:50), and 1440 is
    // minute 0 of the next.
    struct Case {
        int step;
        const char *lastOfDay1, *firstOfDay2;
    } cases[] = {{7, "2355", "0002"}, {1, "2359", "0000"}, {10, "2350", "0000"}, {60, "2300", "0000"}};
    for (const Case& c : cases) {
        const TPlanResult r = RunPlanner(Inputs(Jan10, Jan11, c.step, false));
        const auto& rows = r.Table.Rows;
        std::size_t date2 = 0;
        for (std::size_t i = 2; i < rows.size(); ++i)
            if (rows[i].Kind == PlanRowKind::Date && rows[i].Cells[1].Text == "11") date2 = i;
        ASSERT_GT(date2, 2u);
        // Around the second day's date row the layout is step, separator, date, step.
        ASSERT_EQ(rows[date2 - 2].Kind, PlanRowKind::Step) << "step " << c.step;
        EXPECT_EQ(rows[date2 - 2].Cells[0].Text, c.lastOfDay1) << "step " << c.step;
        ASSERT_EQ(rows[date2 + 1].Kind, PlanRowKind::Step) << "step " << c.step;
        EXPECT_EQ(rows[date2 + 1].Cells[0].Text, c.firstOfDay2) << "step " << c.step;
        int perDay[2] = {0, 0};
        for (const TPlanRow* s : StepRows(r.Table)) {
            // Every step lies on a multiple of the step size counted from the start of the
            // listing, not from each midnight.
            const long total = static_cast<long>((s->DayNumber - DayNumber(2024, 1, 10)) * 1440) + MinuteOf(*s);
            EXPECT_EQ(total % c.step, 0) << s->Cells[0].Text;
            // The bool index puts first-day steps in slot 0 and second-day steps in slot 1.
            ++perDay[s->DayNumber == day2];
        }
        EXPECT_LE(perDay[0], 1440 / c.step + 1);
    }
}

TEST_F(PlannerTest, StartEqualToEndListsOneDayAndClosesWithTheNextDate) {
    SetDx(35.6895L, 139.6917L, 9);
    const TPlanResult r = RunPlanner(Inputs(Jan10, Jan10, 5, true));
    ASSERT_EQ(r.Status, PlanStatus::Done);
    const auto& rows = r.Table.Rows;
    // The date row splits weekday, day, month and year over the first four cells. The closing row
    // shows the day after the single listed day.
    const std::array<std::string, 4> day1 = {"Wed", "10", "Jan", "2024"}, day2 = {"Thu", "11", "Jan", "2024"};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(rows[1].Cells[c].Text, day1[c]);
        EXPECT_EQ(rows[1].Cells[c].Font, RgbBlue);
        EXPECT_EQ(rows.back().Cells[c].Text, day2[c]);
    }
    EXPECT_EQ(rows[2].Kind, PlanRowKind::Separator);
    const auto steps = StepRows(r.Table);
    ASSERT_FALSE(steps.empty());
    for (const TPlanRow* s : steps) EXPECT_EQ(s->DayNumber, DayNumber(2024, 1, 10));
    // The last day's steps are closed by a separator just before the trailing date row.
    EXPECT_EQ(rows[rows.size() - 2].Kind, PlanRowKind::Separator);
}

TEST_F(PlannerTest, TitleRowsWithAndWithoutDx) {
    // Title tables hold the title row followed by the date row for the given day.
    const TPlanTable withDx = PlannerTitleTable(true, Jan10);
    const TPlanTable noDx = PlannerTitleTable(false, Jan10);
    const std::array<const char*, PlannerColumns> dxTitles = {"UTC",   "Local", "HmAz",   "HmEl", "Dec", "GHA",
                                                              "HM-HM", "DxLocal", "DxAz", "DxEl", "HM-DX", "Pol",
                                                              "dB",    "Tk",    "Tk 144", "Dgrd", "MNR"};
    // Without DX, the DX-only titles are blank and columns 8 and 9 are titled for the sun.
    const std::array<const char*, PlannerColumns> sunTitles = {"UTC", "Local", "HmAz", "HmEl", "Dec", "GHA",
                                                               "HM-HM", "", "SunAz", "SunEl", "", "",
                                                               "dB", "Tk", "Tk 144", "Dgrd", ""};
    for (int c = 0; c < PlannerColumns; ++c) {
        EXPECT_EQ(withDx.Rows[0].Cells[c].Text, dxTitles[c]);
        EXPECT_EQ(noDx.Rows[0].Cells[c].Text, sunTitles[c]);
    }
    EXPECT_EQ(withDx.Rows[0].Cells[0].Background, RgbMoneyGreen);
    for (int c = 1; c <= 6; ++c) EXPECT_EQ(withDx.Rows[0].Cells[c].Background, RgbSkyBlue);
    for (int c = 7; c <= 10; ++c) EXPECT_EQ(withDx.Rows[0].Cells[c].Background, RgbAqua);
    for (int c : {8, 9}) {
        EXPECT_EQ(noDx.Rows[0].Cells[c].Background, RgbRed);
        EXPECT_EQ(noDx.Rows[0].Cells[c].Font, RgbWhite);
    }
    EXPECT_EQ(noDx.Rows[0].Cells[10].Background, RgbButtonFace);
    ASSERT_EQ(noDx.Rows.size(), 2u);
    EXPECT_EQ(noDx.Rows[1].Kind, PlanRowKind::Date);
    EXPECT_EQ(noDx.Rows[1].Cells[0].Text, "Wed");
}

TEST_F(PlannerTest, WithoutDxTheSunColumnsAreFilledAndTheSpatialLimitIsIgnored) {
    DxStation.DxSelected = false;
    TPlannerInputs in = Inputs(Jan10, Jan11, 15, false);
    // A limit of 0 would drop every step with a nonzero rounded offset if it were applied. More
    // than 40 rows show that it is skipped when DX is off.
    in.MaxSpatialOffset = 0;
    const TPlanResult r = RunPlanner(in);
    const auto steps = StepRows(r.Table);
    ASSERT_GT(steps.size(), 40u);
    int withSun = 0, withoutSun = 0;
    for (const TPlanRow* s : steps) {
        for (int c : {7, 10, 11}) EXPECT_EQ(s->Cells[c].Text, "") << "column " << c;
        (s->Cells[8].Text.empty() ? withoutSun : withSun)++;
        // The sun azimuth and elevation are either both filled or both empty, depending on whether
        // the sun is up.
        EXPECT_EQ(s->Cells[8].Text.empty(), s->Cells[9].Text.empty());
    }
    EXPECT_GT(withSun, 0);
    EXPECT_GT(withoutSun, 0);
}

TEST_F(PlannerTest, SunWarningNearNewMoon) {
    // The total eclipse of 2024 April 8 seen from Texas.
    SetHome(32.78L, -96.8L, -6);
    // A wide beam makes the sun warning certain while the sun crosses the moon.
    HomeStation.BeamWidth = 10;
    const TPlanResult r = RunPlanner(Inputs({2024, 4, 8}, {2024, 4, 8}, 10, false));
    int red = 0;
    for (const TPlanRow* s : StepRows(r.Table)) red += s->Cells[13].Font == RgbRed;
    EXPECT_GT(red, 0);

    struct Case {
        ext sunAz, sunEl, moonAz, moonEl, beam;
        bool near;
    } cases[] = {
        {100, 20, 102, 21, 3, true},    {100, 20, 104, 21, 3, false},  {100, 20, 100.4L, 20.4L, 0.1L, true},
        {100, 20, 100.5L, 20, 0.1L, false}, {359.5L, 5, 0.5L, 5.5L, 2, true}, {0.2L, 5, 359.9L, 5.2L, 0, true},
    };
    // These cases show SunNearMoon measuring the azimuth difference across 0/360: 359.5 and 0.5
    // are 1 degree apart, within a beam of 2. The 0.5-degree test applies even with a beam of 0,
    // and exactly 0.5 is not near.
    for (const Case& c : cases)
        EXPECT_EQ(SunNearMoon(c.sunAz, c.sunEl, c.moonAz, c.moonEl, c.beam), c.near)
            << (double)c.sunAz << " " << (double)c.moonAz;
}

TEST_F(PlannerTest, RefusedInputsComputeNothing) {
    // Start after end is refused by both the planner and the rise-set run, and the table is left
    // with no rows.
    TPlannerInputs in = Inputs(Jan11, Jan10, 5, false);
    EXPECT_EQ(RunPlanner(in).Status, PlanStatus::StartAfterEnd);
    EXPECT_EQ(RunRiseSet(RiseSetBody::Moon, in).Status, PlanStatus::StartAfterEnd);
    EXPECT_TRUE(RunPlanner(in).Table.Rows.empty());
    for (int step : {0, -5}) EXPECT_EQ(RunPlanner(Inputs(Jan10, Jan11, step, false)).Status, PlanStatus::StepBelowOne);
    // Six years at one-minute steps exceeds the planner's step limit.
    EXPECT_EQ(RunPlanner(Inputs({2024, 1, 1}, {2030, 1, 1}, 1, false)).Status, PlanStatus::TooManySteps);
    EXPECT_EQ(std::string(StartAfterEndText), "Start Date is after End Date");
}

TEST_F(PlannerTest, SharedStateIsLeftAsItWas) {
    SetDx(35.6895L, 139.6917L, 9);
    // Every shared global set here must come back unchanged after a planner run.
    ClockState.DayNumber = 12345;
    ClockState.GstHours = 7.5L;
    ClockState.HourText = "17";
    BodyPosition.Elevation = 0.777L;
    BodyPosition.LastEclLongitude = 1.25L;
    StationLatitude = 0.5L;
    SourceIndex = 8;  // following Cygnus A: its fixed sky figure must not reach the moon's column
    SkyTemperature = 99;
    const TPlanResult r = RunPlanner(Inputs(Jan10, Jan10, 30, true));
    EXPECT_EQ(ClockState.DayNumber, 12345);
    EXPECT_EQ(ClockState.GstHours, 7.5L);
    EXPECT_EQ(ClockState.HourText, "17");
    EXPECT_EQ(BodyPosition.Elevation, 0.777L);
    EXPECT_EQ(BodyPosition.LastEclLongitude, 1.25L);
    EXPECT_EQ(StationLatitude, 0.5L);
    EXPECT_EQ(SourceIndex, 8);
    EXPECT_EQ(SkyTemperature, 99);
    const auto steps = StepRows(r.Table);
    ASSERT_FALSE(steps.empty());
    // Column 13 must come from the moon's own sky lookup, not from the figure of the source
    // currently followed.
    for (const TPlanRow* s : steps) EXPECT_NE(s->Cells[13].Text, "3850");
}

// The listing is for whole minutes whatever the live clock left in the shared
// clock (the precise ephemeris counts milliseconds), and the live clock gets
// its milliseconds back.
TEST_F(PlannerTest, LiveMillisecondsDoNotShiftThePreciseListing) {
    SetDx(35.6895L, 139.6917L, 9);
    Ephemeris = EphemerisMode::Precise;
    ClockState.Millisecond = 0;
    // The Precise ephemeris is the one affected by leftover milliseconds. The CSV of the whole
    // table is compared so that every cell is covered.
    const std::string atWholeMinutes = PlanTableCsv(RunPlanner(Inputs(Jan10, Jan10, 10, true)).Table);
    ClockState.Millisecond = 999;
    const std::string afterALiveTick = PlanTableCsv(RunPlanner(Inputs(Jan10, Jan10, 10, true)).Table);
    EXPECT_EQ(ClockState.Millisecond, 999);
    // Standard mode is restored before the final comparison, so later tests see the fixture's mode
    // even when that check fails.
    Ephemeris = EphemerisMode::Standard;
    EXPECT_EQ(afterALiveTick, atWholeMinutes);
}

TEST(PlannerArrows, StepsAndLimits) {
    // Expected arrows: up adds 1 below 5 and 5 from 5 on; down subtracts 1 up to 5 and 5 above it.
    // Starts of 1 or below move down to 5. Both directions clamp to 1440, and extreme inputs such
    // as INT32_MAX and INT32_MIN must not overflow.
    struct StepCase {
        int32_t from, up, down;
    } steps[] = {{1, 2, 5}, {4, 5, 3}, {5, 10, 4}, {6, 11, 1}, {10, 15, 5}, {0, 1, 5}, {-3, 5, 5},
                 // One step a day at most, and no overflow from any start.
                 {1435, 1440, 1430}, {1440, 1440, 1435}, {5000, 1440, 1440},
                 {INT32_MAX, 1440, 1440}, {INT32_MIN, 5, 5}};
    for (const StepCase& c : steps) {
        EXPECT_EQ(StepUp(c.from), c.up) << c.from;
        EXPECT_EQ(StepDown(c.from), c.down) << c.from;
    }
    // The spatial limit moves in steps of 5, held to at most 90 going up and at least 5 going
    // down.
    EXPECT_EQ(SpatialUp(85), 90);
    EXPECT_EQ(SpatialUp(90), 90);
    EXPECT_EQ(SpatialUp(87), 90);
    EXPECT_EQ(SpatialDown(10), 5);
    EXPECT_EQ(SpatialDown(5), 5);
    EXPECT_EQ(SpatialDown(12), 7);
    // The elevation minimum moves up by 0.5 with no upper clamp seen here, and going down it stays
    // at 0 once there.
    EXPECT_EQ(ElevationUp(0), 0.5L);
    EXPECT_EQ(ElevationUp(120), 120.5L);
    EXPECT_EQ(ElevationDown(0.5L), 0);
    EXPECT_EQ(ElevationDown(0), 0);
    EXPECT_EQ(ElevationDown(0.2L), -0.3L);  // above 0 it steps down by 0.5
    EXPECT_EQ(ElevationText(2.5L), "2.5");
    EXPECT_EQ(SpatialText(45), "45");
}

TEST(PlannerTexts, FixedPointAndCsv) {
    // FixedText keeps the minus sign on a value that rounds to zero and rounds halves away from
    // zero: 0.125 gives "0.13", and 359.999 carries over to "360.00".
    EXPECT_EQ(FixedText(-1e-8L, 2), "-0.00");
    EXPECT_EQ(FixedText(0.125L, 2), "0.13");
    EXPECT_EQ(FixedText(45.15L, 1), "45.2");
    EXPECT_EQ(FixedText(-28.16L, 2), "-28.16");
    EXPECT_EQ(FixedText(359.999L, 2), "360.00");
    EXPECT_EQ(FixedText(7, 0), "7");
    TPlanTable t;
    t.Rows.emplace_back();
    t.Rows[0].Cells[0].Text = "a,b";
    t.Rows[0].Cells[1].Text = "say \"hi\"";
    t.Rows[0].Cells[2].Text = " 5.20";
    // The CSV quotes fields that hold a comma or a quote and doubles inner quotes. It keeps
    // leading spaces, writes all 17 fields even when empty, and ends each row with CRLF.
    EXPECT_EQ(PlanTableCsv(t), "\"a,b\",\"say \"\"hi\"\"\", 5.20,,,,,,,,,,,,,,\r\n");
}

TEST(PlannerPanels, StationTexts) {
    ResetSharedState();
    Ephemeris = EphemerisMode::Standard;  // these are the classic theory's own figures
    HomeStation.CallSign = "VK3ABC";
    HomeStation.Location = "Melbourne";
    // Positions print as degrees : minutes : seconds with the hemisphere letter; -37.8167 becomes
    // 37 : 49 : 0 : S.
    SetFields(HomeStation, -37.8167L, 144.9667L);
    EXPECT_EQ(PlannerHomeStationText(), "VK3ABC  Melbourne");
    EXPECT_EQ(PlannerHomePositionText(), "37 : 49 : 0 : S    144 : 58 : 0  E");
    // Before SetDx no DX station is selected, so the DX position text is empty.
    EXPECT_EQ(PlannerDxStationText(), "Not selected");
    EXPECT_EQ(PlannerDxPositionText(), "");
    SetDx(51.5L, -0.5L);
    EXPECT_EQ(PlannerDxStationText(), "G3AAA  London");
    EXPECT_EQ(PlannerDxPositionText(), "51 : 30 : 0 : N    0 : 30 : 0 W");
}

class RiseSetTest : public PlannerTest {};

TEST_F(RiseSetTest, OneRiseAndOneSetPerOrdinaryDay) {
    // Far enough north that neither body crosses the 0.15 degree band in one minute.
    SetHome(55, 10, 1);
    TPlannerInputs in = Inputs(Jan10, {2024, 1, 16}, 5, false);
    for (RiseSetBody body : {RiseSetBody::Moon, RiseSetBody::Sun}) {
        const TPlanResult r = RunRiseSet(body, in);
        ASSERT_EQ(r.Status, PlanStatus::Done);
        std::map<ext, std::vector<const TPlanRow*>> byDay;
        // Events are grouped by day number so that the count per day can be checked.
        for (const TPlanRow* s : StepRows(r.Table)) byDay[s->DayNumber].push_back(s);
        int twoEventDays = 0;
        for (const auto& [day, events] : byDay) {
            EXPECT_LE(events.size(), 2u);
            twoEventDays += events.size() == 2;
            for (const TPlanRow* e : events) {
                // An event is reported in the first minute found inside the elevation band from
                // 0.1 to 0.25 degrees.
                const ext el = std::stold(e->Cells[5].Text);
                EXPECT_GE(el, 0.1L);
                EXPECT_LE(el, 0.25L);
                EXPECT_EQ(e->Cells[2].Background, RgbMoneyGreen);
            }
        }
        if (body == RiseSetBody::Sun) {
            // Seven listed days with one sunrise and one sunset each give 7 days with two events.
            EXPECT_EQ(twoEventDays, 7);
            for (const TPlanRow* s : StepRows(r.Table)) {
                EXPECT_EQ(s->Cells[0].Text, "Sun");
                EXPECT_EQ(s->Cells[0].Font, RgbRed);
                // An event is named Rise when its azimuth is below 180 and Set otherwise; column 6
                // stays empty for the sun.
                EXPECT_EQ(s->Cells[1].Text, std::stold(s->Cells[4].Text) < 180 ? "Rise" : "Set");
                EXPECT_EQ(s->Cells[6].Text, "");
            }
        } else {
            EXPECT_GE(twoEventDays, 5);
            for (const TPlanRow* s : StepRows(r.Table)) {
                EXPECT_EQ(s->Cells[0].Text, "Moon");
                // For the moon, column 6 carries a figure, titled Dec.
                EXPECT_NE(s->Cells[6].Text, "");
                // A rising moon stands east of the meridian.
                EXPECT_EQ(s->Cells[1].Text, std::stold(s->Cells[4].Text) < 180 ? "Rise" : "Set");
            }
        }
        // No empty rows: date rows and events only.
        for (std::size_t i = 1; i < r.Table.Rows.size(); ++i) EXPECT_NE(r.Table.Rows[i].Kind, PlanRowKind::Separator);
    }
}

TEST_F(RiseSetTest, AnEventSkipsTheNextEightyMinutes) {
    // Far north the moon skims the horizon and passes the band again soon after.
    SetHome(69.65L, 18.96L, 1);
    const TPlanResult r = RunRiseSet(RiseSetBody::Moon, Inputs({2024, 1, 1}, {2024, 1, 31}, 5, false));
    const auto steps = StepRows(r.Table);
    ASSERT_GE(steps.size(), 2u);
    for (std::size_t i = 1; i < steps.size(); ++i) {
        // Events must be at least 81 minutes apart, so the 80 minutes after an event are never
        // searched.
        const ext gap = (steps[i]->DayNumber - steps[i - 1]->DayNumber) * 1440 + MinuteOf(*steps[i]) -
                        MinuteOf(*steps[i - 1]);
        EXPECT_GE(gap, 81);
    }
    // Each minute that the listing did not skip and that lies in the band is an event.
    const ext start = DayNumber(2024, 1, 1);
    std::size_t next = 0;
    long skipUntil = -1;
    // This scan checks every minute even though StepMinutes is 5, and its events must match the
    // listing exactly. The rise-set search is therefore expected to ignore the step size.
    for (long m = 0; m < 31 * 1440; ++m) {
        if (m < skipUntil) continue;
        MoonAt(start + m / 1440, (m % 1440) / 60.0L, 2024);
        const ext el = RadToDeg2(SeeFrom(HomeLatitude, HomeLongitude).Topo);
        if (el >= 0.1L && el <= 0.25L) {
            ASSERT_LT(next, steps.size());
            EXPECT_EQ((steps[next]->DayNumber - start) * 1440 + MinuteOf(*steps[next]), m);
            ++next;
            // After a hit the next 80 minutes are skipped, so the scan resumes at m + 81.
            skipUntil = m + 81;
        }
    }
    EXPECT_EQ(next, steps.size());
}

TEST_F(RiseSetTest, StartEqualToEndAndTitleRow) {
    for (bool dx : {true, false}) {
        for (RiseSetBody body : {RiseSetBody::Moon, RiseSetBody::Sun}) {
            const TPlanResult r = RunRiseSet(body, Inputs(Jan10, Jan10, 5, dx));
            const auto& rows = r.Table.Rows;
            EXPECT_EQ(rows[1].Cells[1].Text, "10");
            EXPECT_EQ(rows.back().Kind, PlanRowKind::Date);
            EXPECT_EQ(rows.back().Cells[1].Text, "11");
            for (const TPlanRow* s : StepRows(r.Table)) EXPECT_EQ(s->DayNumber, DayNumber(2024, 1, 10));
            const auto& t = rows[0].Cells;
            const bool moon = body == RiseSetBody::Moon;
            // The rise-set title shifts the time columns right by two. Dec appears only for the
            // moon, and the DX columns only with a DX station.
            const std::array<std::string, PlannerColumns> titles = {
                "", "", "UTC", "Local", "HmAz", "HmEl", moon ? "Dec" : "", "", "", "",
                dx ? "HM-DX" : "", dx ? "Pol" : "", "", "", "", "", ""};
            for (int c = 0; c < PlannerColumns; ++c) EXPECT_EQ(t[c].Text, titles[c]) << c;
            EXPECT_EQ(t[2].Background, RgbMoneyGreen);
            for (int c : {3, 4, 5}) EXPECT_EQ(t[c].Background, RgbSkyBlue);
            EXPECT_EQ(t[6].Background, moon ? RgbSkyBlue : RgbButtonFace);
            for (int c : {1, 7, 9, 10}) EXPECT_EQ(t[c].Background, RgbButtonFace);
        }
    }
}

}  // namespace

TEST_F(PlannerTest, SortByDgrdOrdersEachDayBestFirstAndKeepsTheDays) {
    SetDx(-31.95L, 115.85L, 8);
    const TPlanResult r = RunPlanner(Inputs(Jan10, Jan12, 20, true));
    ASSERT_EQ(r.Status, PlanStatus::Done);
    // The sort must not lose step rows or change the title row.
    const TPlanTable sorted = SortedByDgrd(r.Table);
    EXPECT_EQ(StepRows(sorted).size(), StepRows(r.Table).size());
    EXPECT_EQ(sorted.Rows[0].Cells, r.Table.Rows[0].Cells);
    std::vector<std::string> daysBefore, daysAfter;
    for (const TPlanRow& row : r.Table.Rows)
        if (row.Kind == PlanRowKind::Date) daysBefore.push_back(row.Cells[1].Text);
    ext day = 0, last = 0;
    int sortedDays = 0;
    for (std::size_t i = 1; i < sorted.Rows.size(); ++i) {
        const TPlanRow& row = sorted.Rows[i];
        if (row.Kind == PlanRowKind::Date) {
            daysAfter.push_back(row.Cells[1].Text);
            // The date row's day cell is read back as a day of the fixed month to check which day
            // each step belongs to.
            day = DayNumber(2024, 1, std::stoi(row.Cells[1].Text));
            // The running bound resets for each date, so ordering is checked only within a day.
            last = 1e9L;
            if (i > 1) EXPECT_EQ(sorted.Rows[i - 1].Kind, PlanRowKind::Separator) << "before row " << i;
        } else if (row.Kind == PlanRowKind::Step) {
            EXPECT_EQ(row.DayNumber, day) << "a step under another day's date";
            ASSERT_FALSE(std::isnan(row.Dgrd));
            EXPECT_LE(row.Dgrd, last) << "row " << i;
            // The Dgrd cell text must be FixedText of the stored figure to two places.
            EXPECT_EQ(row.Cells[DgrdColumn].Text, FixedText(row.Dgrd, 2));
            // Each day's sorted steps start after a separator that follows the date row.
            if (sorted.Rows[i - 1].Kind != PlanRowKind::Step) {
                EXPECT_EQ(sorted.Rows[i - 1].Kind, PlanRowKind::Separator);
                ++sortedDays;
            }
            last = row.Dgrd;
        }
    }
    EXPECT_EQ(daysAfter, daysBefore);
    EXPECT_GE(sortedDays, 2);
}

TEST(PlannerSort, TiesKeepTheirTimeAndRowsWithoutAFigureGoLast) {
    TPlanTable t;
    t.Rows.emplace_back().Kind = PlanRowKind::Title;
    t.Rows.emplace_back().Kind = PlanRowKind::Date;
    const ext nan = std::nanl("");
    // Expected order is the highest figure first, -0.5 (row 2), then the two -1 ties in their
    // original order (0 then 3), then the NaN (row 1) last, which gives "2031".
    const ext figures[] = {-1, nan, -0.5L, -1};
    for (int i = 0; i < 4; ++i) {
        TPlanRow& row = t.Rows.emplace_back();
        row.Kind = PlanRowKind::Step;
        row.Dgrd = figures[i];
        row.Cells[0].Text = std::to_string(i);
    }
    const TPlanTable s = SortedByDgrd(t);
    ASSERT_EQ(s.Rows.size(), 7u);
    // The sort inserts a separator between the date row and the steps, so 6 input rows become 7.
    EXPECT_EQ(s.Rows[2].Kind, PlanRowKind::Separator);
    std::string order;
    for (std::size_t i = 3; i < s.Rows.size(); ++i) order += s.Rows[i].Cells[0].Text;
    EXPECT_EQ(order, "2031");
}

TEST_F(PlannerTest, DaysNearTheNewMoonAreMarkedInTheDateRow) {
    // New moons: 2024 January 11 11:57 UTC and March 10 09:00 UTC.
    const struct {
        int month, day;
        const char* mark;
    } cases[] = {{1, 7, ""},     {1, 8, "NM-3"}, {1, 10, "NM-1"}, {1, 11, "NM"},   {1, 12, "NM+1"},
                 {1, 14, "NM+3"}, {1, 15, ""},    {1, 25, ""},     {3, 10, "NM"},   {3, 7, "NM-3"}};
    // NewMoonMark must leave the shared clock's day and UT as they were.
    const TClockState clockBefore = ClockState;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.month << "/" << c.day);
        EXPECT_EQ(NewMoonMark(DayNumber(2024, c.month, c.day)), c.mark);
    }
    EXPECT_EQ(ClockState.DayNumber, clockBefore.DayNumber);
    EXPECT_EQ(ClockState.UtHours, clockBefore.UtHours);

    // Date rows from the first listed day to the closing row carry the marks; the listing starts
    // the day before the one marked NM-1.
    const TPlanResult r = RunPlanner(Inputs({2024, 1, 9}, Jan11, 30, false));
    std::vector<std::string> marks;
    for (const TPlanRow& row : r.Table.Rows)
        if (row.Kind == PlanRowKind::Date) {
            marks.push_back(row.Cells[NewMoonColumn].Text);
            EXPECT_EQ(row.Cells[NewMoonColumn].Font, RgbRed);
        }
    EXPECT_EQ(marks, (std::vector<std::string>{"NM-2", "NM-1", "NM", "NM+1"}));
    // The date row in the title table also carries the mark.
    EXPECT_EQ(PlannerTitleTable(false, Jan11).Rows[1].Cells[NewMoonColumn].Text, "NM");
}
