// "Hamlib" as the interface type of the auto-track window, against Hamlib's
// dummy rotator: the choice and where it is kept, the window driving the
// rotator, held arrows, the stop action, and the set-up window's section.
#include <QTest>
#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/appsettings.h"
#include "rig.h"
#include "tests/widgets/qapp_main.h"
#include "tracking/serialsetupwindow.h"
#include "tracking/hamlibtracklink.h"
#include "tracking/serialsetupwindow_hamlib.h"

namespace korvo::test {
namespace {

QColor TextColour(QWidget* w) { return w->palette().color(QPalette::WindowText); }

std::string SettingsText() {
    std::ifstream in(AppSettingsFileName);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class HamlibWindow : public WindowsRig {
protected:
    void SetUp() override {
        RotatorLink = TRotatorLink{};
        WindowsRig::SetUp();
    }
    void TearDown() override {
        WindowsRig::TearDown();
        RotatorLink = TRotatorLink{};
    }
    void ChooseType(int id) { at->InterfaceType->button(id)->click(); }
    // Hamlib's dummy rotator, chosen in the set-up window beforehand.
    void ChooseDummyRotator() {
        RotatorLink.Model = 1;
        ChooseType(4);
    }
    bool StandsStill() {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const HamlibReading a = at->Hamlib.Rotator().Reading();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        const HamlibReading b = at->Hamlib.Rotator().Reading();
        return b.Readings > a.Readings && a.Az == b.Az && a.El == b.El;
    }
};

TEST_F(HamlibWindow, ChosenInTheWindowItDrivesTheRotatorAndGivesThePortBack) {
    OpenAutoTrack();
    IPort* box = at->Drive.Port();
    ChooseDummyRotator();
    EXPECT_TRUE(RotatorLink.Hamlib);
    EXPECT_NE(SettingsText().find("RotatorInterface=Hamlib\n"), std::string::npos);
    EXPECT_EQ(korvo::Tracker.InterfaceType, 0) << "the home record keeps a box type: Digital";
    EXPECT_EQ(at->Panel3->text(), QStringLiteral("Hamlib"));
    EXPECT_FALSE(at->IndEqualSource->isVisible());
    EXPECT_TRUE(at->Hamlib.Running());
    ASSERT_TRUE(CycleUntil([&] { return at->Hamlib.Drive().HaveReading(); }, 5000));

    // A held arrow runs its motor, red, until it is released.
    const TRotatorState& s = RotatorState;
    at->SpeedButton3->pressed();
    EXPECT_TRUE(s.AzRunCW);
    EXPECT_EQ(TextColour(at->Panel11), QColor(Qt::red));
    at->CWClick();  // the click that ends a press changes nothing
    EXPECT_TRUE(s.AzRunCW);
    ASSERT_TRUE(CycleUntil([&] { return at->Hamlib.Rotator().Reading().Az > 0.5; }, 3000));
    at->SpeedButton3->released();
    EXPECT_FALSE(s.AzRunCW);
    EXPECT_EQ(TextColour(at->Panel11), QColor(0, 0, 128));
    EXPECT_TRUE(StandsStill());

    // Auto tracking sends the rotator to the moon; "Stop Motors" halts it.
    ASSERT_GT(s.SourceEl, 0);
    at->AutoClick();
    Cycle();
    const auto sent = at->Hamlib.Drive().LastCommand();
    ASSERT_TRUE(sent.has_value());
    EXPECT_NEAR(sent->second, double(s.SourceEl), 0.01);
    EXPECT_EQ(TextColour(at->Panel16), QColor(Qt::red));
    at->StopMotorsClick();
    EXPECT_FALSE(s.AutoTrackOn);
    EXPECT_FALSE(at->Drive.AnyMotorOn());
    EXPECT_TRUE(StandsStill());

    // A box type again: the link ends and the serial port is back.
    ChooseType(3);
    EXPECT_FALSE(RotatorLink.Hamlib);
    EXPECT_FALSE(at->Hamlib.Running());
    EXPECT_EQ(at->Drive.Port(), box);
    EXPECT_EQ(at->Panel3->text(), QStringLiteral("Demo"));
    EXPECT_EQ(SettingsText().find("RotatorInterface=Hamlib"), std::string::npos);
    EXPECT_TRUE(messages.log.empty());
}

// "Hamlib" chosen before a rotator has been set up: the window says so
// plainly, starts no link, shows no position and lets no arrow turn anything.
TEST_F(HamlibWindow, ChosenBeforeARotatorIsSetUpItSaysSo) {
    OpenAutoTrack();
    ChooseType(4);
    for (int i = 0; i < 5; ++i) Cycle();
    EXPECT_FALSE(at->Hamlib.Running());
    EXPECT_EQ(at->PortStatus->text(), QStringLiteral("No rotator chosen"));
    EXPECT_EQ(TextColour(at->PortStatus), QColor(Qt::red));
    EXPECT_EQ(at->Panel11->text(), QStringLiteral("---"));
    EXPECT_EQ(at->Panel16->text(), QStringLiteral("---"));
    at->SpeedButton3->pressed();
    Cycle();
    EXPECT_FALSE(RotatorState.AzRunCW) << "nothing turns, nothing is shown turning";
    at->SpeedButton3->released();
    com->show();
    EXPECT_NE(com->HamlibSetup->Note->text().indexOf(QStringLiteral("No rotator chosen")), -1);
    EXPECT_EQ(com->HamlibSetup->Range->text(), QStringLiteral("No model chosen"));
    com->hide();

    // Once one is chosen it is opened, read and shown.
    RotatorLink.Model = 1;
    RotatorLinkChanged();
    ASSERT_TRUE(CycleUntil([&] { return at->Hamlib.Drive().HaveReading(); }, 5000));
    EXPECT_EQ(at->PortStatus->text(), QStringLiteral("Rotator open"));
    EXPECT_EQ(at->Panel11->text(), QStringLiteral("0.00"));
    EXPECT_TRUE(messages.log.empty());
}

// Each way the window stops a box's motors stops the Hamlib rotator too,
// caught mid-move towards the moon.
enum class StopPath { SkyMapTime, ChooseDemo, ChooseABox, ZeroCycleInterval, LeaveTheScreen };

class HamlibStops : public HamlibWindow, public ::testing::WithParamInterface<StopPath> {};

TEST_P(HamlibStops, TheRotatorStopsAsABoxWould) {
    OpenAutoTrack();
    ChooseDummyRotator();
    ASSERT_TRUE(CycleUntil([&] { return at->Hamlib.Drive().HaveReading(); }, 5000));
    const TRotatorState& s = RotatorState;
    ASSERT_GT(s.SourceEl, 0);
    at->AutoClick();
    ASSERT_TRUE(CycleUntil([&] { return std::fabs(at->Hamlib.Rotator().Reading().Az) > 1; }, 3000));
    ASSERT_TRUE(at->Drive.AnyMotorOn());
    switch (GetParam()) {
        case StopPath::SkyMapTime:
            ClockFrozen = 1;
            Cycle();
            break;
        case StopPath::ChooseDemo: ChooseType(3); break;
        case StopPath::ChooseABox: ChooseType(0); break;
        case StopPath::ZeroCycleInterval:
            at->Timer1.SetInterval(0);
            at->Timer1.SetEnabled(true);  // on, but it cannot fire
            at->Timer2Timer();
            break;
        case StopPath::LeaveTheScreen: at->Main1Click(); break;
    }
    EXPECT_FALSE(at->Drive.AnyMotorOn());
    if (!at->Hamlib.Running()) {
        // The link ended: its last word was a stop.
        EXPECT_TRUE(at->Hamlib.Rotator().Reading().LastStopHeard);
        return;
    }
    EXPECT_TRUE(StandsStill());
    if (GetParam() == StopPath::SkyMapTime) {
        EXPECT_TRUE(s.AutoTrackOn) << "held, not switched off";
        ClockFrozen = 0;  // back on the clock: tracking goes on
        ASSERT_TRUE(CycleUntil([&] { return at->Drive.AnyMotorOn(); }, 2000));
        at->StopMotorsClick();
    }
}

INSTANTIATE_TEST_SUITE_P(Window, HamlibStops,
                         ::testing::Values(StopPath::SkyMapTime, StopPath::ChooseDemo, StopPath::ChooseABox,
                                           StopPath::ZeroCycleInterval, StopPath::LeaveTheScreen));

TEST_F(HamlibWindow, SetUpSectionSearchesHamlibsListAndKeepsTheChoice) {
    HamlibSetupBox* box = com->HamlibSetup;
    ASSERT_NE(box, nullptr);
    RotatorLink.Hamlib = true;
    box->ShowSettings();
    EXPECT_TRUE(box->Models->isEnabled());
    const int all = box->Models->count();
    box->Search->setText(QStringLiteral("net ROTCTL"));
    ASSERT_EQ(box->Models->count(), 1);
    EXPECT_LT(box->Models->count(), all);
    box->Models->setCurrentRow(0);
    EXPECT_EQ(RotatorLink.Model, 2);
    box->Device->setText(QStringLiteral("127.0.0.1:1"));
    box->Device->editingFinished();
    EXPECT_EQ(RotatorLink.Device, "127.0.0.1:1");
    box->Speed->setCurrentIndex(box->Speed->findData(19200));
    box->Speed->activated(box->Speed->currentIndex());
    EXPECT_EQ(RotatorLink.Speed, 19200);
    const std::string text = SettingsText();
    for (const char* line : {"HamlibModel=2\n", "HamlibDevice=127.0.0.1:1\n", "HamlibSpeed=19200\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;

    // A device name with a control character is refused and the old one kept.
    box->Device->setText(QStringLiteral("/dev/tty\tUSB0"));
    box->Device->editingFinished();
    EXPECT_EQ(RotatorLink.Device, "127.0.0.1:1");
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(box->Device->text(), QStringLiteral("127.0.0.1:1"));

    // The file read back gives the same choice; without it the box types stand.
    RotatorLink = TRotatorLink{};
    EXPECT_EQ(LoadAppSettings(), AppSettingsStatus::Loaded);
    EXPECT_TRUE(RotatorLink.Hamlib);
    EXPECT_EQ(RotatorLink.Model, 2);
    EXPECT_EQ(RotatorLink.Device, "127.0.0.1:1");
    EXPECT_EQ(RotatorLink.Speed, 19200);
    std::remove(AppSettingsFileName);
    EXPECT_EQ(LoadAppSettings(), AppSettingsStatus::Missing);
    EXPECT_FALSE(RotatorLink.Hamlib);
}

}  // namespace
}  // namespace korvo::test
