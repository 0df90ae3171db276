/*
 * Moves the shared clock to another minute and asks the ephemeris where a source then stands from
 * home. NextMaskRise uses this to step forward minute by minute until a hidden source clears the
 * horizon mask. ClockAtMinutes and SourceAtHome overwrite ClockState, SourceIndex and the body and
 * path records. NextMaskRise holds a TFiguresWorkGuard for its whole search.
 */
#include "core/sourceat.h"

#include "core/catalogue.h"
#include "core/ephemeris.h"
#include "core/planets.h"
#include "core/timebase.h"
#include "core/updatenow.h"

namespace korvo {

// The carry runs on int32 copies so AddMinutes can cross month and year ends. Seconds and
// milliseconds come from base unchanged, and ComputeClockFields then rebuilds the derived fields.
void ClockAtMinutes(const TClockState& base, int32_t minutes) {
    int32_t year = base.Year, month = base.Month, day = base.Day, hour = base.Hour, minute = base.Minute;
    AddMinutes(year, month, day, hour, minute, minutes);
    ClockState.Year = static_cast<uint16_t>(year);
    ClockState.Month = static_cast<uint16_t>(month);
    ClockState.Day = static_cast<uint16_t>(day);
    ClockState.Hour = static_cast<uint16_t>(hour);
    ClockState.Minute = static_cast<uint16_t>(minute);
    ClockState.Second = base.Second;
    ClockState.Millisecond = base.Millisecond;
    ComputeClockFields();
}

// Planet codes are handled before the 1..UserPositionCode range check. A planet whose elements do
// not load gives false.
bool SourceAtHome(int32_t source, ext& azRad, ext& elRad) {
    if (source >= FirstPlanetCode && source <= LastPlanetCode) {
        if (!LoadPlanetElements(source)) return false;
        ComputePlanetForHome();
        azRad = BodyPosition.Azimuth;
        elRad = BodyPosition.Elevation;
        return true;
    }
    if (source < 1 || source > UserPositionCode) return false;
    SourceIndex = source;
    ComputeSourceAndPath();
    azRad = PathFigures.HomeAzimuth;
    elRad = PathFigures.HomeElevation;
    return true;
}

TMaskRise NextMaskRise(const THorizonMask& mask, int32_t source) {
    TMaskRise rise;
    const TFiguresWorkGuard keep;
    const TClockState now = ClockState;
    for (int32_t m = 0; m <= MaskRiseSearchMinutes; ++m) {
        ClockAtMinutes(now, m);
        ext az = 0, el = 0;
        if (!SourceAtHome(source, az, el)) return rise;
        // Minutes in which the source is not clear are skipped.
        if (VisibilityAt(mask, RadToDeg2(az), RadToDeg2(el)) != SkyVisibility::Clear) continue;
        if (m == 0) return rise;  // not hidden now
        rise.Found = true;
        rise.AzDeg = RadToDeg2(az);
        // The elevation is the mask's own at the rising azimuth, not the source's.
        rise.ElDeg = mask.At(rise.AzDeg);
        rise.MinutesAhead = m;
        return rise;
    }
    // Minutes 0 through MaskRiseSearchMinutes (1441 samples) were all hidden, so Found stays
    // false.
    return rise;
}

}  // namespace korvo
