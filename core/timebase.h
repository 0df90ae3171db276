// Time, calendar and daylight saving: the clock stage of UpdateNow and the
// calendar arithmetic of the 1980-epoch method.
#pragma once

#include <cstdint>
#include <string>

#include "core/services.h"
#include "core/state.h"

namespace korvo {

// The calendar range in which day numbers and dates are exact and which the
// program accepts from the operator (the planner's date picker and the tools).
inline constexpr int32_t FirstCalendarYear = 1901;
inline constexpr int32_t LastCalendarYear = 2099;
bool InCalendarRange(int32_t year, int32_t month, int32_t day);

// The widest UTC zone the home record and the station data base may hold, in hours.
inline constexpr ext MaxZoneHours = 23.5L;
// A zone value that can be used: finite and within +-MaxZoneHours.
bool ValidZone(ext zone);
// A zone as operators write it: "5.75", "-3.5", "10" (up to four decimals,
// trailing zeros dropped), never rounded to one decimal.
std::string ZoneText(ext zone);

// Days from 1980 January 0.0 for a date (the day may carry a fraction);
// exact on the Gregorian calendar.
ext DayNumber(int32_t year, int32_t month, ext day);
// D0 (day number of January 0 of the year) and B (hours).
void YearSiderealBase(int32_t year, ext& d0, ext& b);
// GST in hours, [0, 24).
ext GreenwichSiderealTime(ext d, ext d0, ext b, ext utHours);

struct TCalendarDate {
    int32_t Year = 0, Month = 0, Day = 0;
};
TCalendarDate DayNumberToDate(ext d);
// "Mon" .. "Sun".
std::string DayName(ext d);
// "January" .. "December"; other values leave `name` unchanged.
void MonthName(int32_t month, std::string& name);
std::string MonthName(int32_t month);  // empty for values outside 1..12

struct THms {
    std::string Hour, Minute, Second;
};
THms HmsStrings(ext hours);

struct TLocalTimeTexts {
    std::string Utc, Home, Dx;          // "HHMM"
    std::string HomeDayMark, DxDayMark;  // "+", "-" or " "
};
TLocalTimeTexts LocalTimeStrings(ext utHours, ext homeZone, int32_t summerTime, ext dxZone);

bool IsLeapYear(int32_t year);
int32_t DaysInMonth(int32_t year, int32_t month);
// Date stepping of the clock conversion (month lengths as the calendar has them).
void StepDateBack(int32_t& year, int32_t& month, int32_t& day);
void StepDateForward(int32_t& year, int32_t& month, int32_t& day);

// Moves a date and time of day by whole minutes, with the date carry.
void AddMinutes(int32_t& year, int32_t& month, int32_t& day, int32_t& hour, int32_t& minute, int64_t minutes);

// The one zone rule of every local time: a zone's offset from UTC in whole
// minutes (-3.5 is -210, +5.75 is +345), one hour more in summer time. A zone
// that is not ValidZone counts as 0.
int32_t ZoneOffsetMinutes(ext zone, bool summer);

// Whether the DX station keeps summer time now: with both latitude letters
// known, as the home station does on its own hemisphere, the other way round
// on the other one.
bool DxSummerTime();

// UTC to the local time of a zone, with the date carry.
void ShiftToZone(int32_t& year, int32_t& month, int32_t& day, int32_t& hour, int32_t& minute, ext zone,
                 bool summer);

// A window's own hour and minute cells with the shared date. When ClockMode is
// "U" the cells hold UTC and the home local time is derived into the out
// fields; otherwise the cells hold local time and are converted to UTC in place.
struct TWindowTime {
    int32_t Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0;
    int32_t LocalYear = 0, LocalMonth = 0, LocalDay = 0, LocalHour = 0, LocalMinute = 0;
};
void ConvertWindowTime(TWindowTime& t);

// The computer clock as the program reads it. ClockMode "U": UTC is the
// operating system's UTC and the home local time follows from the home zone
// and summer time. Otherwise the local wall clock is read and UTC follows from
// it with the home zone and summer time; a home zone and summer time that
// differ from the system's offset by a minute or more are reported once. In
// both modes a change of the system's summer time while the program runs is
// followed when the home zone matched the system's before it.
struct THomeClock {
    ClockReading Utc, Local;
};
THomeClock ReadHomeClock();
// The same reading without following the system's summer time or reporting
// a zone mismatch: for figures taken beside the live clock.
THomeClock PeekHomeClock();

// A UTC clock reading as milliseconds since 1970-01-01, and back.
int64_t InstantMs(const ClockReading& r);
ClockReading ReadingAtMs(int64_t ms);

// The transmit/receive cycle of a TxPeriod (0..3) in seconds, 0 for any
// other value; each of its two halves is one period.
int64_t TxCycleSeconds(int32_t txPeriod);
// TxPhase (1 first period, 2 second) of the half cycle with this index since
// 1970, for the home TxSequence (2 swaps them).
int32_t TxPhaseOfHalf(int64_t halfIndex, int32_t txSequence);

// A UTC clock reading as milliseconds since 1970-01-01, and back.
int64_t InstantMs(const ClockReading& r);
ClockReading ReadingAtMs(int64_t ms);

// The transmit/receive cycle of a TxPeriod (0..3) in seconds, 0 for any
// other value; each of its two halves is one period.
int64_t TxCycleSeconds(int32_t txPeriod);
// TxPhase (1 first period, 2 second) of the half cycle with this index since
// 1970, for the home TxSequence (2 swaps them).
int32_t TxPhaseOfHalf(int64_t halfIndex, int32_t txSequence);

// First stage of UpdateNow: computer clock to UTC, local texts, the
// transmit/receive period, day number and sidereal time.
void ReadClockUtc();
// The transmit/receive phase at a UTC instant (ms since 1970) for a TxPeriod
// and TxSequence: 1 while the home station transmits, 2 while it receives;
// 0 for an unknown period.
int32_t TxPhaseAt(int64_t utcMs, int32_t txPeriod, int32_t txSequence);
// Start-up check of SummerTime against the operating system.
// `afterCheck` runs at the end (the main window enables its timer and updates).
void DaylightCheck(void (*afterCheck)() = nullptr);

}  // namespace korvo
