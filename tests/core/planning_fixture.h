// Stations and instants shared by the planning engine tests.
#pragma once

#include <cmath>

#include "core/ephemeris.h"
#include "core/skytable.h"
#include "core/state.h"
#include "core/timebase.h"

namespace planning_test {

using korvo::ext;

// Signed degrees into a station's whole degree, minute and second fields.
template <typename Station>
void SetFields(Station& s, ext lat, ext lon) {
    auto split = [](ext v, int32_t& d, int32_t& m, int32_t& sec) {
        v = std::fabs(v);
        d = static_cast<int32_t>(v);
        m = static_cast<int32_t>((v - d) * 60);
        sec = static_cast<int32_t>(std::lround(static_cast<double>(((v - d) * 60 - m) * 60)));
    };
    split(lat, s.LatDeg, s.LatMin, s.LatSec);
    split(lon, s.LonDeg, s.LonMin, s.LonSec);
    s.LatHemisphere = lat < 0 ? "S" : "N";
    s.LonHemisphere = lon < 0 ? "W" : "E";
}

// A home station at an exact position (degrees), 144 MHz, Az/El mount.
inline void SetHome(ext latDeg, ext lonDeg, ext zone = 0, int32_t summer = 0) {
    using namespace korvo;
    SetFields(HomeStation, latDeg, lonDeg);
    HomeStation.UtcZone = zone;
    HomeStation.SummerTime = summer;
    HomeStation.BandIndex = 2;
    HomeStation.MountType = 1;
    HomeStation.ClockMode = "U";
    HomeStation.CallSign = "VK3ZZZ";
    HomeStation.Location = "Melbourne";
    HomeLatitude = latDeg * RadPerDeg;
    HomeLongitude = lonDeg * RadPerDeg;
    SelectBand();
}

inline void SetDx(ext latDeg, ext lonDeg, ext zone = 0) {
    using namespace korvo;
    SetFields(DxStation, latDeg, lonDeg);
    DxStation.UtcZone = zone;
    DxStation.DxLatitude = latDeg * RadPerDeg;
    DxStation.DxLongitude = lonDeg * RadPerDeg;
    DxStation.DxSelected = true;
    DxStation.CallSign = "G3AAA";
    DxStation.Location = "London";
}

// Puts the instant (day number and UT hours) into the clock fields.
inline void SetInstant(ext dayNumber, ext ut, int32_t year) {
    using namespace korvo;
    ClockState.DayNumber = dayNumber;
    ClockState.UtHours = ut;
    YearSiderealBase(year, ClockState.YearDay0, ClockState.SiderealBase);
    ClockState.GstHours = GreenwichSiderealTime(dayNumber, ClockState.YearDay0, ClockState.SiderealBase, ut);
}

// The moon's equatorial position in BodyPosition for the instant.
inline void MoonAt(ext dayNumber, ext ut, int32_t year) {
    SetInstant(dayNumber, ut, year);
    korvo::MoonPosition();
    korvo::EclipticToEquatorial();
}

// The moon seen from a station: geocentric elevation, then the rest.
struct Seen {
    ext Elevation, Azimuth, Topo, Parallactic, RangeRate, Rho;
};
inline Seen SeeFrom(ext latRad, ext lonRad) {
    using namespace korvo;
    StationLatitude = latRad;
    StationLongitude = lonRad;
    HourAngleElevation();
    AzimuthOf();
    MoonDistance();
    MoonDoppler();
    ParallacticAngle();
    const TBodyPosition& b = BodyPosition;
    return {b.Elevation, b.Azimuth, b.TopoElevation, b.ParallacticAngle, b.RangeRate, b.MoonDistanceRatio};
}

// A sky table whose every cell tells where it is, so that a wrong lookup shows.
inline void FillSkyTable() {
    for (int x = 0; x < korvo::SkyColumns; ++x)
        for (int y = 0; y < korvo::SkyRows; ++y) korvo::SkyTable[x][y] = x * 1000 + y;
}

}  // namespace planning_test
