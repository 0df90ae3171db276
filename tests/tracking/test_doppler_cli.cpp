// korvo-cli doppler, the built binary started from its own folder, against a
// real rigctld (Hamlib's dummy rig) on 127.0.0.1 through the network model:
// each mode's receive and transmit frequencies at a frozen instant against
// the range rates `korvo-cli now` gives for it, a turn of the knob kept, a
// killed rigctld (exit 3), a refused connection (exit 1 within 10 s), bad
// options (exit 2) and SIGTERM (exit 0, the radio left as set).
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <cmath>
#include <map>

#include "rigctld.h"

namespace korvo::test {
namespace {

// The built binary, started from its own folder by Start so it finds whatever it loads beside it.
const QString kCli = QStringLiteral(KORVO_BINARY_DIR "/tools/cli/korvo-cli");
// Shared by `now` and `doppler`, so the range rates the test reads belong to the same stations the
// correction uses.
const QStringList kStations = {"--home", "52", "5", "1", "--dx", "-33.9", "151.2", "10"};
// 16:30 is a transmit minute of the first sequence: the transmit correction
// is for its middle, 16:30:30.
const QString kAt = QStringLiteral("2026-12-12T16:30:10");
// Range rates for the transmit frequency are taken here, the middle of the transmit minute, not at
// kAt.
const QString kTxAt = QStringLiteral("2026-12-12T16:30:30");
// The same dial as "--dial 1296.1" in DopplerArgs, in Hz.
constexpr double kDial = 1296.1e6;
// Speed of light in m/s; a range rate divided by it gives the fractional shift.
constexpr double kC = 299792458;

// The caller owns the returned process; every caller wraps it in a unique_ptr, whose QProcess
// destructor kills it if still running.
QProcess* Start(const QStringList& args) {
    auto* p = new QProcess;
    p->setWorkingDirectory(QFileInfo(kCli).absolutePath());
    p->start(kCli, args);
    return p;
}

struct CliResult {
    int code = -1;
    QString out, err;
};

// A crash gives code -1, so it never matches an expected exit code.
CliResult RunCli(const QStringList& args, int timeoutMs = 20000) {
    std::unique_ptr<QProcess> p(Start(args));
    p->waitForFinished(timeoutMs);
    return {p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1, p->readAllStandardOutput(),
            p->readAllStandardError()};
}

// home_range_rate and dx_range_rate of `korvo-cli now` at an instant.
std::pair<double, double> RangeRates(const QString& at) {
    // Parses key=value lines; a key that is absent reads 0 through map operator[], which is why
    // the test asserts a nonzero home rate.
    const CliResult r = RunCli(QStringList{"now", "--at", at} + kStations);
    std::map<QString, double> kv;
    for (const QString& line : r.out.split('\n')) {
        const auto eq = line.indexOf('=');
        if (eq > 0) kv[line.left(eq)] = line.mid(eq + 1).toDouble();
    }
    return {kv["home_range_rate"], kv["dx_range_rate"]};
}

// Model 2 reaches rigctld over the network with host:port as the file; --at freezes the instant so
// the expected frequencies are fixed.
QStringList DopplerArgs(int port, const QString& mode) {
    return QStringList{"doppler", "--rig-model", "2", "--rig-file", QStringLiteral("127.0.0.1:%1").arg(port),
                       "--dial", "1296.1", "--mode", mode, "--at", kAt} +
           kStations;
}

using DopplerCli = RigctldTest;

// Example for echo: with a home range rate of 300 m/s, 2*300/kC is about 2.0e-6, so rx is about
// 2594 Hz below kDial while tx stays on the dial.
TEST_F(DopplerCli, EachModeSetsTheFrequenciesOfTheRangeRates) {
    const auto [home, dx] = RangeRates(kAt);
    const auto [homeTx, dxTx] = RangeRates(kTxAt);
    ASSERT_NE(home, 0.0);
    const struct {
        const char* mode;
        double rx, tx;
    } cases[] = {
        {"off", kDial, kDial},
        {"dx", kDial * (1 - (home + dx) / kC), kDial * (1 + (homeTx + dxTx) / kC)},
        {"echo", kDial * (1 - 2 * home / kC), kDial},
        {"cfom", kDial * (1 - home / kC), kDial * (1 + homeTx / kC)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Each mode starts from a different frequency, so a value left by the previous case cannot
        // pass; "RPRT 0" is rigctld's success reply.
        ASSERT_EQ(RigAsk(port, "F 1296000000"), "RPRT 0");
        const CliResult r = RunCli(DopplerArgs(port, c.mode) + QStringList{"--for", "2.5"});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        // The rig takes whole hertz, so the expectation is rounded and allowed 1 Hz.
        EXPECT_NEAR(RigFrequency(port, "f"), std::round(c.rx), 1.0);
        // Transmitting on the receive frequency needs no split.
        const bool simplex = std::round(c.tx) == std::round(c.rx);
        // "s" answers the split state first, "0" or "1".
        EXPECT_EQ(RigAsk(port, "s"), simplex ? "0" : "1");
        if (!simplex) {
            EXPECT_NEAR(RigFrequency(port, "i"), std::round(c.tx), 1.0);
        }
        const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        ASSERT_GE(lines.size(), 2) << r.out.toStdString();
        // The last line is stamped with kAt in UTC.
        EXPECT_TRUE(lines.last().startsWith("2026-12-12T16:30:10Z doppler ")) << lines.last().toStdString();
        EXPECT_TRUE(lines.last().contains(
            QStringLiteral(" rx %1 MHz").arg(std::round(c.rx) / 1e6, 0, 'f', 6)))
            << lines.last().toStdString();
    }
}

TEST_F(DopplerCli, ATurnOfTheKnobIsKeptAndSigtermLeavesTheRadioAsSet) {
    const auto [home, dx] = RangeRates(kAt);
    std::unique_ptr<QProcess> p(Start(DopplerArgs(port, "echo") + QStringList{"--every", "0.5"}));
    ASSERT_TRUE(p->waitForStarted(5000));
    // The echo receive frequency of the first pass; its transmit stays on kDial.
    const double rx = std::round(kDial * (1 - 2 * home / kC));
    QElapsedTimer t;
    t.start();
    // The first pass is over once the transmit frequency is set too.
    while ((RigFrequency(port, "f") != rx || RigFrequency(port, "i") != kDial) && t.elapsed() < 8000)
        QThread::msleep(50);
    ASSERT_EQ(RigFrequency(port, "f"), rx);
    ASSERT_EQ(RigFrequency(port, "i"), kDial);
    // The operator turns 500 Hz up: the dial follows, and the correction goes on from there.
    ASSERT_EQ(RigAsk(port, "F " + std::to_string(int64_t(rx) + 500)), "RPRT 0");
    // Several 0.5 s passes, enough for the program to pick up the turn.
    QThread::msleep(2500);
    // The corrected frequency of a dial 500 Hz higher.
    const double moved = std::round((kDial + 500) * (1 - 2 * home / kC));
    EXPECT_NEAR(RigFrequency(port, "f"), moved, 1.0);
    p->terminate();  // SIGTERM
    ASSERT_TRUE(p->waitForFinished(5000));
    EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    // The terminated program leaves the last corrected frequency in place.
    EXPECT_NEAR(RigFrequency(port, "f"), moved, 1.0);
    const QStringList lines = QString(p->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    // kDial + 500 Hz, written in MHz.
    EXPECT_TRUE(lines.last().contains(" dial 1296.100500 MHz")) << lines.last().toStdString();
}

TEST_F(DopplerCli, AKilledRigctldExitsThree) {
    // The dummy rig's frequency before any pass; a change shows the first pass has run.
    const double before = RigFrequency(port, "f");
    std::unique_ptr<QProcess> p(Start(DopplerArgs(port, "dx") + QStringList{"--every", "0.5"}));
    ASSERT_TRUE(p->waitForStarted(5000));
    QElapsedTimer t;
    t.start();
    while (RigFrequency(port, "f") == before && t.elapsed() < 8000) QThread::msleep(50);
    ASSERT_NE(RigFrequency(port, "f"), before);
    // Lets the running loop go on for about one more pass before rigctld disappears.
    QThread::msleep(500);
    // SIGKILL, so rigctld vanishes without a goodbye while passes are under way.
    daemon->Kill();
    ASSERT_TRUE(p->waitForFinished(20000));
    EXPECT_EQ(p->exitCode(), 3);
    const std::string err = p->readAllStandardError().toStdString();
    EXPECT_NE(err.find("The radio stopped answering: Doppler correction is off"), std::string::npos) << err;
    EXPECT_NE(err.find("127.0.0.1:" + std::to_string(port)), std::string::npos) << err;
}

TEST(DopplerCliAlone, ARefusedConnectionExitsOneWithinTenSeconds) {
    // FreePort closes its socket after learning the number, so nothing listens there and
    // connecting is refused.
    const int closed = FreePort();
    QElapsedTimer t;
    t.start();
    const CliResult r = RunCli(DopplerArgs(closed, "echo"));
    // 500 ms of slack over the 10 s limit for starting the process.
    EXPECT_LT(t.elapsed(), 10500);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("cannot reach the radio, model 2 at 127.0.0.1:%1").arg(closed)))
        << r.err.toStdString();
}

TEST(DopplerCliAlone, BadOptionsExitTwo) {
    // Port 1 stands in every case; each one expects exit 2, the bad-option code, rather than the
    // exit 1 of a refused connection.
    const QStringList rig = {"doppler", "--rig-model", "2", "--rig-file", "127.0.0.1:1"};
    const struct {
        const char* name;
        QStringList args;
        const char* message;
    } cases[] = {
        {"no dial", rig + QStringList{"--mode", "echo", "--home", "52", "5", "1"}, "needs --dial"},
        {"a dial outside the bands", rig + QStringList{"--dial", "150", "--mode", "echo", "--home", "52", "5", "1"},
         "amateur band"},
        {"dx without a DX station", rig + QStringList{"--dial", "144.1", "--mode", "dx", "--home", "52", "5", "1"},
         "--dx"},
        {"an unknown mode", rig + QStringList{"--dial", "144.1", "--mode", "moon", "--home", "52", "5", "1"},
         "--mode must be"},
        {"too often", rig + QStringList{"--dial", "144.1", "--mode", "echo", "--every", "0.1"}, "0.5 to 60"},
        {"an unknown ephemeris", rig + QStringList{"--dial", "144.1", "--mode", "echo", "--ephemeris", "jpl"},
         "standard or precise"},
        {"no device", QStringList{"doppler", "--rig-model", "2", "--dial", "144.1", "--mode", "echo"}, "--rig-file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs with RunCli's default 20 s timeout.
        const CliResult r = RunCli(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    }
}

}  // namespace
}  // namespace korvo::test
