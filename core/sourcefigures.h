// The figures of one trackable object for the home station at the instant held
// in ClockState: the row of the tracking sources grid and of `korvo-cli
// sources`. Objects are the moon (1), the sun (2), the fixed sources (3..18),
// the user position (19) and the planets (100..107).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/planets.h"
#include "core/state.h"

namespace korvo {

// The codes in grid order: 1..19, then 100..107.
inline constexpr std::array<int32_t, 27> TrackableCodes{1,  2,  3,  4,  5,  6,  7,   8,   9,   10,  11,  12,  13, 14,
                                                        15, 16, 17, 18, 19, 100, 101, 102, 103, 104, 105, 106, 107};

// The tracking sources grid's name of a code ("Moon", "Cassiopeia", "Jupiter"),
// empty for any other code.
std::string TrackableName(int32_t code);

struct TSourceFigures {
    int32_t Code = 0;
    ext AzimuthDeg = 0, ElevationDeg = 0;  // home station; the moon's elevation is topocentric
    ext RaHours = 0, DecDeg = 0, GhaDeg = 0;
    bool Planet = false;
    TPlanetPosition PlanetFigures;  // distance, light time, path loss, phase (planets only)
};

// Computes one object for the instant and the home station already in
// ClockState / HomeStation (the sidereal fields must be set, as ReadClockUtc or
// ComputeClockFields leave them). Writes BodyPosition and, for codes below 100,
// PathFigures exactly as UpdateNow would for that object; SourceIndex is left
// as it was. Angles in degrees through RadToDeg2 (to 0.01) except the planet's
// right ascension and declination, which keep their full precision.
// False (nothing computed) for a code outside the list.
bool ComputeSourceFigures(int32_t code, TSourceFigures& out);

// The home aim of the planet just computed, in the path figures the main and
// auto track windows read (the planet routine itself leaves them alone).
void PlanetAimToPathFigures();

}  // namespace korvo
