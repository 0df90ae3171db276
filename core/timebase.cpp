/*
 * Calendar and clock arithmetic: proleptic Gregorian dates to and from day counts (from 1970, and
 * as day numbers from 1980 January 0), sidereal time, texts for times and zones, and the home
 * clock. ReadClockUtc reads the computer clock through ReadHomeClock, which follows system
 * summer-time changes and warns on a zone mismatch. It then fills the ClockState texts and digits,
 * steps the transmit/receive period and calls ComputeClockFields; PeekHomeClock gives the same
 * conversion without side effects. Every local/UTC shift goes through AddMinutes with
 * ZoneOffsetMinutes of the home zone and summer flag. Transmit periods are half cycles numbered
 * from 1970 by floor division.
 */
#include "core/timebase.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "core/precise.h"
#include "core/services.h"

namespace korvo {

namespace {

inline ext Int(ext x) { return std::trunc(x); }
// Truncation to an integer; a value no int32 holds is held to its range (NaN gives 0).
inline int32_t IInt(ext x) {
    // NaN is the only value not equal to itself. Values beyond int32 are clamped before
    // truncation, so the cast stays defined.
    if (!(x == x)) return 0;
    return static_cast<int32_t>(std::trunc(std::clamp(x, static_cast<ext>(INT32_MIN), static_cast<ext>(INT32_MAX))));
}

// Two digits with a leading "0" below 10; no heap use for these short texts.
void TwoDigits(int32_t v, std::string& out) {
    char buf[16];
    // Negative values and values of 10 or more print plainly, e.g. -3 as "-3".
    if (v >= 0 && v < 10) std::snprintf(buf, sizeof buf, "0%d", v);
    else std::snprintf(buf, sizeof buf, "%d", v);
    out.assign(buf);
}

void IntText(int32_t v, std::string& out) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", v);
    out.assign(buf);
}

// Days from 1970-01-01 of a proleptic Gregorian date (any month number is
// carried into the year).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Months are carried into the year first: month 14 of 2023 becomes February 2024, and month 0
    // becomes December of the year before. The year is then counted from March so a leap day falls
    // last, and whole 400-year eras of 146097 days are split off. Check: 1970-01-01 gives y 1969,
    // era 4, yoe 369, doy 306 and doe 135080, and 584388 + 135080 - 719468 = 0.
    y += (m - 1 >= 0) ? (m - 1) / 12 : -((12 - m) / 12);
    m = ((m - 1) % 12 + 12) % 12 + 1;
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int32_t& year, int32_t& month, int32_t& day) {
    // This is the inverse of DaysFromCivil: it splits off eras, finds the March-based year and
    // day, and moves January and February into the next calendar year.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int32_t>(yoe + era * 400 + (month <= 2));
}

// Rounds toward minus infinity where C++ division truncates: FloorDiv(-1, 1440) is -1, so minute
// -1 lies in the day before 1970-01-01.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Day numbers count from 1980 January 0.0; this is that day from 1970.
const int64_t DayNumberEpoch = DaysFromCivil(1980, 1, 1) - 1;
// Whole day numbers beyond this are no calendar date; they are held to it.
constexpr ext DayNumberLimit = 1.0e7L;

int64_t WholeDay(ext d) {
    // A non-finite value gives day 0, which is 1979 December 31.
    if (!std::isfinite(d)) return 0;
    return static_cast<int64_t>(std::floor(std::clamp(d, -DayNumberLimit, DayNumberLimit)));
}

}  // namespace

bool IsLeapYear(int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int32_t DaysInMonth(int32_t year, int32_t month) {
    static const int32_t days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A month outside 1–12 gives 31 instead of reading outside the table.
    if (month < 1 || month > 12) return 31;
    if (month == 2 && IsLeapYear(year)) return 29;
    return days[month - 1];
}

void StepDateBack(int32_t& year, int32_t& month, int32_t& day) {
    if (day > 1) {
        --day;
        return;
    }
    if (month <= 1) {
        month = 12;
        --year;
    } else {
        --month;
    }
    day = DaysInMonth(year, month);
}

void StepDateForward(int32_t& year, int32_t& month, int32_t& day) {
    ++day;
    if (day > DaysInMonth(year, month)) {
        day = 1;
        ++month;
        if (month > 12) {
            month = 1;
            ++year;
        }
    }
}

bool InCalendarRange(int32_t year, int32_t month, int32_t day) {
    return year >= FirstCalendarYear && year <= LastCalendarYear && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month);
}

ext DayNumber(int32_t year, int32_t month, ext day) {
    // The day may carry a fraction: DayNumber(1980, 1, 1.5) is 1.5. Day 0 is the last day of the
    // month before, which YearSiderealBase uses as January 0.
    return static_cast<ext>(DaysFromCivil(year, month, 1) - DayNumberEpoch - 1) + day;
}

void YearSiderealBase(int32_t year, ext& d0, ext& b) {
    // d0 is the day number of January 0 of the year; b is the per-year term that
    // GreenwichSiderealTime adds to its day and UT terms.
    d0 = DayNumber(year, 1, 0);
    const ext t = (d0 + 29218.5L) / 36525.0L;
    b = t * (t * 2.581e-5L + 2400.051262L) + 6.6460656L - (static_cast<ext>(year) - 1900) * 24;
}

ext GreenwichSiderealTime(ext d, ext d0, ext b, ext utHours) {
    return 24 * FracFloor(((d - d0) * 0.0657098L + b + utHours * 1.002738L) / 24);
}

TCalendarDate DayNumberToDate(ext dn) {
    TCalendarDate out;
    // Example: 1.75 floors to day 1, which gives 1980-01-01.
    CivilFromDays(DayNumberEpoch + WholeDay(dn), out.Year, out.Month, out.Day);
    return out;
}

std::string DayName(ext d) {
    static const char* const names[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    // The nearest whole day; day 0 (1979 December 31) was a Monday.
    const int64_t w = WholeDay(d + 0.5L);
    // Adding 0.5 and then flooring rounds to the nearest day. FloorDiv keeps k within 0..6 for
    // negative days too: day -1 gives k 6, which is Sunday.
    const int64_t k = w - 7 * FloorDiv(w, 7);
    return names[k];
}

std::string MonthName(int32_t month) {
    static const char* const names[12] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    if (month < 1 || month > 12) return {};
    return names[month - 1];
}

void MonthName(int32_t month, std::string& name) {
    // An out-of-range month leaves the given name unchanged instead of emptying it.
    if (month >= 1 && month <= 12) name = MonthName(month);
}

// Each part is truncated, not rounded, so 13.75 gives "13", "45", "00". Negative hours give
// negative parts printed without padding: -1.5 gives "-1", "-30", "00".
THms HmsStrings(ext hours) {
    auto frac = [](ext x) { return x - Int(x); };
    auto text = [](ext v) {
        std::string s;
        const int32_t i = IInt(v);
        if (v < 9.9L && v >= 0) TwoDigits(i, s);
        else IntText(i, s);
        return s;
    };
    THms out;
    const ext h = Int(hours);
    const ext m = Int(frac(hours) * 60);
    const ext s = Int(frac(frac(hours) * 60) * 60);
    out.Hour = text(h);
    out.Minute = text(m);
    out.Second = text(s);
    return out;
}

bool ValidZone(ext zone) { return std::isfinite(zone) && std::fabs(zone) <= MaxZoneHours; }

std::string ZoneText(ext zone) {
    char buf[64];
    // Trailing zeros and a trailing point are removed, so 5.5 gives "5.5" and 10 gives "10". A
    // tiny negative zone prints as "-0.0000" and ends as "0".
    std::snprintf(buf, sizeof buf, "%.4Lf", std::isfinite(zone) ? zone : 0.0L);
    std::string s(buf);
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

int32_t ZoneOffsetMinutes(ext zone, bool summer) {
    // Zone 5.5 gives 330 minutes, or 390 with summer time. An invalid zone counts as 0, but summer
    // time still adds its hour.
    const int32_t z = ValidZone(zone) ? static_cast<int32_t>(std::lround(zone * 60)) : 0;
    return z + (summer ? 60 : 0);
}

void AddMinutes(int32_t& year, int32_t& month, int32_t& day, int32_t& hour, int32_t& minute, int64_t minutes) {
    // The sum is taken in minutes since 1970 and split with FloorDiv, so negative shifts cross
    // back over midnight and month ends: 2024-03-01 00:30 minus 60 minutes gives 2024-02-29 23:30.
    const int64_t total = (DaysFromCivil(year, month, day) * 24 + hour) * 60 + minute + minutes;
    const int64_t days = FloorDiv(total, 1440);
    const int64_t inDay = total - days * 1440;
    CivilFromDays(days, year, month, day);
    hour = static_cast<int32_t>(inDay / 60);
    minute = static_cast<int32_t>(inDay % 60);
}

void ShiftToZone(int32_t& year, int32_t& month, int32_t& day, int32_t& hour, int32_t& minute, ext zone,
                 bool summer) {
    AddMinutes(year, month, day, hour, minute, ZoneOffsetMinutes(zone, summer));
}

bool DxSummerTime() {
    const std::string& h = HomeStation.LatHemisphere;
    const std::string& x = DxStation.LatHemisphere;
    // The DX station keeps summer time when it shares the home hemisphere and home has summer
    // time, or when it lies in the other hemisphere and home has none. Any hemisphere text other
    // than "N" or "S" gives false.
    const bool letters = (h == "N" || h == "S") && (x == "N" || x == "S");
    const int32_t s = HomeStation.SummerTime;
    return letters && ((h == x && s == 1) || (h != x && s == 0));
}

TLocalTimeTexts LocalTimeStrings(ext u, ext homeZone, int32_t summerTime, ext dxZone) {
    TLocalTimeTexts out;
    // UT hours are rounded to the minute and clamped so the int64 conversion holds. 23.9999 h
    // gives 1440 minutes, which wraps to "0000".
    const ext minutes = std::isfinite(u) ? std::clamp(60 * u + 0.5L, -1.0e9L, 1.0e9L) : 0;
    const int64_t t = static_cast<int64_t>(Int(minutes));
    const int64_t utcOfDay = t - 1440 * FloorDiv(t, 1440);
    std::string hh, mm;
    TwoDigits(static_cast<int32_t>(utcOfDay / 60), hh);
    TwoDigits(static_cast<int32_t>(utcOfDay % 60), mm);
    out.Utc = hh + mm;

    // The day mark tells a local date after ("+") or before ("-") the UTC date.
    auto local = [&](ext z, bool summer, std::string& text, std::string& mark) {
        // Example: UTC 22:50 is minute 1370; home zone 2 with summer time adds 180 to give 1550, a
        // day shift of 1, so the text is "0150" with the mark "+". The DX time never adds summer
        // time.
        const int64_t l = utcOfDay + ZoneOffsetMinutes(z, summer);
        const int64_t dayShift = FloorDiv(l, 1440);
        const int64_t ofDay = l - 1440 * dayShift;
        std::string a, b;
        TwoDigits(static_cast<int32_t>(ofDay / 60), a);
        TwoDigits(static_cast<int32_t>(ofDay % 60), b);
        text = a + b;
        mark = dayShift > 0 ? "+" : dayShift < 0 ? "-" : " ";
    };
    local(homeZone, summerTime == 1, out.Home, out.HomeDayMark);
    local(dxZone, false, out.Dx, out.DxDayMark);
    return out;
}

namespace {

// Local clock time to UTC with the home zone and summer time (in place).
void LocalToUtc(int32_t& year, int32_t& month, int32_t& day, int32_t& hour, int32_t& minute) {
    AddMinutes(year, month, day, hour, minute, -ZoneOffsetMinutes(HomeStation.UtcZone, HomeStation.SummerTime == 1));
}

// UTC to home local time (in place).
void UtcToLocal(int32_t& year, int32_t& month, int32_t& day, int32_t& hour, int32_t& minute) {
    ShiftToZone(year, month, day, hour, minute, HomeStation.UtcZone, HomeStation.SummerTime == 1);
}


// A new period starts when a boundary was crossed since the last tick,
// whatever the tick length; on the first tick (at start, or after the period
// or sequence was changed and PeriodSynced cleared) only at the boundary's own second.
void StepTxPeriod(int64_t nowMs) {
    TClockState& c = ClockState;
    const int64_t cycle = TxCycleSeconds(HomeStation.TxPeriod) * 1000;
    // The last tick is ignored when it was taken in sync but PeriodSynced has since been cleared.
    const bool haveLast = c.HaveLastTick && !(c.SyncedAtLastTick && !PeriodSynced);
    const int64_t lastMs = c.LastTickMs;
    // The tick is recorded before the cycle check, so a period that is set later starts from the
    // true last tick.
    c.LastTickMs = nowMs;
    c.HaveLastTick = true;
    c.SyncedAtLastTick = PeriodSynced;
    if (cycle == 0) return;
    const int64_t half = cycle / 2;
    const int64_t nowHalf = FloorDiv(nowMs, half);
    // Example with 30000 ms halves: a last tick at 29500 and now at 30400 fall in halves 0 and 1,
    // so a new phase starts. Without a usable last tick, only the first 1000 ms of a half count as
    // its start.
    const bool crossed = haveLast ? nowHalf > FloorDiv(lastMs, half) : nowMs - nowHalf * half < 1000;
    if (!crossed) return;
    c.TxPhase = TxPhaseOfHalf(nowHalf, HomeStation.TxSequence);
    PeriodSynced = c.SyncedAtLastTick = true;
}

// The system's summer time changed by an hour while the home zone matched it
// before: the home summer time follows.
void FollowSystemOffset(const ClockReading& r) {
    if (!r.OffsetKnown) return;
    TClockState& c = ClockState;
    THomeStation& h = HomeStation;
    const int32_t step = r.UtcOffsetMinutes - c.LastSystemOffset;
    // Example: home zone 1 without summer time matches a system offset of 60. When the system
    // moves to 120, the home summer time becomes 1. A step that would leave 0–1 is not taken.
    if (c.HaveSystemOffset && (step == 60 || step == -60) &&
        ZoneOffsetMinutes(h.UtcZone, h.SummerTime == 1) == c.LastSystemOffset) {
        const int32_t summer = h.SummerTime + step / 60;
        if (summer == 0 || summer == 1) {
            h.SummerTime = summer;
            SetSeasonText();
        }
    }
    c.LastSystemOffset = r.UtcOffsetMinutes;
    c.HaveSystemOffset = true;
}

void ReportZoneMismatch(const ClockReading& r) {
    if (!r.OffsetKnown) return;
    const int32_t home = ZoneOffsetMinutes(HomeStation.UtcZone, HomeStation.SummerTime == 1);
    if (home == r.UtcOffsetMinutes) {
        ClockState.ZoneMismatchReported = false;
        return;
    }
    // The warning is given once per mismatch; the flag clears only when the offsets agree again.
    // -330 minutes prints as "UTC-5:30".
    if (ClockState.ZoneMismatchReported) return;
    ClockState.ZoneMismatchReported = true;
    char text[256];
    std::snprintf(text, sizeof text,
                  "The home UTC zone and summer time (UTC%+d:%02d) differ from this computer's local time "
                  "(UTC%+d:%02d)\rCheck the UTC zone and summer time of the home station",
                  home / 60, std::abs(home % 60), r.UtcOffsetMinutes / 60, std::abs(r.UtcOffsetMinutes % 60));
    Messages().Warning(text);
}

ClockReading WithTime(ClockReading r, int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute) {
    // Every other field of r, such as seconds and the offset, is kept.
    r.Year = static_cast<uint16_t>(year);
    r.Month = static_cast<uint16_t>(month);
    r.Day = static_cast<uint16_t>(day);
    r.Hour = static_cast<uint16_t>(hour);
    r.Minute = static_cast<uint16_t>(minute);
    return r;
}

}  // namespace

int64_t InstantMs(const ClockReading& r) {
    // The reading's fields are taken as they stand; no zone offset is applied.
    return ((DaysFromCivil(r.Year, r.Month, r.Day) * 24 + r.Hour) * 60 + r.Minute) * 60000LL + r.Second * 1000LL +
           r.Millisecond;
}

ClockReading ReadingAtMs(int64_t ms) {
    using namespace std::chrono;
    // FloorDiv keeps the time of day non-negative for instants before 1970.
    const int64_t days = FloorDiv(ms, 86400000);
    const int64_t inDay = ms - days * 86400000;
    const year_month_day date{sys_days{std::chrono::days{days}}};
    ClockReading r;
    r.Year = static_cast<uint16_t>(int(date.year()));
    r.Month = static_cast<uint16_t>(unsigned(date.month()));
    r.Day = static_cast<uint16_t>(unsigned(date.day()));
    r.Hour = static_cast<uint16_t>(inDay / 3600000);
    r.Minute = static_cast<uint16_t>(inDay / 60000 % 60);
    r.Second = static_cast<uint16_t>(inDay / 1000 % 60);
    r.Millisecond = static_cast<uint16_t>(inDay % 1000);
    return r;
}

// The first period starts at the cycle's beginning, the second half way
// through. Every cycle divides a day, so the boundaries fall on the same UTC
// times every day.
int64_t TxCycleSeconds(int32_t txPeriod) {
    switch (txPeriod) {
        case 0: return 60;
        case 1: return 120;
        case 2: return 240;
        case 3: return 300;
        // Any other period gives 0: TxPhaseAt then returns 0 and StepTxPeriod only records the
        // tick.
        default: return 0;
    }
}

int32_t TxPhaseOfHalf(int64_t halfIndex, int32_t txSequence) {
    // Even halves are phase 1 and odd halves phase 2; sequence 2 swaps them.
    const int32_t phase = (halfIndex % 2 == 0) ? 1 : 2;
    return txSequence == 2 ? 3 - phase : phase;
}

int32_t TxPhaseAt(int64_t utcMs, int32_t txPeriod, int32_t txSequence) {
    // Seconds times 500 is half the cycle in milliseconds: a 60 s cycle gives 30000 ms halves.
    const int64_t half = TxCycleSeconds(txPeriod) * 500;
    if (half == 0) return 0;
    return TxPhaseOfHalf(FloorDiv(utcMs, half), txSequence);
}

namespace {

// The home clock from one reading of the computer clock, nothing remembered.
THomeClock HomeClockOf(const ClockReading& now) {
    THomeClock out{now, now};
    int32_t y = now.Year, mo = now.Month, d = now.Day, h = now.Hour, mi = now.Minute;
    // In mode "U" the reading is UTC and local time is shifted by the home zone.
    if (HomeStation.ClockMode == "U") {
        UtcToLocal(y, mo, d, h, mi);
        out.Local = WithTime(now, y, mo, d, h, mi);
        return out;
    }
    // The wall clock is the local time; UTC follows from the home zone.
    AddMinutes(y, mo, d, h, mi, now.OffsetKnown ? now.UtcOffsetMinutes : 0);
    out.Local = WithTime(now, y, mo, d, h, mi);
    LocalToUtc(y, mo, d, h, mi);
    out.Utc = WithTime(now, y, mo, d, h, mi);
    return out;
}

}  // namespace

THomeClock ReadHomeClock() {
    const ClockReading now = Clock().Now();
    // The system offset is followed before the conversion, so a summer-time change already counts
    // for this reading.
    FollowSystemOffset(now);
    const THomeClock out = HomeClockOf(now);
    if (HomeStation.ClockMode != "U") ReportZoneMismatch(now);
    return out;
}

THomeClock PeekHomeClock() { return HomeClockOf(Clock().Now()); }

void ComputeClockFields() {
    // The date and time fields of ClockState must be set before this runs.
    ClockState.UtHours = ClockState.Hour + ClockState.Minute / 60.0L + ClockState.Second / 3600.0L;
    YearSiderealBase(ClockState.Year, ClockState.YearDay0, ClockState.SiderealBase);
    ClockState.DayNumber = DayNumber(ClockState.Year, ClockState.Month, ClockState.Day);
    ClockState.GstHours =
        GreenwichSiderealTime(ClockState.DayNumber, ClockState.YearDay0, ClockState.SiderealBase, ClockState.UtHours);
    // The precise ephemeris needs the apparent sidereal time of the instant to the millisecond.
    if (Ephemeris == EphemerisMode::Precise)
        ClockState.GstHours = precise::GstHours(ClockState.DayNumber, ClockState.UtHours, ClockState.Millisecond);
}

void ReadClockUtc() {
    // A frozen clock leaves every ClockState field as it was.
    if (ClockFrozen == 1) return;
    const THomeClock clock = ReadHomeClock();
    const ClockReading& u = clock.Utc;
    const int32_t year = u.Year, month = u.Month, day = u.Day, hour = u.Hour, minute = u.Minute, second = u.Second;

    ClockState.Year = u.Year;
    ClockState.Month = u.Month;
    ClockState.Day = u.Day;
    ClockState.Hour = u.Hour;
    ClockState.Minute = u.Minute;
    ClockState.Second = u.Second;
    ClockState.Millisecond = u.Millisecond;

    TwoDigits(day, ClockState.DayText);
    TwoDigits(month, ClockState.MonthText);
    IntText(year, ClockState.YearText);
    TwoDigits(hour, ClockState.HourText);
    TwoDigits(minute, ClockState.MinuteText);
    TwoDigits(second, ClockState.SecondText);

    // The minute and second are split into tens and units digits: 47 gives 4 and 7.
    const ext mt = Int(minute / 10.0L), st = Int(second / 10.0L);
    ClockState.MinuteTens = mt;
    ClockState.MinuteUnits = std::fabs(minute - 10 * mt);
    ClockState.SecondTens = st;
    ClockState.SecondUnits = std::fabs(second - 10 * st);

    // The period is stepped only for source index 0 or 1.
    if (SourceIndex <= 1) StepTxPeriod(InstantMs(u));

    const ClockReading& l = clock.Local;
    // Unlike the UTC day, the local day text has no leading zero.
    IntText(l.Day, ClockState.LocalDayText);
    TwoDigits(l.Month, ClockState.LocalMonthText);
    IntText(l.Year, ClockState.LocalYearText);
    TwoDigits(l.Hour, ClockState.LocalHourText);
    TwoDigits(l.Minute, ClockState.LocalMinuteText);
    TwoDigits(l.Second, ClockState.LocalSecondText);
    ClockState.LocalMonth = l.Month;

    ComputeClockFields();
}

void ConvertWindowTime(TWindowTime& t) {
    // In mode "U" the given time is UTC and the local fields are derived from it. Otherwise the
    // given time is local: it is copied to the local fields and converted to UTC in place.
    if (HomeStation.ClockMode == "U") {
        t.LocalYear = t.Year;
        t.LocalMonth = t.Month;
        t.LocalDay = t.Day;
        t.LocalHour = t.Hour;
        t.LocalMinute = t.Minute;
        UtcToLocal(t.LocalYear, t.LocalMonth, t.LocalDay, t.LocalHour, t.LocalMinute);
    } else {
        t.LocalYear = t.Year;
        t.LocalMonth = t.Month;
        t.LocalDay = t.Day;
        t.LocalHour = t.Hour;
        t.LocalMinute = t.Minute;
        LocalToUtc(t.Year, t.Month, t.Day, t.Hour, t.Minute);
    }
}

}  // namespace korvo
