#include "core/updatenow.h"

#include "core/catalogue.h"
#include "core/emefigures.h"
#include "core/ephemeris.h"
#include "core/timebase.h"

namespace korvo {

namespace {

constexpr ext SpeedOfLight = 300000000.0L;

inline void ObserveFromHome() {
    StationLatitude = HomeLatitude;
    StationLongitude = HomeLongitude;
}

inline void ObserveFromDx() {
    StationLatitude = DxStation.DxLatitude;
    StationLongitude = DxStation.DxLongitude;
}

}  // namespace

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
        ObserveFromDx();
    } else if (SourceIndex == 2) {
        SunPosition();
        EclipticToEquatorial();
        ObserveFromDx();
    } else if (const CatalogueEntry* entry = FindCatalogueEntry(SourceIndex)) {
        b.RightAscension = entry->RaDeg * RadPerDeg;
        b.Declination = entry->DecDeg * RadPerDeg;
    } else if (SourceIndex == UserPositionCode) {
        b.RightAscension = UserPosition.UserRaHours * 15 * RadPerDeg;
        b.Declination = UserPosition.UserDecDeg * RadPerDeg;
    } else if (SourceIndex >= FirstPlanetCode && SourceIndex <= LastPlanetCode) {
        return;  // the planet routine computes these itself
    } else {
        EclipticToEquatorial();
        ObserveFromDx();
    }

    // First pass with the current station pair, then the home station.
    HourAngleElevation();
    AzimuthOf();
    ObserveFromHome();
    HourAngleElevation();
    AzimuthOf();

    const bool moon = SourceIndex <= 1;
    if (!moon) {
        p.HomeElevation = b.Elevation;
        p.HomeAzimuth = b.Azimuth;
    } else {
        MoonDistance();
        MoonDoppler();
        ParallacticAngle();
        p.HomeElevation = b.TopoElevation;
        p.HomeAzimuth = b.Azimuth;
        p.HomeRangeRate = b.RangeRate;
        p.HomeParallactic = b.ParallacticAngle;
        p.HomeMoonDistanceKm = TopocentricMoonDistanceKm(b.MoonDistanceRatio, b.Elevation);

        ObserveFromDx();
        HourAngleElevation();
        AzimuthOf();
        MoonDistance();
        MoonDoppler();
        p.DxDeclination = b.Declination;
        p.DxGha = b.GreenwichHourAngle;
        ParallacticAngle();
        p.DxParallactic = b.ParallacticAngle;
        p.DxElevation = b.TopoElevation;
        p.DxAzimuth = b.Azimuth;
        p.DxRangeRate = b.RangeRate;

        p.DxDoppler = (p.HomeRangeRate + p.DxRangeRate) * Frequency / SpeedOfLight;
        p.HomeEchoDoppler = 2 * p.HomeRangeRate * Frequency / SpeedOfLight;
    }

    p.PointAxis1Deg = RadToDeg2(p.HomeAzimuth);
    p.PointAxis2Deg = RadToDeg2(p.HomeElevation);
    if (HomeStation.MountType == 2) {
        p.PointAxis1Deg = RadToDeg2(b.GreenwichHourAngle);
        p.PointAxis2Deg = RadToDeg2(b.Declination);
    }

    if (moon) p.SpatialOffsetDeg = SpatialOffsetFrom(p.HomeParallactic, p.DxParallactic);
}

void UpdateNow() {
    if (ClockFrozen == 1) return;
    ReadClockUtc();
    ComputeSourceAndPath();
}

}  // namespace korvo
