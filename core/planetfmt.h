// Texts of the planet figures, shared by every window that shows them so that
// they all format alike. Decimal texts are right-aligned in a minimum field
// width; sexagesimal texts are two-digit fields joined by ":" with a trailing
// blank.
#pragma once

#include <string>

#include "core/planets.h"
#include "core/state.h"

namespace korvo {

// `decimals` places, right-aligned in at least `width` characters.
std::string FormatFixed(ext value, int width, int decimals);
// `decimals` places with "," between groups of three integer digits.
std::string FormatThousands(ext value, int decimals);

// "HH:MM:SS " of |value| (hours or degrees), never signed.
std::string SexagesimalText(ext value);
// As SexagesimalText with "-" first for a negative value.
std::string SignedSexagesimalText(ext value);

// Right ascension in hours: "13.91" (field of 4) or "13:54:36 ".
std::string PlanetRaText(ext raHours, bool sexagesimal);
// Greenwich hour angle in degrees: "123.45°" (field of 5) or "123:27:00 ".
std::string PlanetGhaText(ext ghaDeg, bool sexagesimal);
// Declination in degrees: "-5.25" (field of 4) or "-05:15:00 ".
std::string PlanetDecText(ext decDeg, bool sexagesimal);

// The distance figure alone: km with separators and no decimals, or AU with
// separators and 6 decimals (the tracking sources grid).
std::string DistanceValueText(const TPlanetPosition& p, bool inKm);
// "Path loss" figure alone: "252.3 dB".
std::string PathLossValueText(ext pathLossDb);
// Phase with 2 decimals: "0.98".
std::string PhaseText(ext phase);

// The main and auto track windows' lines.
std::string EchoDelayText(ext seconds);                // "Echo Delay .. 1234.5 seconds"
std::string LightDelayText(const TPlanetPosition& p);  // "Light Delay .. 0 Hrs 43 Min 12.34 Sec "
std::string DistanceText(const TPlanetPosition& p, bool inKm);  // "Distance  .. 1,234 kMs" / "... AU"
std::string PathLossText(ext pathLossDb);              // "Path Loss .. 252.3 dB"

}  // namespace korvo
