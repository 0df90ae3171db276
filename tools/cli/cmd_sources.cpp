// korvo-cli sources: every object of the tracking sources grid for one UTC
// instant, as CSV.
#include <cstdio>

#include "core/sourcefigures.h"
#include "core/timebase.h"
#include "tools/cli/cli.h"

namespace korvo::cli {
namespace {

int RunSources(Args& a) {
    StationOptions opts;
    std::optional<std::string> at;
    while (!a.Empty()) {
        if (a.Take("--at")) at = a.Next("instant");
        else if (!opts.TakeOption(a)) throw UsageError("unknown option '" + a.Peek() + "'");
    }
    opts.Apply();
    const InstantClock clock(at);
    // The clock is read after InstantClock is in place, so the figures below use the instant it
    // sets.
    ReadClockUtc();

    std::printf("code,name,azimuth_deg,elevation_deg,ra_hours,dec_deg,gha_deg,distance_km,distance_au,"
                "light_time_hours,echo_delay_s,path_loss_db,phase\n");
    // A code for which ComputeSourceFigures returns false is skipped, so the output may have fewer
    // rows than TrackableCodes.
    for (const int32_t code : TrackableCodes) {
        TSourceFigures f;
        if (!ComputeSourceFigures(code, f)) continue;
        std::printf("%d,%s,%s,%s,%s,%s,%s", code, TrackableName(code).c_str(), Fixed(f.AzimuthDeg, 2).c_str(),
                    Fixed(f.ElevationDeg, 2).c_str(), Fixed(f.RaHours, 6).c_str(), Fixed(f.DecDeg, 6).c_str(),
                    Fixed(f.GhaDeg, 2).c_str());
        // Only planets fill the six distance columns. Every other object gets six empty fields, so
        // each row keeps the header's 13 columns: 7 fixed plus 6.
        if (f.Planet) {
            const TPlanetPosition& p = f.PlanetFigures;
            std::printf(",%s,%s,%s,%s,%s,%s", Fixed(p.DistanceKm, 0).c_str(), Fixed(p.DistanceAu, 6).c_str(),
                        Fixed(p.LightTimeHours, 6).c_str(), Fixed(p.EchoDelay, 1).c_str(),
                        Fixed(p.PathLoss, 1).c_str(), Fixed(p.Phase, 4).c_str());
        } else {
            std::printf(",,,,,,");
        }
        std::printf("\n");
    }
    return 0;
}

const Register reg({"sources",
                    "sources [--at YYYY-MM-DDTHH:MM:SS] [--home-file FILE | --home LAT LON ZONE] [--band N|MHZ] "
                    "[--mount 1|2] [--ephemeris standard|precise]",
                    RunSources});

}  // namespace
}  // namespace korvo::cli
