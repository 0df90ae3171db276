// korvo-cli track against a rotctld stand-in that misbehaves (the table the
// auto-track window is run against too), against a closed port and a
// missing device: plain messages that name the rotator, the right exit
// status soon enough, nothing shown as the antenna's position before one was
// read, and no impossible value sent.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include "hamlibfaultcases.h"

namespace korvo::test {
namespace {

const QString kCli = QStringLiteral(KORVO_BINARY_DIR "/tools/cli/korvo-cli");

// The station at 40° N, 6.40° E; at this instant Cassiopeia (source 7) stands
// low in the north, at azimuth 2.42, elevation 8.60.
struct TrackRun {
    int exitCode = -1;
    qint64 ms = 0;
    std::string out, err;
};

class HamlibTrackFaults : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        home = dir.filePath("EMEHome.DAT");
        QProcess save;
        save.start(kCli, {"home-save", home, "--home", "40", "6.3961", "1", "--interface", "digital", "--poll-ms",
                          "50", "--clock-ms", "100", "--window", "3", "--delay", "0", "0"});
        ASSERT_TRUE(save.waitForFinished(10000));
        ASSERT_EQ(save.exitCode(), 0) << save.readAllStandardError().toStdString();
    }

    // Started as an operator starts it: from the folder that holds its files.
    TrackRun Track(const QString& model, const QString& file, int forSeconds) {
        QProcess cli;
        cli.setWorkingDirectory(dir.path());
        QElapsedTimer clock;
        clock.start();
        cli.start(kCli, {"track", "--interface", "hamlib", "--rot-model", model, "--rot-file", file, "--source", "7",
                         "--at", "2026-12-12T05:50:00", "--for", QString::number(forSeconds)});
        TrackRun r;
        if (!cli.waitForFinished((forSeconds + 15) * 1000)) {
            cli.kill();
            cli.waitForFinished();
        }
        r.ms = clock.elapsed();
        r.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
        r.out = cli.readAllStandardOutput().toStdString();
        r.err = cli.readAllStandardError().toStdString();
        return r;
    }

    QTemporaryDir dir;
    QString home;
};

class HamlibTrackFaultTable : public HamlibTrackFaults, public ::testing::WithParamInterface<HamlibFaultCase> {};

TEST_P(HamlibTrackFaultTable, StopsTellsAndSendsNothingImpossible) {
    const HamlibFaultCase& c = GetParam();
    FakeRotctld fake(c.script);
    ASSERT_GT(fake.Port(), 0);
    const TrackRun r = Track("2", QString::fromStdString(fake.Address()), c.endsTracking ? 20 : 4);
    EXPECT_EQ(BadTarget(fake), "") << "an impossible target was sent";
    EXPECT_EQ(r.err.find("called"), std::string::npos) << "no Hamlib debug trail: " << r.err;
    if (!c.endsTracking) {
        EXPECT_EQ(r.exitCode, 0) << r.err << r.out;
        EXPECT_NE(r.out.find("motors"), std::string::npos);
        EXPECT_FALSE(fake.MotionCommands().empty());
        return;
    }
    EXPECT_EQ(r.exitCode, 3) << r.err << r.out;
    EXPECT_LT(r.ms, c.withinSeconds * 1000) << r.out;
    EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err;
    ExpectEndedWithAStop(c, fake);
    if (!c.script.Position.empty()) {
        // Until a position is read, none is shown.
        EXPECT_EQ(r.out.find("antenna az 0.00"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("antenna az - el -"), std::string::npos) << r.out;
        // It was sent nowhere, so it cannot be going anywhere.
        EXPECT_EQ(r.err.find("may still be going"), std::string::npos) << r.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Cli, HamlibTrackFaultTable, ::testing::ValuesIn(HamlibFaultCases()),
                         [](const ::testing::TestParamInfo<HamlibFaultCase>& i) { return std::string(i.param.name); });

// A rotator that cannot be reached ends the run at once: exit 1, one plain
// line that names it, no invented position, no warning about a move that
// was never sent.
TEST_F(HamlibTrackFaults, UnreachableRotatorEndsAtOnceAndNamesIt) {
    const int closed = FreePort();  // nothing listens there
    ASSERT_GT(closed, 0);
    const std::string address = "127.0.0.1:" + std::to_string(closed);
    const std::string missing = dir.filePath("ttyUSB-unplugged").toStdString();
    const struct {
        const char* model;
        std::string file;
        std::string told;
    } cases[] = {
        {"2", address, "the Hamlib rotator at " + address + " (model 2) could not be opened: connection refused"},
        {"603", missing, "the Hamlib rotator on " + missing + " (model 603) could not be opened: no such file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const TrackRun r = Track(c.model, QString::fromStdString(c.file), 3);
        EXPECT_EQ(r.exitCode, 1) << r.err << r.out;
        EXPECT_LT(r.ms, 5000);
        EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("called"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("may still be going"), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("antenna az 0.00"), std::string::npos) << r.out;
    }
}

// A set-position move that runs on past where it was sent is stopped at the
// operator's end stop, from the readings taken during the move.
TEST_F(HamlibTrackFaults, AMoveRunningPastTheEndStopIsStopped) {
    QProcess save;
    save.start(kCli, {"home-save", home, "--home", "40", "6.3961", "1", "--interface", "digital", "--poll-ms", "50",
                      "--clock-ms", "100", "--window", "3", "--delay", "0", "0", "--az-stops", "0", "10"});
    ASSERT_TRUE(save.waitForFinished(10000));
    ASSERT_EQ(save.exitCode(), 0);
    FakeRotctld fake(Script([](FakeRotctldScript& s) {
        s.RunsOn = true;
        s.DegPerSecond = 5;
    }));
    const TrackRun r = Track("2", QString::fromStdString(fake.Address()), 6);
    EXPECT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("(end stop: tracking off)"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("The rotator reached the CW end stop (10°)"), std::string::npos) << r.err;
    EXPECT_EQ(fake.MotionCommands().back(), "S");
    EXPECT_LT(fake.Where().first, 11.0) << "stopped at the CW stop of 10, one reading past it at most";
    EXPECT_GT(fake.Where().first, 9.5);
}

}  // namespace
}  // namespace korvo::test
