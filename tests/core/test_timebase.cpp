#include <gtest/gtest.h>

#include "core/services.h"
#include "core/timebase.h"
#include "core/updatenow.h"

using namespace korvo;

TEST(Calendar, DayNumberAndSiderealTime) {
    EXPECT_EQ(DayNumber(2006, 1, 1), 9498);
    EXPECT_EQ(DayNumber(1980, 3, 1), 61);
    ext d0, b;
    YearSiderealBase(2006, d0, b);
    EXPECT_EQ(d0, 9497);
    EXPECT_NEAR((double)b, 6.634722, 5e-7);
    EXPECT_NEAR((double)GreenwichSiderealTime(9498, d0, b, 0), 6.700432, 5e-7);
}

TEST(Calendar, DayNumberToDateInvertsDayNumber) {
    struct Case { ext d; int y, m, day; } cases[] = {
        {9498, 2006, 1, 1}, {9557, 2006, 3, 1}, {61, 1980, 3, 1}, {0, 1979, 12, 31},
        {DayNumber(2024, 2, 29), 2024, 2, 29}, {DayNumber(2084, 12, 31), 2084, 12, 31},
    };
    for (const auto& c : cases) {
        const TCalendarDate t = DayNumberToDate(c.d);
        EXPECT_EQ(t.Year, c.y) << (double)c.d;
        EXPECT_EQ(t.Month, c.m) << (double)c.d;
        EXPECT_EQ(t.Day, c.day) << (double)c.d;
    }
    // Every day of the method's range (1980 March 1 to 2085 February) round-trips.
    for (ext d = 61; d < DayNumber(2085, 3, 1); d += 1) {
        const TCalendarDate t = DayNumberToDate(d);
        ASSERT_EQ(DayNumber(t.Year, t.Month, t.Day), d);
    }
}

TEST(Calendar, NamesAndHms) {
    EXPECT_EQ(DayName(9498), "Sun");
    EXPECT_EQ(DayName(9499), "Mon");
    EXPECT_EQ(MonthName(1), "January");
    std::string name = "keep";
    MonthName(13, name);
    EXPECT_EQ(name, "keep");
    const THms h = HmsStrings(5.5L);
    EXPECT_EQ(h.Hour + ":" + h.Minute + ":" + h.Second, "05:30:00");
    const THms h2 = HmsStrings(23.999L);
    EXPECT_EQ(h2.Hour, "23");
    EXPECT_EQ(h2.Minute, "59");
}

TEST(Calendar, LocalTimeStringsWithDayMarks) {
    struct Case {
        ext u, home; int summer; ext dx;
        const char *utc, *homeText, *homeMark, *dxText, *dxMark;
    } cases[] = {
        {12.0L, 10, 0, -5, "1200", "2200", " ", "0700", " "},
        {20.0L, 10, 0, -5, "2000", "0600", "+", "1500", " "},
        {2.0L, 10, 1, -5, "0200", "1300", " ", "2100", "-"},
        {12.0L, 9.5L, 0, 0, "1200", "2130", " ", "1200", " "},
        {12.75L, 9.5L, 0, 5.5L, "1245", "2215", " ", "1815", " "},
        // A negative half-hour zone lies half an hour below its whole hours.
        {12.0L, -3.5L, 0, -3.5L, "1200", "0830", " ", "0830", " "},
        {12.75L, -3.5L, 1, -9.5L, "1245", "1015", " ", "0315", " "},
    };
    for (const auto& c : cases) {
        const TLocalTimeTexts t = LocalTimeStrings(c.u, c.home, c.summer, c.dx);
        EXPECT_EQ(t.Utc, c.utc);
        EXPECT_EQ(t.Home, c.homeText) << (double)c.u << " " << (double)c.home;
        EXPECT_EQ(t.HomeDayMark, c.homeMark) << (double)c.u << " " << (double)c.home;
        EXPECT_EQ(t.Dx, c.dxText) << (double)c.dx;
        EXPECT_EQ(t.DxDayMark, c.dxMark) << (double)c.dx;
    }
}

class ClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSharedState();
        SetClock(&clock);
        HomeStation.TxPeriod = 1;
        HomeStation.TxSequence = 1;
        SourceIndex = 1;
    }
    void TearDown() override { SetClock(nullptr); }
    void At(int y, int mo, int d, int h, int mi, int s) {
        clock.Set(ClockReading{(uint16_t)y, (uint16_t)mo, (uint16_t)d, (uint16_t)h, (uint16_t)mi, (uint16_t)s, 0});
        ReadClockUtc();
    }
    std::string Utc() const {
        return ClockState.YearText + "-" + ClockState.MonthText + "-" + ClockState.DayText + " " +
               ClockState.HourText + ":" + ClockState.MinuteText + ":" + ClockState.SecondText;
    }
    FixedClock clock;
};

TEST_F(ClockTest, LocalClockToUtc) {
    struct Case { ext zone; int summer; int y, mo, d, h, mi; const char* utc; } cases[] = {
        {9.5L, 0, 2006, 5, 10, 0, 10, "2006-05-09 14:40:00"},
        {-5, 0, 2006, 3, 31, 21, 0, "2006-04-01 02:00:00"},
        {10, 1, 2008, 3, 1, 10, 30, "2008-02-29 23:30:00"},
        {10, 0, 2007, 3, 1, 5, 0, "2007-02-28 19:00:00"},
        {10, 0, 2007, 1, 1, 5, 0, "2006-12-31 19:00:00"},
        {-10, 0, 2007, 12, 31, 20, 0, "2008-01-01 06:00:00"},
        {-10, 0, 2007, 4, 30, 20, 0, "2007-05-01 06:00:00"},
        {2, 0, 2007, 5, 1, 1, 0, "2007-04-30 23:00:00"},
    };
    for (const auto& c : cases) {
        HomeStation.ClockMode = "L";
        HomeStation.UtcZone = c.zone;
        HomeStation.SummerTime = c.summer;
        At(c.y, c.mo, c.d, c.h, c.mi, 0);
        EXPECT_EQ(Utc(), c.utc) << (double)c.zone;
        // The local texts are the clock's own.
        EXPECT_EQ(ClockState.LocalHourText + ClockState.LocalMinuteText,
                  (c.h < 10 ? "0" : "") + std::to_string(c.h) + (c.mi < 10 ? "0" : "") + std::to_string(c.mi));
    }
}

TEST_F(ClockTest, UtcClockGivesLocalTexts) {
    HomeStation.ClockMode = "U";
    HomeStation.UtcZone = 9.5L;
    HomeStation.SummerTime = 1;
    At(2006, 12, 31, 13, 45, 7);
    EXPECT_EQ(Utc(), "2006-12-31 13:45:07");
    EXPECT_EQ(ClockState.LocalYearText + "-" + ClockState.LocalMonthText + "-" + ClockState.LocalDayText, "2007-01-1");
    EXPECT_EQ(ClockState.LocalHourText + ":" + ClockState.LocalMinuteText + ":" + ClockState.LocalSecondText, "00:15:07");
    EXPECT_EQ(ClockState.MinuteTens, 4);
    EXPECT_EQ(ClockState.MinuteUnits, 5);
    EXPECT_EQ(ClockState.SecondTens, 0);
    EXPECT_EQ(ClockState.SecondUnits, 7);
    EXPECT_NEAR((double)ClockState.UtHours, 13 + 45 / 60.0 + 7 / 3600.0, 1e-12);
}

TEST_F(ClockTest, TransmitPeriods) {
    HomeStation.ClockMode = "U";
    struct Step { int mi, s, phase; bool synced; };
    struct Case { int period, sequence; std::vector<Step> steps; } cases[] = {
        {3, 1, {{0, 1, 0, false}, {0, 0, 1, true}, {2, 29, 1, true}, {2, 30, 2, true}, {5, 0, 1, true}, {7, 30, 2, true}}},
        {3, 2, {{0, 0, 2, true}, {2, 30, 1, true}}},
        {0, 1, {{1, 0, 1, true}, {1, 30, 2, true}, {1, 45, 2, true}}},
        {1, 1, {{2, 0, 1, true}, {3, 0, 2, true}}},
        {2, 1, {{4, 0, 1, true}, {6, 0, 2, true}, {5, 0, 2, true}}},
    };
    for (const auto& c : cases) {
        ResetSharedState();
        SourceIndex = 1;
        HomeStation.ClockMode = "U";
        HomeStation.TxPeriod = c.period;
        HomeStation.TxSequence = c.sequence;
        for (const Step& s : c.steps) {
            At(2010, 6, 1, 12, s.mi, s.s);
            EXPECT_EQ(ClockState.TxPhase, s.phase) << c.period << " 12:" << s.mi << ":" << s.s;
            EXPECT_EQ(PeriodSynced, s.synced);
        }
    }
    // No period stepping while another source is followed.
    ResetSharedState();
    SourceIndex = 2;
    HomeStation.ClockMode = "U";
    At(2010, 6, 1, 12, 0, 0);
    EXPECT_FALSE(PeriodSynced);
}

TEST_F(ClockTest, FrozenClockLeavesEverything) {
    HomeStation.ClockMode = "U";
    At(2010, 6, 1, 12, 0, 0);
    ClockFrozen = 1;
    At(2011, 7, 2, 13, 1, 1);
    EXPECT_EQ(Utc(), "2010-06-01 12:00:00");
}

TEST_F(ClockTest, ConvertWindowTime) {
    HomeStation.UtcZone = 10;
    HomeStation.SummerTime = 1;
    HomeStation.ClockMode = "U";
    TWindowTime t{2008, 2, 29, 13, 30};
    ConvertWindowTime(t);
    EXPECT_EQ(t.Hour, 13);
    EXPECT_EQ(t.LocalDay, 1);
    EXPECT_EQ(t.LocalMonth, 3);
    EXPECT_EQ(t.LocalHour, 0);
    HomeStation.ClockMode = "L";
    TWindowTime l{2008, 3, 1, 10, 30};
    ConvertWindowTime(l);
    EXPECT_EQ(l.Day, 29);
    EXPECT_EQ(l.Month, 2);
    EXPECT_EQ(l.Hour, 23);
    EXPECT_EQ(l.Minute, 30);
}
