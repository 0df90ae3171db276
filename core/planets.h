// The planets: mean orbital elements at the epoch 1990 January 0.0, reduced to
// geocentric ecliptic and equatorial coordinates, and the distance, light-time,
// echo-delay, path-loss and phase figures derived from them.
//
// Like the moon and sun routines, the computation routines take no arguments:
// they read ClockState and the shared records below and write their results
// back. Calling order for one instant: LoadPlanetElements, (ClockState date,
// time and UtHours set), JulianDateAndObliquity, PlanetPosition, PlanetFigures;
// then HourAngleElevation and AzimuthOf for the observing station.
#pragma once

#include <cstdint>

#include "core/state.h"

namespace korvo {

// Julian date and what follows from it.
struct TJulianState {
    ext JD = 0;            // Julian date of the instant
    ext T = 0;             // Julian centuries since J2000.0
    ext d = 0;             // days since 1990 January 0.0 (the planet method's day count)
    ext GstHours = 0;      // Greenwich sidereal time from the Julian date, [0, 24)
    ext ObliquityDeg = 0;  // mean obliquity of the ecliptic of date, degrees
};

// One row of the elements table; angles in degrees.
struct TPlanetElements {
    int32_t Code = 0;       // 100..107
    const char* Name = "";  // "Mercury" .. "Pluto"
    ext Tp = 0;             // orbital period, tropical years
    ext Epsilon = 0;        // mean longitude at the epoch
    ext Varpi = 0;          // longitude of the perihelion
    ext e = 0;              // eccentricity
    ext a = 0;              // semi-major axis, AU
    ext i = 0;              // inclination
    ext Omega = 0;          // longitude of the ascending node
    bool Outer = false;     // outside the earth's orbit (selects the reduction)
};

// The planet result. Angles in degrees unless the name says Rad.
struct TPlanetPosition {
    ext N = 0, M = 0;
    ext HelioLongitude = 0;  // l
    ext RadiusVector = 0;    // r, AU
    ext EarthLongitude = 0;  // L
    ext EarthRadius = 0;     // R, AU
    ext HelioLatitude = 0;   // psi
    ext ProjLongitude = 0;   // l', not reduced
    ext ProjRadius = 0;      // r', AU
    ext GeoLongitude = 0;    // lambda
    ext GeoLatitude = 0;     // beta
    ext RaDeg = 0, RaHours = 0, RaRad = 0;
    ext DecDeg = 0, DecRad = 0;
    ext DistanceAu = 0;      // rho
    ext DistanceKm = 0;
    ext LightTimeHours = 0;
    int32_t LightHours = 0, LightMinutes = 0;  // whole hours and minutes of the light time
    ext LightSeconds = 0;
    ext EchoDelay = 0;       // seconds, there and back
    ext PathLoss = 0;        // dB at the band frequency
    ext Phase = 0;           // 0..1, illuminated fraction
};

// The shared working records of the planet computation.
extern TJulianState JulianState;
extern TPlanetElements PlanetElements;
extern TPlanetPosition PlanetPos;

// The table rows 100..107 and the earth row.
extern const TPlanetElements PlanetTable[8];
extern const TPlanetElements EarthElements;

// Reads Year/Month/Day/Hour/Minute/Second and UtHours of ClockState.
void JulianDateAndObliquity();
// Selects the row of a code 100..107; false (elements unchanged) for any other.
bool LoadPlanetElements(int32_t code);
// The loaded planet's position for JulianState.d and JulianState.ObliquityDeg;
// also writes BodyPosition.RightAscension and .Declination.
void PlanetPosition();
// Distance, light time, echo delay, path loss (at |Frequency|) and phase.
void PlanetFigures();

struct TLightSplit {
    int32_t Hours = 0, Minutes = 0;
    ext Seconds = 0;
};
// Splits decimal hours into whole hours, whole minutes and seconds.
TLightSplit LightTimeSplit(ext hours);

// Geocentric ecliptic latitude (degrees) from the projected heliocentric
// longitude l' and radius r', the heliographic latitude psi, the geocentric
// longitude lambda and the earth's L and R. Stays finite when the planet, the
// sun and the earth line up exactly.
ext GeocentricLatitudeDeg(ext projLongitude, ext projRadius, ext helioLatitude,
                          ext geoLongitude, ext earthLongitude, ext earthRadius);

// The planet for the home station at the UTC date and time held in ClockState:
// UtHours and the sidereal fields of ClockState, JulianDateAndObliquity,
// PlanetPosition, PlanetFigures, then HourAngleElevation and AzimuthOf with the
// home station observing. The elements must have been loaded.
void ComputePlanetForHome();

}  // namespace korvo
