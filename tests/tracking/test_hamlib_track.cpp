// korvo-cli track against a real rotctld (the dummy rotator, 6°/s) on
// 127.0.0.1, through Hamlib's network model: it reaches a source above the
// horizon, the rotator stands still once the command ends, and a rotctld
// that dies gives the stop, the message and exit status 3 — or, back within
// 5 s, is found again and driven on.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>

#include "rotctld.h"

namespace korvo::test {
namespace {

const QString kCli = QStringLiteral(KORVO_BINARY_DIR "/tools/cli/korvo-cli");

// The station at 40° N, 6.40° E. At 05:50 UTC Cassiopeia (source 7) stands
// low in the north, near where the dummy starts (0, 0); at 16:30 the moon is
// far round in the south-west, more than 20 s of travel away.
struct Aim {
    const char* source;
    const char* at;
    double az, el;
};
const Aim kCassiopeia{"7", "2026-12-12T05:50:00", 2.42, 8.60};
const Aim kMoon{"1", "2026-12-12T16:30:00", 212.15, 20.20};

struct TrackCase {
    const char* name;
    Aim aim;
    int forSeconds;
    int killAtMs;     // rotctld killed this long after the start (-1: never)
    int restartAtMs;  // and started again (-1: never)
    int exitCode;
    bool atSource;  // the rotator stands at the source when the command ends, else short of it
};

class HamlibTrack : public ::testing::TestWithParam<TrackCase> {};

bool StandsStill(int port, std::pair<double, double>& where) {
    const auto a = AskPosition(port);
    QThread::msleep(500);
    const auto b = AskPosition(port);
    if (!a || !b) return false;
    where = *b;
    return *a == *b;
}

TEST_P(HamlibTrack, ReachesStopsAndAnswersALostRotctld) {
    if (!HaveRotctld()) GTEST_SKIP() << "rotctld (libhamlib-utils) is not installed";
    const TrackCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString home = dir.filePath("home.dat");
    QProcess save;
    save.start(kCli, {"home-save", home, "--home", "40", "6.3961", "1", "--interface", "digital", "--poll-ms", "50",
                      "--clock-ms", "100", "--window", "3", "--delay", "0", "0"});
    ASSERT_TRUE(save.waitForFinished(10000));
    ASSERT_EQ(save.exitCode(), 0) << save.readAllStandardError().toStdString();

    const int port = FreePort();
    ASSERT_GT(port, 0);
    Rotctld daemon(port);
    ASSERT_TRUE(daemon.Start());

    QProcess cli;
    QElapsedTimer clock;
    clock.start();
    cli.start(kCli, {"track", "--home-file", home, "--interface", "hamlib", "--rot-model", "2", "--rot-file",
                     QStringLiteral("127.0.0.1:%1").arg(port), "--source", c.aim.source, "--at", c.aim.at, "--for",
                     QString::number(c.forSeconds)});
    ASSERT_TRUE(cli.waitForStarted(5000));
    qint64 killedAt = -1;
    if (c.killAtMs >= 0) {
        cli.waitForFinished(int(c.killAtMs - clock.elapsed()));
        daemon.Kill();
        killedAt = clock.elapsed();
    }
    if (c.restartAtMs >= 0) {
        cli.waitForFinished(int(c.restartAtMs - clock.elapsed()));
        ASSERT_TRUE(daemon.Start());
    }
    ASSERT_TRUE(cli.waitForFinished((c.forSeconds + 10) * 1000));
    const qint64 ended = clock.elapsed();
    const std::string out = cli.readAllStandardOutput().toStdString();
    const std::string err = cli.readAllStandardError().toStdString();
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(cli.exitCode(), c.exitCode) << err << out;
    EXPECT_NE(out.find("target az"), std::string::npos) << "a status line a second";

    if (c.exitCode == 3) {
        // Five seconds without a position, then the stop and the message.
        EXPECT_GE(ended - killedAt, 4500) << out;
        EXPECT_LT(ended - killedAt, 8000) << out;
        EXPECT_NE(err.find("No position from the Hamlib rotator for 5 seconds"), std::string::npos) << err;
        EXPECT_NE(err.find("gave no position for 5 seconds"), std::string::npos) << err;
        return;
    }
    EXPECT_EQ(err, "") << "nothing went wrong";
    std::pair<double, double> where;
    ASSERT_TRUE(StandsStill(port, where)) << "the rotator still turns after the command ended";
    auto compass = [](double az) { return std::fmod(az + 360, 360.0); };
    if (c.atSource) {
        EXPECT_NEAR(compass(where.first), c.aim.az, 0.5 + 0.05);  // the window, and the 0.01° of the readings
        EXPECT_NEAR(where.second, c.aim.el, 0.5 + 0.05);
    } else {
        EXPECT_GT(std::fabs(where.first), 2) << "it turned";
        EXPECT_GT(std::fabs(compass(where.first) - c.aim.az), 20) << "and was stopped on the way";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rotctld, HamlibTrack,
    ::testing::Values(TrackCase{"ReachesTheSource", kCassiopeia, 5, -1, -1, 0, true},
                      TrackCase{"StopsWhenTheCommandEnds", kMoon, 2, -1, -1, 0, false},
                      TrackCase{"RotctldKilled", kMoon, 30, 1500, -1, 3, false},
                      // The new rotctld's dummy starts again at 0, 0: driven afresh.
                      TrackCase{"RotctldBackWithinFiveSeconds", kCassiopeia, 7, 1500, 2500, 0, true}),
    [](const ::testing::TestParamInfo<TrackCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace korvo::test
