// The motor guards and the rules that keep a motor from reversing early,
// checked on the guard alone and through the drive and decisions with a fake
// port: a stall, a wrong-way motor, a run too long, the inhibit after every
// kind of stop, one changed digit in a reply, and an overlapping rotator's
// stops beyond the circle.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "core/appsettings.h"
#include "core/services.h"
#include "fakeport.h"
#include "tracking/autotracker.h"
#include "tracking/motorguard.h"

namespace korvo {
namespace {

using test::FakePort;
using Bytes = std::vector<uint8_t>;

// ---------------------------------------------------------------- the guard

struct GuardCase {
    const char* name;
    int dir;               // commanded way
    double degPerS;        // what the reading does meanwhile
    double resolution;
    bool readingsCome;     // false: the box fell silent (the watchdog's case)
    int maxRun;            // seconds
    std::optional<GuardTrip> trip;
    int atLeastMs, atMostMs;  // when it trips
    const char* text;
};

class GuardTable : public ::testing::TestWithParam<GuardCase> {};

TEST_P(GuardTable, TripsOnlyOnItsFaultAndInTime) {
    const GuardCase& c = GetParam();
    MotorGuard guard;
    TMotorGuardSettings settings;
    settings.MaxRunSeconds = c.maxRun;
    std::optional<GuardFault> fault;
    uint64_t at = 0, readingAt = 0;
    ext position = 100;
    GuardAxisView rest{0, 30, 0.1L};
    guard.Check(0, 0, {0, position, c.resolution}, rest, settings);
    for (uint64_t t = 0; t <= 200000 && !fault; t += 250) {
        if (c.readingsCome) {
            position = 100 + c.dir * c.degPerS * double(t) / 1000;
            // An Analog box's reading jitters by one step.
            if (c.resolution > 1 && (t / 250) % 2) position -= c.dir * c.resolution;
            readingAt = t;
        }
        fault = guard.Check(t, readingAt, {c.dir, position, c.resolution}, rest, settings);
        at = t;
    }
    if (!c.trip) {
        EXPECT_FALSE(fault) << fault->Text;
        return;
    }
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->Trip, *c.trip);
    EXPECT_TRUE(fault->Azimuth);
    EXPECT_GE(at, uint64_t(c.atLeastMs));
    EXPECT_LE(at, uint64_t(c.atMostMs));
    EXPECT_EQ(fault->Text.substr(0, std::string(c.text).size()), c.text) << fault->Text;
}

INSTANTIATE_TEST_SUITE_P(
    Motion, GuardTable,
    ::testing::Values(
        GuardCase{"Turning", 1, 2, 0.1, true, 3600, std::nullopt, 0, 0, ""},
        GuardCase{"Frozen", 1, 0, 0.1, true, 120, GuardTrip::Stall, 2000, 2000, "azimuth stalled"},
        GuardCase{"CreepingOn", 1, 0.05, 0.1, true, 120, GuardTrip::Stall, 2000, 2000, "azimuth stalled"},
        GuardCase{"CreepingBack", 1, -0.05, 0.1, true, 120, GuardTrip::Stall, 2000, 2000, "azimuth stalled"},
        GuardCase{"WrongWay", -1, -2, 0.1, true, 120, GuardTrip::WrongWay, 500, 500,
                  "azimuth moves the wrong way: check the CW/CCW wiring"},
        GuardCase{"RunsTooLong", 1, 2, 0.1, true, 30, GuardTrip::RunTooLong, 30000, 30000, "azimuth motor ran 30 s"},
        // Silence is the reply watchdog's to report, not a stall.
        GuardCase{"SilentBox", 1, 2, 0.1, false, 3600, std::nullopt, 0, 0, ""},
        // An Analog box's one-step jitter is neither motion nor the wrong way.
        GuardCase{"AnalogJitter", 1, 2, 1.41, true, 3600, std::nullopt, 0, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Guard, ElevationWrongWayNamesItsWiring) {
    MotorGuard guard;
    const TMotorGuardSettings settings;
    guard.Check(0, 0, {}, {1, 30, 0.1L}, settings);
    const auto fault = guard.Check(1000, 1000, {}, {1, 28.5L, 0.1L}, settings);
    ASSERT_TRUE(fault);
    EXPECT_FALSE(fault->Azimuth);
    EXPECT_EQ(fault->Text, "elevation moves the wrong way: check the UP/DOWN wiring");
}

// The guard's settings live in the settings file only when they differ from
// the defaults, and a value out of range is refused like every other setting.
TEST(GuardSettings, KeptOnlyWhenChangedAndRangeChecked) {
    SetMessageService(nullptr);
    const auto dir = std::filesystem::temp_directory_path() / ("korvo-guards-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "KORVOSettings.ini").string();
    RecordingMessageService messages;
    SetMessageService(&messages);
    MotorGuards = TMotorGuardSettings{};
    ASSERT_TRUE(SaveAppSettings(file));
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("Guard"), std::string::npos) << text;
    MotorGuards = {5, 2.5L, 300};
    ASSERT_TRUE(SaveAppSettings(file));
    MotorGuards = TMotorGuardSettings{};
    EXPECT_TRUE(LoadMotorGuards(file));
    EXPECT_EQ(MotorGuards, (TMotorGuardSettings{5, 2.5L, 300}));
    struct Case {
        const char* line;
        bool good;
    } cases[] = {{"GuardStallSeconds=60", true},   {"GuardStallSeconds=0", false},  {"GuardStallDegrees=0.1", false},
                 {"GuardStallDegrees=20", true},   {"GuardMaxRunSeconds=9", false}, {"GuardMaxRunSeconds=3600", true},
                 {"GuardMaxRunSeconds=x", false}, {"GuardStallDegrees=nan", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::ofstream(file) << c.line << "\n";
        messages.log.clear();
        EXPECT_EQ(LoadMotorGuards(file), c.good);
        EXPECT_EQ(messages.log.empty(), c.good);
        if (!c.good) EXPECT_EQ(MotorGuards, TMotorGuardSettings{});
        EXPECT_TRUE(CheckMotorGuards(MotorGuards).empty());
    }
    std::filesystem::remove_all(dir);
    MotorGuards = TMotorGuardSettings{};
    SetMessageService(nullptr);
}

// ------------------------------------------------- the drive and decisions

class DriveRig : public ::testing::Test {
public:  // the stop paths of the table reach into the rig
    void SetUp() override {
        SetMessageService(&messages);
        settings.PulseAz = settings.PulseEl = 100;
        settings.TrackMode = 1;
        settings.InterfaceType = int32_t(InterfaceKind::Digital);
        settings.DigitalTimer = 250;
        settings.ClockTimer = 250;
        settings.CWStop = 1000;
        settings.CCWStop = -1000;
        settings.ElUpEndstop = 1000;
        settings.ElDownEndStop = -1000;
        settings.Az_Delay = settings.El_Delay = 2;
        home.LatHemisphere = "N";
        drive.AttachPort(&port);
        tracker.ChooseTrackingWindow(3);
    }
    void TearDown() override { SetMessageService(nullptr); }

    void Antenna(ext az, ext el) {
        work.AzPosition = az * 100;
        work.ElPosition = el * 100;
        drive.RefreshReadouts();
    }
    static uint8_t Packed(int high, int low) { return uint8_t(high << 4 | low); }
    // The Digital reply bytes of a position (tenths of a degree).
    static Bytes Reply(int azTenths, int elTenths) {
        return {Packed(azTenths / 10 % 10, azTenths / 100 % 10), Packed(azTenths / 1000, azTenths % 10),
                Packed(elTenths / 10 % 10, elTenths / 100), Packed(0, elTenths % 10)};
    }
    // One poll 250 ms after the last: the reply to the request before it.
    void Poll(const Bytes& reply) {
        now += 250;
        drive.PollPosition();
        port.replies.push_back(reply);
        drive.PollPosition();
    }
    bool Has(uint8_t b) const {
        const Bytes all = port.Bytes();
        return std::find(all.begin(), all.end(), b) != all.end();
    }

    TRotatorState state;
    TTrackerSettings settings;
    TTrackerWork work;
    THomeStation home;
    FakePort port;
    RecordingMessageService messages;
    uint64_t now = 5000;
    RotatorDrive drive{state, settings, work, home, [this] { return now; }};
    AutoTracker tracker{drive, [this] { return now; }};
};

// Whatever stops a motor, the axis is held for its inhibit: a run the other
// way is refused until the delay is over, by the decisions and by a direct
// command alike.
TEST_F(DriveRig, EveryStopStartsTheInhibitAndNoReversalComesSooner) {
    struct Case {
        const char* name;
        std::function<void(DriveRig&)> stop;
    } cases[] = {
        {"auto off", [](DriveRig& r) { r.tracker.AutoClick(); }},
        {"stop motors", [](DriveRig& r) { r.tracker.StopMotorsClick(); }},
        {"a key", [](DriveRig& r) { r.tracker.KeyStop(); }},
        {"the arrows",
         [](DriveRig& r) {
             r.tracker.CCWClick();
             r.tracker.UpArrowClick();
         }},
        {"the reply watchdog",
         [](DriveRig& r) {
             for (int i = 0; i < 10 && !r.drive.Silent(); ++i) {
                 r.now += 250;
                 r.drive.PollPosition();
             }
             ASSERT_TRUE(r.drive.Silent());
             r.port.replies.push_back(Reply(1000, 300));  // the box answers again
             r.drive.PollPosition();
             r.port.replies.push_back(Reply(1000, 300));
             r.drive.PollPosition();
             r.drive.PollPosition();
             r.port.replies.push_back(Reply(1000, 300));
             r.drive.PollPosition();
         }},
        {"an end stop on the other axis",
         [](DriveRig& r) {
             r.settings.ElUpEndstop = 31;
             r.Antenna(100, 31);
             r.tracker.CheckEndStops();
         }},
        {"a lost device", [](DriveRig& r) { r.drive.PortFailed("gone"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state = TRotatorState{};
        settings.ElUpEndstop = 1000;
        port.open = true;
        Poll(Reply(1000, 300));
        Poll(Reply(1000, 300));
        Antenna(100, 30);
        // Azimuth and elevation run on a track.
        tracker.SetSource(90, 40);
        tracker.AutoClick();
        tracker.TrackStep();
        ASSERT_TRUE(state.AzRunCCW);
        ASSERT_TRUE(state.ElRunUp);
        c.stop(*this);
        if (!port.open) port.Reopen();
        ASSERT_FALSE(drive.AzRunning());
        EXPECT_TRUE(state.AzInhibitActive);
        port.writes.clear();
        // The source is now the other way: a reversal is wanted.
        tracker.SetSource(110, 20);
        state.AutoTrackOn = true;
        state.ReadingsStale = false;
        for (int i = 0; i < 7; ++i) {  // 1.75 s of readings at rest
            Poll(Reply(1000, 300));
            tracker.TrackStep();
        }
        drive.AzRunCWCommand();
        drive.ElRunDownCommand();
        EXPECT_FALSE(Has(0x09)) << "azimuth reversed within the inhibit";
        EXPECT_FALSE(Has(0x11)) << "elevation reversed within the inhibit";
        Poll(Reply(1000, 300));
        Antenna(100, 30);
        tracker.TrackStep();
        EXPECT_TRUE(Has(0x09));
        EXPECT_TRUE(Has(0x11));
        tracker.StopMotorsClick();
        now += 5000;
        tracker.UpdateInhibits();
    }
}

// A box reported silent runs no motor, from the decisions or an arrow.
TEST_F(DriveRig, NoRunCommandReachesABoxReportedSilent) {
    Poll(Reply(1000, 300));
    Poll(Reply(1000, 300));
    drive.AzRunCWCommand();
    for (int i = 0; i < 10 && !drive.Silent(); ++i) {
        now += 250;
        drive.PollPosition();
    }
    ASSERT_TRUE(drive.Silent());
    now += 10000;
    tracker.UpdateInhibits();
    port.writes.clear();
    messages.log.clear();
    tracker.CWClick();
    tracker.UpArrowClick();
    drive.AzRunCCWCommand();
    for (uint8_t run : {0x09, 0x0A, 0x11, 0x12}) EXPECT_FALSE(Has(run)) << int(run);
    ASSERT_EQ(messages.log.size(), 2u);
    EXPECT_EQ(messages.log[0].text, kSilentRefusedText);
    EXPECT_FALSE(drive.AnyMotorOn());
}

// One changed digit of a Digital reply (a whole degree in the units, ten in
// the tens) never moves the readout; the next good reply is used.
TEST_F(DriveRig, OneChangedDigitDoesNotMoveTheReadout) {
    struct Case {
        const char* name;
        int bad;        // the garbled azimuth, tenths
        bool running;
    } cases[] = {{"units, at rest", 1010, false}, {"tens, at rest", 1100, false}, {"tenths, at rest", 1005, false},
                 {"units, running", 1010, true},  {"hundreds, running", 2000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Poll(Reply(1000, 300));
        Poll(Reply(1000, 300));
        Poll(Reply(1000, 300));
        ASSERT_EQ(work.AzPosition, 10000);
        if (c.running) drive.AzRunCCWCommand();
        Poll(Reply(c.bad, 300));
        EXPECT_EQ(work.AzPosition, 10000);
        Poll(Reply(1000, 300));
        EXPECT_EQ(work.AzPosition, 10000);
        EXPECT_GT(drive.Readings(), 0u);
        drive.StopAllCommand();
        now += 10000;
        tracker.UpdateInhibits();
    }
    // A real move, read twice, is followed.
    Poll(Reply(1200, 300));
    Poll(Reply(1200, 300));
    EXPECT_EQ(work.AzPosition, 12000);
}

// An overlapping rotator (-90..450) takes the shorter way inside its stops
// (across north when that is shorter), and meets a stop beyond the circle
// whichever way its reading crosses it.
TEST_F(DriveRig, StopsBeyondTheCircleAreUsedAndMet) {
    settings.CCWStop = -90;
    settings.CWStop = 450;
    struct Case {
        ext antenna, source;
        uint8_t run;
    } cases[] = {{357, 3, 0x09}, {3, 357, 0x0A}, {100, 270, 0x09}, {200, 30, 0x0A}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << double(c.antenna) << " to " << double(c.source));
        tracker.StopMotorsClick();
        now += 5000;
        tracker.UpdateInhibits();
        drive.ResetTravel();
        Antenna(c.antenna, 30);
        port.writes.clear();
        tracker.SetSource(c.source, 30);
        state.AutoTrackOn = true;
        tracker.TrackStep();
        EXPECT_EQ(port.Bytes(), (Bytes{c.run}));
    }
    // CW through north past 360 to the stop at 450 (89.9 then 90.1 read).
    tracker.StopMotorsClick();
    now += 5000;
    tracker.UpdateInhibits();
    drive.ResetTravel();
    Antenna(350, 30);
    tracker.CheckEndStops();
    drive.AzRunCWCommand();
    for (ext az : {359.9L, 0.5L, 45.0L, 89.9L}) {
        Antenna(az, 30);
        tracker.CheckEndStops();
        ASSERT_TRUE(drive.AzRunning()) << double(az);
    }
    Antenna(90.1L, 30);
    tracker.CheckEndStops();
    EXPECT_FALSE(drive.AzRunning());
    EXPECT_TRUE(state.CWEndStopRed);
    // Commanded CW, turning CCW (wired the wrong way): the CCW stop at -90.
    tracker.StopMotorsClick();
    now += 5000;
    tracker.UpdateInhibits();
    drive.ResetTravel();
    Antenna(5, 30);
    tracker.CheckEndStops();
    drive.AzRunCWCommand();
    Antenna(300, 30);  // -60 along the travel
    tracker.CheckEndStops();
    Antenna(270.5L, 30);
    tracker.CheckEndStops();
    EXPECT_TRUE(drive.AzRunning());
    Antenna(269.8L, 30);
    tracker.CheckEndStops();
    EXPECT_FALSE(drive.AzRunning());
    EXPECT_TRUE(state.CCWEndStopRed);
}

// A resting axis whose motor runs on starts only when the start lands
// inside the window, and waits for a source that comes towards it.
TEST(StartRule, WaitsRatherThanReverses) {
    struct Case {
        const char* name;
        ext toGo, minTravel;
        int sourceWay;
        bool start;
    } cases[] = {
        {"inside the window", 0.5L, 0, 0, false},
        {"outside, no run-on", 0.6L, 0, 0, true},
        {"a start would overshoot beyond the window", 1.2L, 2.5L, 0, false},
        {"a start lands inside", 2.0L, 2.5L, 0, true},
        {"ahead of a source that comes", -2.0L, 2.5L, 1, false},
        {"behind a source that goes", 2.0L, 2.5L, 1, true},
        {"far ahead of a source that comes", -3.1L, 2.5L, 1, true},
    };
    for (const auto& c : cases) EXPECT_EQ(StartWanted(c.toGo, 0.5L, 0.05L, c.minTravel, c.sourceWay), c.start) << c.name;
}

}  // namespace
}  // namespace korvo
