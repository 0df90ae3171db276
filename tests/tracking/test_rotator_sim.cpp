// The serial port class against the interface box simulator on a pseudo
// terminal, reached through a ComPorts.ini mapping: polls are answered and
// decoded, a run command turns the simulated antenna, a stop stops it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

#include "core/services.h"
#include "coreapp_main.h"
#include "simrig.h"
#include "tracking/autotracker.h"
#include "tracking/cycletimer.h"
#include "tracking/serialport.h"

namespace korvo {
namespace {

using test::WaitFor;

// Fixture for the simulator tests. Each test runs with a fresh temporary directory as the current
// directory, so the ComPorts.ini that StartSim writes by its relative name is the one the port
// reads. port, drive, settings, work, state and messages are not declared here; they are used as
// inherited from test::PortDrive.
class SimRig : public ::testing::Test, protected test::PortDrive {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The old directory is kept so TearDown can go back to it; otherwise later tests would run
        // inside a directory that QTemporaryDir removes.
        oldDir = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        Begin();
    }
    void TearDown() override {
        End();
        sim.Stop();
        QDir::setCurrent(oldDir);
    }

    // Starts the simulator and maps COM3 to its device.
    void StartSim(const QStringList& args) {
        sim.Start(args, dir.filePath("sim.log"));
        // A failed ASSERT inside sim.Start only leaves that call, so the fatal failure is checked
        // here before sim.device is used.
        if (HasFatalFailure()) return;
        const QString device = sim.device;
        QFile map("ComPorts.ini");
        ASSERT_TRUE(map.open(QIODevice::WriteOnly));
        // An INI comment line comes before the entry, so the lookup has to pass over it to find
        // COM3.
        map.write(("; test box\nCOM3=" + device + "\n").toUtf8());
        map.close();
        port.SetDeviceName("COM3");
        port.Open();
        ASSERT_TRUE(port.IsOpen());
        drive.AttachPort(&port);
    }
    QString Log() const { return sim.Log(); }
    // Polls every few milliseconds until the condition holds.
    bool PollUntil(const std::function<bool()>& done, int ms) {
        // Each check sends a position poll before it tests the condition, so replies keep arriving
        // and the decoded positions can change between checks.
        return WaitFor([&] {
            drive.PollPosition();
            return done();
        }, ms);
    }

    QTemporaryDir dir;
    QString oldDir;
    test::BoxSim sim;
};

TEST_F(SimRig, DigitalBoxAnswersPollsAndFollowsRunAndStop) {
    // Positions are kept in hundredths of a degree: 123.4 and 45.6 become 12340 and 4560.
    StartSim({"--type", "digital", "--az", "123.4", "--el", "45.6", "--rate", "20"});
    settings.InterfaceType = int32_t(InterfaceKind::Digital);
    ASSERT_TRUE(PollUntil([&] { return work.AzPosition == 12340 && work.ElPosition == 4560; }, 5000))
        << double(work.AzPosition) << " " << double(work.ElPosition);

    drive.AzRunCWCommand();
    // 12540 is two degrees past the starting 123.4. Reaching it shows that the run command turns
    // the simulated antenna.
    ASSERT_TRUE(PollUntil([&] { return work.AzPosition >= 12540; }, 5000)) << double(work.AzPosition);
    drive.AzStopCommand();
    WaitFor([&] { drive.PollPosition(); return false; }, 200);  // let the last replies drain
    const ext stopped = work.AzPosition;
    WaitFor([&] { drive.PollPosition(); return false; }, 400);
    // Over the next 400 ms the azimuth may move by no more than 10 hundredths, 0.1 degree, and the
    // elevation stays untouched.
    EXPECT_NEAR(double(work.AzPosition), double(stopped), 10);
    EXPECT_EQ(work.ElPosition, 4560);

    drive.ElRunUpCommand();
    port.Close();  // a running motor is stopped before the line goes
    EXPECT_FALSE(drive.AnyMotorOn());
    // The simulator log must show the up-run and then the azimuth and elevation stops, in that
    // order. These are the same bytes the run and stop commands send in the fake-port tests.
    ASSERT_TRUE(WaitFor([&] { return Log().contains("rx 0x12\nrx 0x08\nrx 0x10\n"); }, 3000)) << Log().toStdString();
    EXPECT_TRUE(Log().contains("rx 0x09\n"));
    EXPECT_TRUE(Log().contains("rx 0x80\nrx 0xA0\nrx 0xC0\nrx 0xE0\n"));
    // The stop on close raised no error message.
    EXPECT_TRUE(messages.log.empty());
}

TEST_F(SimRig, AnalogBoxReadingsDecodeWithinOneStep) {
    StartSim({"--type", "analog", "--az", "90", "--el", "45"});
    settings.InterfaceType = int32_t(InterfaceKind::Analog);
    settings.Az5 = 360;
    settings.El5 = 90;
    // The exact decoded value is not known in advance, so the wait ends on the first nonzero
    // azimuth reading.
    ASSERT_TRUE(PollUntil([&] { return work.AzPosition > 0; }, 5000));
    // The tolerance is half of one of 255 steps over the configured span, in hundredths. For
    // azimuth, 360/255*100/2 is about 70.6, so 90 degrees may read from about 89.3 to 90.7. For
    // elevation, 90/255*100/2 is about 17.6.
    EXPECT_NEAR(double(work.AzPosition), 9000, 360.0 / 255 * 100 / 2 + 1e-6);
    EXPECT_NEAR(double(work.ElPosition), 4500, 90.0 / 255 * 100 / 2 + 1e-6);
}

TEST_F(SimRig, PulseBoxIsCountedOnlyWhileTheHostDrives) {
    StartSim({"--type", "pulse", "--rate", "2", "--pulses", "10"});
    settings.InterfaceType = int32_t(InterfaceKind::Pulse);
    settings.PulseAz = 10;
    settings.PulsePolarity = 1;
    // The count starts from 100 degrees. With PulseAz 10 each counted pulse must add 10
    // hundredths, so four pulses give at least 10040.
    work.AzPosition = 10000;
    drive.AzRunCWCommand();
    ASSERT_TRUE(PollUntil([&] { return state.AzPulseCount >= 4; }, 5000));
    drive.AzStopCommand();
    WaitFor([&] { drive.PollPosition(); return false; }, 100);
    const int32_t counted = state.AzPulseCount;
    EXPECT_EQ(work.AzPosition, 10000 + 10 * counted);
    WaitFor([&] { drive.PollPosition(); return false; }, 300);
    EXPECT_EQ(state.AzPulseCount, counted) << "a stopped motor gives no pulses";
}

TEST_F(SimRig, VanishingDeviceIsReportedOnceAndTheProgramGoesOn) {
    StartSim({"--type", "digital", "--az", "10", "--el", "10"});
    settings.InterfaceType = int32_t(InterfaceKind::Digital);
    drive.AzRunCWCommand();
    // The simulator is ended while an azimuth run is on, so the port loses its device in the
    // middle of use.
    sim.process.terminate();
    ASSERT_TRUE(sim.process.waitForFinished(3000));
    ASSERT_TRUE(PollUntil([&] { return !port.IsOpen(); }, 5000)) << "the lost device was not noticed";
    // A further 200 ms of polls on the failed port must not add a second message.
    PollUntil([] { return false; }, 200);
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].kind, 'E');
    EXPECT_NE(messages.log[0].text.find("COM3"), std::string::npos) << messages.log[0].text;
    EXPECT_FALSE(drive.AnyMotorOn());
}

TEST_F(SimRig, OpenPortRefusesRenameAndHoldsTheDeviceExclusively) {
    StartSim({"--type", "digital"});
    // Giving the port the name it already has is allowed while it is open; only a different name
    // throws.
    EXPECT_NO_THROW(port.SetDeviceName("COM3"));
    try {
        port.SetDeviceName("COM4");
        ADD_FAILURE() << "renamed an open port";
    } catch (const SerialError& e) {
        EXPECT_STREQ(e.what(), kOpenPortText);
    }
    // Probe gives false while this port holds the device and true once the port is closed.
    EXPECT_FALSE(SerialPort::Probe("COM3"));
    SerialPort other;
    other.SetDeviceName("COM3");
    try {
        other.Open();
        ADD_FAILURE() << "opened a port another program holds";
    } catch (const SerialError& e) {
        EXPECT_STREQ(e.what(), "COM3 is in use by another program");
    }
    port.Close();
    EXPECT_TRUE(SerialPort::Probe("COM3"));
    const uint8_t stop = 0x08;
    try {
        port.WriteBytes(&stop, 1);
        ADD_FAILURE() << "wrote to a closed port";
    } catch (const SerialError& e) {
        EXPECT_STREQ(e.what(), kClosedPortText);
    }
}

// The mapping names a device path that does not exist. The error must name both the COM name and
// the mapped path, the port stays closed and Probe gives false.
TEST(SerialPortOpen, MissingDeviceGivesAClearErrorAndStaysClosed) {
    QTemporaryDir dir;
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir.path());
    QFile map("ComPorts.ini");
    ASSERT_TRUE(map.open(QIODevice::WriteOnly));
    map.write("COM2=/dev/korvo-no-such-device\n");
    map.close();
    SerialPort port;
    port.SetDeviceName("COM2");
    try {
        port.Open();
        ADD_FAILURE() << "opened a missing device";
    } catch (const SerialError& e) {
        EXPECT_NE(std::string(e.what()).find("COM2 (/dev/korvo-no-such-device)"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(SerialPort::Probe("COM2"));
    QDir::setCurrent(old);
}

TEST(SerialPortOpen, DriveThatOutlivesItsPortSendsNothing) {
    TRotatorState state;
    TTrackerSettings settings;
    TTrackerWork work;
    THomeStation home;
    RotatorDrive drive{state, settings, work, home};
    {
        SerialPort port;
        // Leaving this scope destroys the port. The check below requires the drive to have let go
        // of it, so Port() is null rather than left pointing at the destroyed port.
        drive.AttachPort(&port);
    }
    EXPECT_EQ(drive.Port(), nullptr);
    drive.AzRunCWCommand();  // no port: the flag alone changes
    EXPECT_TRUE(state.AzRunCW);
}

// Interval 0 keeps an enabled timer idle. A negative interval is refused and leaves the old one in
// place, a positive one starts the timer, and disabling stops it whatever the interval.
TEST(CycleTimer, NegativeIntervalIsRefusedAndZeroKeepsTheTimerIdle) {
    CycleTimer timer;
    timer.SetEnabled(true);
    EXPECT_FALSE(timer.IsRunning()) << "interval 0 must not fire";
    EXPECT_FALSE(timer.SetInterval(-5));
    EXPECT_EQ(timer.Interval(), 0);
    EXPECT_TRUE(timer.SetInterval(20));
    EXPECT_TRUE(timer.IsRunning());
    QSignalSpy fired(&timer, &CycleTimer::Timeout);
    // The spy waits up to 2000 ms for one Timeout at the 20 ms interval.
    EXPECT_TRUE(fired.wait(2000));
    EXPECT_TRUE(timer.SetInterval(0));
    EXPECT_FALSE(timer.IsRunning());
    timer.SetInterval(20);
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.IsRunning());
}

}  // namespace
}  // namespace korvo
