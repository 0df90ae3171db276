// Motion faults of a rotator on a pseudo terminal (the simulator's stall,
// reversed wiring and run-on after a stop, with a late box), each run twice:
// by `korvo-cli track` as operators start it, and by the drive loop the
// auto-track window runs, in this process, paced by timers as the window
// paces it. Both must stop both motors with the same one message, and
// neither may reverse a motor while following the moon.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <memory>

#include "core/appsettings.h"
#include "core/homedata.h"
#include "core/services.h"
#include "core/updatenow.h"
#include "coreapp_main.h"
#include "simrig.h"
#include "tracking/trackloop.h"

namespace korvo {
namespace {

const QString kCli = QStringLiteral(KORVO_BINARY_DIR "/tools/cli/korvo-cli");
// The moon stands at az 210.29, el 9.19 for the sample station at this instant.
const QString kAt = QStringLiteral("2026-12-12T16:30:00");

using test::BoxLog;
using test::IsRun;
using test::WaitFor;

// The box's log with the time of each motor command.
struct TimedCommand {
    double at;
    int byte;
};
std::vector<TimedCommand> TimedCommands(const QString& path) {
    std::vector<TimedCommand> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return out;
    double at = 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("time ")) at = line.mid(5).toDouble();
        if (!line.startsWith("rx 0x")) continue;
        const int b = line.mid(3).toInt(nullptr, 16);
        if (b == 0x08 || b == 0x10 || IsRun(b)) out.push_back({at, b});
    }
    return out;
}

// Runs the other way than the axis's last run.
int Reversals(const std::vector<TimedCommand>& log) {
    std::vector<int> bytes;
    for (const auto& c : log) bytes.push_back(c.byte);
    return test::Reversals(bytes);
}

// The shortest time from the stop of a running motor to the next run of the
// same axis, seconds (none: a large figure).
double ShortestRestart(const std::vector<TimedCommand>& log) {
    double shortest = 1e9, azStop = -1, elStop = -1;
    bool azRan = false, elRan = false;
    for (const auto& c : log) {
        if (c.byte == 0x08 && azRan) azStop = c.at;
        if (c.byte == 0x10 && elRan) elStop = c.at;
        azRan = azRan || c.byte == 0x09 || c.byte == 0x0A;
        elRan = elRan || c.byte == 0x11 || c.byte == 0x12;
        if ((c.byte == 0x09 || c.byte == 0x0A) && azStop >= 0) shortest = std::min(shortest, c.at - azStop);
        if ((c.byte == 0x11 || c.byte == 0x12) && elStop >= 0) shortest = std::min(shortest, c.at - elStop);
    }
    return shortest;
}

// A clock that starts at an instant and runs on (or stands still).
class TestClock : public IClock {
public:
    TestClock(const ClockReading& start, bool runs) : start_(start), runs_(runs) { since_.start(); }
    ClockReading Now() override {
        FixedClock c(start_);
        if (runs_) c.Advance(since_.elapsed());
        return c.Now();
    }

private:
    ClockReading start_;
    bool runs_;
    QElapsedTimer since_;
};

// What one run showed.
struct Outcome {
    int exitCode = -1;
    std::string said;  // the messages, one a line
    bool endStopped = false;
};

// The drive loop as the auto-track window runs it: a cycle timer and a
// poll timer at the home record's intervals, the moon computed each cycle,
// auto tracking switched on once the box has reported.
class WindowLoop {
public:
    WindowLoop(const QString& device, const std::string& homeFile, bool clockRuns) {
        SetMessageService(&messages_);
        ResetSharedState();
        RecordToShared(ReadHomeDataRecord(homeFile).Record);
        InitSharedState();
        SourceIndex = 1;
        HomeStation.ClockMode = "U";
        ClockReading at{2026, 12, 12, 16, 30, 0, 0};
        clock_ = std::make_unique<TestClock>(at, clockRuns);
        SetClock(clock_.get());
        LoadMotorGuards(std::filesystem::path(homeFile).parent_path().string() + "/" + AppSettingsFileName);
        RotatorState = TRotatorState{};
        port_.SetDeviceName(device.toStdString());
        for (int i = 0; i < 30 && !port_.IsOpen(); ++i) {
            try {
                port_.Open();
            } catch (const SerialError&) {
                QThread::msleep(100);
            }
        }
        drive_.AttachPort(&port_);
        drive_.StopAllCommand();
        tracker_.ChooseTrackingWindow(Tracker.TrackingWindow);
        QObject::connect(&cycle_, &QTimer::timeout, [this] { Cycle(); });
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            if (done_) return;
            Judge();
            loop_.Poll();
            Judge();
        });
    }
    ~WindowLoop() {
        drive_.AttachPort(nullptr);
        port_.Close();
        SetClock(nullptr);
        SetMessageService(nullptr);
    }
    bool Opened() const { return port_.IsOpen(); }
    void Start(int forSeconds) {
        cycle_.start(Tracker.ClockTimer);
        poll_.start(drive_.PollIntervalMs());
        QTimer::singleShot(forSeconds * 1000, [this] { Finish(0); });
    }
    bool Done() const { return done_; }
    Outcome Result() const {
        Outcome o;
        o.exitCode = rc_;
        for (const auto& m : messages_.log) o.said += m.text + "\n";
        o.endStopped = endStopped_;
        return o;
    }

private:
    void Cycle() {
        if (done_) return;
        UpdateNow();
        tracker_.AimAtFollowedSource();
        tracker_.UpdateAutoPanel();
        TRotatorState& s = RotatorState;
        Judge();
        if (done_) return;
        if (!s.AutoTrackOn && !endStopped_ && s.SourceEl > 0 && !drive_.Silent() && drive_.Readings() > 0)
            tracker_.AutoClick();
        wasOn_ = s.AutoTrackOn;
        loop_.Cycle(false, drive_.Readings() > 0);
        Judge();
    }
    // As korvo-cli judges it: tracking that went off by itself met an end stop.
    void Judge() {
        if (wasOn_ && !RotatorState.AutoTrackOn && !drive_.Silent() && !loop_.Tripped()) endStopped_ = true;
        wasOn_ = RotatorState.AutoTrackOn;
        if (loop_.Tripped() || drive_.Silent() || !drive_.PortOpen()) Finish(3);
    }
    void Finish(int rc) {
        if (done_) return;
        done_ = true;
        cycle_.stop();
        poll_.stop();
        tracker_.StopMotorsClick();
        rc_ = rc;
    }

    RecordingMessageService messages_;
    std::unique_ptr<TestClock> clock_;
    RotatorDrive drive_;
    AutoTracker tracker_{drive_};
    SerialPort port_;
    HamlibTrackLink link_{drive_, tracker_};
    TrackLoop loop_{drive_, tracker_, link_};
    QTimer cycle_, poll_;
    bool done_ = false, endStopped_ = false, wasOn_ = false;
    int rc_ = -1;
};

enum class Runner { Cli, Window };

struct MotionCase {
    const char* name;
    QStringList sim;
    QStringList home;  // home-save options beyond the station and interface
    int forSeconds;
    int exitCode;
    const char* says;  // the start of the one message; "" none
    bool endStop;
};

class MotionFaults : public ::testing::TestWithParam<std::tuple<MotionCase, Runner>> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        oldDir = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
    }
    void TearDown() override {
        sim.Stop();
        QDir::setCurrent(oldDir);
    }
    void SaveHome(const QStringList& tracker) {
        QProcess save;
        save.start(kCli, QStringList{"home-save", "home.dat", "--home", "52.8125", "6.3961", "1", "--interface",
                                     "digital"} +
                             tracker);
        ASSERT_TRUE(save.waitForFinished(10000));
        ASSERT_EQ(save.exitCode(), 0) << save.readAllStandardError().toStdString();
    }
    // korvo-cli track until it ends by itself.
    Outcome RunCli(const QStringList& clock, int forSeconds) {
        Outcome o;
        QProcess cli;
        const QStringList args = QStringList{"track", "--home-file", "home.dat", "--device", sim.device} + clock +
                                 QStringList{"--for", QString::number(forSeconds)};
        for (int i = 0; i < 30; ++i) {
            cli.start(kCli, args);
            if (!cli.waitForStarted(5000)) return o;
            // A pty number just used may still be locked by a test beside this one.
            if (!cli.waitForFinished(300) || cli.exitCode() != 1) break;
            QThread::msleep(100);
        }
        if (!cli.waitForFinished((forSeconds + 30) * 1000)) {
            cli.kill();
            cli.waitForFinished(3000);
        }
        o.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
        o.said = cli.readAllStandardError().toStdString();
        o.endStopped = QString::fromUtf8(cli.readAllStandardOutput()).contains("(end stop: tracking off)");
        return o;
    }
    Outcome RunWindow(bool clockRuns, int forSeconds) {
        WindowLoop w(sim.device, (std::filesystem::path(dir.path().toStdString()) / "home.dat").string(), clockRuns);
        EXPECT_TRUE(w.Opened());
        w.Start(forSeconds);
        WaitFor([&] { return w.Done(); }, (forSeconds + 30) * 1000);
        return w.Result();
    }

    QTemporaryDir dir;
    QString oldDir;
    test::BoxSim sim;
};

TEST_P(MotionFaults, BothMotorsStopWithOneMessageAndNoRunFollows) {
    const auto& [c, runner] = GetParam();
    SaveHome(c.home);
    if (HasFatalFailure()) return;
    sim.Start(QStringList{"--type", "digital", "--rate", "2", "--log-times"} + c.sim, dir.filePath("box.log"));
    if (HasFatalFailure()) return;
    const Outcome o =
        runner == Runner::Cli ? RunCli({"--at", kAt}, c.forSeconds) : RunWindow(false, c.forSeconds);
    EXPECT_EQ(o.exitCode, c.exitCode) << o.said;
    EXPECT_EQ(o.endStopped, c.endStop) << o.said;
    if (*c.says) {
        EXPECT_NE(o.said.find(c.says), std::string::npos) << o.said;
        EXPECT_EQ(o.said.find("may still be turning"), std::string::npos) << o.said;
    } else {
        EXPECT_TRUE(o.said.empty()) << o.said;
    }
    WaitFor([] { return false; }, 300);  // the box logs what is still on the line
    const auto log = TimedCommands(dir.filePath("box.log"));
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const auto& x) { return IsRun(x.byte); }));
    // After the last stop of each axis no run: both were stopped for good.
    int lastAzStop = -1, lastElStop = -1, lastRun = -1;
    for (int i = 0; i < int(log.size()); ++i) {
        if (log[i].byte == 0x08) lastAzStop = i;
        if (log[i].byte == 0x10) lastElStop = i;
        if (IsRun(log[i].byte)) lastRun = i;
    }
    EXPECT_GT(lastAzStop, lastRun);
    EXPECT_GT(lastElStop, lastRun);
    EXPECT_EQ(Reversals(log), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Box, MotionFaults,
    ::testing::Combine(
        ::testing::Values(
            // The mast jams a second into the slew towards the moon.
            MotionCase{"Stall", {"--az", "190", "--el", "9.19", "--fault", "stall", "--fault-after", "1"},
                       {"--delay", "2", "2"}, 20, 3, "azimuth stalled", false},
            MotionCase{"AzimuthReversed", {"--az", "190", "--el", "9.19", "--fault", "reversed"},
                       {"--delay", "2", "2"}, 20, 3, "azimuth moves the wrong way: check the CW/CCW wiring", false},
            MotionCase{"ElevationReversed", {"--az", "210.29", "--el", "3", "--fault", "reversed"},
                       {"--delay", "2", "2"}, 20, 3, "elevation moves the wrong way: check the UP/DOWN wiring",
                       false},
            // Sent clockwise, turning counter-clockwise into the CCW stop
            // before the wrong-way guard (5 degrees) would see it.
            MotionCase{"EndStopMetTheOtherWay", {"--az", "190", "--el", "9.19", "--fault", "reversed"},
                       {"--az-stops", "188", "360", "--stall", "2", "5"}, 6, 0, "", true},
            MotionCase{"RunTooLong", {"--az", "180", "--el", "9.19", "--rate", "1"}, {"--max-run", "10"}, 30, 3,
                       "azimuth motor ran 10 s", false}),
        ::testing::Values(Runner::Cli, Runner::Window)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == Runner::Cli ? "_Cli" : "_Window");
    });

// The shipped settings (Digital box, 2 degrees a second, 250 ms poll and
// cycle, +-0.5 window, 2 s inhibit), a box that answers 100 ms late and
// motors that run on for a second after each stop: two minutes of following
// the moving moon, from 10 degrees behind it and 3 below (the setting moon
// comes towards it), with no reversal
// and no restart within the inhibit, by korvo-cli and the window's loop side
// by side.
TEST(MotionCoast, TwoMinutesOfMoonTrackingWithoutAReversal) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString oldDir = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    QProcess save;
    save.start(kCli, {"home-save", "home.dat", "--home", "52.8125", "6.3961", "1", "--interface", "digital"});
    ASSERT_TRUE(save.waitForFinished(10000));
    ASSERT_EQ(save.exitCode(), 0);
    const QStringList box{"--type", "digital", "--log-times", "--rate", "2", "--az", "200.3", "--el", "6.2", "--coast", "1",
                          "--fault", "late", "--late-ms", "100"};
    test::BoxSim cliBox, loopBox;
    cliBox.Start(box, dir.filePath("cli.log"), 300);
    loopBox.Start(box, dir.filePath("loop.log"), 300);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    QProcess cli;
    cli.start(kCli, {"track", "--home-file", "home.dat", "--device", cliBox.device, "--from", kAt, "--for", "120"});
    ASSERT_TRUE(cli.waitForStarted(5000));
    Outcome window;
    {
        WindowLoop w(loopBox.device, (std::filesystem::path(dir.path().toStdString()) / "home.dat").string(), true);
        ASSERT_TRUE(w.Opened());
        w.Start(120);
        WaitFor([&] { return w.Done(); }, 160000);
        window = w.Result();
    }
    EXPECT_EQ(window.exitCode, 0) << window.said;
    EXPECT_TRUE(window.said.empty()) << window.said;
    ASSERT_TRUE(cli.waitForFinished(90000));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    WaitFor([] { return false; }, 300);
    for (const char* name : {"cli.log", "loop.log"}) {
        SCOPED_TRACE(name);
        const auto log = TimedCommands(dir.filePath(name));
        ASSERT_TRUE(std::any_of(log.begin(), log.end(), [](const auto& x) { return IsRun(x.byte); }));
        EXPECT_EQ(Reversals(log), 0) << BoxLog::Read(dir.filePath(name)).Text();
        EXPECT_GE(ShortestRestart(log), 1.95) << BoxLog::Read(dir.filePath(name)).Text();
    }
    // Still on the moon at the end.
    const QString last = QString::fromUtf8(cli.readAllStandardOutput()).trimmed().split('\n').last();
    const double target = last.section("target az ", 1).section(' ', 0, 0).toDouble();
    const double antenna = last.section("antenna az ", 1).section(' ', 0, 0).toDouble();
    EXPECT_NEAR(antenna, target, 3.5) << last.toStdString();
    cliBox.Stop();
    loopBox.Stop();
    QDir::setCurrent(oldDir);
}

// Ctrl-Z stops both motors before korvo-cli is suspended, and it tracks on
// once continued; SIGQUIT stops both and ends it like SIGTERM.
TEST(MotionSignals, SuspendStopsBothMotorsAndQuitEndsLikeTerm) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString oldDir = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    QProcess save;
    save.start(kCli, {"home-save", "home.dat", "--home", "52.8125", "6.3961", "1", "--interface", "digital",
                      "--delay", "0", "0"});
    ASSERT_TRUE(save.waitForFinished(10000));
    test::BoxSim box;
    box.Start({"--type", "digital", "--log-times", "--rate", "0.5", "--az", "190", "--el", "2"}, dir.filePath("box.log"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    QProcess cli;
    cli.start(kCli, {"track", "--home-file", "home.dat", "--device", box.device, "--at", kAt, "--for", "60"});
    ASSERT_TRUE(cli.waitForStarted(5000));
    auto runs = [&] {
        const auto log = TimedCommands(dir.filePath("box.log"));
        return std::count_if(log.begin(), log.end(), [](const auto& x) { return IsRun(x.byte); });
    };
    auto state = [&] {
        QFile f(QString("/proc/%1/stat").arg(cli.processId()));
        if (!f.open(QIODevice::ReadOnly)) return ' ';
        const QByteArray s = f.readAll();
        const int close = s.lastIndexOf(')');
        return close > 0 && close + 2 < s.size() ? char(s[close + 2]) : ' ';
    };
    ASSERT_TRUE(WaitFor([&] { return runs() >= 2; }, 10000)) << box.Log().toStdString();
    QByteArray said;
    const auto saidSoFar = [&] {
        said += cli.readAllStandardError();
        return said;
    };
    const std::size_t atSignal = TimedCommands(dir.filePath("box.log")).size();
    const auto runsBefore = runs();
    ::kill(pid_t(cli.processId()), SIGTSTP);
    ASSERT_TRUE(WaitFor([&] { return saidSoFar().contains("suspended (SIGTSTP): both motors were stopped"); }, 5000))
        << said.toStdString();
    // Suspended, unless its process group is orphaned (no job control: the
    // system then lets it run on at once).
    const bool stopped = WaitFor([&] { return state() == 'T'; }, 2000);
    auto log = TimedCommands(dir.filePath("box.log"));
    // Both stops came first after the signal.
    std::vector<int> after;
    for (std::size_t i = atSignal; i < log.size() && !IsRun(log[i].byte); ++i) after.push_back(log[i].byte);
    EXPECT_NE(std::find(after.begin(), after.end(), 0x08), after.end()) << box.Log().toStdString();
    EXPECT_NE(std::find(after.begin(), after.end(), 0x10), after.end()) << box.Log().toStdString();
    if (stopped) {
        const auto suspendedRuns = runs();
        WaitFor([] { return false; }, 500);
        EXPECT_EQ(runs(), suspendedRuns) << "nothing runs while it is suspended";
        ::kill(pid_t(cli.processId()), SIGCONT);
    }
    EXPECT_TRUE(WaitFor([&] { return saidSoFar().contains("continued: tracking resumes"); }, 5000));
    EXPECT_TRUE(WaitFor([&] { return runs() > runsBefore; }, 10000)) << "tracking resumes once continued";
    ::kill(pid_t(cli.processId()), SIGQUIT);
    ASSERT_TRUE(cli.waitForFinished(10000));
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cli.exitCode(), 0);
    WaitFor([] { return false; }, 300);
    log = TimedCommands(dir.filePath("box.log"));
    ASSERT_FALSE(log.empty());
    EXPECT_FALSE(IsRun(log.back().byte));
    box.Stop();
    QDir::setCurrent(oldDir);
}

// A port that cannot be opened says which device and why, one way for each
// cause, and korvo-cli advises nothing it does not have.
TEST(MotionPorts, AMissingDeviceAndOneThatIsNoSerialDeviceAreToldApart) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString oldDir = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    QProcess save;
    save.start(kCli, {"home-save", "home.dat", "--home", "52.8125", "6.3961", "1", "--interface", "digital"});
    ASSERT_TRUE(save.waitForFinished(10000));
    QFile plain(dir.filePath("plain.txt"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const struct {
        QString device;
        const char* says;
    } cases[] = {{dir.filePath("ttyGone0"), "there is no such device"},
                 {"/dev/null", "it is not a serial device"},
                 {dir.filePath("plain.txt"), "it is not a serial device"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device.toStdString());
        QProcess cli;
        cli.start(kCli, {"track", "--home-file", "home.dat", "--device", c.device, "--at", kAt, "--for", "2"});
        ASSERT_TRUE(cli.waitForFinished(10000));
        EXPECT_EQ(cli.exitCode(), 1);
        const std::string said = cli.readAllStandardError().toStdString();
        EXPECT_NE(said.find(c.device.toStdString() + ": " + c.says), std::string::npos) << said;
        EXPECT_EQ(said.find("ComPort"), std::string::npos) << said;
        EXPECT_EQ(said.find("ioctl"), std::string::npos) << said;
    }
    QDir::setCurrent(oldDir);
}

}  // namespace
}  // namespace korvo
