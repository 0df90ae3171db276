// The followed source at another minute than the live one: for figures that
// look a little ahead or back (azel.dat's Doppler rates, where an object will
// clear the horizon mask). Everything computed here is put back by the guard.
#pragma once

#include <cstdint>

#include "core/horizonmask.h"
#include "core/planets.h"
#include "core/state.h"
#include "core/worksave.h"

namespace korvo {

// Keeps every record the computations below change beyond those of
// TSharedWorkGuard (path figures, planet state) and puts them back.
class TSourceWorkGuard {
public:
    TSourceWorkGuard() : path_(PathFigures), julian_(JulianState), elements_(PlanetElements), planet_(PlanetPos) {}
    ~TSourceWorkGuard() {
        PathFigures = path_;
        JulianState = julian_;
        PlanetElements = elements_;
        PlanetPos = planet_;
    }
    TSourceWorkGuard(const TSourceWorkGuard&) = delete;
    TSourceWorkGuard& operator=(const TSourceWorkGuard&) = delete;

private:
    TSharedWorkGuard shared_;
    TPathFigures path_;
    TJulianState julian_;
    TPlanetElements elements_;
    TPlanetPosition planet_;
};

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
