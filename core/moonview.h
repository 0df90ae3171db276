// The moon seen from one station, through the shared ephemeris routines in
// their calling order: load the station pair, HourAngleElevation, then
// AzimuthOf, MoonDistance, MoonDoppler and ParallacticAngle. The moon's
// equatorial position must already be in BodyPosition (MoonPosition and
// EclipticToEquatorial for the instant). UpdateNow, the planner and the
// global spatial table all take this one path, so the order is kept here only.
#pragma once

#include "core/ephemeris.h"
#include "core/state.h"

namespace korvo {

struct TMoonView {
    ext Azimuth = 0;
    ext Elevation = 0;  // geocentric
    ext TopoElevation = 0;
    ext Parallactic = 0;
    ext RangeRate = 0;  // the station's Doppler velocity term, m/s
    ext Declination = 0, Gha = 0, RightAscension = 0;
    ext DistanceRatio = 0;
};

// First stage: the station pair and HourAngleElevation; returns the
// geocentric elevation, on which callers may stop early.
inline ext StartMoonView(ext latitude, ext longitude) {
    StationLatitude = latitude;
    StationLongitude = longitude;
    HourAngleElevation();
    return BodyPosition.Elevation;
}

// Second stage, for the station of StartMoonView.
inline TMoonView FinishMoonView() {
    AzimuthOf();
    MoonDistance();
    MoonDoppler();
    ParallacticAngle();
    const TBodyPosition& b = BodyPosition;
    return {b.Azimuth,     b.Elevation,          b.TopoElevation,  b.ParallacticAngle, b.RangeRate,
            b.Declination, b.GreenwichHourAngle, b.RightAscension, b.MoonDistanceRatio};
}

inline TMoonView ViewMoonFrom(ext latitude, ext longitude) {
    StartMoonView(latitude, longitude);
    return FinishMoonView();
}

}  // namespace korvo
