// The horizon mask on the sky map: each drawn point, read back through the
// map's own inverse and the ephemeris, lies where the mask is.
#include <gtest/gtest.h>

#include <cmath>

#include "core/ephemeris.h"
#include "core/horizonmask.h"
#include "core/state.h"
#include "sky/skymap.h"
#include "widgets/qapp_main.h"

namespace korvo {
namespace {

TEST(SkyMask, DrawnPointsLieOnTheMaskSeenFromHome) {
    THorizonMask mask;
    ASSERT_EQ(ParseHorizonMask("0 10\n90 30\n180 5\n270 20\n", "mask", mask), "");
    const ext lat = 52 * RadPerDeg, lon = 5 * RadPerDeg, gst = 3.5L;
    const auto lines = MaskOnMap(mask, lat, lon, gst);
    ASSERT_FALSE(lines.empty());
    std::size_t points = 0;
    int az = 0;
    for (const TMapLine& line : lines) {
        for (const auto& [x, y] : line) {
            EXPECT_GE(x, 24);
            EXPECT_LE(x, 774);
            EXPECT_GE(y, 0);
            EXPECT_LE(y, 518);
            // Back from the pixel to the sky, and on to azimuth and elevation.
            BodyPosition.RightAscension = PointerRaDeg(x) * RadPerDeg;
            BodyPosition.Declination = PointerDecDeg(y) * RadPerDeg;
            ClockState.GstHours = gst;
            StationLatitude = lat;
            StationLongitude = lon;
            HourAngleElevation();
            AzimuthOf();
            const double el = double(BodyPosition.Elevation * DegPerRad);
            double dAz = double(BodyPosition.Azimuth * DegPerRad) - az;
            dAz = std::remainder(dAz, 360.0);
            EXPECT_NEAR(el, double(mask.At(az)), 0.8) << "azimuth " << az;
            EXPECT_NEAR(dAz * std::cos(el * M_PI / 180), 0, 0.8) << "azimuth " << az;
            ++az;
            ++points;
        }
    }
    EXPECT_EQ(points, 361u) << "one point a degree of azimuth, 0 to 360";
    EXPECT_TRUE(MaskOnMap(THorizonMask(), lat, lon, gst).empty());
}

}  // namespace
}  // namespace korvo
