// korvo-cli now: the live figures of the main window for one UTC instant.
#include <cmath>
#include <cstdio>

#include "core/emefigures.h"
#include "core/skytable.h"
#include "core/timebase.h"
#include "core/updatenow.h"
#include "tools/cli/cli.h"

namespace korvo::cli {
namespace {

int RunNow(Args& a) {
    StationOptions opts;
    std::optional<std::string> at, skyFile;
    while (!a.Empty()) {
        if (a.Take("--at")) at = a.Next("instant");
        else if (a.Take("--sky-file")) skyFile = a.Next("sky file");
        else if (a.Take("--tr")) ReceiverNoiseK = ReceiverNoiseOption(a);
        else if (!opts.TakeOption(a)) throw UsageError("unknown option '" + a.Peek() + "'");
    }
    opts.Apply();

    const InstantClock clock(at);

    // The main window shows the figures of the previous tick; two updates
    // give the same state for a clock that stands still.
    UpdateNow();
    UpdateNow();

    const TBodyPosition& b = BodyPosition;
    const TPathFigures& p = PathFigures;
    // The sky lookup reads the position as the main window stores it: hours
    // and degrees to two decimals.
    int32_t sky = 0;
    const bool skyRead = ReadSkyOption(skyFile);
    if (skyRead) {
        StoreSkyLookupPosition(b.RightAscension, SourceIndex == 1 ? p.DxDeclination : b.Declination);
        SkyTempLookup();
        sky = SkyTemperature;
    }

    auto deg = [](long double rad) { return Fixed(rad * DegPerRad, 9); };
    // The DX figures belong to a DX station: without --dx they are empty.
    const bool dx = opts.DxGiven;
    auto dxText = [dx](const std::string& text) { return dx ? text : std::string(); };
    const TClockState& c = ClockState;
    // The local times as the main window shows them, from the UTC of the tick.
    auto local = [&c](const char* name, long double zone, bool summer, bool shown = true) {
        if (!shown) {
            std::printf("%s=\n", name);
            return;
        }
        int32_t y = c.Year, mo = c.Month, d = c.Day, h = c.Hour, mi = c.Minute;
        ShiftToZone(y, mo, d, h, mi, zone, summer);
        std::printf("%s=%04d-%02d-%02dT%02d:%02d:%02d\n", name, y, mo, d, h, mi, static_cast<int>(c.Second));
    };
    std::printf("utc=%04u-%02u-%02uT%02u:%02u:%02u\n", c.Year, c.Month, c.Day, c.Hour, c.Minute, c.Second);
    local("home_local", HomeStation.UtcZone, HomeStation.SummerTime == 1);
    local("dx_local", DxStation.UtcZone, DxSummerTime(), dx);
    std::printf("gst_hours=%s\n", Fixed(ClockState.GstHours, 9).c_str());
    std::printf("day_number=%s\n", Fixed(ClockState.DayNumber, 0).c_str());
    std::printf("ra_hours=%s\n", Fixed(b.RightAscension * DegPerRad / 15, 9).c_str());
    std::printf("dec_deg=%s\n", deg(b.Declination).c_str());
    std::printf("gha_deg=%s\n", deg(b.GreenwichHourAngle).c_str());
    std::printf("home_az_deg=%s\n", deg(p.HomeAzimuth).c_str());
    std::printf("home_el_deg=%s\n", deg(p.HomeElevation).c_str());
    std::printf("dx_az_deg=%s\n", dxText(deg(p.DxAzimuth)).c_str());
    std::printf("dx_el_deg=%s\n", dxText(deg(p.DxElevation)).c_str());
    std::printf("home_range_rate=%s\n", Fixed(p.HomeRangeRate, 6).c_str());
    std::printf("dx_range_rate=%s\n", dxText(Fixed(p.DxRangeRate, 6)).c_str());
    std::printf("home_echo_doppler_hz=%s\n", Fixed(p.HomeEchoDoppler, 6).c_str());
    std::printf("dx_doppler_hz=%s\n", dxText(Fixed(p.DxDoppler, 6)).c_str());
    std::printf("home_parallactic_deg=%s\n", deg(p.HomeParallactic).c_str());
    std::printf("dx_parallactic_deg=%s\n", dxText(deg(p.DxParallactic)).c_str());
    std::printf("spatial_offset_deg=%s\n", dxText(Fixed(p.SpatialOffsetDeg, 2)).c_str());
    std::printf("moon_distance_ratio=%s\n", Fixed(b.MoonDistanceRatio, 9).c_str());
    std::printf("point_axis1_deg=%s\n", Fixed(p.PointAxis1Deg, 2).c_str());
    std::printf("point_axis2_deg=%s\n", Fixed(p.PointAxis2Deg, 2).c_str());
    std::printf("sky_temperature_k=%d\n", sky);
    std::printf("frequency_mhz=%s\n", Fixed(std::fabs(Frequency) / 1e6L, 0).c_str());
    // The band figures of the moon path; empty without a sky table or for
    // another source.
    const bool moon = SourceIndex == 1;
    const TEmeFigures e = EmeFigures(sky, p.HomeMoonDistanceKm, p.SpatialOffsetDeg);
    auto figure = [](bool shown, long double v) { return shown && std::isfinite(v) ? Fixed(v, 6) : std::string(); };
    std::printf("home_moon_distance_km=%s\n", figure(moon, p.HomeMoonDistanceKm).c_str());
    std::printf("receiver_noise_k=%s\n", PlainNumberText(ReceiverNoiseK).c_str());
    std::printf("sky_temperature_band_k=%s\n", figure(skyRead, e.SkyBandK).c_str());
    std::printf("dgrd_db=%s\n", figure(skyRead && moon, e.Dgrd).c_str());
    std::printf("mnr_db=%s\n", figure(moon && dx, e.Mnr).c_str());
    return 0;
}

const Register reg({"now",
                    "now [--at YYYY-MM-DDTHH:MM:SS] [--home-file FILE | --home LAT LON ZONE] [--dx LAT LON ZONE] "
                    "[--source N] [--band N|MHZ] [--mount 1|2] [--sky-file FILE] [--tr K] [--ephemeris standard|precise]",
                    RunNow});

}  // namespace
}  // namespace korvo::cli
