// korvo-cli home-save / home-show: write a home data file from the command
// line (a new station, or a sample for the working folder) and read one back.
#include <cstdio>

#include "core/homedata.h"
#include "tools/cli/cli.h"

namespace korvo::cli {
namespace {

int RunHomeSave(Args& a) {
    const std::string path = a.Next("file name");
    StationOptions opts;
    std::string call = "N0CALL", location = "Home", clockMode = "U";
    int32_t summer = 0;
    while (!a.Empty()) {
        if (a.Take("--call")) call = a.Next("call sign");
        else if (a.Take("--clock")) {
            clockMode = a.Next("clock mode");
            if (clockMode != "U" && clockMode != "L") throw UsageError("clock must be U or L");
        } else if (a.Take("--summer")) {
            summer = a.NextInt("summer time");
            if (summer != 0 && summer != 1) throw UsageError("summer must be 0 or 1");
        }
        else if (a.Take("--location")) location = a.Next("location");
        else if (!opts.TakeOption(a)) throw UsageError("unknown option '" + a.Peek() + "'");
    }
    if (!opts.HomeGiven) throw UsageError("give the station with --home LAT LON ZONE");
    opts.Apply();
    HomeStation.CallSign = CutTo(call, 8);
    HomeStation.Location = CutTo(location, 15);
    HomeStation.ClockMode = clockMode;
    HomeStation.SummerTime = summer;
    SetSeasonText();
    // Settings a new station starts with: tracker in Demo, a half-degree
    // tracking window, a planner that asks for 5 degrees at both ends.
    Tracker.InterfaceType = 3;
    Tracker.TrackingWindow = 3;
    Tracker.DigitalTimer = 250;
    Tracker.PulseTimer = 100;
    Tracker.AnalogTimer = 250;
    Tracker.ClockTimer = 1000;
    Tracker.El_Delay = 2;
    Tracker.Az_Delay = 2;
    Tracker.ParkAz = 180;
    Tracker.ParkEl = 0;
    Tracker.CWStop = 360;
    Tracker.CCWStop = 0;
    Tracker.ElUpEndstop = 90;
    Tracker.ElDownEndStop = 0;
    Tracker.PulsePolarity = 1;
    SerialSettings.PortName = "COM1";
    PlannerSettings.PlanStepMinutes = 10;
    PlannerSettings.MinHomeElevation = 5;
    PlannerSettings.MinDxElevation = 5;
    PlannerSettings.MaxSpatialOffset = 45;
    HomeStation.BeamWidth = 12;
    std::string error;
    if (!WriteHomeDataRecord(path, RecordFromShared(), error)) {
        std::fprintf(stderr, "korvo-cli home-save: cannot write %s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    return 0;
}

int RunHomeShow(Args& a) {
    const std::string path = a.Next("file name");
    a.ExpectEnd();
    const HomeDataReadResult r = ReadHomeDataRecord(path);
    if (r.Status == HomeDataReadStatus::NotFound) throw UsageError("home data file not found: " + path);
    if (r.Status != HomeDataReadStatus::Ok)
        throw UsageError("cannot read home data file " + path + ": size " + std::to_string(r.Size));
    const HomeDataRecord& h = r.Record;
    std::printf("location=%s\ncall_sign=%s\n", h.Location.c_str(), h.CallSign.c_str());
    std::printf("latitude=%d %d %d %s\nlongitude=%d %d %d %s\n", h.LatDeg, h.LatMin, h.LatSec,
                h.LatHemisphere.c_str(), h.LonDeg, h.LonMin, h.LonSec, h.LonHemisphere.c_str());
    std::printf("utc_zone=%s\nsummer_time=%d\nclock_mode=%s\nband=%d\nmount=%d\n", Fixed(h.UtcZone, 1).c_str(),
                h.SummerTime, h.ClockMode.c_str(), h.BandIndex, h.MountType);
    std::printf("tx_period=%d\ntx_sequence=%d\nsequence_shown=%s\nbeam_width=%s\n", h.TxPeriod, h.TxSequence,
                h.SequenceShown.c_str(), Fixed(h.BeamWidth, 2).c_str());
    std::printf("interface_type=%d\nport=%s\n", h.InterfaceType, h.PortName.c_str());
    return 0;
}

const Register save({"home-save",
                     "home-save FILE --home LAT LON ZONE [--call CALL] [--location TEXT] [--clock U|L] [--summer 0|1] "
                     "[--band N] [--mount 1|2]",
                     RunHomeSave});
const Register show({"home-show", "home-show FILE", RunHomeShow});

}  // namespace
}  // namespace korvo::cli
