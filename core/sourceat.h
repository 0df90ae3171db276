// The followed source at another minute than the live one: for figures that
// look a little ahead or back (azel.dat's Doppler rates, where an object will
// clear the horizon mask). ClockAtMinutes and SourceAtHome leave the shared
// records changed (callers keep them with TFiguresWorkGuard); NextMaskRise
// puts them back itself.
#pragma once

#include <cstdint>

#include "core/horizonmask.h"
#include "core/state.h"
#include "core/worksave.h"

namespace korvo {

// Sets the clock fields to `base` moved by whole minutes, with the date carry.
void ClockAtMinutes(const TClockState& base, int32_t minutes);

// A source's home azimuth and elevation, radians (the moon's corrected for
// parallax), for the instant in the clock fields: the moon, the sun, a radio
// source, the typed-in position or a planet. False for an unknown code.
bool SourceAtHome(int32_t source, ext& azRad, ext& elRad);

// Where a source hidden now (behind the mask or below the horizon) will
// first be clear of the mask, looked for minute by minute over the next
// MaskRiseSearchMinutes from the clock fields: its azimuth, and the mask's
// elevation there. Found is false when it stays hidden that long (or is
// clear now).
inline constexpr int32_t MaskRiseSearchMinutes = 1440;
struct TMaskRise {
    bool Found = false;
    ext AzDeg = 0, ElDeg = 0;
    int32_t MinutesAhead = 0;
};
TMaskRise NextMaskRise(const THorizonMask& mask, int32_t source);

}  // namespace korvo
