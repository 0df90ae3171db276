// The Hamlib drive: where a rotator with its own azimuth range is sent, which
// limits hold, and, against Hamlib's dummy rotator (model 1), tracking,
// stopping, parking and the end stops of a held move.
#include <gtest/gtest.h>

#include <cmath>

#include "core/appsettings.h"
#include "hamlibrig.h"
#include "tracking/hamlibmodels.h"
#include "tracking/hamlibtracklink.h"

using namespace korvo;
using korvo::test::HamlibRig;

TEST(HamlibAzimuth, EachRangeIsCommandedTheShorterWayInsideIt) {
    const AxisLimits plain{0, 360}, wide{0, 450}, half{-180, 180}, dummy{-180, 450}, short_{0, 350};
    const struct {
        const char* name;
        double compass, rotator;
        AxisLimits range;
        double expected;
    } cases[] = {
        {"plain, no choice", 90, 300, plain, 90},
        {"plain, north is both ends: the nearer", 0, 350, plain, 360},
        {"plain, north from the east side", 0, 10, plain, 0},
        {"450: the overlap from the far side", 30, 400, wide, 390},
        {"450: the overlap from the near side", 30, 100, wide, 30},
        {"450: beyond the overlap only one way", 200, 420, wide, 200},
        {"-180..180: west is negative", 270, 0, half, -90},
        {"-180..180: east stays", 90, -10, half, 90},
        {"-180..180: south from the west side", 180, -170, half, -180},
        {"-180..180: south from the east side", 180, 170, half, 180},
        {"-180..450: nearest of three turns", 10, 380, dummy, 370},
        {"-180..450: negative turn", 350, -20, dummy, -10},
        {"compass given past a turn", 370, 5, plain, 10},
        {"compass given negative", -90, 200, plain, 270},
        {"unreachable: nearer end", 352, 100, short_, 350},
        {"unreachable: wraps to the low end", 359.9, 100, AxisLimits{5, 350}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(CommandAzimuth(c.compass, c.rotator, c.range), c.expected, 1e-9);
    }
}

TEST(HamlibLimits, TheTighterOfOperatorAndRotatorHolds) {
    HamlibReading rot;
    rot.LimitsKnown = rot.AzLimitsKnown = rot.ElLimitsKnown = true;
    rot.MinAz = -180;
    rot.MaxAz = 450;
    rot.MinEl = 0;
    rot.MaxEl = 90;
    const struct {
        const char* name;
        int32_t ccw, cw, down, up;
        AxisLimits az, el;
    } cases[] = {
        {"operator inside the rotator", 10, 350, 5, 80, {10, 350}, {5, 80}},
        {"rotator inside the operator", -360, 720, -10, 180, {-180, 450}, {0, 90}},
        {"each side tighter once", -90, 500, 2, 100, {-90, 450}, {2, 90}},
        {"operator's stops not set", 0, 0, 0, 0, {-180, 450}, {0, 90}},
        {"operator's pair reversed: not set", 300, 20, 90, 10, {-180, 450}, {0, 90}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTrackerSettings op;
        op.CCWStop = c.ccw;
        op.CWStop = c.cw;
        op.ElDownEndStop = c.down;
        op.ElUpEndstop = c.up;
        const DriveLimits l = TighterLimits(rot, op);
        EXPECT_EQ(l.Az.Lo, c.az.Lo);
        EXPECT_EQ(l.Az.Hi, c.az.Hi);
        EXPECT_EQ(l.El.Lo, c.el.Lo);
        EXPECT_EQ(l.El.Hi, c.el.Hi);
    }
    // Before the rotator has told its range, a compass circle and 0..90.
    const DriveLimits unknown = TighterLimits(HamlibReading{}, TTrackerSettings{});
    EXPECT_EQ(unknown.Az.Hi, 360);
    EXPECT_EQ(unknown.El.Hi, 90);
}

TEST(HamlibModels, HamlibsOwnListIsSearchable) {
    const auto& all = HamlibModels();
    ASSERT_GT(all.size(), 20u);
    const HamlibModel* dummy = FindHamlibModel(1);
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(dummy->Name, "Dummy");
    const HamlibModel* net = FindHamlibModel(2);
    ASSERT_NE(net, nullptr);
    // Words match anywhere, in any case and order; the number is searchable.
    const auto gs232 = FilterHamlibModels(all, "gs-232 yaesu");
    ASSERT_FALSE(gs232.empty());
    for (const HamlibModel& m : gs232) EXPECT_NE(m.Caption().find("GS-232"), std::string::npos) << m.Caption();
    const auto byNumber = FilterHamlibModels(all, "(2)");
    ASSERT_EQ(byNumber.size(), 1u);
    EXPECT_EQ(byNumber[0].Number, 2);
    EXPECT_TRUE(FilterHamlibModels(all, "no such rotator anywhere").empty());
    EXPECT_EQ(FilterHamlibModels(all, "  ").size(), all.size());
}

// A link that never gives a position: after 5 s the motors are stopped, auto
// tracking ends and the operator is told once.
TEST(HamlibWatchdog, SilentLinkStopsAndTellsOnce) {
    uint64_t now = 1000;
    test::HamlibRig rig;
    HamlibDrive drive(rig.rotator, rig.state, rig.settings, rig.work, [&] { return now; });
    rig.state.AutoTrackOn = true;
    rig.state.AzRunCW = true;  // as after a move was started
    drive.Cycle();             // watched from here
    now += kHamlibWatchdogMs;
    drive.Cycle();
    EXPECT_TRUE(rig.messages.log.empty());
    EXPECT_FALSE(rig.state.ReadingsStale);
    EXPECT_TRUE(rig.state.AutoTrackOn);
    now += 1;
    drive.Cycle();
    ASSERT_EQ(rig.messages.log.size(), 1u);
    EXPECT_EQ(rig.messages.log[0].kind, 'E');
    EXPECT_EQ(rig.messages.log[0].text.rfind(kHamlibSilentText, 0), 0u);
    EXPECT_FALSE(rig.state.AutoTrackOn);
    EXPECT_FALSE(rig.AnyFlag());
    EXPECT_TRUE(rig.state.ReadingsStale) << "the readouts are drawn stale, as for a silent box";
    EXPECT_TRUE(rig.box.Silent()) << "so Auto is refused until readings return";
    now += 60000;
    rig.state.AutoTrackOn = true;  // switched on again: not driven without a position
    drive.Cycle();
    EXPECT_EQ(rig.messages.log.size(), 1u);
    EXPECT_FALSE(drive.LastCommand().has_value());
}

class HamlibDummy : public ::testing::Test {
protected:
    void SetUp() override {
        rig.Start(1);
        ASSERT_TRUE(rig.CycleUntil([&] { return rig.drive.HaveReading(); }, 5)) << rig.rotator.Reading().LastError;
    }
    HamlibRig rig;
};

TEST_F(HamlibDummy, ReachesTheSourceWithinTheWindowAndRestsThere) {
    rig.tracker.SetSource(9, 7);
    rig.tracker.ChooseTrackMode(0);  // Ahead: aims one window beyond
    rig.tracker.SetAutoTrack(true);
    bool sawRunning = false;
    ASSERT_TRUE(rig.CycleUntil(
        [&] {
            sawRunning = sawRunning || (rig.state.AzRunCW && rig.state.ElRunUp);
            return sawRunning && !rig.drive.Moving();
        },
        10));
    EXPECT_FALSE(rig.AnyFlag());  // readouts back to navy
    EXPECT_NEAR(double(rig.state.TargetAz), 9.5, 1e-9);
    EXPECT_NEAR(double(rig.state.TargetEl), 7.5, 1e-9);
    EXPECT_NEAR(double(rig.state.AzIndicator), 9.5, 0.5);
    EXPECT_NEAR(double(rig.state.ElIndicator), 7.5, 0.5);
    // A source that moves less than the window sends nothing new.
    const auto sent = rig.drive.LastCommand();
    rig.tracker.SetSource(9.3, 7.2);
    rig.CycleUntil([] { return false; }, 0.3);
    EXPECT_EQ(rig.drive.LastCommand(), sent);
    EXPECT_FALSE(rig.drive.Moving());
}

TEST_F(HamlibDummy, StopMotorsHaltsTheRotatorMidMove) {
    rig.tracker.SetSource(60, 50);
    rig.tracker.SetAutoTrack(true);
    ASSERT_TRUE(rig.CycleUntil([&] { return rig.Az() > 3; }, 5));
    rig.tracker.StopMotorsClick();
    EXPECT_FALSE(rig.state.AutoTrackOn);
    EXPECT_FALSE(rig.AnyFlag());
    rig.CycleUntil([] { return false; }, 0.3);
    EXPECT_TRUE(rig.StandsStill());
    EXPECT_LT(rig.Az(), 30);
    EXPECT_FALSE(rig.drive.Moving());
}

TEST_F(HamlibDummy, ParkGoesToTheParkPositionAndEnds) {
    rig.state.SavedParkAz = 6;
    rig.state.SavedParkEl = 4;
    rig.tracker.ParkingClick();
    ASSERT_TRUE(rig.state.ParkMoveActive);
    ASSERT_TRUE(rig.CycleUntil([&] { return !rig.state.ParkMoveActive; }, 8));
    EXPECT_FALSE(rig.state.ParkingLit);
    EXPECT_FALSE(rig.AnyFlag());
    EXPECT_NEAR(rig.Az(), 6, kHamlibArrivalDeg);
    EXPECT_NEAR(rig.El(), 4, kHamlibArrivalDeg);
}

TEST_F(HamlibDummy, HeldMoveStopsAtTheOperatorsEndStop) {
    rig.settings.CCWStop = -10;
    rig.settings.CWStop = 2;  // tighter than the dummy's 450
    rig.box.AzRunCWCommand();  // as a held CW arrow does
    ASSERT_TRUE(rig.CycleUntil([&] { return !rig.AnyFlag(); }, 5));
    EXPECT_TRUE(rig.state.CWEndStopRed);
    EXPECT_TRUE(rig.StandsStill());
    EXPECT_NEAR(rig.Az(), 2, 0.8);  // one poll and one cycle of travel past it at most
    // Tracking a source beyond the stop goes only as far as the stop.
    rig.tracker.SetSource(20, 1);
    rig.tracker.SetAutoTrack(true);
    rig.CycleUntil([] { return false; }, 0.2);
    ASSERT_TRUE(rig.drive.LastCommand().has_value());
    EXPECT_EQ(rig.drive.LastCommand()->first, 2);
}

TEST_F(HamlibDummy, HeldArrowMovesUntilReleased) {
    rig.box.ElRunUpCommand();
    ASSERT_TRUE(rig.CycleUntil([&] { return rig.El() > 1; }, 5));
    rig.box.ElStopCommand();
    rig.CycleUntil([] { return false; }, 0.2);
    EXPECT_TRUE(rig.StandsStill());
    EXPECT_LT(rig.El(), 5);
}

// The link as korvo-cli track sets it up, on records of its own: it follows
// the source, parks, and its last word to the rotator is a stop.
TEST(HamlibTrackLink, FollowsParksAndEndsWithAStop) {
    RecordingMessageService messages;
    SetMessageService(&messages);
    TRotatorState state;
    TTrackerSettings settings;
    TTrackerWork work;
    THomeStation home;
    settings.DigitalTimer = 50;
    settings.TrackMode = 1;
    RotatorDrive box(state, settings, work, home);
    AutoTracker tracker(box);
    tracker.ChooseTrackingWindow(3);
    RotatorLink = TRotatorLink{true, 1, "", 0};
    {
        HamlibTrackLink link(box, tracker);
        link.Apply();
        EXPECT_TRUE(link.Running());
        EXPECT_EQ(settings.InterfaceType, int32_t(InterfaceKind::Digital));
        auto cycleUntil = [&](const std::function<bool()>& done) {
            for (int i = 0; i < 200; ++i) {
                link.Poll();
                link.Cycle(false);
                if (done()) return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            return false;
        };
        tracker.SetSource(5, 4);
        tracker.SetAutoTrack(true);
        ASSERT_TRUE(cycleUntil([&] { return link.Drive().HaveReading() && link.Drive().LastCommand(); }));
        ASSERT_TRUE(cycleUntil([&] { return !link.Drive().Moving(); }));
        EXPECT_NEAR(double(work.AzPosition) / 100, 5, 0.5);
        EXPECT_NEAR(double(work.ElPosition) / 100, 4, 0.5);
        state.SavedParkAz = 2;
        state.SavedParkEl = 1;
        tracker.ParkingClick();
        ASSERT_TRUE(cycleUntil([&] { return !state.ParkMoveActive; }));
        EXPECT_NEAR(double(work.AzPosition) / 100, 2, kHamlibArrivalDeg);
        EXPECT_NEAR(double(work.ElPosition) / 100, 1, kHamlibArrivalDeg);
        // Ended mid-move, as the track command ends.
        tracker.SetSource(60, 45);
        tracker.SetAutoTrack(true);
        ASSERT_TRUE(cycleUntil([&] { return work.AzPosition > 1000; }));
        tracker.StopMotorsClick();
        EXPECT_FALSE(state.AutoTrackOn);
        link.Rotator().Shutdown();
        EXPECT_TRUE(link.Rotator().Reading().LastStopHeard);
    }
    EXPECT_TRUE(messages.log.empty());
    RotatorLink = TRotatorLink{};
    SetMessageService(nullptr);
}

// While the sky map shows another time nothing turns: a held arrow neither,
// as for the box types.
TEST_F(HamlibDummy, TimeHoldStopsAHeldMoveToo) {
    rig.box.AzRunCWCommand();  // as a held CW arrow does
    ASSERT_TRUE(rig.CycleUntil([&] { return rig.Az() > 1; }, 5));
    rig.drive.SetTimeHeld(true);
    rig.drive.Poll();
    EXPECT_FALSE(rig.AnyFlag());
    EXPECT_TRUE(rig.StandsStill());
    EXPECT_LT(rig.Az(), 10);
}

// A rotator that is turned away from where it was sent (by another program
// on the same rotctld, or by hand) is sent there again.
TEST_F(HamlibDummy, ARotatorFoundElsewhereIsSentBack) {
    rig.tracker.SetSource(4, 3);
    rig.tracker.SetAutoTrack(true);
    ASSERT_TRUE(rig.CycleUntil([&] { return rig.drive.LastCommand() && !rig.drive.Moving(); }, 8));
    rig.rotator.SetPosition(0, 0);  // not through the drive, while its cycle waits
    for (int i = 0; i < 100 && rig.rotator.Reading().Az > 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_LE(rig.rotator.Reading().Az, 1);
    ASSERT_TRUE(rig.CycleUntil([&] { return rig.Az() > 3.4 && !rig.drive.Moving(); }, 8));
    EXPECT_NEAR(rig.Az(), 4, 0.5);
    EXPECT_NEAR(rig.El(), 3, 0.5);
}

TEST_F(HamlibDummy, ARefusedCommandKeepsTheLink) {
    rig.rotator.SetPosition(1000, 10);  // beyond the dummy's 450
    ASSERT_TRUE(rig.CycleUntil([&] { return rig.rotator.Reading().Refusals == 1; }, 3));
    const HamlibReading r = rig.rotator.Reading();
    EXPECT_TRUE(r.Linked);
    EXPECT_EQ(r.Failures, 0u);
    EXPECT_NE(r.LastRefusal.find("azimuth 1000.00"), std::string::npos) << r.LastRefusal;
    EXPECT_EQ(r.MoveRefusals, 1u);
    ASSERT_TRUE(rig.CycleUntil([&] { return rig.rotator.Reading().Readings > r.Readings + 2; }, 3));
    EXPECT_TRUE(rig.StandsStill());
}
