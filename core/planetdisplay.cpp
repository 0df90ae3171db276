/*
 * Formats the followed planet's date, time, position, delay, distance, path loss and aim into the
 * global PlanetTexts for the windows to show. While the clock is frozen the time texts are left as
 * they were.
 */
#include "core/planetdisplay.h"

#include <cstdio>

#include "core/planetfmt.h"
#include "core/planets.h"
#include "core/timebase.h"

namespace korvo {

TPlanetTexts PlanetTexts;

std::string LongDateText(int32_t year, int32_t month, int32_t day) {
    return DayName(DayNumber(year, month, day)) + " " + std::to_string(day) + " " + MonthName(month) + " " +
           std::to_string(year);
}

void MakePlanetTexts() {
    TPlanetTexts& t = PlanetTexts;
    const TClockState& c = ClockState;
    // With ClockFrozen at 1 the three time texts keep their previous values.
    t.ClockWritten = ClockFrozen != 1;
    if (t.ClockWritten) {
        char buf[32];
        t.UtcDate = LongDateText(c.Year, c.Month, c.Day);
        std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", unsigned(c.Hour), unsigned(c.Minute), unsigned(c.Second));
        t.UtcTime = buf;
        t.LocalTime = c.LocalHourText + ":" + c.LocalMinuteText + ":" + c.LocalSecondText;
    }
    const bool sex = SexagesimalDisplay;
    const TPlanetPosition& p = PlanetPos;
    t.Ra = "RA " + PlanetRaText(p.RaHours, sex);
    t.Dec = "Dec " + PlanetDecText(p.DecDeg, sex);
    t.Gha = "GHA " + PlanetGhaText(RadToDeg2(BodyPosition.GreenwichHourAngle), sex);
    t.EchoDelay = EchoDelayText(p.EchoDelay);
    t.LightDelay = LightDelayText(p);
    t.Distance = DistanceText(p, DistanceInKm);
    t.PathLoss = PathLossText(p.PathLoss);
    const ext el = RadToDeg2(BodyPosition.Elevation);
    t.Azimuth = FormatFixed(RadToDeg2(BodyPosition.Azimuth), 4, 2);
    t.Elevation = FormatFixed(el, 4, 2);
    // The azimuth and elevation texts are still formatted; AimWritten only tells windows whether
    // to show them.
    t.AimWritten = !(HomeStation.MountType == 2 && PlanetChosen);
    t.BelowHorizon = el < 0;
}

}  // namespace korvo
