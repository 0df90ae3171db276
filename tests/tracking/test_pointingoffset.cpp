// Pointing offsets (true direction = reading + offset) for every interface
// type: the readouts, the way a correction runs, where the antenna starts and
// what "Make the Indicator = Source" makes, and the end stops, which stay in
// the rotator's own degrees.
#include <gtest/gtest.h>

#include "core/services.h"
#include "hamlibrig.h"
#include "trackerrig.h"
#include "tracking/autotracker.h"

namespace korvo {
namespace {

class OffsetRig : public ::testing::TestWithParam<InterfaceKind>, public test::TrackerRig {
protected:
    void SetUp() override {
        settings.InterfaceType = int32_t(GetParam());
        settings.Az5 = 360;
        settings.El5 = 90;
        settings.AzIndicatorSet = 10;  // the mast stands 10 degrees off north
        settings.ElIndicatorSet = -2;  // the elevation sensor reads 2 degrees high
    }
};

TEST_P(OffsetRig, ReadingsAndCorrectionsAreTrueDirections) {
    Reading(100, 30);
    EXPECT_EQ(state.AzIndicator, 110);
    EXPECT_EQ(state.ElIndicator, 28);
    // The source at the true direction: nothing moves.
    tracker.SetSource(110, 28);
    tracker.AutoClick();
    ASSERT_TRUE(state.AutoTrackOn);
    tracker.TrackStep();
    EXPECT_FALSE(state.AzRunCW || state.AzRunCCW || state.ElRunUp || state.ElRunDown);
    // Left of and above the true direction, though right of and below the
    // reading: the antenna turns CCW and up.
    tracker.SetSource(105, 29.5L);
    tracker.TrackStep();
    EXPECT_TRUE(state.AzRunCCW);
    EXPECT_FALSE(state.AzRunCW);
    EXPECT_TRUE(state.ElRunUp);
    EXPECT_NEAR(double(state.TargetAz), 105, 1e-12);
}

TEST_P(OffsetRig, EndStopsStayInTheRotatorsOwnDegrees) {
    settings.CCWStop = 0;
    settings.CWStop = 105;  // where the cable wrap ends, as the rotator reads it
    Reading(103, 30);
    tracker.SetSource(125, 28);  // true direction 113: turn CW
    tracker.AutoClick();
    tracker.TrackStep();
    ASSERT_TRUE(state.AzRunCW);
    Reading(104.9L, 30);  // true 114.9: past the stop's number, short of the stop
    tracker.CheckEndStops();
    EXPECT_TRUE(state.AzRunCW);
    Reading(105, 30);
    tracker.CheckEndStops();
    EXPECT_FALSE(state.AzRunCW);
    EXPECT_TRUE(state.CWEndStopRed);
    EXPECT_FALSE(state.AutoTrackOn);
}

TEST_P(OffsetRig, ParkStartAndIndicatorEqualsSourceAreTrueDirections) {
    settings.ParkAz = 5;
    settings.ParkEl = 10;
    tracker.StartFromPark();
    const bool counted = GetParam() == InterfaceKind::Pulse || GetParam() == InterfaceKind::Demo;
    if (counted) {
        // The counted or simulated antenna starts where it was parked (the
        // readout runs on past 360 as an overlapping rotator's does).
        EXPECT_EQ(state.AzIndicator, 365);
        EXPECT_EQ(state.ElIndicator, 10);
        EXPECT_EQ(work.AzPosition, 35500);  // 5 - 10 round north
        EXPECT_EQ(work.ElPosition, 1200);
    }
    tracker.SetSource(123.45L, 12.3L);
    ASSERT_EQ(tracker.IndEqualSourceClick(), AutoTracker::IndResult::Done);
    EXPECT_NEAR(double(state.AzIndicator), 123.45, 1e-9);
    EXPECT_NEAR(double(state.ElIndicator), 12.3, 1e-9);
    EXPECT_EQ(work.AzPosition, 11345);
}

INSTANTIATE_TEST_SUITE_P(EveryBox, OffsetRig,
                         ::testing::Values(InterfaceKind::Digital, InterfaceKind::Analog, InterfaceKind::Pulse,
                                           InterfaceKind::Demo),
                         [](const auto& info) {
                             switch (info.param) {
                                 case InterfaceKind::Digital: return "Digital";
                                 case InterfaceKind::Analog: return "Analog";
                                 case InterfaceKind::Pulse: return "Pulse";
                                 default: return "Demo";
                             }
                         });

// Hamlib's dummy rotator: it is sent the true target less the offsets, parks
// the same way, and a held move stops at the end stop as the rotator reads it.
class HamlibOffset : public ::testing::Test {
protected:
    void SetUp() override {
        rig.settings.AzIndicatorSet = 3;
        rig.settings.ElIndicatorSet = 1;
        rig.Start(1);
        ASSERT_TRUE(rig.CycleUntil([&] { return rig.drive.HaveReading(); }, 5)) << rig.rotator.Reading().LastError;
    }
    test::HamlibRig rig;
};

TEST_F(HamlibOffset, CommandsReadingsParkAndEndStops) {
    rig.tracker.SetSource(9, 7);
    rig.tracker.SetAutoTrack(true);
    ASSERT_TRUE(rig.CycleUntil([&] { return rig.drive.LastCommand() && !rig.drive.Moving(); }, 10));
    EXPECT_NEAR(rig.drive.LastCommand()->first, 6, 1e-9);
    EXPECT_NEAR(rig.drive.LastCommand()->second, 6, 1e-9);
    EXPECT_NEAR(double(rig.state.AzIndicator), 9, 0.5);
    EXPECT_NEAR(double(rig.state.ElIndicator), 7, 0.5);
    rig.tracker.StopMotorsClick();

    rig.state.SavedParkAz = 5;
    rig.state.SavedParkEl = 3;
    rig.tracker.ParkingClick();
    ASSERT_TRUE(rig.CycleUntil([&] { return !rig.state.ParkMoveActive; }, 8));
    EXPECT_NEAR(rig.Az(), 2, kHamlibArrivalDeg);
    EXPECT_NEAR(rig.El(), 2, kHamlibArrivalDeg);

    rig.settings.CCWStop = -10;
    rig.settings.CWStop = 4;  // the rotator's 4, the antenna's 7
    rig.box.AzRunCWCommand();  // a held CW arrow
    ASSERT_TRUE(rig.CycleUntil([&] { return !rig.AnyFlag(); }, 5));
    EXPECT_TRUE(rig.state.CWEndStopRed);
    EXPECT_NEAR(rig.Az(), 4, 0.8);
}

}  // namespace
}  // namespace korvo
