/*
 * Names the trackable codes and fills one TSourceFigures row. It runs the same shared ephemeris
 * routines the live update uses, then reads the results out of BodyPosition, PlanetPos and
 * PathFigures. Planets go through their own elements; other codes go through ComputeSourceAndPath
 * with SourceIndex switched briefly.
 */
#include "core/sourcefigures.h"

#include "core/catalogue.h"
#include "core/updatenow.h"

namespace korvo {

// The moon and sun are tested first, then the catalogue, then the user position, then the planet
// table. An unknown code gives an empty string.
std::string TrackableName(int32_t code) {
    if (code == 1) return "Moon";
    if (code == 2) return "Sun";
    if (const CatalogueEntry* e = FindCatalogueEntry(code)) return e->Name;
    if (code == UserPositionCode) return "User RA/Dec";
    if (code >= FirstPlanetCode && code <= LastPlanetCode) return PlanetTable[code - FirstPlanetCode].Name;
    return {};
}

// Call this only after a planet computation, since it reads BodyPosition. A polar mount (MountType
// 2) replaces the azimuth/elevation pointing axes with Greenwich hour angle and declination.
// HomeAzimuth and HomeElevation keep azimuth and elevation.
void PlanetAimToPathFigures() {
    TPathFigures& p = PathFigures;
    p.HomeAzimuth = BodyPosition.Azimuth;
    p.HomeElevation = BodyPosition.Elevation;
    p.PointAxis1Deg = RadToDeg2(p.HomeAzimuth);
    p.PointAxis2Deg = RadToDeg2(p.HomeElevation);
    if (HomeStation.MountType == 2) {
        p.PointAxis1Deg = RadToDeg2(BodyPosition.GreenwichHourAngle);
        p.PointAxis2Deg = RadToDeg2(BodyPosition.Declination);
    }
}

bool ComputeSourceFigures(int32_t code, TSourceFigures& out) {
    // The row is reset first, so a false return leaves defaults with only Code set.
    out = TSourceFigures{};
    out.Code = code;
    const TBodyPosition& b = BodyPosition;
    if (code >= FirstPlanetCode && code <= LastPlanetCode) {
        LoadPlanetElements(code);
        ComputePlanetForHome();
        out.Planet = true;
        out.PlanetFigures = PlanetPos;
        out.AzimuthDeg = RadToDeg2(b.Azimuth);
        out.ElevationDeg = RadToDeg2(b.Elevation);
        out.RaHours = PlanetPos.RaHours;
        out.DecDeg = PlanetPos.DecDeg;
        out.GhaDeg = RadToDeg2(b.GreenwichHourAngle);
        return true;
    }
    if (code < 1 || code > UserPositionCode) return false;
    const int32_t saved = SourceIndex;
    SourceIndex = code;
    ComputeSourceAndPath();
    // Restoring SourceIndex at once keeps the live selection. BodyPosition and PathFigures still
    // hold this code's results.
    SourceIndex = saved;
    // The moon's last pass is the DX station's: the home figures are in PathFigures.
    out.AzimuthDeg = RadToDeg2(PathFigures.HomeAzimuth);
    out.ElevationDeg = RadToDeg2(PathFigures.HomeElevation);
    // Hours come from degrees already rounded to 0.01, so 3.70 degrees gives 0.24667 h.
    out.RaHours = RadToDeg2(b.RightAscension) / 15;
    out.DecDeg = RadToDeg2(b.Declination);
    out.GhaDeg = RadToDeg2(b.GreenwichHourAngle);
    return true;
}

}  // namespace korvo
