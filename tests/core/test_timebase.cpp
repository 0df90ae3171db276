/*
 * Checks the calendar and clock routines against fixed cases and the standard library's calendar:
 * day numbers, their inverse, sidereal bases, day and month names, hour texts and zone-shifted
 * local times. Day 0 is 1979-12-31, so 1980-01-01 is day 1 and earlier dates are negative. The
 * ClockTest fixture installs a FixedClock with SetClock. Each test sets the zone, summer time and
 * clock mode ("L" or "U") on HomeStation, then calls ReadClockUtc. It then reads the results from
 * ClockState, TxPhase and PeriodSynced.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <limits>
#include <vector>

#include "core/services.h"
#include "core/timebase.h"
#include "core/updatenow.h"

using namespace korvo;

TEST(Calendar, DayNumberAndSiderealTime) {
    // 1980 to 2005 is 26 years with 7 leap years, so 26*365+7 = 9497 days after day 1, giving
    // 9498.
    EXPECT_EQ(DayNumber(2006, 1, 1), 9498);
    // January 31 days plus February's 29 in 1980 plus 1 gives 61.
    EXPECT_EQ(DayNumber(1980, 3, 1), 61);
    ext d0, b;
    // d0 gets the day before 1 January (9497 here), as the range test checks for every case year.
    YearSiderealBase(2006, d0, b);
    EXPECT_EQ(d0, 9497);
    EXPECT_NEAR((double)b, 6.634722, 5e-7);
    // One day after the base adds 6.700432 - 6.634722 = 0.065710 to b.
    EXPECT_NEAR((double)GreenwichSiderealTime(9498, d0, b, 0), 6.700432, 5e-7);
}

TEST(Calendar, DayNumberToDateInvertsDayNumber) {
    // Day 0 maps back to 1979-12-31; leap day 2024 and the last day of 2084 check the far side of
    // the year cycle.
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
}

// Day numbers, dates and day names against the standard library's calendar,
// for every day from 1901-01-01 to 2099-12-31 (across 1980 and 2085 too).
TEST(Calendar, ExactOverTheWholeRange) {
    using namespace std::chrono;
    // One day before 1980-01-01, so (d - epoch).count() is 1 for 1980-01-01 and -28853 for
    // 1901-01-01, matching DayNumber's count.
    const sys_days epoch = sys_days{year{1980} / January / 1} - days{1};
    const char* const names[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    // 199 years with 49 leap years, 72684 days in all; ASSERT stops at the first wrong day rather
    // than flooding the log.
    for (sys_days d = sys_days{year{1901} / January / 1}; d <= sys_days{year{2099} / December / 31}; d += days{1}) {
        const year_month_day ymd{d};
        const int y = int(ymd.year()), m = int(unsigned(ymd.month())), day = int(unsigned(ymd.day()));
        const ext n = DayNumber(y, m, day);
        ASSERT_EQ(n, (d - epoch).count()) << y << "-" << m << "-" << day;
        // The 0.75 (18:00) fraction shows the date is taken from the whole day and is not rounded
        // up to the next one.
        const TCalendarDate t = DayNumberToDate(n + 0.75L);  // any time of that day
        // Packing the date as one number, e.g. 2024-02-29 as 20240229, compares all three parts in
        // one assertion.
        ASSERT_EQ(t.Year * 10000 + t.Month * 100 + t.Day, y * 10000 + m * 100 + day) << (double)n;
        // c_encoding gives 0 for Sunday, which is how the names table is ordered.
        ASSERT_EQ(DayName(n), names[weekday{d}.c_encoding()]) << y << "-" << m << "-" << day;
    }
    // The ends of the range and the former edges of the method.
    struct Case { int y, m, d; ext n; } cases[] = {
        {1901, 1, 1, -28853}, {1975, 6, 1, -1674}, {1980, 1, 1, 1}, {1980, 2, 29, 60},
        {2085, 3, 1, 38412}, {2099, 12, 31, 43830},
    };
    // For every year in the table, the sidereal base's d0 must be the day number of 1 January
    // minus one.
    for (const Case& c : cases) {
        EXPECT_EQ(DayNumber(c.y, c.m, c.d), c.n) << c.y << "-" << c.m << "-" << c.d;
        ext d0, b;
        YearSiderealBase(c.y, d0, b);
        EXPECT_EQ(d0, DayNumber(c.y, 1, 1) - 1) << c.y;
    }
    EXPECT_TRUE(InCalendarRange(1901, 1, 1));
    EXPECT_TRUE(InCalendarRange(2099, 12, 31));
    // Only real dates from 1901-01-01 to 2099-12-31 are in range; 2001 is no leap year, so its 29
    // February is refused.
    EXPECT_FALSE(InCalendarRange(1900, 12, 31));
    EXPECT_FALSE(InCalendarRange(2100, 1, 1));
    EXPECT_FALSE(InCalendarRange(2001, 2, 29));
}

TEST(Calendar, NamesAndHms) {
    EXPECT_EQ(DayName(9498), "Sun");
    EXPECT_EQ(DayName(9499), "Mon");
    EXPECT_EQ(MonthName(1), "January");
    std::string name = "keep";
    // An unknown month leaves the caller's string as it was instead of clearing it.
    MonthName(13, name);
    EXPECT_EQ(name, "keep");
    const THms h = HmsStrings(5.5L);
    EXPECT_EQ(h.Hour + ":" + h.Minute + ":" + h.Second, "05:30:00");
    // 23.999 h is 23:59:56.4; the hour and minute must not roll over to 24:00.
    const THms h2 = HmsStrings(23.999L);
    EXPECT_EQ(h2.Hour, "23");
    EXPECT_EQ(h2.Minute, "59");
}

TEST(Calendar, LocalTimeStringsWithDayMarks) {
    // u is UTC in hours, home and dx are zones, summer adds an hour to home only, and a mark is
    // "+" for the next day, "-" for the day before, " " otherwise.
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
    // Case 2 traced: 20 + 10 = 30 h gives 0600 marked "+". Case 3: 2 - 5 = -3 h gives 2100 marked
    // "-" for dx, which takes no summer hour.
    for (const auto& c : cases) {
        const TLocalTimeTexts t = LocalTimeStrings(c.u, c.home, c.summer, c.dx);
        EXPECT_EQ(t.Utc, c.utc);
        EXPECT_EQ(t.Home, c.homeText) << (double)c.u << " " << (double)c.home;
        EXPECT_EQ(t.HomeDayMark, c.homeMark) << (double)c.u << " " << (double)c.home;
        EXPECT_EQ(t.Dx, c.dxText) << (double)c.dx;
        EXPECT_EQ(t.DxDayMark, c.dxMark) << (double)c.dx;
    }
}

// SourceIndex 1 is needed for period stepping; TransmitPeriods shows that with SourceIndex 2
// nothing syncs.
class ClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSharedState();
        SetClock(&clock);
        HomeStation.TxPeriod = 1;
        HomeStation.TxSequence = 1;
        SourceIndex = 1;
    }
    // Uninstalls the member clock before the fixture, and with it the clock, is destroyed.
    void TearDown() override { SetClock(nullptr); }
    // Sets the clock with milliseconds 0 and reads it at once, so ClockState shows exactly this
    // instant.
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
    // In "L" mode the clock is local, so UTC is the reading minus the zone and summer hour. For
    // example, 2008-03-01 10:30 - 11 h gives 2008-02-29 23:30, across a leap day.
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

// 13:45:07 + 9.5 + 1 h = 24:15:07, which rolls the local date into 2007. The local day text is not
// zero-padded ("1"), while the month is ("01").
TEST_F(ClockTest, UtcClockGivesLocalTexts) {
    HomeStation.ClockMode = "U";
    HomeStation.UtcZone = 9.5L;
    HomeStation.SummerTime = 1;
    At(2006, 12, 31, 13, 45, 7);
    EXPECT_EQ(Utc(), "2006-12-31 13:45:07");
    EXPECT_EQ(ClockState.LocalYearText + "-" + ClockState.LocalMonthText + "-" + ClockState.LocalDayText, "2007-01-1");
    EXPECT_EQ(ClockState.LocalHourText + ":" + ClockState.LocalMinuteText + ":" + ClockState.LocalSecondText, "00:15:07");
    // The digit fields split the UTC minute 45 and second 07, not the local ones.
    EXPECT_EQ(ClockState.MinuteTens, 4);
    EXPECT_EQ(ClockState.MinuteUnits, 5);
    EXPECT_EQ(ClockState.SecondTens, 0);
    EXPECT_EQ(ClockState.SecondUnits, 7);
    EXPECT_NEAR((double)ClockState.UtHours, 13 + 45 / 60.0 + 7 / 3600.0, 1e-12);
}

// Each Step is a time after 12:00 (minute -1 means 11:59) with the expected TxPhase and
// PeriodSynced. Period 3 is a 300 s cycle, so 12:02:29 (149 s) is still in the first half and
// 12:02:30 starts the second. Sequence 2 swaps the halves. In the period 2 case, stepping back
// from 12:06 to 12:05 is expected to keep phase 2.
TEST_F(ClockTest, TransmitPeriods) {
    HomeStation.ClockMode = "U";
    struct Step { int mi, s, phase; bool synced; };
    struct Case { int period, sequence; std::vector<Step> steps; } cases[] = {
        {3, 1, {{-1, 59, 0, false}, {0, 0, 1, true}, {2, 29, 1, true}, {2, 30, 2, true}, {5, 0, 1, true}, {7, 30, 2, true}}},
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
            if (s.mi < 0) At(2010, 6, 1, 11, 60 + s.mi, s.s);
            else At(2010, 6, 1, 12, s.mi, s.s);
            EXPECT_EQ(ClockState.TxPhase, s.phase) << c.period << " 12:" << s.mi << ":" << s.s;
            EXPECT_EQ(PeriodSynced, s.synced);
        }
    }
    // No period stepping while another source is followed.
    ResetSharedState();
    // Following another source keeps the period from syncing at all.
    SourceIndex = 2;
    HomeStation.ClockMode = "U";
    At(2010, 6, 1, 12, 0, 0);
    EXPECT_FALSE(PeriodSynced);
}

TEST_F(ClockTest, FrozenClockLeavesEverything) {
    HomeStation.ClockMode = "U";
    At(2010, 6, 1, 12, 0, 0);
    // Once frozen, later readings leave every ClockState text as it was.
    ClockFrozen = 1;
    At(2011, 7, 2, 13, 1, 1);
    EXPECT_EQ(Utc(), "2010-06-01 12:00:00");
}

TEST_F(ClockTest, ConvertWindowTime) {
    HomeStation.UtcZone = 10;
    HomeStation.SummerTime = 1;
    HomeStation.ClockMode = "U";
    // 13:30 UTC + 10 + 1 h = 24:30, so local is 2008-03-01 00:30 while the UTC fields stay as
    // given.
    TWindowTime t{2008, 2, 29, 13, 30};
    ConvertWindowTime(t);
    EXPECT_EQ(t.Hour, 13);
    EXPECT_EQ(t.LocalDay, 1);
    EXPECT_EQ(t.LocalMonth, 3);
    EXPECT_EQ(t.LocalHour, 0);
    HomeStation.ClockMode = "L";
    // In "L" mode the fields are local and the UTC fields are derived: 10:30 - 11 h is 23:30 on 29
    // February.
    TWindowTime l{2008, 3, 1, 10, 30};
    ConvertWindowTime(l);
    EXPECT_EQ(l.Day, 29);
    EXPECT_EQ(l.Month, 2);
    EXPECT_EQ(l.Hour, 23);
    EXPECT_EQ(l.Minute, 30);
}

// A boundary crossed between two ticks starts the new period, whatever the
// tick length: the phase always matches the half of the cycle the tick is in.
TEST_F(ClockTest, PeriodsFollowEveryTickLength) {
    for (int tickMs : {100, 1000, 1050}) {
        for (int period : {0, 1, 2, 3}) {
            ResetSharedState();
            SourceIndex = 1;
            HomeStation.ClockMode = "U";
            HomeStation.TxPeriod = period;
            HomeStation.TxSequence = 1;
            // Cycle length in seconds, indexed by TxPeriod.
            const int cycles[4] = {60, 120, 240, 300};
            const int cycle = cycles[period];
            // Starting at 11:59:50.123 puts the first boundary ten seconds in, off any tick's
            // millisecond.
            clock.Set(ClockReading{2010, 6, 1, 11, 59, 50, 123});
            int synced = 0;
            // 15 minutes of ticks: 9000, 900 or 857 iterations. A 1050 ms tick skips some seconds,
            // so a boundary may fall between two ticks.
            for (int i = 0; i < 15 * 60 * 1000 / tickMs; ++i, clock.Advance(tickMs)) {
                const ClockReading r = clock.Now();
                ReadClockUtc();
                // Readings before the first boundary has been crossed are not checked.
                if (!PeriodSynced) continue;
                ++synced;
                const int second = (r.Hour * 60 + r.Minute) * 60 + r.Second;
                // Period 3 at 12:02:31 traced: 43351 % 300 = 151, not below 150, so phase 2.
                const int expected = second % cycle < cycle / 2 ? 1 : 2;
                ASSERT_EQ(ClockState.TxPhase, expected)
                    << "tick " << tickMs << " period " << period << " at " << r.Hour << ":" << r.Minute << ":"
                    << r.Second << "." << r.Millisecond;
            }
            // Guards against the loop passing without a single checked reading.
            EXPECT_GT(synced, 0) << tickMs << " " << period;
        }
    }
}

// Zones x clock modes x a summer-time change while running, with the
// computer's time zone injected as the offset of its wall clock.
TEST_F(ClockTest, ZonesModesAndASummerTimeChange) {
    RecordingMessageService messages;
    SetMessageService(&messages);
    // The offset is the zone in minutes, e.g. 5.75 h gives 345 and 12.75 h gives 765.
    struct Case { ext zone; int offset; } zones[] = {
        {-9.5L, -570}, {-3.5L, -210}, {0, 0}, {5.75L, 345}, {9.5L, 570}, {12.75L, 765}, {14, 840},
    };
    // The local texts as the main window joins them, and the same for a time.
    auto shown = [] {
        const TClockState& c = ClockState;
        return c.LocalYearText + "-" + c.LocalMonthText + "-" + c.LocalDayText + " " + c.LocalHourText + ":" +
               c.LocalMinuteText;
    };
    // The expected local time, from the standard library's calendar.
    auto local = [](int y, int mo, int d, int h, int mi, int offset) {
        using namespace std::chrono;
        // Adds the offset to the UTC instant and splits it into a day and a time. The day is
        // printed unpadded with %u to match LocalDayText.
        const sys_time<minutes> t = sys_days{year{y} / mo / d} + hours{h} + minutes{mi + offset};
        const sys_days day = floor<days>(t);
        const year_month_day ymd{day};
        const hh_mm_ss<minutes> tod{t - day};
        char b[32];
        std::snprintf(b, sizeof b, "%04d-%02u-%u %02d:%02d", int(ymd.year()), unsigned(ymd.month()),
                      unsigned(ymd.day()), int(tod.hours().count()), int(tod.minutes().count()));
        return std::string(b);
    };
    for (const Case& z : zones) {
        for (const char* mode : {"U", "L"}) {
            ResetSharedState();
            messages.log.clear();
            HomeStation.ClockMode = mode;
            HomeStation.UtcZone = z.zone;
            HomeStation.SummerTime = 0;
            // Winter: 2010-03-27 23:59 UTC; the computer keeps the zone's time.
            clock.Set(ClockReading{2010, 3, 27, 23, 59, 0, 0});
            // The computer's zone matches the home zone, so both modes are expected to give the
            // same UTC and no message.
            clock.SetUtcOffset(z.offset);
            ReadClockUtc();
            EXPECT_EQ(Utc(), "2010-03-27 23:59:00") << mode << " " << (double)z.zone;
            EXPECT_EQ(shown(), local(2010, 3, 27, 23, 59, z.offset)) << mode << " " << (double)z.zone;
            EXPECT_TRUE(messages.log.empty()) << mode << " " << (double)z.zone;

            // The computer goes over to summer time while the program runs.
            clock.Set(ClockReading{2010, 3, 28, 1, 0, 0, 0});
            // One more hour of offset with SummerTime 0: the read is expected to switch summer
            // time on by itself, quietly.
            clock.SetUtcOffset(z.offset + 60);
            ReadClockUtc();
            EXPECT_EQ(HomeStation.SummerTime, 1) << mode << " " << (double)z.zone;
            EXPECT_EQ(Utc(), "2010-03-28 01:00:00") << mode << " " << (double)z.zone;
            EXPECT_EQ(shown(), local(2010, 3, 28, 1, 0, z.offset + 60)) << mode << " " << (double)z.zone;
            EXPECT_TRUE(messages.log.empty()) << mode << " " << (double)z.zone;
        }
    }
    SetMessageService(nullptr);
}

TEST_F(ClockTest, LocalClockWithAnotherZoneIsReportedOnce) {
    RecordingMessageService messages;
    SetMessageService(&messages);
    HomeStation.ClockMode = "L";
    HomeStation.UtcZone = -3.5L;
    HomeStation.SummerTime = 0;
    // The computer keeps UTC+1 while the home record says -3.5.
    clock.SetUtcOffset(60);
    // Three reads with the same zone mismatch must bring exactly one warning, not one per read.
    for (int s = 0; s < 3; ++s) {
        clock.Set(ClockReading{2010, 1, 10, 11, 0, (uint16_t)s, 0});
        clock.SetUtcOffset(60);
        ReadClockUtc();
    }
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].kind, 'W');
    // The local clock reads 12:00; UTC follows from the home zone (15:30).
    EXPECT_EQ(Utc(), "2010-01-10 15:30:02");
    // In "U" mode the computer's own UTC is taken whatever its zone.
    HomeStation.ClockMode = "U";
    // The same reading in "U" mode: UTC 11:00 minus 3.5 h gives local 07:30.
    ReadClockUtc();
    EXPECT_EQ(Utc(), "2010-01-10 11:00:02");
    EXPECT_EQ(ClockState.LocalHourText + ClockState.LocalMinuteText, "0730");
    SetMessageService(nullptr);
}

TEST(Zone, OneRoutineForEveryLocalTime) {
    // Summer adds 60 minutes, e.g. -3.5 h gives -210 + 60 = -150. A zone of 1e10 or NaN gives
    // offset 0, and the time is left as it was.
    struct Case { ext zone; bool summer; int minutes; const char* local; } cases[] = {
        {-9.5L, false, -570, "2010-01-09 14:30"}, {-3.5L, false, -210, "2010-01-09 20:30"},
        {-3.5L, true, -150, "2010-01-09 21:30"},  {5.75L, false, 345, "2010-01-10 05:45"},
        {12.75L, false, 765, "2010-01-10 12:45"}, {14, true, 900, "2010-01-10 15:00"},
        {1e10L, false, 0, "2010-01-10 00:00"},    {std::numeric_limits<ext>::quiet_NaN(), false, 0, "2010-01-10 00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZoneOffsetMinutes(c.zone, c.summer), c.minutes) << (double)c.zone;
        int y = 2010, mo = 1, d = 10, h = 0, mi = 0;
        ShiftToZone(y, mo, d, h, mi, c.zone, c.summer);
        char b[32];
        std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d", y, mo, d, h, mi);
        EXPECT_STREQ(b, c.local) << (double)c.zone;
    }
    // The planner's texts come from the same rule.
    const TLocalTimeTexts t = LocalTimeStrings(0, 5.75L, 0, -9.5L);
    EXPECT_EQ(t.Home + t.HomeDayMark + t.Dx + t.DxDayMark, "0545 1430-");
}

TEST_F(ClockTest, WindowTimeUsesTheExactZone) {
    // The half hour is kept exactly both ways: local 12:00 is 15:30 UTC, and 12:00 UTC is 08:30
    // local.
    HomeStation.UtcZone = -3.5L;
    HomeStation.SummerTime = 0;
    HomeStation.ClockMode = "L";
    TWindowTime t{2010, 1, 10, 12, 0};
    ConvertWindowTime(t);
    EXPECT_EQ(t.Hour * 100 + t.Minute, 1530);
    HomeStation.ClockMode = "U";
    TWindowTime u{2010, 1, 10, 12, 0};
    ConvertWindowTime(u);
    EXPECT_EQ(u.LocalHour * 100 + u.LocalMinute, 830);
}

// Values no clock gives but a damaged file or option might: every routine
// answers with some text or date and no undefined behaviour (the sanitizer
// build runs this).
TEST(Calendar, WildInputsStayDefined) {
    const ext nan = std::numeric_limits<ext>::quiet_NaN(), inf = std::numeric_limits<ext>::infinity();
    // 65536 and -2147483649 sit just beyond 16-bit and 32-bit int range, the kinds of value that
    // overflow a cast.
    for (ext v : {nan, inf, -inf, 1e30L, -1e30L, 65536.0L, -2147483649.0L}) {
        EXPECT_FALSE(HmsStrings(v).Hour.empty()) << (double)v;
        EXPECT_EQ(DayName(v).size(), 3u) << (double)v;
        (void)DayNumberToDate(v);
        const TLocalTimeTexts t = LocalTimeStrings(v, v, 1, v);
        EXPECT_EQ(t.Utc.size(), 4u) << (double)v;
        EXPECT_EQ(t.Home.size(), 4u) << (double)v;
        // Every time text stays four characters whatever the input.
        EXPECT_EQ(t.Dx.size(), 4u) << (double)v;
    }
}
