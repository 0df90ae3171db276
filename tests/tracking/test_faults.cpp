// A misbehaving interface box on a pseudo terminal (the simulator's fault
// modes) against `korvo-cli track`, which runs the same rotator core as the
// auto-track window: whatever goes wrong, both stops reach the box within
// 2 s and no run command follows them. And a healthy box at the shipped
// settings is followed without a single reversal.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>
#include <functional>

#include "core/services.h"
#include "coreapp_main.h"
#include "simrig.h"
#include "tracking/autotracker.h"
#include "tracking/serialport.h"

namespace korvo {
namespace {

const QString kCli = QStringLiteral(KORVO_BINARY_DIR "/tools/cli/korvo-cli");
// The moon stands at az 210.29, el 9.19 for the sample station at this instant.
const QString kAt = QStringLiteral("2026-12-12T16:30:00");
constexpr double kMoonAz = 210.29, kMoonEl = 9.19;

using test::BoxLog;
using test::IsRun;
using test::Reversals;
using test::WaitFor;

class BoxRig : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        oldDir = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
    }
    void TearDown() override {
        if (cli.state() != QProcess::NotRunning) {
            cli.kill();
            cli.waitForFinished(3000);
        }
        sim.Stop();
        QDir::setCurrent(oldDir);
    }
    QString LogPath() const { return dir.filePath("box.log"); }

    void StartSim(const QStringList& args) {
        sim.Start(args, LogPath());
        device = sim.device;
    }
    // The sample station with a Digital box and the given tracker options.
    void SaveHome(const QStringList& tracker) {
        QProcess save;
        save.start(kCli, QStringList{"home-save", "home.dat", "--home", "52.8125", "6.3961", "1", "--interface",
                                     "digital"} +
                             tracker);
        ASSERT_TRUE(save.waitForFinished(10000));
        ASSERT_EQ(save.exitCode(), 0) << save.readAllStandardError().toStdString();
    }
    // Starts tracking; a pty number that was just used may still be locked
    // by a test beside this one, so an "in use" refusal is tried again.
    void StartTrack(const QStringList& extra) {
        const QStringList args = QStringList{"track", "--home-file", "home.dat", "--device", device, "--at", kAt} + extra;
        for (int i = 0; i < 30; ++i) {
            cli.start(kCli, args);
            ASSERT_TRUE(cli.waitForStarted(5000));
            if (!cli.waitForFinished(300) || cli.exitCode() != 1) return;
            QThread::msleep(100);
        }
        FAIL() << "korvo-cli track could not open " << device.toStdString();
    }

    QTemporaryDir dir;
    QString oldDir, device;
    test::BoxSim sim;
    QProcess cli;
};

struct FaultCase {
    const char* name;
    QStringList simArgs;  // the fault, from 1.5 s on
    bool terminate;       // SIGTERM to korvo-cli at 1.5 s instead
    int exitCode;
    bool stopsReachBox;  // false when the box is gone
    int forSeconds;      // a run the fault does not end stops at this time
};

class FaultTable : public BoxRig, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultTable, BothStopsWithinTwoSecondsAndNoRunAfter) {
    const FaultCase& c = GetParam();
    // 20 degrees from the moon in azimuth: the motors run throughout.
    StartSim(QStringList{"--type", "digital", "--az", "190", "--el", "2", "--rate", "2", "--fault-after", "1.5"} +
             c.simArgs);
    SaveHome({"--poll-ms", "50", "--clock-ms", "100", "--delay", "0", "0"});
    QElapsedTimer sinceStart;
    sinceStart.start();
    StartTrack({"--for", QString::number(c.forSeconds)});
    if (c.terminate) {
        WaitFor([] { return false; }, 1500);
        cli.terminate();
    }
    ASSERT_TRUE(cli.waitForFinished(10000));
    const qint64 ended = sinceStart.elapsed();
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cli.exitCode(), c.exitCode) << cli.readAllStandardError().toStdString();
    // The process ends right after its last stop.
    EXPECT_LT(ended, std::min(1500 + 2000, c.forSeconds * 1000) + 300) << "ms from the start of the box";
    // Every reading shown was a real one: the antenna turned from 190/2
    // towards the moon, never to a position made of two replies.
    for (const QString& line : QString::fromUtf8(cli.readAllStandardOutput()).trimmed().split('\n')) {
        if (line.isEmpty()) continue;
        const double az = line.section("antenna az ", 1).section(' ', 0, 0).toDouble();
        const double el = line.section(" el ", 2).section(' ', 0, 0).toDouble();
        EXPECT_TRUE(az >= 189.9 && az <= kMoonAz + 1 && el >= 1.9 && el <= kMoonEl + 1) << line.toStdString();
    }
    WaitFor([] { return false; }, 200);  // the box logs what is still on the line

    const BoxLog log = BoxLog::Read(LogPath());
    ASSERT_GE(log.motor.size(), 4u) << log.Text();
    EXPECT_TRUE(std::find(log.motor.begin(), log.motor.end(), 0x09) != log.motor.end()) << "never ran: " << log.Text();
    const int from = c.terminate ? 2 : log.faultAt;  // after the opening stops
    ASSERT_GE(from, 0) << "the fault never began";
    int azStop = -1, elStop = -1;
    for (int i = from; i < int(log.motor.size()); ++i) {
        if (log.motor[i] == 0x08 && azStop < 0) azStop = i;
        if (log.motor[i] == 0x10 && elStop < 0) elStop = i;
    }
    if (!c.stopsReachBox) {
        for (int i = std::max(from, 0); i < int(log.motor.size()); ++i)
            EXPECT_FALSE(IsRun(log.motor[i])) << "run after the fault: " << log.Text();
        EXPECT_NE(cli.readAllStandardError().toStdString().find("may still be turning"), std::string::npos);
        return;
    }
    ASSERT_GE(azStop, 0) << log.Text();
    ASSERT_GE(elStop, 0) << log.Text();
    for (int i = std::max(azStop, elStop); i < int(log.motor.size()); ++i)
        EXPECT_FALSE(IsRun(log.motor[i])) << "run after the stops: " << log.Text();
}

INSTANTIATE_TEST_SUITE_P(
    Box, FaultTable,
    ::testing::Values(FaultCase{"Silent", {"--fault", "silent"}, false, 3, true, 30},
                      // Replies later than the poll: each is waited for and used whole, never
                      // joined with the next; tracking goes on until the run ends.
                      FaultCase{"Late", {"--fault", "late", "--late-ms", "95"}, false, 0, true, 3},
                      FaultCase{"Truncated", {"--fault", "truncated"}, false, 3, true, 30},
                      FaultCase{"Nonsense", {"--fault", "random"}, false, 3, true, 30},
                      FaultCase{"Unplugged", {"--fault", "unplug"}, false, 3, false, 30},
                      FaultCase{"Sigterm", {}, true, 0, true, 30}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoxRig, AzimuthEndStopStopsBothAxesAndTrackingStaysOff) {
    StartSim({"--type", "digital", "--az", "200", "--el", "2", "--rate", "2"});
    // The CW stop at 202 lies between the antenna and the moon; the
    // elevation is still running up when the azimuth meets it.
    SaveHome({"--poll-ms", "50", "--clock-ms", "100", "--delay", "0", "0", "--az-stops", "0", "202"});
    StartTrack({"--for", "4"});
    ASSERT_TRUE(cli.waitForFinished(10000));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    const QString out = QString::fromUtf8(cli.readAllStandardOutput());
    EXPECT_TRUE(out.contains("(end stop: tracking off)")) << out.toStdString();
    WaitFor([] { return false; }, 200);
    const BoxLog log = BoxLog::Read(LogPath());
    // Opening stops, both runs, then one stop of both axes and nothing more run.
    ASSERT_GE(log.motor.size(), 6u) << log.Text();
    EXPECT_EQ(std::vector<int>(log.motor.begin(), log.motor.begin() + 4), (std::vector<int>{0x08, 0x10, 0x09, 0x12}))
        << log.Text();
    EXPECT_EQ(log.motor[4], 0x08) << log.Text();
    EXPECT_EQ(log.motor[5], 0x10) << "the elevation stops with the azimuth: " << log.Text();
    for (std::size_t i = 6; i < log.motor.size(); ++i) EXPECT_FALSE(IsRun(log.motor[i])) << log.Text();
    // The last status line: the antenna stood close to the stop, not beyond it by a run.
    const QString last = out.trimmed().split('\n').last();
    const double az = last.section("antenna az ", 1).section(' ', 0, 0).toDouble();
    EXPECT_LT(az, 203.0) << last.toStdString();
}

// The shipped settings (250 ms poll, 100 ms cycle, +-0.5 window, 10 pulses a
// degree, 2 s inhibit) and a box turning 2 degrees a second: a source moving
// faster than the moon ever does is followed in steps of one direction only,
// and a park finishes and stops.
class SteadyTrack : public BoxRig, protected test::PortDrive {
protected:
    void SetUp() override {
        BoxRig::SetUp();
        Begin();
        settings.InterfaceType = int32_t(InterfaceKind::Digital);
        settings.TrackingWindow = 3;
        settings.TrackMode = 1;
        settings.PulseAz = settings.PulseEl = 10;
        settings.Az_Delay = settings.El_Delay = 2;
        settings.DigitalTimer = 250;
        settings.ClockTimer = 100;
        settings.CWStop = 360;
        settings.CCWStop = 0;
        settings.ElUpEndstop = 90;
        settings.ElDownEndStop = 0;
        tracker.ChooseTrackingWindow(3);
    }
    void TearDown() override {
        End();
        BoxRig::TearDown();
    }
    void Open() {
        port.SetDeviceName(device.toStdString());
        for (int i = 0; i < 30 && !port.IsOpen(); ++i) {
            try {
                port.Open();
            } catch (const SerialError&) {
                QThread::msleep(100);
            }
        }
        ASSERT_TRUE(port.IsOpen());
        drive.AttachPort(&port);
        // The window and korvo-cli drive a polled box only once it has reported.
        ASSERT_TRUE(WaitFor([&] {
            drive.PollPosition();
            return drive.Readings() > 0;
        }, 3000));
    }
    // Runs the poll every 250 ms and the cycle every 100 ms for `ms`.
    void Run(int ms, const std::function<void(qint64)>& beforeCycle) {
        QElapsedTimer clock;
        clock.start();
        qint64 nextPoll = 0, nextCycle = 0;
        while (clock.elapsed() < ms) {
            const qint64 t = clock.elapsed();
            if (t >= nextPoll) {
                drive.PollPosition();
                tracker.AfterPoll();
                nextPoll += 250;
            }
            if (t >= nextCycle) {
                beforeCycle(t);
                tracker.DriveCycle();
                nextCycle += 100;
            }
            QCoreApplication::processEvents();
            QThread::msleep(2);
        }
    }

    AutoTracker tracker{drive};
};

TEST_F(SteadyTrack, MovingSourceIsFollowedWithoutReversals) {
    StartSim({"--type", "digital", "--az", "100", "--el", "20", "--rate", "2"});
    Open();
    // 0.4 degrees a second in azimuth and 0.2 in elevation, starting 3 degrees off.
    tracker.SetSource(103, 22);
    tracker.AutoClick();
    ASSERT_TRUE(state.AutoTrackOn);
    Run(12000, [&](qint64 t) { tracker.SetSource(103 + 0.4 * t / 1000.0, 22 + 0.2 * t / 1000.0); });
    const BoxLog log = BoxLog::Read(LogPath());
    EXPECT_EQ(Reversals(log), 0) << log.Text();
    EXPECT_TRUE(state.AutoTrackOn) << log.Text();
    for (const auto& m : messages.log) ADD_FAILURE() << m.text;
    // It kept up: within the window plus what one poll can hide.
    EXPECT_NEAR(double(state.AzIndicator), double(state.SourceAz), 1.1);
    EXPECT_NEAR(double(state.ElIndicator), double(state.SourceEl), 1.1);
}

// An Analog box over its full range reads in steps of 1.4 degrees: the
// antenna still settles on the source, without a reversal.
TEST_F(SteadyTrack, AnalogBoxOverItsFullRangeSettles) {
    settings.InterfaceType = int32_t(InterfaceKind::Analog);
    settings.AnalogTimer = 250;
    settings.Az0Set = 0;
    settings.Az5 = 360;
    settings.El0Set = 0;
    settings.El5 = 90;
    StartSim({"--type", "analog", "--az", "100", "--el", "20", "--rate", "2"});
    Open();
    tracker.SetSource(106, 24);
    tracker.AutoClick();
    Run(7000, [](qint64) {});
    EXPECT_FALSE(drive.AnyMotorOn()) << BoxLog::Read(LogPath()).Text();
    EXPECT_NEAR(double(state.AzIndicator), 106, 1.5);
    EXPECT_NEAR(double(state.ElIndicator), 24, 0.5);
    const BoxLog log = BoxLog::Read(LogPath());
    EXPECT_EQ(Reversals(log), 0) << log.Text();
}

TEST_F(SteadyTrack, ParkAndMoveFinishAndStop) {
    StartSim({"--type", "digital", "--az", "100", "--el", "20", "--rate", "2"});
    Open();
    settings.TerAz = 104;
    settings.TerEl = 17;
    tracker.MoveClick();
    ASSERT_TRUE(state.ParkMoveActive);
    Run(6000, [](qint64) {});
    EXPECT_FALSE(state.ParkMoveActive) << "the move never finished";
    EXPECT_FALSE(drive.AnyMotorOn());
    EXPECT_NEAR(double(state.AzIndicator), 104, 0.6);
    EXPECT_NEAR(double(state.ElIndicator), 17, 0.6);
    const BoxLog log = BoxLog::Read(LogPath());
    EXPECT_EQ(Reversals(log), 0) << log.Text();
    ASSERT_FALSE(log.motor.empty());
    EXPECT_FALSE(IsRun(log.motor.back())) << log.Text();
}

}  // namespace
}  // namespace korvo
