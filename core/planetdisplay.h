// The texts the single-planet routine (UpdatePlanet) hands to the windows that
// show the followed planet. Windows outside the sky library (the auto track
// window) read them from here when their RefreshAutoTrackPlanet hook runs.
#pragma once

#include <string>

#include "core/state.h"

namespace korvo {

struct TPlanetTexts {
    // UTC and home local clock of the instant computed.
    std::string UtcDate;    // "Sat 12 December 2026"
    std::string UtcTime;    // "16:30:00"
    std::string LocalTime;  // "17:30:00"
    bool ClockWritten = true;  // false while ClockFrozen: the time texts are stale
    // Position, decimal or sexagesimal by SexagesimalDisplay.
    std::string Ra;   // "RA  5.23" / "RA 05:13:48 "
    std::string Dec;  // "Dec -12.34" / "Dec -12:20:24 "
    std::string Gha;  // "GHA 123.45°" / "GHA 123:27:00 "
    std::string EchoDelay, LightDelay, Distance, PathLoss;  // the four figure lines
    std::string Azimuth, Elevation;  // degrees, "123.45"
    // False with a polar mount while a planet is chosen for tracking: the
    // azimuth and elevation are then not to be written.
    bool AimWritten = true;
    bool BelowHorizon = false;
};

extern TPlanetTexts PlanetTexts;

// Fills PlanetTexts from PlanetPos, BodyPosition, ClockState, HomeStation and
// the display flags (SexagesimalDisplay, DistanceInKm, PlanetChosen).
void MakePlanetTexts();

// "Sat 12 December 2026" for a date.
std::string LongDateText(int32_t year, int32_t month, int32_t day);

}  // namespace korvo
