// The drive decisions of the auto-track cycle, checked by the bytes that reach
// a fake port and by the flags and marks they leave behind.
#include <gtest/gtest.h>

#include "core/services.h"
#include "fakeport.h"
#include "tracking/autotracker.h"

namespace korvo {
namespace {

using test::FakePort;
using Bytes = std::vector<uint8_t>;

// Fixture that holds every record and the fake port as members, so each test starts from the same
// settings: Digital interface, Exact mode and a window of +-0.5. Drive and tracker read the clock
// through lambdas over now, so a test advances time by adding milliseconds to it. They are
// declared last because they are built on the members above, which are initialised first.
class TrackRig : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageService(&messages);
        settings.PulseAz = settings.PulseEl = 100;  // margin 0, no raised window
        settings.TrackMode = 1;                     // Exact
        settings.InterfaceType = int32_t(InterfaceKind::Digital);
        // The stops at +-1000 degrees lie beyond the positions the tests use, so no end stop is
        // met unless a test moves them.
        settings.CWStop = 1000;
        settings.CCWStop = -1000;
        settings.ElUpEndstop = 1000;
        settings.ElDownEndStop = -1000;
        home.LatHemisphere = "N";
        drive.AttachPort(&port);
        tracker.ChooseTrackingWindow(3);  // +-0.5
    }
    // The service is a member of the fixture, so it is unset before the fixture goes away.
    void TearDown() override { SetMessageService(nullptr); }

    // Takes degrees and stores hundredths, as the position fields hold them: 100.4 becomes 10040.
    // The drive then refreshes its readouts.
    void Antenna(ext az, ext el) {
        work.AzPosition = az * 100;
        work.ElPosition = el * 100;
        drive.RefreshReadouts();
    }
    // Auto tracking on, source where given.
    void Track(ext az, ext el) {
        tracker.SetSource(az, el);
        // AutoClick toggles, so it is only pressed when tracking is off. A second Track in the
        // same test just moves the source.
        if (!state.AutoTrackOn) tracker.AutoClick();
    }
    Bytes Sent() const { return port.Bytes(); }

    TRotatorState state;
    TTrackerSettings settings;
    TTrackerWork work;
    THomeStation home;
    FakePort port;
    RecordingMessageService messages;
    uint64_t now = 5000;
    // The drive starts the inhibit on every stop: it reads the same clock.
    RotatorDrive drive{state, settings, work, home, [this] { return now; }};
    AutoTracker tracker{drive, [this] { return now; }};
};

TEST_F(TrackRig, RestingAxisStartsOutsideTheWindowAndStopsOnlyOnTheAim) {
    Antenna(100, 30);
    Track(100.4L, 30.4L);
    tracker.TrackStep();
    EXPECT_TRUE(Sent().empty()) << "0.4 inside +-0.5 must not move";

    tracker.SetSource(100.6L, 30);
    tracker.TrackStep();
    // 0.6 lies outside +-0.5, so the run starts. 0x09 is the CW run, as the arrow-button cases
    // show.
    EXPECT_EQ(Sent(), (Bytes{0x09}));
    EXPECT_EQ(state.AzDeadBand, 0);  // moving: no dead band
    EXPECT_TRUE(state.AzMoving);

    Antenna(100.5L, 30);  // inside the old window, but the axis now runs to the aim
    tracker.TrackStep();
    EXPECT_EQ(Sent(), (Bytes{0x09}));
    Antenna(100.6L, 30);
    tracker.TrackStep();
    // At the aim the axis stops and the dead band is armed again with the half-window 0.5, so the
    // next start needs the source to leave +-0.5 again.
    EXPECT_EQ(Sent(), (Bytes{0x09, 0x08}));
    EXPECT_FALSE(state.AzRunCW);
    EXPECT_EQ(state.AzDeadBand, 0.5L);
    EXPECT_FALSE(state.AzMoving);
}

TEST_F(TrackRig, ElevationHasTheSameHysteresis) {
    Antenna(100, 30);
    Track(100, 29.3L);
    tracker.TrackStep();
    // From 30 to 29.3 is 0.7 down, outside the window, so elevation runs down. At 29.6 it is
    // within 0.5 of the aim but keeps running until the reading reaches 29.3.
    EXPECT_EQ(Sent(), (Bytes{0x11}));
    Antenna(100, 29.6L);
    tracker.TrackStep();
    EXPECT_EQ(Sent(), (Bytes{0x11}));
    Antenna(100, 29.3L);
    tracker.TrackStep();
    EXPECT_EQ(Sent(), (Bytes{0x11, 0x10}));
    EXPECT_EQ(state.ElDeadBand, 0.5L);
}

TEST_F(TrackRig, CoarsePulseSystemsRaiseTheWindowButNeverLowerIt) {
    // Each row gives the pulse settings per axis, the window index chosen, the index the step must
    // leave and the margins it must derive. In row {5, 200, 0, 2, 0.1, 0}, the chosen 0 is raised
    // to 2 with an azimuth margin of 0.1. In row {1, 200, 5, 5}, the chosen 5 is already wider
    // than the pulses require and is kept.
    struct Case {
        ext pulseAz, pulseEl;
        int32_t chosen, expected;
        ext azMargin, elMargin;
    } cases[] = {
        {5, 200, 0, 2, 0.1L, 0},       {150, 150, 0, 0, 0, 0},    {50, 200, 0, 1, 0.05L, 0},
        {200, 2, 0, 3, 0, 0.1L},       {1, 200, 0, 4, 0.1L, 0},   {0.5L, 200, 3, 4, 0.1L, 0},
        {1, 200, 5, 5, 0.1L, 0},       {200, 5, 5, 5, 0, 0.1L},   {200, 5, 1, 2, 0, 0.1L},
    };
    settings.InterfaceType = int32_t(InterfaceKind::Pulse);  // margins from the pulses alone
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << double(c.pulseAz) << "/" << double(c.pulseEl) << " from " << c.chosen);
        settings.PulseAz = c.pulseAz;
        settings.PulseEl = c.pulseEl;
        tracker.ChooseTrackingWindow(c.chosen);
        // One step is enough to raise the window, set its width and arm the azimuth dead band
        // again with that width.
        tracker.TrackStep();
        EXPECT_EQ(settings.TrackingWindow, c.expected);
        EXPECT_EQ(work.WindowWidth, WindowWidthFor(c.expected));
        EXPECT_EQ(state.AzDeadBand, WindowWidthFor(c.expected));  // re-armed with the raised width
        EXPECT_EQ(state.AzMargin, c.azMargin);
        EXPECT_EQ(state.ElMargin, c.elMargin);
    }
}

TEST_F(TrackRig, TrackModeAimsAheadExactOrBehindByTheWindow) {
    tracker.ChooseTrackingWindow(4);  // 1.0
    // With a window of 1.0 and the source at 200/40, mode 0 aims a window ahead at 201/41, mode 1
    // at the source, and mode 2 a window behind at 199/39.
    struct Case {
        int32_t mode;
        ext az, el;
    } cases[] = {{0, 201, 41}, {1, 200, 40}, {2, 199, 39}};
    Antenna(200, 40);
    for (const auto& c : cases) {
        tracker.ChooseTrackMode(c.mode);
        Track(200, 40);
        tracker.TrackStep();
        EXPECT_EQ(state.TargetAz, c.az) << c.mode;
        EXPECT_EQ(state.TargetEl, c.el) << c.mode;
    }
}

TEST_F(TrackRig, NorthernStationSendsEachRunOnceAndNeverCrossesNorth) {
    Antenna(120, 30);
    Track(110, 30);
    // Five steps with the same aim send the CCW run once; the later steps find the run already on
    // and write nothing.
    for (int i = 0; i < 5; ++i) tracker.TrackStep();
    EXPECT_EQ(Sent(), (Bytes{0x0A}));
    EXPECT_TRUE(state.AzRunCCW);

    port.writes.clear();
    tracker.StopMotorsClick();
    // The stop bytes that StopMotorsClick wrote are cleared, so only the next run is compared.
    port.writes.clear();
    Antenna(1, 30);
    Track(359, 30);
    tracker.TrackStep();
    EXPECT_EQ(Sent(), (Bytes{0x09})) << "from 1 to 359 the way is clockwise through south";
}

TEST_F(TrackRig, SouthernStationTravelsThroughNorthWithTheCutAtSouth) {
    // With the cut at south, every case reaches the source through north. For example, an antenna
    // at 270 with the source at 90 runs CW through 360, while an antenna at 135 runs CCW straight
    // back to 90.
    home.LatHemisphere = "S";
    struct Case {
        const char* name;
        ext antenna, source;
        Bytes sent;
    } cases[] = {
        {"source east, antenna west", 270, 90, {0x09}},
        {"source east, antenna east below", 45, 90, {0x09}},
        {"source east, antenna east above", 135, 90, {0x0A}},
        {"source west, antenna west below", 200, 270, {0x09}},
        {"source west, antenna west above", 300, 270, {0x0A}},
        {"source west, antenna east", 90, 270, {0x0A}},
        // On the cut or at north the way is still known: never across south.
        {"source at south", 90, 180, {0x09}},
        {"source at north", 90, 0, {0x0A}},
        {"antenna at south, source east", 180, 90, {0x0A}},
        {"antenna at south, source west", 180, 270, {0x09}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from stopped motors and an empty write log, so its bytes stand alone.
        tracker.StopMotorsClick();
        port.writes.clear();
        Antenna(c.antenna, 30);
        Track(c.source, 30);
        tracker.TrackStep();
        EXPECT_EQ(Sent(), c.sent);
    }
}

TEST_F(TrackRig, ElevationEndStopStopsTheMotorEndsAutoAndInhibits) {
    settings.ElUpEndstop = 80;
    // El_Delay 2 gives an inhibit of 2000 ms on the clock: it is still active after 1999 ms and
    // released at 2000.
    settings.El_Delay = 2;
    Antenna(100, 79.9L);
    Track(100, 85);
    tracker.DriveCycle();
    EXPECT_EQ(Sent(), (Bytes{0x12}));
    // A reading equal to the stop, 80.0, counts as reaching it. Both axes get their stop byte
    // though only elevation ran, and auto tracking ends.
    Antenna(100, 80);
    tracker.DriveCycle();
    EXPECT_EQ(Sent(), (Bytes{0x12, 0x08, 0x10})) << "both axes stop";
    EXPECT_FALSE(state.ElRunUp);
    EXPECT_FALSE(state.AutoTrackOn);
    EXPECT_TRUE(state.UpEndStopRed);
    EXPECT_TRUE(state.ElInhibitActive);
    now += 1999;
    tracker.UpdateInhibits();
    EXPECT_TRUE(state.ElInhibitActive);
    now += 1;
    tracker.UpdateInhibits();
    EXPECT_FALSE(state.ElInhibitActive);
}

// A stop is met when a reading reaches it or the travel between two readings
// crosses it, through north too; both axes stop then.
TEST_F(TrackRig, AzimuthEndStopIsMetWhenReachedOrCrossed) {
    // Positions are in hundredths and stops in degrees. In row {360, 0, 35990, 0, CW} the reading
    // wraps from 359.9 to 0 and crosses the 360 stop through north, so the motors stop. In row
    // {360, 0, 0, 20, CW} the antenna moves away from the stop at 0 and keeps running.
    struct Case {
        int32_t cwStop, ccwStop;
        ext from, to;
        bool cw;
        bool stops;
    } cases[] = {
        {180, 10, 17990, 17999, true, false},  {180, 10, 17990, 18000, true, true},
        // A motor run CCW that carries the reading onto the CW stop (wired the
        // wrong way round) meets it too: stops count in either direction.
        {180, 10, 17950, 18090, true, true},   {180, 10, 17990, 18000, false, true},
        {180, 10, 1010, 1000, false, true},    {180, 10, 1030, 990, false, true},
        {180, 10, 1010, 1001, false, false},   {180, 10, 990, 1000, true, false},
        {360, 0, 35990, 0, true, true},        {360, 0, 35980, 35990, true, false},
        {360, 0, 0, 20, true, false},          {360, 0, 10, 35990, false, true},
        {360, 0, 20, 10, false, false},        {60, 0, 5950, 7090, true, true},
        {450, -90, 8950, 9050, true, false},   {450, -90, 27050, 26950, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << double(c.from) << " -> " << double(c.to) << (c.cw ? " CW" : " CCW"));
        settings.CWStop = c.cwStop;
        settings.CCWStop = c.ccwStop;
        tracker.StopMotorsClick();
        work.AzPosition = c.from;
        // The first check records the starting reading, so the second check can see the travel
        // between the two.
        tracker.CheckEndStops();
        port.writes.clear();
        c.cw ? drive.AzRunCWCommand() : drive.AzRunCCWCommand();
        drive.ElRunUpCommand();
        // Both axes and auto tracking are on before the second reading, so a met stop must turn
        // all three off.
        state.AutoTrackOn = true;
        work.AzPosition = c.to;
        tracker.CheckEndStops();
        EXPECT_EQ(drive.AzRunning(), !c.stops);
        EXPECT_EQ(drive.ElRunning(), !c.stops) << "the other axis stops with it";
        EXPECT_EQ(state.AutoTrackOn, !c.stops);
        if (c.stops) {
            EXPECT_EQ(port.writes.back(), (Bytes{0x08, 0x10}));
            // The stop the reading met is the one that turns red.
            const bool cwMet = c.to >= c.cwStop * 100 || (c.cw && c.to < c.from);
            // From 35990 to 0 CW the reading falls below its start, so CW turns red. From 10 to
            // 35990 CCW the reading stays under 36000, so CCW turns red.
            EXPECT_EQ(state.CWEndStopRed, cwMet);
            EXPECT_EQ(state.CCWEndStopRed, !cwMet);
        }
    }
}

TEST_F(TrackRig, InhibitHoldsTheStoppedAxisUntilItsTimeIsUp) {
    // Az_Delay 3 holds a stopped azimuth for 3000 ms. The source then moves to 103/31, so only
    // elevation starts up until the time has passed.
    settings.Az_Delay = 3;
    Antenna(100, 30);
    Track(101, 30);
    tracker.TrackStep();
    Antenna(101, 30);
    tracker.TrackStep();
    EXPECT_EQ(Sent(), (Bytes{0x09, 0x08}));
    EXPECT_TRUE(state.AzInhibitActive);

    tracker.SetSource(103, 31);  // both axes off target
    tracker.TrackStep();
    EXPECT_EQ(Sent(), (Bytes{0x09, 0x08, 0x12})) << "azimuth held, elevation free";
    now += 3000;
    tracker.TrackStep();
    EXPECT_EQ(Sent(), (Bytes{0x09, 0x08, 0x12, 0x09}));
    EXPECT_FALSE(state.AzInhibitActive);
}

TEST_F(TrackRig, DemoMovesInTheSimulationAndTheDriveStepOfOneCycle) {
    settings.InterfaceType = int32_t(InterfaceKind::Demo);
    settings.PulseAz = 100;  // 1 hundredth per step
    port.open = false;       // no box in Demo
    Antenna(100, 30);
    Track(110, 30);
    tracker.DriveCycle();  // the first cycle starts the motor in the drive step
    EXPECT_TRUE(state.AzRunCW);
    const ext before = work.AzPosition;
    tracker.DriveCycle();
    // With PulseAz 100, one cycle adds 2 hundredths. The Demo interface moves the simulated
    // reading and writes nothing.
    EXPECT_EQ(work.AzPosition, before + 2);
    EXPECT_TRUE(port.writes.empty());
}

TEST_F(TrackRig, DemoStepWrapsAzimuthAndCancelsContradictoryFlags) {
    settings.InterfaceType = int32_t(InterfaceKind::Demo);
    settings.PulseAz = 1;  // a whole degree a step
    // A whole-degree CW step from 359.5 must land on 0, and the CCW step back must land on 359.00,
    // with the indicator at 359.
    Antenna(359.5L, 10);
    drive.AzRunCWCommand();
    tracker.DemoStep();
    EXPECT_EQ(work.AzPosition, 0);
    drive.AzRunCCWCommand();
    tracker.DemoStep();
    EXPECT_EQ(work.AzPosition, 35900);
    EXPECT_EQ(state.AzIndicator, 359);
    // With both run flags set at once, the step stops the axis and leaves the position unchanged.
    state.AzRunCW = state.AzRunCCW = true;
    tracker.DemoStep();
    EXPECT_FALSE(drive.AzRunning());
    EXPECT_EQ(work.AzPosition, 35900);
}

TEST_F(TrackRig, ClosedPortStillDecidesAndSetsFlags) {
    port.open = false;
    Antenna(100, 30);
    // From 100/30 to a source at 90/40, CCW and up are chosen even though nothing can be written.
    Track(90, 40);
    tracker.TrackStep();
    EXPECT_TRUE(state.AzRunCCW);
    EXPECT_TRUE(state.ElRunUp);
    EXPECT_TRUE(port.writes.empty());
    EXPECT_TRUE(messages.log.empty());
}

TEST_F(TrackRig, ClosingThePortWithAMotorOnStopsAllFirst) {
    drive.AzRunCWCommand();
    port.Close();
    // The run is followed by the stop of both axes before the port closes.
    EXPECT_EQ(Sent(), (Bytes{0x09, 0x08, 0x10}));
    EXPECT_FALSE(drive.AnyMotorOn());

    port.writes.clear();
    port.Reopen();
    port.Close();
    EXPECT_TRUE(Sent().empty()) << "nothing running, nothing to stop";
}

TEST_F(TrackRig, LostDeviceIsReportedOnceClearsTheMotorsAndStopsOnReopen) {
    Antenna(100, 30);
    Track(110, 40);
    tracker.TrackStep();
    ASSERT_TRUE(drive.AnyMotorOn());

    port.failWrite = "The serial device COM1 failed: Input/output error";
    drive.PortFailed(port.failWrite);  // what the serial port says when the device goes
    port.open = false;
    EXPECT_FALSE(drive.AnyMotorOn());
    EXPECT_FALSE(state.AutoTrackOn);
    settings.InterfaceType = int32_t(InterfaceKind::Pulse);
    // Ten more cycles and polls on the failed port add no message, so the failure is reported
    // once, in the port's own words.
    for (int i = 0; i < 10; ++i) {
        tracker.DriveCycle();
        drive.PollPosition();
    }
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].text, port.failWrite);

    port.failWrite.clear();
    port.writes.clear();
    port.Reopen();
    EXPECT_EQ(Sent(), (Bytes{0x08, 0x10})) << "the box may still run: stop it";
}

TEST_F(TrackRig, FailingWriteLeavesTheMotorFlagsOff) {
    port.failWrite = "Timeout";
    // The first command's write fails and is reported. The second command adds no message, and
    // neither run flag stays on.
    drive.AzRunCWCommand();
    drive.ElRunUpCommand();
    EXPECT_FALSE(drive.AnyMotorOn());
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].text, "Timeout");
}

TEST_F(TrackRig, ArrowButtonsToggleTheirMotorAndEndAuto) {
    struct Case {
        const char* name;
        std::vector<void (AutoTracker::*)()> clicks;
        Bytes sent;
    } cases[] = {
        {"CW twice", {&AutoTracker::CWClick, &AutoTracker::CWClick}, {0x09, 0x08}},
        // Against the running direction a click only stops: no reversal without a stop.
        {"CW then CCW", {&AutoTracker::CWClick, &AutoTracker::CCWClick}, {0x09, 0x08}},
        {"CW, CCW, CCW", {&AutoTracker::CWClick, &AutoTracker::CCWClick, &AutoTracker::CCWClick}, {0x09, 0x08, 0x0A}},
        {"Up then Down", {&AutoTracker::UpArrowClick, &AutoTracker::DownArrowClick}, {0x12, 0x10}},
        {"Down twice", {&AutoTracker::DownArrowClick, &AutoTracker::DownArrowClick}, {0x11, 0x10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from stopped motors, an empty log and auto tracking on, and every arrow
        // click must end auto tracking.
        tracker.StopMotorsClick();
        port.writes.clear();
        state.AutoTrackOn = true;
        for (auto click : c.clicks) (tracker.*click)();
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_FALSE(state.AutoTrackOn);
    }
}

TEST_F(TrackRig, AutoSwitchRefusesASourceBelowTheHorizon) {
    tracker.SetSource(100, -2);
    // A CW run is on when the refused click comes, so the refusal also stops both axes.
    drive.AzRunCWCommand();
    port.writes.clear();
    tracker.AutoClick();
    EXPECT_FALSE(state.AutoTrackOn);
    EXPECT_EQ(state.AutoPanel, AutoPanelLook::BelowHoriz);
    EXPECT_EQ(Sent(), (Bytes{0x08, 0x10}));

    tracker.SetSource(100, 5);
    tracker.AutoClick();
    EXPECT_TRUE(state.AutoTrackOn);
    EXPECT_EQ(state.AutoPanel, AutoPanelLook::On);
    port.writes.clear();
    // With auto tracking on, a second click switches it off and stops both axes.
    tracker.AutoClick();
    EXPECT_EQ(state.AutoPanel, AutoPanelLook::Off);
    EXPECT_EQ(Sent(), (Bytes{0x08, 0x10}));
}

TEST_F(TrackRig, ParkRunsToTheRecordedPositionAndEndsOnArrival) {
    // The park lies at 90/10 and the antenna at 100/10, so azimuth runs CCW. On arrival the axis
    // stop is followed by a stop of both axes, and the park ends with its lamp out.
    state.SavedParkAz = 90;
    state.SavedParkEl = 10;
    Antenna(100, 10);
    tracker.ParkingClick();
    EXPECT_TRUE(state.ParkMoveActive);
    EXPECT_TRUE(state.ParkingLit);
    tracker.TrackStep();
    EXPECT_EQ(Sent(), (Bytes{0x0A}));
    Antenna(90, 10);
    tracker.TrackStep();
    EXPECT_EQ(Sent(), (Bytes{0x0A, 0x08, 0x08, 0x10}));
    EXPECT_FALSE(state.ParkMoveActive);
    EXPECT_FALSE(state.ParkingLit);

    port.writes.clear();
    // A park asked for at the position already reached ends on the first step with both stops.
    tracker.ParkingClick();
    tracker.TrackStep();
    EXPECT_EQ(Sent(), (Bytes{0x08, 0x10})) << "already parked: stop at once";
    EXPECT_FALSE(state.ParkMoveActive);
}

// A park that begins where tracking last ran the other way has not passed
// its position: it runs there rather than ending at once.
TEST_F(TrackRig, ParkAfterARunTheOtherWayStillRunsToThePark) {
    Antenna(100, 10);
    drive.AzRunCCWCommand();  // tracking ran counter-clockwise
    drive.AzStopCommand();
    state.SavedParkAz = 120;
    state.SavedParkEl = 10;
    tracker.ParkingClick();
    for (int i = 0; i < 3; ++i) tracker.TrackStep();
    EXPECT_TRUE(state.ParkMoveActive);
    EXPECT_FALSE(state.ParkAzArrived);
}

// An axis that overshoots is stopped and held for its inhibit; it starts the
// other way only after that, and only if the aim lies outside the window.
TEST_F(TrackRig, OvershootStopsWaitsOutTheInhibitAndNeverReversesDirectly) {
    // Az_Delay 2 holds the stopped axis for 2000 ms.
    settings.Az_Delay = 2;
    Antenna(100, 30);
    Track(101, 30);
    tracker.TrackStep();
    EXPECT_EQ(Sent(), (Bytes{0x09}));
    Antenna(101.3L, 30);  // passed the aim, still inside the window
    tracker.TrackStep();
    EXPECT_EQ(Sent(), (Bytes{0x09, 0x08}));
    tracker.TrackStep();
    EXPECT_EQ(Sent(), (Bytes{0x09, 0x08})) << "inside the window: rests";
    Antenna(102, 30);  // a full degree past the aim
    tracker.TrackStep();
    EXPECT_EQ(Sent(), (Bytes{0x09, 0x08})) << "held by the inhibit";
    now += 2000;
    tracker.TrackStep();
    // Once the 2000 ms have passed, the aim at 101 lies 1.0 below 102, outside +-0.5, so the axis
    // runs CCW.
    EXPECT_EQ(Sent(), (Bytes{0x09, 0x08, 0x0A}));
}

TEST_F(TrackRig, SkyMapTimeHoldsBothMotorsUntilTheClockIsBack) {
    Antenna(100, 30);
    Track(110, 40);
    tracker.TrackStep();
    EXPECT_EQ(Sent(), (Bytes{0x09, 0x12}));
    tracker.SetTimeHeld(true);
    tracker.SetSource(130, 50);  // where the source will be on another day
    tracker.TrackStep();
    // The held clock stops both motors once; the second step sends nothing more, while auto
    // tracking stays on.
    tracker.TrackStep();
    EXPECT_EQ(Sent(), (Bytes{0x09, 0x12, 0x08, 0x10}));
    EXPECT_TRUE(state.AutoTrackOn) << "tracking resumes with the clock";
    tracker.SetTimeHeld(false);
    tracker.SetSource(110, 40);
    tracker.TrackStep();
    // With the clock running again and the source back at 110/40, both runs start afresh.
    EXPECT_EQ(Sent(), (Bytes{0x09, 0x12, 0x08, 0x10, 0x09, 0x12}));
}

TEST_F(TrackRig, SouthernParkAtSouthTurnsAndOutOfRangeTargetsAreRefused) {
    home.LatHemisphere = "S";
    state.SavedParkAz = 180;
    state.SavedParkEl = 0;
    Antenna(150, 0);
    tracker.ParkingClick();
    tracker.TrackStep();
    EXPECT_EQ(Sent(), (Bytes{0x09})) << "east of south: clockwise to the end of the travel";

    tracker.StopMotorsClick();
    port.writes.clear();
    // 1230 degrees is refused as out of range: ParkAz keeps its value and no park starts.
    settings.TerAz = 1230;
    settings.TerEl = 10;
    const int32_t parkAz = settings.ParkAz;
    tracker.MoveClick();
    EXPECT_FALSE(state.ParkMoveActive);
    EXPECT_EQ(settings.ParkAz, parkAz);
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_NE(messages.log[0].text.find("out of range"), std::string::npos) << messages.log[0].text;
    // A park elevation of 95 is refused too, with a second message, and nothing at all is written.
    state.SavedParkEl = 95;
    tracker.ParkingClick();
    EXPECT_FALSE(state.ParkMoveActive);
    EXPECT_EQ(messages.log.size(), 2u);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(TrackRig, MoveRefusesAFractionalTerrestrialPosition) {
    settings.ParkAz = 12;
    settings.ParkEl = 3;
    // 45.5 fails the integer check with the message shown, and neither park value changes. Later
    // 45 is accepted and copied, together with TerEl, into ParkAz and ParkEl.
    settings.TerAz = 45.5L;
    settings.TerEl = 7;
    tracker.MoveClick();
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].text, "'45.5' is not a valid integer value");
    EXPECT_FALSE(state.ParkMoveActive);
    EXPECT_EQ(settings.ParkAz, 12);
    EXPECT_EQ(settings.ParkEl, 3);

    settings.TerAz = 45;
    tracker.MoveClick();
    EXPECT_TRUE(state.ParkMoveActive);
    EXPECT_TRUE(state.MoveLit);
    EXPECT_EQ(settings.ParkAz, 45);
    EXPECT_EQ(settings.ParkEl, 7);
}

TEST_F(TrackRig, IndicatorEqualsSourceAndPulseCalibration) {
    tracker.SetSource(123.45L, 12.3L);
    // The source is copied into the position fields in hundredths: 123.45 becomes 12345 and 12.3
    // becomes 1230. A source below the horizon gives Beep and leaves the fields unchanged.
    EXPECT_EQ(tracker.IndEqualSourceClick(), AutoTracker::IndResult::Done);
    EXPECT_EQ(work.ElPosition, 1230);
    EXPECT_EQ(work.AzPosition, 12345);
    tracker.SetSource(100, -1);
    EXPECT_EQ(tracker.IndEqualSourceClick(), AutoTracker::IndResult::Beep);
    EXPECT_EQ(work.ElPosition, 1230);

    Antenna(100, 30);
    // The reset is taken at 100 degrees and 730 pulses follow. An argument of 0 gives Blank, 100
    // equals the reset position and gives DivisionByZero, and 110 gives 730 / (110 - 100) = 73
    // pulses per degree.
    tracker.CalibrationReset(TrackAxis::Az);
    state.AzPulseCount = 730;
    EXPECT_EQ(tracker.PulsesPerDegree(TrackAxis::Az, 0).kind, CalibrationFigure::Blank);
    EXPECT_EQ(tracker.PulsesPerDegree(TrackAxis::Az, 100).kind, CalibrationFigure::DivisionByZero);
    const auto f = tracker.PulsesPerDegree(TrackAxis::Az, 110);
    ASSERT_EQ(f.kind, CalibrationFigure::Value);
    EXPECT_NEAR(double(f.value), 73.0, 1e-12);
}

}  // namespace
}  // namespace korvo
