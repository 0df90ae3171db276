// End to end through Hamlib's network model (2) to a real rotctld running
// the dummy rotator on 127.0.0.1: tracking, the last stop when the link
// ends, and a rotctld that dies and comes back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "hamlibrig.h"
#include "rotctld.h"

using namespace korvo;
using korvo::test::HamlibRig;
using korvo::test::FreePort;
using korvo::test::HaveRotctld;
using korvo::test::Rotctld;

TEST(HamlibRotctld, TracksStopsAtTheEndAndSurvivesARestartOfRotctld) {
    if (!HaveRotctld()) GTEST_SKIP() << "rotctld (libhamlib-utils) is not installed";
    const int port = FreePort();
    ASSERT_GT(port, 0);
    const std::string device = "127.0.0.1:" + std::to_string(port);
    Rotctld daemon(port);
    ASSERT_TRUE(daemon.Start());

    HamlibRig rig;
    rig.Start(2, device);
    ASSERT_TRUE(rig.CycleUntil([&] { return rig.drive.HaveReading(); }, 5)) << rig.rotator.Reading().LastError;
    EXPECT_TRUE(rig.rotator.Reading().LimitsKnown);

    // A source above the horizon is reached within the window.
    rig.tracker.SetSource(8, 6);
    rig.tracker.SetAutoTrack(true);
    bool sawRunning = false;
    ASSERT_TRUE(rig.CycleUntil(
        [&] {
            sawRunning = sawRunning || rig.AnyFlag();
            return sawRunning && !rig.drive.Moving();
        },
        10));
    EXPECT_NEAR(double(rig.state.AzIndicator), 8, 0.5);
    EXPECT_NEAR(double(rig.state.ElIndicator), 6, 0.5);

    // The link ends mid-move (the track command ends): its last word is a
    // stop, which a second client sees.
    rig.tracker.SetSource(60, 45);
    ASSERT_TRUE(rig.CycleUntil([&] { return rig.Az() > 10; }, 5));
    rig.rotator.Shutdown();
    {
        HamlibRotator watcher;
        HamlibConfig c;
        c.Model = 2;
        c.Device = device;
        watcher.Start(c);
        auto readings = [&](uint64_t n) {
            for (int i = 0; i < 100 && watcher.Reading().Readings < n; ++i) usleep(50000);
            return watcher.Reading();
        };
        const HamlibReading first = readings(3);
        ASSERT_GE(first.Readings, 3u) << first.LastError;
        const HamlibReading later = readings(first.Readings + 8);
        EXPECT_EQ(later.Az, first.Az);
        EXPECT_EQ(later.El, first.El);
        EXPECT_LT(later.Az, 40);
    }

    // rotctld dies during a move: the stop path runs and the operator is told once.
    rig.Start(2, device);
    ASSERT_TRUE(rig.CycleUntil([&] { return rig.drive.HaveReading(); }, 5));
    rig.tracker.SetSource(5, 5);
    rig.tracker.SetAutoTrack(true);
    ASSERT_TRUE(rig.CycleUntil([&] { return rig.drive.Moving(); }, 5));
    daemon.Kill();
    ASSERT_TRUE(rig.CycleUntil([&] { return !rig.messages.log.empty(); }, 8));
    ASSERT_EQ(rig.messages.log.size(), 1u);
    EXPECT_EQ(rig.messages.log[0].text.rfind(kHamlibSilentText, 0), 0u);
    EXPECT_FALSE(rig.state.AutoTrackOn);
    EXPECT_FALSE(rig.AnyFlag());
    EXPECT_FALSE(rig.rotator.Reading().Linked);

    // rotctld returns: the link finds it by itself, no further message.
    const uint64_t before = rig.rotator.Reading().Readings;
    ASSERT_TRUE(daemon.Start());
    ASSERT_TRUE(rig.CycleUntil([&] { return rig.rotator.Reading().Readings > before + 2; }, 8))
        << rig.rotator.Reading().LastError;
    EXPECT_TRUE(rig.rotator.Reading().Linked);
    EXPECT_TRUE(rig.drive.HaveReading());
    EXPECT_EQ(rig.messages.log.size(), 1u);
    EXPECT_TRUE(rig.StandsStill());
}

// A process that ends through exit() (as Qt ends it when the display
// connection is lost) runs no destructor of the windows: the running link
// still sends its last stop.
TEST(HamlibRotctld, ExitWithoutDestructorsStillStopsTheRotator) {
    if (!HaveRotctld()) GTEST_SKIP() << "rotctld (libhamlib-utils) is not installed";
    const int port = FreePort();
    ASSERT_GT(port, 0);
    Rotctld daemon(port);
    ASSERT_TRUE(daemon.Start());
    const pid_t child = fork();
    if (child == 0) {
        auto* rotator = new HamlibRotator;  // never destroyed, as at exit()
        HamlibConfig c;
        c.Model = 2;
        c.Device = "127.0.0.1:" + std::to_string(port);
        rotator->Start(c);
        for (int i = 0; i < 100 && rotator->Reading().Readings == 0; ++i) usleep(50000);
        rotator->SetPosition(200, 60);
        usleep(1000000);  // under way
        std::exit(rotator->Reading().Readings > 0 ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child never read a position";
    const auto a = korvo::test::AskPosition(port);
    usleep(500000);
    const auto b = korvo::test::AskPosition(port);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b) << "still turning after the process ended";
    EXPECT_GT(b->first, 1) << "it had turned";
    EXPECT_LT(b->first, 30) << "and was stopped on the way to 200";
}
