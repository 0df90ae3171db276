#include "core/timebase.h"

#include <cmath>
#include <cstdio>

#include "core/precise.h"
#include "core/services.h"

namespace korvo {

namespace {

inline ext Int(ext x) { return std::trunc(x); }
inline int32_t IInt(ext x) { return static_cast<int32_t>(std::trunc(x)); }
// Rounding to the nearest integer, halves to even.
inline ext RoundHalfEven(ext x) { return std::nearbyint(x); }

// Two digits with a leading "0" below 10; no heap use for these short texts.
void TwoDigits(int32_t v, std::string& out) {
    char buf[16];
    if (v >= 0 && v < 10) std::snprintf(buf, sizeof buf, "0%d", v);
    else std::snprintf(buf, sizeof buf, "%d", v);
    out.assign(buf);
}

void IntText(int32_t v, std::string& out) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", v);
    out.assign(buf);
}

bool ZoneHasHalfHour(ext zone) { return zone - Int(zone) == 0.5L; }

}  // namespace

bool IsLeapYear(int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int32_t DaysInMonth(int32_t year, int32_t month) {
    static const int32_t days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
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

ext DayNumber(int32_t year, int32_t month, ext day) {
    ext y = year, m = month;
    if (m <= 2.5L) {
        y -= 1;
        m += 12;
    }
    return Int((y - 1980) * 365.25L) - Int(y / 100) + Int(y / 400) - 16 + Int(0.6L * m - 0.3L) + 30 * m + day;
}

void YearSiderealBase(int32_t year, ext& d0, ext& b) {
    const ext y = static_cast<ext>(year) - 1;
    d0 = Int((y - 1980) * 365.25L) - Int(y / 100) + Int(y / 400) + 381;
    const ext t = (d0 + 29218.5L) / 36525.0L;
    b = t * (t * 2.581e-5L + 2400.051262L) + 6.6460656L - (static_cast<ext>(year) - 1900) * 24;
}

ext GreenwichSiderealTime(ext d, ext d0, ext b, ext utHours) {
    return 24 * FracFloor(((d - d0) * 0.0657098L + b + utHours * 1.002738L) / 24);
}

TCalendarDate DayNumberToDate(ext dn) {
    ext b = Int(dn - 39410);
    const ext c = (b + 32044.75L) / 36524.25L;
    const ext d = c > 0 ? Int(c) : RoundHalfEven(c - 0.49L);
    const ext e = d / 4 > 0 ? Int(d / 4) : RoundHalfEven(d / 4 - 0.49L);
    b = b + d - e + 1486;
    const ext f = (b - 122.1L) / 365.25L;
    const ext y = f > 0 ? Int(f) : Int(f - 1);
    const ext h = Int(365.25L * y - 0.75L);
    const ext m = Int((b - h) / 30.6001L);
    TCalendarDate out;
    out.Day = static_cast<int32_t>(b - h - Int(30.6001L * m));
    out.Year = static_cast<int32_t>(y + 2084);
    out.Month = static_cast<int32_t>(m - 1);
    if (out.Month >= 12.5) {
        out.Year += 1;
        out.Month -= 12;
    }
    return out;
}

std::string DayName(ext d) {
    static const char* const names[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    int32_t k = IInt(d - 7 * Int(d / 7) + 0.5L);
    // A fractional or negative day number can land on 7 or below 0; fold it back.
    k = ((k % 7) + 7) % 7;
    return names[k];
}

std::string MonthName(int32_t month) {
    static const char* const names[12] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    if (month < 1 || month > 12) return {};
    return names[month - 1];
}

void MonthName(int32_t month, std::string& name) {
    if (month >= 1 && month <= 12) name = MonthName(month);
}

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

TLocalTimeTexts LocalTimeStrings(ext u, ext homeZone, int32_t summerTime, ext dxZone) {
    TLocalTimeTexts out;
    const int32_t t = IInt(60 * u + 0.5L);
    int32_t hour = t / 60;
    const int32_t minute = t - 60 * hour;
    if (hour >= 24) hour -= 24;
    std::string hh, mm;
    TwoDigits(hour, hh);
    TwoDigits(minute, mm);
    out.Utc = hh + mm;

    auto local = [&](ext z, bool summer, std::string& text, std::string& mark, bool plusAtZero) {
        int32_t p = static_cast<int32_t>(std::fabs(FracFloor(z) * 60) + 0.5L);
        int32_t q = IInt(std::fabs(z));
        // A negative zone with a fraction lies below its whole hours (-3.5 is -4 h + 30 min).
        if (z < 0 && FracFloor(z) != 0) q += 1;
        if (summer) q += (z < 0) ? -1 : 1;
        p += minute;
        if (p >= 60) {
            p -= 60;
            q += (z >= 0) ? 1 : -1;
        }
        if (z < 0) q = -q;
        int32_t lh = hour + q;
        while (lh > 23) lh -= 24;
        while (lh < 0) lh += 24;
        std::string a, b;
        TwoDigits(lh, a);
        TwoDigits(p, b);
        text = a + b;
        const bool positive = plusAtZero ? z >= 0 : z > 0;
        if (positive) mark = text < out.Utc ? "+" : " ";
        else if (z < 0) mark = text > out.Utc ? "-" : " ";
        else mark = " ";
    };
    local(homeZone, summerTime == 1, out.Home, out.HomeDayMark, true);
    local(dxZone, false, out.Dx, out.DxDayMark, false);
    return out;
}

void ShiftToZone(int32_t& year, int32_t& month, int32_t& day, int32_t& hour, int32_t& minute, ext zone,
                 bool summer) {
    hour += IInt(zone) + (summer ? 1 : 0);
    if (ZoneHasHalfHour(zone)) {
        minute += 30;
        if (minute >= 60) {
            minute -= 60;
            hour += 1;
        }
    }
    if (hour >= 24) {
        hour -= 24;
        StepDateForward(year, month, day);
    } else if (hour < 0) {
        hour += 24;
        StepDateBack(year, month, day);
    }
}

namespace {

// Local clock time to UTC with the home zone and summer time (in place).
void LocalToUtc(int32_t& year, int32_t& month, int32_t& day, int32_t& hour, int32_t& minute) {
    const ext zone = HomeStation.UtcZone;
    const int32_t z = IInt(zone);
    int32_t extra = 0;
    if (ZoneHasHalfHour(zone)) {
        minute += 30;
        extra = 1;
        if (minute >= 60) {
            minute -= 60;
            hour += 1;
        }
    }
    hour = hour - z - extra - (HomeStation.SummerTime == 1 ? 1 : 0);
    if (hour < 0) {
        hour += 24;
        StepDateBack(year, month, day);
    } else if (hour >= 24) {
        hour -= 24;
        StepDateForward(year, month, day);
    }
}

// UTC to home local time (in place).
void UtcToLocal(int32_t& year, int32_t& month, int32_t& day, int32_t& hour, int32_t& minute) {
    ShiftToZone(year, month, day, hour, minute, HomeStation.UtcZone, HomeStation.SummerTime == 1);
}

void StepTxPeriod(int32_t minute, int32_t second) {
    int32_t phase = 0;
    switch (HomeStation.TxPeriod) {
        case 0:
            if (second == 0) phase = 1;
            else if (second == 30) phase = 2;
            break;
        case 1:
            if (second == 0) phase = (minute % 2 == 0) ? 1 : 2;
            break;
        case 2:
            if (second == 0 && minute % 4 == 0) phase = 1;
            else if (second == 0 && minute % 4 == 2) phase = 2;
            break;
        case 3:
            if (second == 0 && minute % 5 == 0) phase = 1;
            else if (second == 30 && minute % 5 == 2) phase = 2;
            break;
        default: break;
    }
    if (phase == 0) return;
    if (HomeStation.TxSequence == 2) phase = 3 - phase;
    ClockState.TxPhase = phase;
    PeriodSynced = true;
}

}  // namespace

void ComputeClockFields() {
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
    if (ClockFrozen == 1) return;
    const ClockReading r = Clock().Now();
    int32_t year = r.Year, month = r.Month, day = r.Day, hour = r.Hour, minute = r.Minute;
    const int32_t second = r.Second;
    const bool clockIsUtc = HomeStation.ClockMode == "U";
    if (!clockIsUtc) LocalToUtc(year, month, day, hour, minute);

    ClockState.Year = static_cast<uint16_t>(year);
    ClockState.Month = static_cast<uint16_t>(month);
    ClockState.Day = static_cast<uint16_t>(day);
    ClockState.Hour = static_cast<uint16_t>(hour);
    ClockState.Minute = static_cast<uint16_t>(minute);
    ClockState.Second = static_cast<uint16_t>(second);
    ClockState.Millisecond = r.Millisecond;

    TwoDigits(day, ClockState.DayText);
    TwoDigits(month, ClockState.MonthText);
    IntText(year, ClockState.YearText);
    TwoDigits(hour, ClockState.HourText);
    TwoDigits(minute, ClockState.MinuteText);
    TwoDigits(second, ClockState.SecondText);

    const ext mt = Int(minute / 10.0L), st = Int(second / 10.0L);
    ClockState.MinuteTens = mt;
    ClockState.MinuteUnits = std::fabs(minute - 10 * mt);
    ClockState.SecondTens = st;
    ClockState.SecondUnits = std::fabs(second - 10 * st);

    if (SourceIndex <= 1) StepTxPeriod(minute, second);

    // Home local date and time: the clock's own reading when it keeps local time.
    int32_t ly = r.Year, lm = r.Month, ld = r.Day, lh = r.Hour, lmin = r.Minute;
    if (clockIsUtc) UtcToLocal(ly, lm, ld, lh, lmin);
    IntText(ld, ClockState.LocalDayText);
    TwoDigits(lm, ClockState.LocalMonthText);
    IntText(ly, ClockState.LocalYearText);
    TwoDigits(lh, ClockState.LocalHourText);
    TwoDigits(lmin, ClockState.LocalMinuteText);
    TwoDigits(r.Second, ClockState.LocalSecondText);
    ClockState.LocalMonth = static_cast<uint16_t>(lm);

    ComputeClockFields();
}

void ConvertWindowTime(TWindowTime& t) {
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
