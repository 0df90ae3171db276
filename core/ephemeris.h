// Moon and sun ephemeris: every routine works on BodyPosition, ClockState and
// the observing station pair (StationLatitude, StationLongitude); none takes
// arguments. Calling order for one instant: DayNumber, YearSiderealBase,
// GreenwichSiderealTime (ReadClockUtc or ComputeClockFields does these), then
// SunPosition or MoonPosition, EclipticToEquatorial, HourAngleElevation,
// AzimuthOf, and for the moon MoonDistance, MoonDoppler, ParallacticAngle.
#pragma once

#include "core/state.h"

namespace korvo {

void SunPosition();
void MoonPosition();
void EclipticToEquatorial();
void HourAngleElevation();
void AzimuthOf();
void ParallacticAngle();
void MoonDistance();
void MoonDoppler();

// Sets UtHours, YearSiderealBase, DayNumber and GstHours in ClockState from
// its Year/Month/Day/Hour/Minute/Second words (the tail of ReadClockUtc),
// for windows that compute for a time of their own.
void ComputeClockFields();

}  // namespace korvo
