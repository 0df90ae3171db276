/*
 * UpdateNow runs two stages for the present instant: ReadClockUtc sets the clock, then
 * ComputeSourceAndPath fills BodyPosition and PathFigures for the source that SourceIndex selects.
 * The second stage sets the shared station latitude and longitude to home first, and the ephemeris
 * routines it calls read and write those shared globals. For the moon it views the sky from both
 * home and the DX station and derives the Doppler shifts and the spatial offset. Other sources are
 * seen from home only, and planet codes return before any path figure is written.
 */
#include "core/updatenow.h"

#include "core/catalogue.h"
#include "core/doppler.h"
#include "core/emefigures.h"
#include "core/ephemeris.h"
#include "core/moonview.h"
#include "core/timebase.h"

namespace korvo {

namespace {

// HourAngleElevation and AzimuthOf read this shared pair, so it must be set before they run.
inline void ObserveFromHome() {
    StationLatitude = HomeLatitude;
    StationLongitude = HomeLongitude;
}

}  // namespace

// The difference in degrees is first brought into [0, 360) and then folded by 180°: 200° gives 20,
// -100° becomes 260 and gives 80, and 300° gives -60.
ext SpatialOffsetFrom(ext homeParallactic, ext dxParallactic) {
    ext q = RadToDeg2(homeParallactic - dxParallactic);
    if (q < 0) q += 360;
    if (q > 90 && q <= 270) q -= 180;
    else if (q > 270 && q <= 360) q -= 360;
    return q;
}

void ComputeSourceAndPath() {
    TBodyPosition& b = BodyPosition;
    TPathFigures& p = PathFigures;

    ObserveFromHome();
    if (SourceIndex == 1) {
        MoonPosition();
        EclipticToEquatorial();
    } else if (SourceIndex == 2) {
        SunPosition();
        EclipticToEquatorial();
    } else if (const CatalogueEntry* entry = FindCatalogueEntry(SourceIndex)) {
        b.RightAscension = entry->RaDeg * RadPerDeg;
        b.Declination = entry->DecDeg * RadPerDeg;
    } else if (SourceIndex == UserPositionCode) {
        // Right ascension in hours times 15 gives degrees, which are then converted to radians.
        b.RightAscension = UserPosition.UserRaHours * 15 * RadPerDeg;
        b.Declination = UserPosition.UserDecDeg * RadPerDeg;
    } else if (SourceIndex >= FirstPlanetCode && SourceIndex <= LastPlanetCode) {
        // The early return leaves PathFigures, including the pointing axes and spatial offset, as
        // they were.
        return;  // the planet routine computes these itself
    } else {
        EclipticToEquatorial();
    }

    // Index 0 and below go through the final EclipticToEquatorial branch above, yet are treated as
    // the moon here.
    const bool moon = SourceIndex <= 1;
    if (!moon) {
        // Any other source is seen from home (the station pair set above).
        HourAngleElevation();
        AzimuthOf();
        p.HomeElevation = b.Elevation;
        p.HomeAzimuth = b.Azimuth;
    } else {
        // The moon walks the same routine order as the planning engines.
        const TMoonView home = ViewMoonFrom(HomeLatitude, HomeLongitude);
        p.HomeElevation = home.TopoElevation;
        p.HomeAzimuth = home.Azimuth;
        p.HomeRangeRate = home.RangeRate;
        p.HomeParallactic = home.Parallactic;
        p.HomeMoonDistanceKm = TopocentricMoonDistanceKm(home.DistanceRatio, home.Elevation);

        const TMoonView dx = ViewMoonFrom(DxStation.DxLatitude, DxStation.DxLongitude);
        p.DxDeclination = dx.Declination;
        p.DxGha = dx.Gha;
        p.DxParallactic = dx.Parallactic;
        p.DxElevation = dx.TopoElevation;
        p.DxAzimuth = dx.Azimuth;
        p.DxRangeRate = dx.RangeRate;

        // Frequency is stored negative.
        p.DxDoppler = DopplerShiftHz(p.HomeRangeRate + p.DxRangeRate, -Frequency);
        p.HomeEchoDoppler = DopplerShiftHz(2 * p.HomeRangeRate, -Frequency);
    }

    p.PointAxis1Deg = RadToDeg2(p.HomeAzimuth);
    p.PointAxis2Deg = RadToDeg2(p.HomeElevation);
    // Mount type 2 points by Greenwich hour angle and declination instead of azimuth and
    // elevation.
    if (HomeStation.MountType == 2) {
        p.PointAxis1Deg = RadToDeg2(b.GreenwichHourAngle);
        p.PointAxis2Deg = RadToDeg2(b.Declination);
    }

    // Outside the moon, the spatial offset keeps whatever value it had before.
    if (moon) p.SpatialOffsetDeg = SpatialOffsetFrom(p.HomeParallactic, p.DxParallactic);
}

void UpdateNow() {
    // While frozen, both stages are skipped, so every figure stays at the last computed instant.
    if (ClockFrozen == 1) return;
    ReadClockUtc();
    ComputeSourceAndPath();
}

}  // namespace korvo
