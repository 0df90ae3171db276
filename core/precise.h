// Precise ephemeris: the moon and sun steps built on ERFA, behind the same
// shared routines and fields as the 1980-epoch theory. The routines of
// ephemeris.h hand over to the steps below while Ephemeris is Precise;
// callers keep their calling order and read the same fields.
//
// Model: moon from eraMoon98 (geocentric, GCRS), sun from eraEpv00 with
// annual aberration, IAU 2006 precession with IAU 2000B nutation, apparent
// sidereal time from eraGst06 with UT1 taken as UTC, observers on the WGS84
// ellipsoid at height 0 (eraPvtob, Earth rotation included). The moon's
// topocentric direction is corrected for light time of the relative motion
// (which, together with annual aberration, is what the apparent direction of
// a geocentric orbit needs). No refraction, no polar motion.
#pragma once

#include <cstdint>

#include "core/state.h"

namespace korvo::precise {

// Apparent Greenwich sidereal time in hours, [0, 24), for the UTC instant
// given as ClockState has it: day number from 1980 January 0.0, UT hours and
// milliseconds.
ext GstHours(ext dayNumber, ext utHours, int32_t millisecond);

// The steps behind the shared routines, for the instant in ClockState
// (DayNumber, UtHours, Millisecond) and the station pair in
// StationLatitude/StationLongitude (geodetic).
//
// MoonStep and SunStep write DaysSinceEpoch, the mean anomaly of the
// 1980-epoch theory, the apparent ecliptic longitude and latitude of date
// (working and last-ecliptic pair) and the geocentric apparent right
// ascension and declination of date.
void MoonStep();
void SunStep();
// Restores the precise right ascension and declination when the last
// ecliptic pair is the pair the last MoonStep or the last SunStep wrote
// (a window may put the moon's pair back after the sun ran); false
// otherwise (the caller then converts the pair itself).
bool EquatorialStep();
// The following act only while BodyPosition holds the right ascension and
// declination of the last MoonStep; otherwise they return false and the
// caller's own formula applies (the sun and the catalogue sources).
bool AzimuthStep();      // topocentric azimuth
bool DistanceStep();     // MoonDistanceRatio (geocentric) and topocentric TopoElevation
bool DopplerStep();      // RangeRate: topocentric range rate, m/s, positive receding
bool ParallacticStep();  // parallactic angle of the topocentric direction

// ---- the geocentric figures of an instant
//
// Everything above derives from a few geocentric figures of the instant: the
// sidereal time, the obliquity, the moon's position and velocity and the
// sun's apparent place. A long listing may install a table that answers them
// from interpolation (core/interpolation.h) instead of computing each
// instant with ERFA; the station steps above stay exact either way.
struct TGeocentric {
    double Gast = 0;       // apparent Greenwich sidereal time, radians [0, 2pi)
    double Obliquity = 0;  // true obliquity of date, radians
    double MoonP[3] = {}, MoonV[3] = {};  // geocentric moon, true equator and equinox of date, m and m/s
    double Sun[3] = {};    // apparent geocentric sun, true equator and equinox of date, au
};
enum TGeocentricPart : unsigned { FramePart = 1, MoonPart = 2, SunPart = 4 };

// Straight from ERFA: the frame (Gast, Obliquity) always, the moon and the
// sun when `parts` asks for them.
void ComputeGeocentric(ext dayNumber, ext utHours, int32_t millisecond, unsigned parts, TGeocentric& out);

// The Earth rotation angle of the instant, radians [0, 2pi), UT1 taken as UTC.
double EarthRotationAngle(ext dayNumber, ext utHours, int32_t millisecond);

class TGeocentricTable {
public:
    virtual ~TGeocentricTable() = default;
    // Fills the parts asked for (the frame is always asked on its own).
    virtual void Fill(ext dayNumber, ext utHours, int32_t millisecond, unsigned parts, TGeocentric& out) const = 0;
};

// While it lives, the moon and sun steps and GstHours take the geocentric
// figures from `table` (nullptr: from ERFA again).
class TTableScope {
public:
    explicit TTableScope(const TGeocentricTable* table);
    ~TTableScope();
    TTableScope(const TTableScope&) = delete;
    TTableScope& operator=(const TTableScope&) = delete;

private:
    const TGeocentricTable* previous_;
};

// Mean distance the distance ratio refers to, km.
inline constexpr ext MeanMoonDistanceKm = 384401.0L;

}  // namespace korvo::precise
