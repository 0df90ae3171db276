// Moves only in the chosen moments. The decisions on a fake port (box types)
// and Hamlib's dummy rotator, then the built korvo-cli against the interface
// box simulator on a pseudo terminal, on the real clock: run commands reach
// the box only inside the allowed seconds, the pending correction is made at
// the start of the next allowed moment, and a safety stop inside a held
// moment is not put off.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>

#include "core/movemoments.h"
#include "core/services.h"
#include "coreapp_main.h"
#include "hamlibrig.h"
#include "simrig.h"
#include "trackerrig.h"
#include "tracking/autotracker.h"

namespace korvo {
namespace {

using Bytes = std::vector<uint8_t>;

// The clock stands at second `s` of a minute.
void AtSecond(int s) {
    ClockState.Hour = 12;
    ClockState.Minute = 0;
    ClockState.Second = uint16_t(s);
    ClockState.Millisecond = 0;
}

class HoldRig : public ::testing::Test, public test::TrackerRig {
protected:
    void SetUp() override {
        settings.Az_Delay = settings.El_Delay = 2;
        MoveMoments = {TMoveMoments::Kind::Seconds, 50, 59};
    }
    void TearDown() override {
        MoveMoments = {};
        ClockState = {};
    }
};

TEST_F(HoldRig, HeldMomentStopsARunningAxisStartsNoneAndTheCorrectionFollows) {
    Reading(100, 30);
    tracker.SetSource(105, 30);
    tracker.AutoClick();
    AtSecond(20);
    tracker.DriveCycle();
    EXPECT_TRUE(port.Bytes().empty()) << "second 20 is no moment to move";
    EXPECT_TRUE(tracker.WaitingToMove());
    tracker.AfterPoll();
    EXPECT_TRUE(port.Bytes().empty());

    AtSecond(50);
    tracker.DriveCycle();
    EXPECT_EQ(port.Bytes(), (Bytes{0x09})) << "the pending correction at the start of the moment";
    EXPECT_FALSE(tracker.WaitingToMove());

    // The moment ends with the axis still running: it stops, with its inhibit.
    Reading(102, 30);
    AtSecond(0);
    tracker.DriveCycle();
    EXPECT_EQ(port.Bytes(), (Bytes{0x09, 0x08}));
    EXPECT_TRUE(state.AzInhibitActive);
    EXPECT_TRUE(state.AutoTrackOn) << "tracking waits, it is not switched off";

    // Park, the arrows and the stops are the operator's and are not held.
    tracker.CWClick();
    EXPECT_EQ(port.Bytes(), (Bytes{0x09, 0x08, 0x09}));
    tracker.StopMotorsClick();
    EXPECT_EQ(port.Bytes().back(), 0x10);
}

TEST(HamlibHold, AHeldMomentStopsTheMoveAndTheNextOneMakesIt) {
    test::HamlibRig rig;
    rig.Start(1);
    ASSERT_TRUE(rig.CycleUntil([&] { return rig.drive.HaveReading(); }, 5)) << rig.rotator.Reading().LastError;
    rig.tracker.SetSource(40, 30);
    rig.tracker.SetAutoTrack(true);
    rig.drive.SetMoveHeld(true);
    rig.CycleUntil([] { return false; }, 0.4);
    EXPECT_FALSE(rig.drive.LastCommand().has_value()) << "nothing commanded in a held moment";
    rig.drive.SetMoveHeld(false);
    ASSERT_TRUE(rig.CycleUntil([&] { return rig.Az() > 2; }, 5));
    rig.drive.SetMoveHeld(true);
    rig.drive.Cycle();
    EXPECT_FALSE(rig.drive.Moving());
    EXPECT_TRUE(rig.StandsStill());
    EXPECT_LT(rig.Az(), 30);
    EXPECT_TRUE(rig.state.AutoTrackOn);
}

// ------------------------------------------------- korvo-cli against the box

const QString kCli = QStringLiteral(KORVO_BINARY_DIR "/tools/cli/korvo-cli");

int64_t UtcMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool InSeconds(int64_t ms, int from, int to) {
    const int s = int((ms / 1000) % 60);
    return from <= to ? s >= from && s <= to : s >= from || s <= to;
}

struct Stamped {
    int byte;
    int64_t ms;
};

// The motor bytes of a --log-utc log with their times, and the index of
// the first after "fault on".
std::vector<Stamped> MotorBytes(const QString& path, int* faultAt = nullptr) {
    std::vector<Stamped> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line == "fault on" && faultAt) *faultAt = int(out.size());
        if (!line.startsWith("rx 0x")) continue;
        const QList<QByteArray> w = line.split(' ');
        if (w.size() != 4) continue;
        const int b = w[1].mid(2).toInt(nullptr, 16);
        if (b == 0x08 || b == 0x10 || test::IsRun(b)) out.push_back({b, w[3].toLongLong()});
    }
    return out;
}

class MoveInBox : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        oldDir = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        // Far north, where Cassiopeia A never sets: a source that is always up.
        QProcess save;
        save.start(kCli, {"home-save", "home.dat", "--home", "80", "0", "0", "--interface", "digital", "--pulses",
                          "100", "100", "--poll-ms", "100", "--clock-ms", "100", "--delay", "1", "1"});
        ASSERT_TRUE(save.waitForFinished(10000));
        ASSERT_EQ(save.exitCode(), 0) << save.readAllStandardError().toStdString();
        QProcess now;
        now.start(kCli, {"now", "--home-file", "home.dat", "--source", "7"});
        ASSERT_TRUE(now.waitForFinished(10000));
        for (const QByteArray& line : now.readAllStandardOutput().split('\n')) {
            if (line.startsWith("home_az_deg=")) az = line.mid(12).toDouble();
            if (line.startsWith("home_el_deg=")) el = line.mid(12).toDouble();
        }
        ASSERT_GT(el, 20);
    }
    void TearDown() override {
        sim.Stop();
        QDir::setCurrent(oldDir);
    }
    // Tracks Cassiopeia A with the box a few degrees off; returns the exit code.
    int Track(const QStringList& extra, QString* out = nullptr) {
        QProcess cli;
        cli.start(kCli, QStringList{"track", "--home-file", "home.dat", "--device", sim.device, "--source", "7"} +
                            extra);
        if (!cli.waitForStarted(5000) || !cli.waitForFinished(60000)) return -1;
        if (out) *out = QString::fromUtf8(cli.readAllStandardOutput() + cli.readAllStandardError());
        return cli.exitCode();
    }
    QTemporaryDir dir;
    QString oldDir;
    test::BoxSim sim;
    double az = 0, el = 0;
};

TEST_F(MoveInBox, RunCommandsOnlyInsideTheAllowedSeconds) {
    sim.Start({"--type", "digital", "--az", QString::number(az - 5, 'f', 2), "--el", QString::number(el - 2, 'f', 2),
               "--rate", "3", "--log-utc"},
              dir.filePath("box.log"));
    // Held for the first seven seconds or so, then six allowed seconds.
    const int from = int((UtcMs() / 1000 + 7) % 60), to = (from + 6) % 60;
    const QString window = QString::number(from) + "-" + QString::number(to);
    QString out;
    ASSERT_EQ(Track({"--for", "17", "--move-in", window}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("(waiting to move)")) << out.toStdString();

    const std::vector<Stamped> bytes = MotorBytes(dir.filePath("box.log"));
    int runs = 0;
    int64_t firstRun = 0;
    for (const Stamped& b : bytes) {
        if (!test::IsRun(b.byte)) continue;
        // Decided on the clock of its cycle, heard a moment later.
        EXPECT_TRUE(InSeconds(b.ms, from, to) || InSeconds(b.ms - 300, from, to))
            << "run byte " << b.byte << " at second " << (b.ms / 1000) % 60 << " outside " << window.toStdString();
        if (!runs) firstRun = b.ms;
        ++runs;
    }
    ASSERT_GT(runs, 0) << "the pending correction was never made";
    // It came at the start of the allowed moment, not somewhere within it.
    EXPECT_LT((firstRun / 1000 - from + 60) % 60, 2) << "first run at second " << (firstRun / 1000) % 60;
    // Every run ended in a stop, and the antenna reached the source.
    EXPECT_FALSE(test::IsRun(bytes.back().byte));
    EXPECT_TRUE(out.contains("motors stopped")) << out.toStdString();
}

TEST_F(MoveInBox, ASafetyStopInAHeldMomentIsNotPutOff) {
    // The box falls silent three seconds in, long before the allowed seconds.
    sim.Start({"--type", "digital", "--az", QString::number(az - 5, 'f', 2), "--el", QString::number(el, 'f', 2),
               "--log-utc", "--fault", "silent", "--fault-after", "3"},
              dir.filePath("box.log"));
    const int from = int((UtcMs() / 1000 + 30) % 60), to = (from + 5) % 60;
    QElapsedTimer t;
    t.start();
    QString out;
    EXPECT_EQ(Track({"--for", "25", "--move-in", QString::number(from) + "-" + QString::number(to)}, &out), 3)
        << out.toStdString();
    EXPECT_LT(t.elapsed(), 8000) << "the stop waited for the allowed seconds";
    int faultAt = -1;
    const std::vector<Stamped> bytes = MotorBytes(dir.filePath("box.log"), &faultAt);
    ASSERT_GE(faultAt, 0);
    bool azStop = false, elStop = false;
    for (std::size_t i = std::size_t(faultAt); i < bytes.size(); ++i) {
        EXPECT_FALSE(test::IsRun(bytes[i].byte));
        azStop = azStop || bytes[i].byte == 0x08;
        elStop = elStop || bytes[i].byte == 0x10;
    }
    EXPECT_TRUE(azStop && elStop) << "both stops reach the box";
    for (const Stamped& b : bytes) EXPECT_FALSE(test::IsRun(b.byte)) << "nothing ran in the held moment";
}

}  // namespace
}  // namespace korvo
