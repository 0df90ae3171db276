// korvo-cli home-save / home-show: write a home data file from the command
// line (a new station, or a sample for the working folder) and read one back.
#include <cstdio>
#include <filesystem>
#include <optional>

#include "core/appsettings.h"
#include "core/homedata.h"
#include "core/timebase.h"
#include "core/trackerranges.h"
#include "tools/cli/cli.h"

namespace korvo::cli {
namespace {

// The tracker part of a new home record: every value a record needs to
// track with, changed by the options below.
struct TrackerOptions {
    // The values a new record gets when no option overrides them; 3 is demo, as ParseInterface
    // numbers it.
    int32_t Interface = 3;  // Demo
    std::string Port = "COM1";
    int32_t PollMs = 250, ClockMs = 250, Window = 3;
    long double PulsesAz = 10, PulsesEl = 10;
    int32_t ParkAz = 180, ParkEl = 0, CcwStop = 0, CwStop = 360, DownStop = 0, UpStop = 90;
    int32_t AzDelay = 2, ElDelay = 2;
    long double Az0 = 0, Az5 = 360, El0 = 0, El5 = 90;
    // The motor guards, kept in the settings file beside FILE when given.
    std::optional<TMotorGuardSettings> Guards;

    bool Take(Args& a);
    void Check() const;
    void Apply() const;
};

// Same pattern as StationOptions::TakeOption. Paired flags read their values in order: --park 180
// 10 sets azimuth 180 and elevation 10.
bool TrackerOptions::Take(Args& a) {
    if (a.Take("--interface")) Interface = ParseInterface(a.Next("interface"));
    else if (a.Take("--port")) Port = a.Next("port name");
    else if (a.Take("--poll-ms")) PollMs = a.NextInt("poll interval");
    else if (a.Take("--clock-ms")) ClockMs = a.NextInt("cycle interval");
    else if (a.Take("--window")) Window = a.NextInt("tracking window");
    else if (a.Take("--pulses")) {
        PulsesAz = a.NextNumber("azimuth pulses per degree");
        PulsesEl = a.NextNumber("elevation pulses per degree");
    } else if (a.Take("--park")) {
        ParkAz = a.NextInt("park azimuth");
        ParkEl = a.NextInt("park elevation");
    } else if (a.Take("--az-stops")) {
        CcwStop = a.NextInt("CCW end stop");
        CwStop = a.NextInt("CW end stop");
    } else if (a.Take("--el-stops")) {
        DownStop = a.NextInt("down end stop");
        UpStop = a.NextInt("up end stop");
    } else if (a.Take("--delay")) {
        AzDelay = a.NextInt("azimuth inhibit delay");
        ElDelay = a.NextInt("elevation inhibit delay");
    } else if (a.Take("--stall")) {
        // The first of --stall or --max-run creates default guard settings and later flags fill in
        // their fields, so the settings file is written only when one of them is given.
        if (!Guards) Guards = TMotorGuardSettings{};
        Guards->StallSeconds = a.NextInt("stall time");
        Guards->StallDegrees = a.NextNumber("stall amount");
    } else if (a.Take("--max-run")) {
        if (!Guards) Guards = TMotorGuardSettings{};
        Guards->MaxRunSeconds = a.NextInt("maximum run time");
    } else if (a.Take("--analog-range")) {
        Az0 = a.NextNumber("azimuth at 0 V");
        Az5 = a.NextNumber("azimuth at +5 V");
        El0 = a.NextNumber("elevation at 0 V");
        El5 = a.NextNumber("elevation at +5 V");
    } else {
        return false;
    }
    return true;
}

// Checks in a fixed order and throws at the first failure, before anything is written to the
// shared state.
void TrackerOptions::Check() const {
    if (Port.empty() || Port.size() > 8) throw UsageError("port name must be 1 to 8 characters");
    // The ranges of a home record; a new station's timers must also run.
    if (PollMs < 1 || !TimerRange.Holds(PollMs)) throw UsageError("poll interval must be 1..10000 ms");
    if (ClockMs < 1 || !TimerRange.Holds(ClockMs)) throw UsageError("cycle interval must be 1..10000 ms");
    if (Window < 0 || Window > 5) throw UsageError("tracking window must be 0..5");
    if (!(PulsesAz > 0 && PulsesPerDegreeRange.Holds(PulsesAz) && PulsesEl > 0 && PulsesPerDegreeRange.Holds(PulsesEl)))
        throw UsageError("pulses per degree must be above 0 and at most 100000");
    if (!AzimuthTargetRange.Holds(ParkAz) || !ElevationTargetRange.Holds(ParkEl))
        throw UsageError("park azimuth must be 0..360 and park elevation 0..90");
    if (!AzimuthStopRange.Holds(CcwStop) || !AzimuthStopRange.Holds(CwStop))
        throw UsageError("end stop azimuths must be -180..540");
    if (!ElevationStopRange.Holds(DownStop) || !ElevationStopRange.Holds(UpStop))
        throw UsageError("end stop elevations must be -90..180");
    // The ranges alone allow a reversed pair; this requires CCW below CW and down below up, so the
    // defaults 0/360 and 0/90 pass while --az-stops 360 0 fails.
    if (CcwStop >= CwStop || DownStop >= UpStop) throw UsageError("each end stop pair must be low then high");
    if (!InhibitDelayRange.Holds(AzDelay) || !InhibitDelayRange.Holds(ElDelay))
        throw UsageError("inhibit delays must be 0..60 seconds");
    if (!AzimuthStopRange.Holds(Az0) || !AzimuthStopRange.Holds(Az5) || !ElevationStopRange.Holds(El0) ||
        !ElevationStopRange.Holds(El5))
        throw UsageError("the analog range azimuths must be -180..540 and elevations -90..180");
    // Equal endpoints would give 0 V and +5 V the same angle, so they are refused.
    if (Az0 == Az5 || El0 == El5) throw UsageError("the analog ranges must not be empty");
    if (Guards) {
        // A non-empty answer is the message to report.
        const std::string wrong = CheckMotorGuards(*Guards);
        if (!wrong.empty()) throw UsageError(wrong);
    }
}

// Copies the checked options into the shared tracker and serial settings before RunHomeSave builds
// the record from the shared state.
void TrackerOptions::Apply() const {
    TTrackerSettings& t = Tracker;
    t.InterfaceType = Interface;
    t.TrackingWindow = Window;
    t.TrackMode = 1;  // Exact
    // One poll interval fills all three interface timers, whichever interface is chosen.
    t.DigitalTimer = t.PulseTimer = t.AnalogTimer = PollMs;
    t.ClockTimer = ClockMs;
    t.PulseAz = PulsesAz;
    t.PulseEl = PulsesEl;
    t.Az_Delay = AzDelay;
    t.El_Delay = ElDelay;
    t.ParkAz = ParkAz;
    t.ParkEl = ParkEl;
    t.CWStop = CwStop;
    t.CCWStop = CcwStop;
    t.ElUpEndstop = UpStop;
    t.ElDownEndStop = DownStop;
    t.Az0Set = Az0;
    t.Az5 = Az5;
    t.El0Set = El0;
    t.El5 = El5;
    t.PulsePolarity = 1;
    SerialSettings.PortName = Port;
}

// Order: parse every option, check the tracker, Apply the station (which resets shared state),
// then set the name, clock and tracker fields, so the reset cannot wipe them.
int RunHomeSave(Args& a) {
    const std::string path = a.Next("file name");
    StationOptions opts;
    TrackerOptions tracker;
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
        else if (!tracker.Take(a) && !opts.TakeOption(a)) throw UsageError("unknown option '" + a.Peek() + "'");
    }
    // A position is required; giving --home-file with it fails in Apply.
    if (!opts.HomeGiven) throw UsageError("give the station with --home LAT LON ZONE");
    tracker.Check();
    opts.Apply();
    HomeStation.CallSign = CutTo(call, 8);
    HomeStation.Location = CutTo(location, 15);
    HomeStation.ClockMode = clockMode;
    HomeStation.SummerTime = summer;
    // Apply derived the season text from the reset summer value, so it is computed again now that
    // SummerTime is set.
    SetSeasonText();
    // Settings a new station starts with: the tracker as given (Demo unless
    // chosen), a planner that asks for 5 degrees at both ends.
    tracker.Apply();
    PlannerSettings.PlanStepMinutes = 10;
    PlannerSettings.MinHomeElevation = 5;
    PlannerSettings.MinDxElevation = 5;
    PlannerSettings.MaxSpatialOffset = 45;
    HomeStation.BeamWidth = 12;
    // The loader's own check: a file written here always loads.
    const HomeDataRecord record = RecordFromShared();
    if (const std::string bad = ImpossibleHomeField(record); !bad.empty())
        throw UsageError("the home record would hold an impossible " + bad);
    std::string error;
    // A write failure prints its own line and returns 1 instead of throwing, so it is not reported
    // as a usage error.
    if (!WriteHomeDataRecord(path, record, error)) {
        std::fprintf(stderr, "korvo-cli home-save: cannot write %s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    if (tracker.Guards) {
        // Into the settings file of FILE's folder, its other keys kept.
        const std::filesystem::path home(path);
        // A bare file name has no parent path, so the working folder "." is used.
        const std::string settings =
            ((home.has_parent_path() ? home.parent_path() : std::filesystem::path(".")) / AppSettingsFileName).string();
        // Loaded first so its other keys are written back unchanged.
        LoadAppSettings(settings);
        MotorGuards = *tracker.Guards;
        // The home file is already written when this save fails; the command still exits 1.
        if (!SaveAppSettings(settings)) return 1;
    }
    return 0;
}

// Prints key=value lines; NotFound has its own message and any other failure reports the file's
// size.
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
    // The zone goes through ZoneText, and the beam width and pulse counts through Fixed, so a
    // negative zero never prints with a sign.
    std::printf("utc_zone=%s\nsummer_time=%d\nclock_mode=%s\nband=%d\nmount=%d\n", ZoneText(h.UtcZone).c_str(),
                h.SummerTime, h.ClockMode.c_str(), h.BandIndex, h.MountType);
    std::printf("tx_period=%d\ntx_sequence=%d\nsequence_shown=%s\nbeam_width=%s\n", h.TxPeriod, h.TxSequence,
                h.SequenceShown.c_str(), Fixed(h.BeamWidth, 2).c_str());
    std::printf("interface_type=%d\nport=%s\n", h.InterfaceType, h.PortName.c_str());
    // poll_ms lists the digital, pulse and analog timers in that order.
    std::printf("tracking_window=%d\npulses_az=%s\npulses_el=%s\npoll_ms=%d %d %d\nclock_ms=%d\n", h.TrackingWindow,
                Fixed(h.PulseAz, 1).c_str(), Fixed(h.PulseEl, 1).c_str(), h.DigitalTimer, h.PulseTimer, h.AnalogTimer,
                h.ClockTimer);
    // Each stop pair prints low then high, the order --az-stops and --el-stops take in home-save.
    std::printf("park=%d %d\naz_stops=%d %d\nel_stops=%d %d\n", h.ParkAz, h.ParkEl, h.CCWStop, h.CWStop,
                h.ElDownEndStop, h.ElUpEndstop);
    return 0;
}

const Register save({"home-save",
                     "home-save FILE --home LAT LON ZONE [--call CALL] [--location TEXT] [--clock U|L] [--summer 0|1]\n"
                     "      [--band N|MHZ] [--mount 1|2]\n"
                     "      [--interface digital|analog|pulse|demo] [--port NAME] [--poll-ms MS] [--clock-ms MS]\n"
                     "      [--window 0..5] [--pulses AZ EL] [--park AZ EL] [--az-stops CCW CW] [--el-stops DOWN UP]\n"
                     "      [--delay AZ_S EL_S] [--analog-range AZ0 AZ5 EL0 EL5]\n"
                     "      [--stall SECONDS DEGREES] [--max-run SECONDS]",
                     RunHomeSave});
const Register show({"home-show", "home-show FILE", RunHomeShow});

}  // namespace
}  // namespace korvo::cli
