// The ranges of the station positions and of the tracker, planner and serial
// settings: what a home record or a station row may hold and what the windows
// and korvo-cli accept, written down once.
#pragma once

#include <cstdint>

#include "core/state.h"

namespace korvo {

struct TRange {
    ext Lo, Hi;
    // False for NaN as well.
    constexpr bool Holds(ext v) const { return v >= Lo && v <= Hi; }
};

// Station positions in signed degrees, north and east positive.
inline constexpr TRange LatitudeRange{-90, 90};
inline constexpr TRange LongitudeRange{-180, 180};
// The minute and second fields of a position (the letter gives the sign).
inline constexpr TRange ArcMinuteRange{0, 59};
inline constexpr TRange ArcSecondRange{0, 59};

// A position held as whole degrees, minutes and seconds, checked as a whole:
// each field in its range and the angle no larger than the limit, so 90° 0' 0"
// is the pole and 90° 59' 59" N is refused. Fields are unsigned; the
// hemisphere letter gives the sign.
constexpr bool DmsHolds(int32_t deg, int32_t min, int32_t sec, const TRange& whole) {
    if (deg < 0 || !ArcMinuteRange.Holds(min) || !ArcSecondRange.Holds(sec)) return false;
    // Compared in seconds of arc, exactly.
    return int64_t(deg) * 3600 + int64_t(min) * 60 + sec <= int64_t(whole.Hi) * 3600;
}
constexpr bool LatitudeDmsHolds(int32_t deg, int32_t min, int32_t sec) {
    return DmsHolds(deg, min, sec, LatitudeRange);
}
constexpr bool LongitudeDmsHolds(int32_t deg, int32_t min, int32_t sec) {
    return DmsHolds(deg, min, sec, LongitudeRange);
}

// The planner's calculation increment, minutes: up to one step a day. 0 is a
// record never saved from the planner (its arrows then give 5).
inline constexpr TRange PlanStepRange{0, 1440};

// Targets the antenna is sent to (park, terrestrial move).
inline constexpr TRange AzimuthTargetRange{0, 360};
inline constexpr TRange ElevationTargetRange{0, 90};
// End stops and the analog scale ends: an overlapping rotator (450° from -90,
// or -180..+540) and an elevation axis that flips over the zenith reach
// beyond the circle.
inline constexpr TRange AzimuthStopRange{-180, 540};
inline constexpr TRange ElevationStopRange{-90, 180};
// Indicator offsets added to the measured position, degrees.
inline constexpr TRange AzimuthOffsetRange{-360, 360};
inline constexpr TRange ElevationOffsetRange{-90, 90};
// Pulses per degree; 0 until the axis is calibrated.
inline constexpr TRange PulsesPerDegreeRange{0, 100000};
// The motor inhibit after a stop, seconds.
inline constexpr TRange InhibitDelayRange{0, 60};
// The motor guards: a motor that runs this long (seconds) without its
// reading moving by the guard's amount (degrees) has stalled, one whose
// reading moves that amount the wrong way is wired the wrong way round, and
// no motor runs longer than the maximum run time (seconds) in one go.
inline constexpr TRange StallTimeRange{1, 60};
inline constexpr TRange StallAmountRange{0.2L, 20};
inline constexpr TRange MaxRunTimeRange{10, 3600};
// Poll and cycle intervals, ms; 0 leaves a timer idle.
inline constexpr TRange TimerRange{0, 10000};

// The entries of the serial set-up lists (their texts are the window's).
inline constexpr TRange BaudIndexRange{0, 18};
inline constexpr TRange DataBitsIndexRange{0, 5};
inline constexpr TRange StopBitsIndexRange{0, 4};
inline constexpr TRange ParityIndexRange{0, 5};
inline constexpr TRange LineControlIndexRange{0, 2};  // DTR and RTS
inline constexpr TRange XonXoffIndexRange{0, 3};

}  // namespace korvo
