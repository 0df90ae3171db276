// The auto-track screen against the interface box simulator on a pseudo
// terminal: for each interface type the antenna is brought onto the moon at
// a fixed instant, and the bytes the box received show one run command per
// axis, one stop on arrival and the stop of both motors on leaving.
#include <QProcess>
#include <cmath>
#include <cstdio>

#include "rig.h"
#include "tests/widgets/qapp_main.h"
#include "tracking/rotatordrive.h"
#include "tracking/simrig.h"

namespace korvo::test {
namespace {

class SimTrack : public WindowsRig {
protected:
    void TearDown() override {
        sim.Stop();
        WindowsRig::TearDown();
    }

    // The moon as the main window computed it for the fixed instant.
    ext MoonAz() const { return RadToDeg2(PathFigures.HomeAzimuth); }
    ext MoonEl() const { return RadToDeg2(PathFigures.HomeElevation); }

    // Starts the box, maps COM3 to it and chooses COM3 in the set-up window.
    void StartSim(const QStringList& args) {
        sim.Start(args, QString::fromStdString((dir / "sim.log").string()));
        if (HasFatalFailure()) return;
        WriteText("ComPorts.ini", "COM3=" + sim.device.toStdString() + "\n");
        com->Com3Select1Click();
        // A pseudo terminal number is soon used again: a test running beside
        // this one may still hold the lock of its own, just vanished, device.
        for (int i = 0; i < 30 && !com->ComPort1.IsOpen(); ++i) {
            WaitFor([] { return false; }, 100);
            messages.log.clear();
            com->Com3Select1Click();
        }
        ASSERT_TRUE(com->ComPort1.IsOpen()) << (messages.log.empty() ? "" : messages.log[0].text);
        EXPECT_EQ(com->PortButtons[2]->text(), QStringLiteral("COM3 ... Port is Open and selected."));
    }
    // The motor commands the box received, polls left out.
    std::vector<int> MotorBytes() const { return sim.Motor().motor; }
    static std::string Hex(const std::vector<int>& bytes) { return BoxLog::Hex(bytes); }

    // Auto tracking from the opened screen until both axes rest on the
    // source, then the screen is left; the byte log is checked.
    void TrackTheMoon() {
        OpenAutoTrack();
        const TRotatorState& s = RotatorState;
        ASSERT_GT(s.SourceEl, 0) << "the moon must be up at the test instant";
        at->AutoClick();
        ASSERT_TRUE(s.AutoTrackOn);
        const ext window = WindowWidthFor(korvo::Tracker.TrackingWindow);
        bool ran = false;
        const bool settled = CycleUntil([&] {
            ran = ran || at->Drive.AnyMotorOn();
            return ran && !at->Drive.AnyMotorOn() && std::fabs(s.AzIndicator - s.SourceAz) <= window + s.AzMargin &&
                   std::fabs(s.ElIndicator - s.SourceEl) <= window + s.ElMargin;
        }, 20000);
        ASSERT_TRUE(settled) << "antenna " << double(s.AzIndicator) << "/" << double(s.ElIndicator) << " source "
                             << double(s.SourceAz) << "/" << double(s.SourceEl);
        // It stays there.
    std::printf("settled: antenna %.2f/%.2f, source %.2f/%.2f, pulses %d/%d\n", double(s.AzIndicator),
                double(s.ElIndicator), double(s.SourceAz), double(s.SourceEl), s.AzPulseCount, s.ElPulseCount);
        CycleUntil([] { return false; }, 300);
        EXPECT_FALSE(at->Drive.AnyMotorOn());
        EXPECT_TRUE(s.AutoTrackOn);
        EXPECT_EQ(at->AutoControl->text(), QStringLiteral("Auto Track is On"));

        at->Main1Click();
        EXPECT_FALSE(AutoTrackScreenActive);
        std::vector<int> bytes;
        ASSERT_TRUE(WaitFor([&] {
            bytes = MotorBytes();
            return bytes.size() >= 8 && bytes[bytes.size() - 2] == 0x08 && bytes.back() == 0x10;
        }, 3000)) << Hex(MotorBytes());
        // Opening the screen stops everything; then one run and one stop per
        // axis; leaving stops both again.
        ASSERT_EQ(bytes.size(), 8u) << Hex(bytes);
        EXPECT_EQ(bytes[0], 0x08);
        EXPECT_EQ(bytes[1], 0x10);
        const std::vector<int> middle(bytes.begin() + 2, bytes.end() - 2);
        auto at = [&](int b) { return std::find(middle.begin(), middle.end(), b) - middle.begin(); };
        const long azRun = std::min(at(0x09), at(0x0A)), elRun = std::min(at(0x12), at(0x11));
        ASSERT_LT(azRun, 4) << Hex(bytes);
        ASSERT_LT(elRun, 4) << Hex(bytes);
        EXPECT_LT(azRun, at(0x08)) << Hex(bytes);
        EXPECT_LT(elRun, at(0x10)) << Hex(bytes);
        EXPECT_EQ(at(0x08) < 4 && at(0x10) < 4, true) << Hex(bytes);
        EXPECT_TRUE(messages.log.empty()) << messages.log.front().text;
    }

    BoxSim sim;
};

QStringList Degrees(const char* flag, ext v) { return {QString::fromLatin1(flag), QString::number(double(v), 'f', 2)}; }

TEST_F(SimTrack, DigitalBoxIsBroughtOntoTheMoon) {
    korvo::Tracker.InterfaceType = 0;
    StartSim(QStringList{"--type", "digital", "--rate", "1"} + Degrees("--az", MoonAz() - 1.3L) +
             Degrees("--el", MoonEl() - 0.8L));
    TrackTheMoon();
}

TEST_F(SimTrack, AnalogBoxIsBroughtOntoTheMoon) {
    // A narrow range, so that one step of the reading is finer than the margin.
    const ext az0 = std::floor(MoonAz()) - 10, el0 = 0;
    korvo::Tracker.InterfaceType = 2;
    korvo::Tracker.Az0Set = az0;
    korvo::Tracker.Az5 = az0 + 30;
    korvo::Tracker.El0Set = el0;
    korvo::Tracker.El5 = el0 + 30;
    korvo::Tracker.PulseAz = korvo::Tracker.PulseEl = 5;  // margin 0.1
    StartSim(QStringList{"--type", "analog", "--rate", "1"} + Degrees("--az", MoonAz() + 1.4L) +
             Degrees("--el", MoonEl() + 0.9L) + Degrees("--az0", az0) + Degrees("--az5", az0 + 30) +
             Degrees("--el0", el0) + Degrees("--el5", el0 + 30));
    TrackTheMoon();
}

TEST_F(SimTrack, PulseBoxIsCountedOntoTheMoon) {
    // Counting starts from the park position on the screen's first cycle.
    korvo::Tracker.InterfaceType = 1;
    korvo::Tracker.PulseAz = korvo::Tracker.PulseEl = 10;
    korvo::Tracker.ParkAz = int32_t(std::lround(MoonAz())) - 1;
    korvo::Tracker.ParkEl = int32_t(std::lround(MoonEl())) - 1;
    StartSim({"--type", "pulse", "--rate", "1", "--pulses", "10"});
    TrackTheMoon();
    // Every counted pulse is one tenth of a degree from the park position.
    const TRotatorState& s = RotatorState;
    EXPECT_GT(s.AzPulseCount, 3);
    EXPECT_GT(s.ElPulseCount, 3);
    EXPECT_EQ(s.AzPulseCount, std::lround(double(std::fabs(s.AzIndicator - korvo::Tracker.ParkAz) * 10)));
    EXPECT_EQ(s.ElPulseCount, std::lround(double(std::fabs(s.ElIndicator - korvo::Tracker.ParkEl) * 10)));
}

TEST_F(SimTrack, QuittingStopsARunningMotorFirst) {
    korvo::Tracker.InterfaceType = 0;
    StartSim({"--type", "digital", "--az", "100", "--el", "10"});
    OpenAutoTrack();
    at->CWClick();
    at->UpArrowClick();
    ASSERT_TRUE(at->Drive.AzRunning() && at->Drive.ElRunning());
    windows.reset();  // the program ends
    ASSERT_TRUE(WaitFor([&] {
        const auto b = MotorBytes();
        return b.size() >= 6;
    }, 3000)) << Hex(MotorBytes());
    EXPECT_EQ(MotorBytes(), (std::vector<int>{0x08, 0x10, 0x09, 0x12, 0x08, 0x10})) << Hex(MotorBytes());
}

TEST_F(SimTrack, ChangingThePortStopsTheMotorsOnTheOldOne) {
    korvo::Tracker.InterfaceType = 0;
    StartSim({"--type", "digital", "--az", "100", "--el", "10"});
    OpenAutoTrack();
    at->CCWClick();
    com->Com4Select1Click();  // no device: closed without a message
    EXPECT_FALSE(com->ComPort1.IsOpen());
    EXPECT_FALSE(at->Drive.AnyMotorOn());
    ASSERT_TRUE(WaitFor([&] { return MotorBytes().size() >= 5; }, 3000)) << Hex(MotorBytes());
    EXPECT_EQ(MotorBytes(), (std::vector<int>{0x08, 0x10, 0x0A, 0x08, 0x10})) << Hex(MotorBytes());
    EXPECT_TRUE(messages.log.empty());
}

// Demo drives nothing real: choosing it stops what runs and lets the box go,
// so that no later command reaches it.
TEST_F(SimTrack, ChoosingDemoStopsTheMotorsAndClosesThePort) {
    korvo::Tracker.InterfaceType = 0;
    StartSim({"--type", "digital", "--az", "100", "--el", "10"});
    OpenAutoTrack();
    at->CWClick();
    at->UpArrowClick();
    at->InterfaceType->button(3)->setChecked(true);
    at->InterfaceTypeClick();
    EXPECT_FALSE(com->ComPort1.IsOpen());
    EXPECT_FALSE(at->Drive.AnyMotorOn());
    Cycle();
    EXPECT_EQ(at->PortStatus->text(), QStringLiteral("No port needed"));
    at->CCWClick();  // the simulated antenna only
    ASSERT_TRUE(WaitFor([&] { return MotorBytes().size() >= 6; }, 3000)) << Hex(MotorBytes());
    WaitFor([] { return false; }, 200);
    EXPECT_EQ(MotorBytes(), (std::vector<int>{0x08, 0x10, 0x09, 0x12, 0x08, 0x10})) << Hex(MotorBytes());
}

TEST_F(SimTrack, LostDeviceWhileTrackingIsReportedOnceAndTheScreenGoesOn) {
    korvo::Tracker.InterfaceType = 0;
    StartSim(QStringList{"--type", "digital", "--rate", "1"} + Degrees("--az", MoonAz() - 20) +
             Degrees("--el", MoonEl() - 5));
    OpenAutoTrack();
    at->AutoClick();
    ASSERT_TRUE(CycleUntil([&] { return at->Drive.AzRunning(); }, 5000));
    sim.process.terminate();
    ASSERT_TRUE(sim.process.waitForFinished(3000));
    ASSERT_TRUE(CycleUntil([&] { return !com->ComPort1.IsOpen(); }, 5000)) << "the lost device was not noticed";
    CycleUntil([] { return false; }, 300);  // the screen keeps cycling
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].kind, 'E');
    EXPECT_FALSE(at->Drive.AnyMotorOn());
    EXPECT_FALSE(RotatorState.AutoTrackOn);
    // (Whether the device name is free again depends on other pseudo terminals.)
    EXPECT_NE(com->PortButtons[2]->text(), QStringLiteral("COM3 ... Port is Open and selected."));
    EXPECT_EQ(at->PortStatus->text(), QStringLiteral("Port NOT open"));
}

// What the screen shows at the moment a message opens.
class ScreenAtMessage : public RecordingMessageService {
public:
    explicit ScreenAtMessage(TAutoTrack*& at) : at_(at) {}
    void Error(const std::string& text) override {
        RecordingMessageService::Error(text);
        shown.push_back((at_->AutoControl->text() + " | " + at_->PortStatus->text()).toStdString());
    }
    std::vector<std::string> shown;

private:
    TAutoTrack*& at_;
};

// A box that falls silent while tracking: the screen shows tracking off and
// the port without replies before the one message opens, and no arrow runs
// a motor of a box already reported silent.
TEST_F(SimTrack, SilentBoxMessageOpensOverAScreenThatSaysSoAndArrowsRunNothing) {
    korvo::Tracker.InterfaceType = 0;
    StartSim(QStringList{"--type", "digital", "--rate", "1", "--fault", "silent", "--fault-after", "1.5"} +
             Degrees("--az", MoonAz() - 20) + Degrees("--el", MoonEl() - 5));
    ScreenAtMessage screen(at);
    SetMessageService(&screen);
    OpenAutoTrack();
    at->AutoClick();
    ASSERT_TRUE(CycleUntil([&] { return at->Drive.AzRunning(); }, 5000));
    ASSERT_TRUE(CycleUntil([&] { return !screen.log.empty(); }, 8000));
    ASSERT_EQ(screen.shown.size(), 1u);
    EXPECT_EQ(screen.log[0].text, kSilentBoxText);
    EXPECT_EQ(screen.shown[0], "Auto Track is Off | Port open, no replies");
    const auto before = MotorBytes().size();
    at->CWClick();
    at->UpArrowClick();
    CycleUntil([] { return false; }, 300);
    const auto bytes = MotorBytes();
    for (std::size_t i = before; i < bytes.size(); ++i) EXPECT_FALSE(IsRun(bytes[i])) << Hex(bytes);
    ASSERT_EQ(screen.log.size(), 3u);
    EXPECT_EQ(screen.log[1].text, kSilentRefusedText);
    SetMessageService(&messages);
}

// The window's own loop runs the motor guards: a mast that jams stops both
// motors and ends tracking with the stall message.
TEST_F(SimTrack, StalledRotatorIsStoppedByTheWindowsGuard) {
    korvo::Tracker.InterfaceType = 0;
    StartSim(QStringList{"--type", "digital", "--rate", "1", "--fault", "stall", "--fault-after", "1"} +
             Degrees("--az", MoonAz() - 20) + Degrees("--el", MoonEl()));
    OpenAutoTrack();
    at->AutoClick();
    ASSERT_TRUE(CycleUntil([&] { return at->Drive.AzRunning(); }, 5000));
    ASSERT_TRUE(CycleUntil([&] { return !messages.log.empty(); }, 10000));
    EXPECT_EQ(messages.log[0].text.rfind("azimuth stalled", 0), 0u) << messages.log[0].text;
    EXPECT_FALSE(at->Drive.AnyMotorOn());
    EXPECT_FALSE(RotatorState.AutoTrackOn);
    EXPECT_EQ(at->AutoControl->text(), QStringLiteral("Auto Track is Off"));
    ASSERT_TRUE(WaitFor([&] {
        const auto b = MotorBytes();
        return b.size() >= 2 && b[b.size() - 2] == 0x08 && b.back() == 0x10;
    }, 3000)) << Hex(MotorBytes());
}

}  // namespace
}  // namespace korvo::test
