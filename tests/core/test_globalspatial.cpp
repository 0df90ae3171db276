/*
 * Tests the window that works out, one pass at a time, the moon's azimuth, elevation and spatial
 * offset for a fixed table of 48 places, plus the home and DX panels and the UTC and local time
 * texts. The fixture resets the shared state, selects the standard ephemeris, puts home exactly on
 * the table's Melbourne and installs a fixed clock, so every expected figure belongs to one known
 * instant. Tests either check fixed texts or redo the sum with MoonAt and SeeFrom and compare the
 * cells. Pass returns the index it handled, and the tests step through a cycle by it, from the
 * home index to the DX index.
 */
#include <gtest/gtest.h>

#include <limits>

#include <cmath>
#include <set>

#include "core/globalspatial.h"
#include "core/services.h"
#include "core/updatenow.h"
#include "planning_fixture.h"

using namespace korvo;
using namespace planning_test;

namespace {

// Builds a clock reading from calendar fields, each narrowed to uint16_t; the seconds default to
// 0.
ClockReading At(int y, int mo, int d, int h, int mi, int s = 0) {
    ClockReading r;
    r.Year = static_cast<uint16_t>(y);
    r.Month = static_cast<uint16_t>(mo);
    r.Day = static_cast<uint16_t>(d);
    r.Hour = static_cast<uint16_t>(h);
    r.Minute = static_cast<uint16_t>(mi);
    r.Second = static_cast<uint16_t>(s);
    return r;
}

class GlobalSpatialTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSharedState();
        Ephemeris = EphemerisMode::Standard;  // these are the classic theory's own figures
        InitSharedState();
        // Home at the table's Melbourne, to the second.
        const TSpatialPlace& melbourne = SpatialPlaces[29 - 2];
        // SetHome gets rounded figures, and then the exact latitude and longitude of the table's
        // Melbourne replace them. Home and that place then coincide to the last bit, so the
        // Melbourne spatial cell can be expected to read exactly " 0".
        SetHome(-37.8167L, 144.9667L, 10);
        HomeLatitude = PlaceLatitude(melbourne);
        HomeLongitude = PlaceLongitude(melbourne);
        // 2024-01-10 08:30 UTC, the instant that the literal panel texts in these tests belong to.
        clock_.Set(At(2024, 1, 10, 8, 30));
        SetClock(&clock_);
    }
    // Unhooks the clock so that nothing points at the fixture's clock_ once the fixture is gone.
    void TearDown() override { SetClock(nullptr); }

    // Makes SpatialDxIndex passes, one full cycle; one test checks that the cycle ends on the DX
    // index.
    static void Cycle(TGlobalSpatial& s) {
        for (int i = 0; i < SpatialDxIndex; ++i) s.Pass();
    }
    // Makes at most one cycle's worth of passes and stops as soon as Pass returns the wanted
    // index; if the index never comes, the test fails.
    static void PassUntil(TGlobalSpatial& s, int index) {
        for (int i = 0; i < SpatialDxIndex; ++i)
            if (s.Pass() == index) return;
        ADD_FAILURE() << "index " << index << " never came";
    }
    // One decimal as the table shows it: a tie goes away from zero, -0 is 0.
    static std::string OneDecimal(ext twoDecimals) {
        // Two roundings: first to hundredths with lround, then to tenths with half away from zero.
        // For example 237.75 gives k = 23775 and tenths = 2378, so "237.8"; -0.05 gives k = -5 and
        // tenths = 1, so "-0.1".
        const long k = std::lround(static_cast<double>(twoDecimals * 100));
        const long tenths = (std::labs(k) + 5) / 10;
        // The minus sign is written only when something nonzero is left: -0.04 gives tenths = 0
        // and reads "0.0".
        return std::string(k < 0 && tenths ? "-" : "") + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
    }

    // The fixed clock that the window reads; tests move it with Set.
    FixedClock clock_;
};

TEST_F(GlobalSpatialTest, TheTableOfPlaces) {
    ASSERT_EQ(SpatialPlaces.size(), 48u);
    std::set<std::pair<int, int>> cells;
    for (std::size_t i = 0; i < SpatialPlaces.size(); ++i) {
        const TSpatialPlace& p = SpatialPlaces[i];
        // Each place's Index is its position plus 2.
        EXPECT_EQ(p.Index, static_cast<int>(i) + 2);
        // A place takes four grid columns: its name at Col, then azimuth, elevation and spatial
        // offset at Col+1 to Col+3.
        EXPECT_TRUE(p.Col == 0 || p.Col == 4 || p.Col == 8 || p.Col == 12) << p.Name;
        EXPECT_TRUE(p.Row >= 1 && p.Row <= 12) << p.Name;
        // std::set insert returns false for a cell already taken, which flags two places in one
        // cell.
        EXPECT_TRUE(cells.insert({p.Col, p.Row}).second) << "two places in one cell: " << p.Name;
    }
    const TSpatialPlace& ukraine = SpatialPlaces[42 - 2];
    EXPECT_STREQ(ukraine.Name, "Ukraine");
    // The latitude of 50 degrees 26 minutes 45 seconds, converted from radians back to decimal
    // degrees.
    EXPECT_NEAR((double)(PlaceLatitude(ukraine) * DegPerRad), 50 + 26 / 60.0 + 45 / 3600.0, 1e-12);
    // West longitudes are negative: 27 arcminutes west comes out as -0.45 degrees.
    EXPECT_NEAR((double)(PlaceLongitude(SpatialPlaces[34 - 2]) * DegPerRad), -(27 / 60.0), 1e-12);  // London, west

    // A window that has not been opened already carries its header texts, names and colours.
    const TGlobalSpatial s;
    EXPECT_EQ(s.Cell(1, 0).Text, "Azimuth");
    EXPECT_EQ(s.Cell(14, 0).Text, "Elevation");
    EXPECT_EQ(s.Cell(15, 0).Text, "Spatial");
    EXPECT_EQ(s.Cell(0, 1).Text, "New York");
    EXPECT_EQ(s.Cell(0, 1).Align, CellAlign::Left);
    EXPECT_EQ(s.Cell(0, 1).Background, RgbButtonFace);
    EXPECT_EQ(s.Cell(12, 1).Text, "Egypt");
    // Column 5 is the azimuth column of the second group (Col 4 + 1).
    EXPECT_EQ(s.Cell(5, 5).Background, RgbMoneyGreen);
}

TEST_F(GlobalSpatialTest, PlacesMatchTheEphemerisAndBelowTheHorizonIsGrey) {
    TGlobalSpatial s;
    s.Open();
    Cycle(s);
    EXPECT_EQ(SpatialIndex, SpatialDxIndex);
    int below = 0, above = 0;
    const ext day = DayNumber(2024, 1, 10);
    for (const TSpatialPlace& p : SpatialPlaces) {
        // The moon is computed again before each SeeFrom, so that both views start from a freshly
        // computed moon at 8.5 hours UT.
        MoonAt(day, 8.5L, 2024);
        const Seen home = SeeFrom(HomeLatitude, HomeLongitude);
        MoonAt(day, 8.5L, 2024);
        const Seen there = SeeFrom(PlaceLatitude(p), PlaceLongitude(p));
        const ext el = RadToDeg2(there.Topo);
        const TGridCell& az = s.Cell(p.Col + 1, p.Row);
        const TGridCell& elCell = s.Cell(p.Col + 2, p.Row);
        const TGridCell& sp = s.Cell(p.Col + 3, p.Row);
        std::string azText = OneDecimal(RadToDeg2(there.Azimuth));
        // The azimuth is right-aligned to six characters, so 237.8 reads " 237.8".
        azText.insert(0, 6 - azText.size(), ' ');
        EXPECT_EQ(az.Text, azText) << p.Name;
        EXPECT_EQ(elCell.Text, OneDecimal(el)) << p.Name;
        // Below the horizon all three cells turn grey and the offset shows "---".
        if (el < 0) {
            ++below;
            EXPECT_EQ(sp.Text, "---") << p.Name;
            for (const TGridCell* c : {&az, &elCell, &sp}) EXPECT_EQ(c->Background, RgbGrey) << p.Name;
        } else {
            ++above;
            // Rounded to the nearest whole number; values from -9 to 9 get a leading space, so 5
            // reads " 5" and -3 reads " -3".
            const long whole = std::lround(std::nearbyint(SpatialOffsetFrom(home.Parallactic, there.Parallactic)));
            const std::string text = (whole > -10 && whole < 10 ? " " : "") + std::to_string(whole);
            // An elevation of exactly 0 takes this branch and gets green cells, but the offset
            // still shows "---".
            EXPECT_EQ(sp.Text, el > 0 ? text : "---") << p.Name;
            for (const TGridCell* c : {&az, &elCell, &sp}) EXPECT_EQ(c->Background, RgbMoneyGreen) << p.Name;
        }
    }
    // The instant is chosen so that both branches are exercised more than a handful of times.
    EXPECT_GT(below, 5);
    EXPECT_GT(above, 5);
    // Home stands at Melbourne, where the moon is up: no offset to itself.
    const TSpatialPlace& melbourne = SpatialPlaces[29 - 2];
    EXPECT_EQ(s.Cell(melbourne.Col + 3, melbourne.Row).Text, " 0");
}

TEST_F(GlobalSpatialTest, HomeAndDxPanels) {
    TGlobalSpatial s;
    s.Open();
    EXPECT_TRUE(SpatialComputing);
    // The first pass after Open is the home one.
    EXPECT_EQ(s.Pass(), SpatialHomeIndex);
    EXPECT_EQ(s.HomePanel().Text, "Az .. 237.75    El .. 3.91");
    EXPECT_EQ(s.HomePanel().Background, RgbSkyBlue);
    PassUntil(s, SpatialDxIndex);
    EXPECT_EQ(s.DxPanel().Text, DxNotSelectedText);
    EXPECT_EQ(std::string(DxNotSelectedText), "Dx Station not selected   ");

    SetDx(51.5L, -0.5L);
    PassUntil(s, SpatialDxIndex);
    // The DX panel carries a spatial offset, unlike the home panel.
    EXPECT_EQ(s.DxPanel().Text, "Az .. 146.73 El .. 2.50  Spatial .. -26");
    EXPECT_EQ(s.DxPanel().Background, RgbMoneyGreen);
    // After the DX pass, SpatialIndex stays on the DX index until the next pass wraps it round to
    // home.
    EXPECT_EQ(SpatialIndex, SpatialDxIndex);  // the main window's DX hand-over
    s.Pass();
    EXPECT_EQ(SpatialIndex, SpatialHomeIndex);

    // A DX station at a place of the table has no offset to the home station there.
    SetDx(-37.8167L, 144.9667L);
    // As with home, the exact radians replace SetDx's rounded figures, so the offset is exactly 0;
    // the two spaces come from the padding of single digits.
    DxStation.DxLatitude = HomeLatitude;
    DxStation.DxLongitude = HomeLongitude;
    PassUntil(s, SpatialDxIndex);
    EXPECT_NE(s.DxPanel().Text.find("Spatial ..  0"), std::string::npos) << s.DxPanel().Text;

    // The moon below the home horizon: grey with white text; a polar mount shows Dec and GHA.
    clock_.Set(At(2024, 1, 10, 14, 0));
    // With this mount type, the home panel keeps its "Az .." and "El .." labels but shows
    // declination and Greenwich hour angle.
    HomeStation.MountType = 2;
    PassUntil(s, SpatialHomeIndex);
    EXPECT_EQ(s.HomePanel().Background, RgbGrey);
    EXPECT_EQ(s.HomePanel().Font, RgbWhite);
    MoonAt(DayNumber(2024, 1, 10), 14, 2024);
    const Seen home = SeeFrom(HomeLatitude, HomeLongitude);
    EXPECT_LT(home.Topo, 0);
    EXPECT_EQ(s.HomePanel().Text, "Az .. " + FixedText(RadToDeg2(BodyPosition.Declination), 2) + "    El .. " +
                                      FixedText(RadToDeg2(BodyPosition.GreenwichHourAngle), 2));
    s.Close();
    EXPECT_FALSE(SpatialComputing);
    EXPECT_FALSE(s.Running());
}

TEST_F(GlobalSpatialTest, ShiftedTimeCarriesAcrossTheDateAndRestoreFollowsTheClock) {
    clock_.Set(At(2024, 12, 31, 23, 30, 15));
    TGlobalSpatial s;
    s.Open();
    s.Pass();
    EXPECT_EQ(s.UtcDateText(), "31/12/2024");
    EXPECT_EQ(s.UtcTimeText(), "UTC Time .. 23:30:15");
    // Local time here is ten hours ahead of UTC, so 23:30 UTC reads 09:30.
    EXPECT_EQ(s.LocalTimeText(), "Local Time .. 09:30");
    s.Shift(60);  // "+ 1 Hour"
    EXPECT_TRUE(s.Shifted());
    EXPECT_EQ(s.UtcDateText(), "01/01/2025");
    EXPECT_EQ(s.UtcTimeText(), "UTC Time .. 00:30:15");
    EXPECT_EQ(s.LocalTimeText(), "Local Time .. 10:30");
    // The passes use the shifted instant and do not read the clock again.
    PassUntil(s, SpatialHomeIndex);  // a new cycle, with the moon of the shifted time
    EXPECT_EQ(s.UtcDateText(), "01/01/2025");  // the passes do not read the clock
    PassUntil(s, 3);
    const std::string shiftedPanel = s.Cell(5, 1).Text;

    // The same instant read from the clock gives the same figures.
    clock_.Set(At(2025, 1, 1, 0, 30, 15));
    // A fresh window that has not been opened, with the clock at the shifted instant, must give
    // the same cell after three passes.
    TGlobalSpatial fresh;
    for (int i = 0; i < 3; ++i) fresh.Pass();
    EXPECT_EQ(fresh.Cell(5, 1).Text, shiftedPanel);

    clock_.Set(At(2024, 12, 31, 23, 30, 15));
    s.Restore();
    s.Pass();
    EXPECT_FALSE(s.Shifted());
    EXPECT_EQ(s.UtcDateText(), "31/12/2024");

    // Covers a leap day (2024), a common year's 28 February, a step back into the previous year, a
    // month end going forward, and local time wrapping to 00:00.
    struct Case {
        ClockReading from;
        int minutes;
        const char *date, *time, *local;
    } cases[] = {
        {At(2024, 3, 1, 0, 5), -10, "29/02/2024", "UTC Time .. 23:55:00", "Local Time .. 09:55"},
        {At(2023, 3, 1, 0, 5), -60, "28/02/2023", "UTC Time .. 23:05:00", "Local Time .. 09:05"},
        {At(2024, 1, 1, 0, 55), -60, "31/12/2023", "UTC Time .. 23:55:00", "Local Time .. 09:55"},
        {At(2024, 4, 30, 23, 55), 10, "01/05/2024", "UTC Time .. 00:05:00", "Local Time .. 10:05"},
        {At(2024, 6, 15, 13, 50), 10, "15/06/2024", "UTC Time .. 14:00:00", "Local Time .. 00:00"},
    };
    for (const Case& c : cases) {
        clock_.Set(c.from);
        TGlobalSpatial t;
        t.Shift(c.minutes);
        EXPECT_EQ(t.UtcDateText(), c.date) << c.date;
        EXPECT_EQ(t.UtcTimeText(), c.time) << c.date;
        EXPECT_EQ(t.LocalTimeText(), c.local) << c.date;
    }
}

// A shift that would leave the calendar's exact range is refused, whatever
// its size, and the window keeps its time.
TEST_F(GlobalSpatialTest, ShiftBeyondTheCalendarIsRefused) {
    // In these cases, shifts to 2099-12-31 23:59 and to 1901-01-01 00:00 are accepted, and those
    // ten minutes further are refused, as are the int32 extremes.
    struct Case { ClockReading from; int32_t minutes; bool ok; } cases[] = {
        {At(2024, 6, 15, 12, 0), std::numeric_limits<int32_t>::max(), false},
        {At(2024, 6, 15, 12, 0), std::numeric_limits<int32_t>::min(), false},
        {At(2099, 12, 31, 23, 55), 10, false},
        {At(1901, 1, 1, 0, 5), -10, false},
        {At(2099, 12, 31, 23, 55), 4, true},
        {At(1901, 1, 1, 0, 5), -5, true},
    };
    for (const Case& c : cases) {
        clock_.Set(c.from);
        TGlobalSpatial t;
        // A pass reads the clock first, so "before" holds real texts to compare against.
        t.Pass();
        const std::string before = t.UtcDateText() + t.UtcTimeText() + t.LocalTimeText();
        EXPECT_EQ(t.Shift(c.minutes), c.ok) << c.minutes;
        if (!c.ok) EXPECT_EQ(t.UtcDateText() + t.UtcTimeText() + t.LocalTimeText(), before) << c.minutes;
    }
}

TEST_F(GlobalSpatialTest, ClockKeepingLocalTimeIsTurnedIntoUtc) {
    HomeStation.ClockMode = "L";
    HomeStation.SummerTime = 1;
    // With the clock in local time and summer time on, local 10:30 on 1 March 2008 is 23:30 UTC on
    // the leap day, eleven hours earlier.
    clock_.Set(At(2008, 3, 1, 10, 30));
    TGlobalSpatial s;
    s.Pass();
    EXPECT_EQ(s.UtcDateText(), "29/02/2008");
    EXPECT_EQ(s.UtcTimeText(), "UTC Time .. 23:30:00");
    EXPECT_EQ(s.LocalTimeText(), "Local Time .. 10:30");
}

TEST_F(GlobalSpatialTest, SharedStateIsLeftAsItWasAndTheCycleKeepsItsMoon) {
    TGlobalSpatial s;
    // The passes after this one must neither write these shared values nor lose the moon computed
    // here.
    s.Pass();  // index 1: the cycle's moon
    ClockState.DayNumber = 4321;
    BodyPosition.LastEclLongitude = 0.5L;  // another window ran the sun meanwhile
    BodyPosition.Elevation = 0.25L;
    StationLongitude = -1;
    for (int i = 2; i < SpatialDxIndex; ++i) s.Pass();
    EXPECT_EQ(ClockState.DayNumber, 4321);
    EXPECT_EQ(BodyPosition.LastEclLongitude, 0.5L);
    EXPECT_EQ(BodyPosition.Elevation, 0.25L);
    EXPECT_EQ(StationLongitude, -1);
    const TSpatialPlace& melbourne = SpatialPlaces[29 - 2];
    EXPECT_EQ(s.Cell(melbourne.Col + 3, melbourne.Row).Text, " 0");
    // The Melbourne cells still match the 08:30 moon: offset " 0" and azimuth " 237.8".
    EXPECT_EQ(s.Cell(melbourne.Col + 1, melbourne.Row).Text, " 237.8");
}

}  // namespace
