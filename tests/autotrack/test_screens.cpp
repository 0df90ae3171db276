// The serial set-up window and the auto-track screen without a device: port
// probing and choosing, the stored settings, the timers, the Demo run after
// the moon, the manual and stop actions and what each draws.
#include <QTest>
#include <cmath>

#include "core/planetdisplay.h"
#include "main/livetexts.h"
#include "sky/userpositionwindow.h"
#include "rig.h"
#include "tests/widgets/qapp_main.h"
#include "widgets/numedit.h"
#include "widgets/screens.h"

namespace korvo::test {
namespace {

// Reads the colour a widget's text is drawn in; the tests compare it with red for a running or
// missing item and with navy (0, 0, 128) for rest.
QColor TextColour(QWidget* w) { return w->palette().color(QPalette::WindowText); }

using ComScreen = WindowsRig;

// No port exists on this rig, so all four probe buttons must read as unavailable, in red and
// unchecked, and nothing may be reported before a port is chosen.
TEST_F(ComScreen, ProbesShowEveryMissingPortAndOnlyCom1AndCom2ReportTheOpen) {
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(com->PortButtons[n]->text(), QStringLiteral("COM%1 ... Port is NOT available.").arg(n + 1));
        EXPECT_EQ(TextColour(com->PortButtons[n]), QColor(Qt::red));
        EXPECT_FALSE(com->PortButtons[n]->isChecked());
    }
    EXPECT_TRUE(messages.log.empty()) << "nothing is stored: nothing is opened at start";

    // COM3 and COM4 are chosen without any message, yet the last choice is still stored as the
    // port name, so the later click wins.
    com->Com3Select1Click();
    com->Com4Select1Click();
    EXPECT_TRUE(messages.log.empty());
    EXPECT_EQ(SerialSettings.PortName, "COM4");
    // Choosing COM1 tries the open and fails with one error that names both the port label and the
    // device path it maps to.
    com->COM1Select1Click();
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].kind, 'E');
    EXPECT_NE(messages.log[0].text.find("COM1 (/dev/korvo-none-1)"), std::string::npos) << messages.log[0].text;
    // COM2 also tries and fails, adding a second error, and no port is left open afterwards.
    com->Com2Select1Click();
    EXPECT_EQ(messages.log.size(), 2u);
    EXPECT_FALSE(com->ComPort1.IsOpen());
}

TEST_F(ComScreen, ListsGroupsAndOptionsStoreTheirChoice) {
    // Each control is changed and then its handler is called, so the stored setting is read back
    // from the control just set.
    com->BaudRate->setCurrentIndex(15);
    com->BaudRateChange();
    com->Parity->setCurrentIndex(3);
    com->ParityChange();
    com->RadioGroup2->button(2)->setChecked(true);
    com->RadioGroup2Click();
    com->CheckListBox1[1]->setChecked(true);
    com->CheckListBox1[6]->setChecked(true);
    com->CheckListBox1Click();
    EXPECT_EQ(SerialSettings.BaudIndex, 15);
    EXPECT_EQ(SerialSettings.ParityIndex, 3);
    EXPECT_EQ(SerialSettings.RtsIndex, 2);
    // Boxes 1 and 6 were ticked, so only bytes 1 and 6 of the stored options are 1, and the open
    // port object reports the two matching options as on.
    const uint8_t options[8] = {0, 1, 0, 0, 0, 0, 1, 0};
    EXPECT_TRUE(std::equal(options, options + 8, SerialSettings.Options));
    EXPECT_TRUE(com->ComPort1.Option(kOutputCtsFlow));
    EXPECT_TRUE(com->ComPort1.Option(kDiscardNullBytes));
}

// A timer is taken when its field is finished; an empty field is no 0 and,
// like a text that is no number or a value a home record cannot hold, is
// refused with one message, the field showing the kept value.
TEST_F(ComScreen, TimerEditsTakeWholeNumbersWhenFinished) {
    // Shown first so the fields hold the stored timers; the refused rows expect those start values
    // (clock 20, digital 5, pulse 2).
    com->show();  // the fields show the stored timers
    // One row per edit: the field typed into, the text, the tracker value it feeds, the value
    // expected afterwards and a fragment of the expected message.
    const struct {
        NumEdit* edit;
        const char* typed;
        int32_t* field;
        int32_t kept;
        const char* said;  // part of the message, nullptr for none
    } cases[] = {
        {com->ClockTimer, "", &korvo::Tracker.ClockTimer, 20, "An empty field is no value for the clock timer (ms)"},
        {com->DigitalTimer, "12x", &korvo::Tracker.DigitalTimer, 5, "\"12x\" is not a number"},
        {com->PulseTimer, "-3", &korvo::Tracker.PulseTimer, 2, "out of range"},
        {com->PulseTimer, "10001", &korvo::Tracker.PulseTimer, 2, "out of range"},
        {com->PulseTimer, "10000", &korvo::Tracker.PulseTimer, 10000, nullptr},
        {com->ClockTimer, "0", &korvo::Tracker.ClockTimer, 0, nullptr},  // at rest a 0 only idles the timer
    };
    // Row order matters: both refused pulse rows expect 2, which holds only because the accepted
    // 10000 row comes after them, and 10000 is the largest accepted value while 10001 is refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Cleared per row so the message count below belongs to this row alone.
        messages.log.clear();
        const int32_t before = *c.field;
        c.edit->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(*c.field, before) << "nothing is taken before the field is finished";
        // Only finishing takes or refuses the text; setText alone leaves the tracker value as it
        // was.
        c.edit->finishEditing();
        EXPECT_EQ(*c.field, c.kept);
        // The field is rewritten from the kept value, so a refused "12x" shows "5" again rather
        // than what was typed.
        EXPECT_EQ(c.edit->text(), QString::number(c.kept));
        ASSERT_EQ(messages.log.size(), c.said ? 1u : 0u);
        if (c.said) EXPECT_NE(messages.log[0].text.find(c.said), std::string::npos) << messages.log[0].text;
    }
}

// Enter in a field finishes it and never saves; "Save ComPort configuration"
// shows what it writes into the home data file and asks.
TEST_F(ComScreen, OnlyTheSaveButtonSavesAndItAsks) {
    // The window must be active for the real key events below to reach the field.
    com->show();
    com->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(com));
    // The whole record is serialised, so any change to the file, not only the clock field, shows
    // up as a byte difference.
    const auto fileBytes = [] { return ReadHomeDataRecord("EMEHome.DAT").Record.ToBytes(); };
    const auto before = fileBytes();
    com->ClockTimer->setFocus();
    com->ClockTimer->selectAll();
    QTest::keyClicks(com->ClockTimer, QStringLiteral("250"));
    // Return finishes the field: the timer is taken at once, but the window stays open and the
    // file is untouched.
    QTest::keyClick(com->ClockTimer, Qt::Key_Return);
    EXPECT_EQ(korvo::Tracker.ClockTimer, 250);
    EXPECT_TRUE(com->isVisible());
    EXPECT_TRUE(messages.log.empty());
    EXPECT_EQ(fileBytes(), before);

    // Each confirmation takes the next letter of the answers string; "N" declines the save.
    messages.answers = "N";
    com->SaveData->click();
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].kind, 'C');
    // The question lists the value in force (250), not the one in the file, and after No the file
    // bytes are unchanged.
    EXPECT_NE(messages.log[0].text.find("clock 250 ms"), std::string::npos) << messages.log[0].text;
    EXPECT_EQ(fileBytes(), before);
    messages.answers = "Y";
    com->SaveData->click();
    EXPECT_EQ(ReadHomeDataRecord("EMEHome.DAT").Record.ClockTimer, 250);
}

// Every command that writes the home data file shows what it writes and asks:
// No leaves the file as it was, Yes writes the settings in force.
TEST_F(ComScreen, EverySaveOfTheHomeDataAsksFirst) {
    // Three windows each have their own save command, and all three write the same home data file.
    const struct {
        const char* name;
        QPushButton* button;
    } saves[] = {{"Save ComPort configuration", com->SaveData},
                 {"Save as Home Data (auto track)", at->SaveData},
                 {"Save Data (RA/Dec input)", windows->Form4->SaveData}};
    // Set before any click, so each question must list park 123°, the setting in force.
    korvo::Tracker.ParkAz = 123;
    for (const auto& c : saves) {
        SCOPED_TRACE(c.name);
        // Captured per button, so No is judged against the file as this button found it.
        const auto before = ReadHomeDataRecord("EMEHome.DAT").Record;
        messages.log.clear();
        messages.answers = "N";
        c.button->click();
        ASSERT_EQ(messages.log.size(), 1u);
        EXPECT_EQ(messages.log[0].kind, 'C');
        EXPECT_NE(messages.log[0].text.find("park 123°"), std::string::npos) << messages.log[0].text;
        EXPECT_EQ(ReadHomeDataRecord("EMEHome.DAT").Record, before);
        messages.answers = "Y";
        c.button->click();
        EXPECT_EQ(ReadHomeDataRecord("EMEHome.DAT").Record.ParkAz, 123);
        std::string err;
        // Restores the file after each button; without it the next button's Yes check would pass
        // on what the previous button had already written.
        ASSERT_TRUE(WriteHomeDataRecord("EMEHome.DAT", before, err)) << err;
    }
}

// Every option is ticked and stored, and the clock timer is changed, before Default is pressed.
TEST_F(ComScreen, ResetKeepsTheClockTimerAndUnticksEveryOption) {
    for (QCheckBox* c : com->CheckListBox1) c->setChecked(true);
    com->CheckListBox1Click();
    korvo::Tracker.ClockTimer = 77;
    com->DefaultClick();
    // Default selects COM1, whose open fails on this rig, giving exactly one message; the clock
    // timer is the only value not reset.
    ASSERT_EQ(messages.log.size(), 1u) << "the failed open of COM1 is reported once";
    EXPECT_EQ(korvo::Tracker.ClockTimer, 77);
    EXPECT_EQ(com->ClockTimer->text(), QStringLiteral("77"));
    for (int i = 0; i < 8; ++i) {
        EXPECT_FALSE(com->CheckListBox1[i]->isChecked()) << i;
        EXPECT_EQ(SerialSettings.Options[i], 0) << i;
    }
    EXPECT_EQ(SerialSettings.PortName, "COM1");
    EXPECT_EQ(com->BaudRate->currentText(), QStringLiteral("9600"));
    EXPECT_EQ(com->DataBits->currentIndex(), 5);
    EXPECT_EQ(com->StopBits->currentText(), QStringLiteral("2"));
    EXPECT_EQ(com->Parity->currentText(), QStringLiteral("None"));
    EXPECT_EQ(com->DigitalTimer->text(), QStringLiteral("50"));
    EXPECT_EQ(korvo::Tracker.PulseTimer, 1);
    EXPECT_EQ(korvo::Tracker.AnalogTimer, 1);
}

TEST_F(ComScreen, CloseHandsBackToTheActiveScreen) {
    // Opened from the main screen, closing hands back to it and restarts its Timer1, which is
    // stopped again so it does not run into the next part.
    g->ComPortSetup1Click();
    EXPECT_TRUE(com->isVisible());
    com->CloseButtonClick();
    EXPECT_FALSE(com->isVisible());
    EXPECT_TRUE(g->Timer1->isActive());
    g->Timer1->stop();

    // Opened from the auto-track screen, closing returns there, its cycle runs again and the main
    // screen's timer stays stopped.
    OpenAutoTrack();
    at->ComPortSetup1Click();
    com->CloseButtonClick();
    EXPECT_TRUE(at->isVisible());
    EXPECT_TRUE(at->Timer1.IsRunning()) << "the cycle runs again";
    EXPECT_FALSE(g->Timer1->isActive());
}

TEST_F(ComScreen, StoredPortIsOpenedOnceTheHomeDataIsRead) {
    // Interface type 3 (Demo) and 0 are each opened from a home record naming COM2; each pass
    // starts with the windows closed and the log empty.
    for (int type : {3, 0}) {
        Close();
        messages.log.clear();
        HomeDataRecord home = Home();
        home.PortName = "COM2";
        home.InterfaceType = type;
        Open(home, true);
        EXPECT_TRUE(messages.log.empty()) << "nothing was stored when the window was made";
        // The stored port is opened only once the main timer runs, not when the window is built.
        g->Timer1->start();
        // Returns as soon as a message appears; Demo gets only 300 ms since no message is
        // expected.
        WaitFor([&] { return !messages.log.empty(); }, type == 3 ? 300 : 3000);
        if (type == 3) {
            EXPECT_TRUE(messages.log.empty()) << "Demo needs no port";
            OpenAutoTrack();
            at->InterfaceType->button(0)->setChecked(true);
            // After switching to type 0 the stored COM2 is opened, fails and is reported once.
            at->InterfaceTypeClick();  // Digital wants the stored port
            ASSERT_EQ(messages.log.size(), 1u);
            EXPECT_NE(messages.log[0].text.find("COM2"), std::string::npos) << messages.log[0].text;
            continue;
        }
        ASSERT_EQ(messages.log.size(), 1u);
        EXPECT_NE(messages.log[0].text.find("COM2"), std::string::npos) << messages.log[0].text;
        // The predicate never holds, so this just lets 100 ms of timer cycles pass to show no
        // second try is made.
        WaitFor([] { return false; }, 100);
        EXPECT_EQ(messages.log.size(), 1u) << "tried once";
    }
}

using AutoTrackScreen = WindowsRig;

TEST_F(AutoTrackScreen, DemoAntennaFollowsTheMoonWhenAutoTrackingIsOn) {
    OpenAutoTrack();
    const TRotatorState& s = RotatorState;
    EXPECT_EQ(at->windowTitle(), QStringLiteral("KORVO  Auto Track ZELPHAR"));
    EXPECT_EQ(at->Panel3->text(), QStringLiteral("Demo"));
    EXPECT_TRUE(at->IndEqualSource->isVisible());
    // Demo needs no polling, so Timer2 stays off.
    EXPECT_FALSE(at->Timer2.Enabled()) << "Demo does not poll";
    ASSERT_GT(s.SourceEl, 0);
    EXPECT_EQ(at->AutoControl->text(), QStringLiteral("Auto Track is Off"));
    at->AutoClick();
    EXPECT_EQ(at->AutoControl->text(), QStringLiteral("Auto Track is On"));
    EXPECT_EQ(at->AutoControl->palette().color(QPalette::Window), QColor(Qt::red));
    bool redSeen = false;
    // Settled means both motors are off and each indicator is within 0.55° of the source; red text
    // is noted on any cycle while the azimuth runs.
    const bool settled = CycleUntil([&] {
        redSeen = redSeen || TextColour(at->Panel11) == QColor(Qt::red);
        return !at->Drive.AnyMotorOn() && std::fabs(s.AzIndicator - s.SourceAz) <= 0.55L &&
               std::fabs(s.ElIndicator - s.SourceEl) <= 0.55L;
    }, 15000);
    EXPECT_TRUE(settled) << double(s.AzIndicator) << "/" << double(s.ElIndicator);
    EXPECT_TRUE(redSeen) << "a running azimuth is drawn red";
    // At rest the azimuth is drawn navy and shows the indicator with two decimals.
    EXPECT_EQ(TextColour(at->Panel11), QColor(0, 0, 128));
    EXPECT_EQ(at->Panel11->text(), QString::number(double(s.AzIndicator), 'f', 2));
}

TEST_F(AutoTrackScreen, ArrowsToggleTheirMotorAndStopActionsClearEverything) {
    OpenAutoTrack();
    const TRotatorState& s = RotatorState;
    at->CWClick();
    EXPECT_TRUE(s.AzRunCW);
    EXPECT_EQ(TextColour(at->Panel11), QColor(Qt::red));
    // CW, then CCW, stops the motor; a second CCW from rest runs counter-clockwise; a third stops
    // it again.
    at->CCWClick();  // against the running direction: a stop only
    EXPECT_FALSE(at->Drive.AzRunning());
    at->CCWClick();
    EXPECT_TRUE(s.AzRunCCW && !s.AzRunCW);
    at->CCWClick();
    EXPECT_FALSE(at->Drive.AzRunning());
    EXPECT_EQ(TextColour(at->Panel11), QColor(0, 0, 128));

    at->UpArrowClick();
    at->AutoClick();
    EXPECT_TRUE(s.AutoTrackOn);
    // Space turns Auto Track off and stops every motor.
    QTest::keyClick(at, Qt::Key_Space);
    EXPECT_FALSE(s.AutoTrackOn);
    EXPECT_FALSE(at->Drive.AnyMotorOn());

    at->DownArrowClick();
    at->ParkingClick();
    EXPECT_TRUE(s.ParkMoveActive);
    EXPECT_EQ(at->Parking->palette().color(QPalette::Window), QColor(Qt::red));
    // A click inside Panel49 at (3, 3) ends the park move, stops the motors and clears the red of
    // the Parking button.
    QTest::mouseClick(at->Panel49, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_FALSE(s.ParkMoveActive);
    EXPECT_FALSE(at->Drive.AnyMotorOn());
    EXPECT_NE(at->Parking->palette().color(QPalette::Window), QColor(Qt::red));

    at->CWClick();
    at->StopMotorsClick();
    EXPECT_FALSE(at->Drive.AnyMotorOn());

    // A screen that stops this one's cycle stops its motors too.
    at->AutoTrack1Click();
    at->UpArrowClick();
    Call(Screens().StopAutoTrackTimers);
    EXPECT_FALSE(at->Timer1.Enabled());
    EXPECT_FALSE(at->Drive.AnyMotorOn());
}

TEST_F(AutoTrackScreen, ParkRunsToTheRecordedPositionAndEnds) {
    // The main cycle records the park position, so the main timer runs until SavedParkAz reads 200
    // and is then stopped before the auto-track screen opens.
    g->Timer1->start();
    korvo::Tracker.ParkAz = 200;
    korvo::Tracker.ParkEl = 5;
    ASSERT_TRUE(WaitFor([] { return RotatorState.SavedParkAz == 200; }, 2000)) << "the main cycle records the park";
    g->Timer1->stop();
    OpenAutoTrack();
    at->ParkingClick();
    // Parking runs until the move flag clears and must end with the panels at the recorded 200.00
    // / 5.00 and no motor on.
    ASSERT_TRUE(CycleUntil([] { return !RotatorState.ParkMoveActive; }, 15000));
    EXPECT_EQ(at->Panel11->text(), QStringLiteral("200.00"));
    EXPECT_EQ(at->Panel16->text(), QStringLiteral("5.00"));
    EXPECT_FALSE(at->Drive.AnyMotorOn());
}

TEST_F(AutoTrackScreen, CalibrationPanelShowsPulsesPerDegreeAndItsHelp) {
    OpenAutoTrack();
    RotatorState.AzIndicator = 100;
    // The start azimuth of 100 is copied into the first field.
    at->Button1Click();
    EXPECT_TRUE(at->Panel60->isVisible());
    EXPECT_EQ(at->PBNumEdit1->text(), QStringLiteral("100.00"));
    RotatorState.AzPulseCount = 730;
    at->PBNumEdit2->setValue(110);
    // Pulses per degree are the count over the degrees moved: 730 / (110 - 100) = 73.00, while the
    // raw 730 is shown beside it.
    at->PBNumEdit2Change();
    EXPECT_EQ(at->Panel62->text(), QStringLiteral("73.00"));
    EXPECT_EQ(at->Panel61->text(), QStringLiteral("730"));
    // The end equal to the start gives a zero divisor: one message, and the last figure of 73.00
    // stays.
    at->PBNumEdit2->setValue(100);
    at->PBNumEdit2Change();
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(at->Panel62->text(), QStringLiteral("73.00")) << "a failed division keeps the figure";
    // Reset clears both the figure and the pulse count.
    at->Button3Click();
    EXPECT_EQ(at->Panel62->text(), QString());
    EXPECT_EQ(RotatorState.AzPulseCount, 0);
    at->Button4Click();
    ASSERT_EQ(messages.log.size(), 2u);
    EXPECT_EQ(messages.log[1].kind, 'I');
    // The help text is an information message whose lines end in \r; its first 45 characters are
    // the heading.
    EXPECT_EQ(messages.log[1].text.substr(0, 45), "   ****  Pulse Mode Calibrate Procedure  ***\r");
    EXPECT_NE(messages.log[1].text.find("with \"Save as Home Data\". \r  \rReset ... allows you to re-calibrate and "
                                        "start again.\r"),
              std::string::npos);
}

TEST_F(AutoTrackScreen, TimersRefuseNegativeIntervalsOnceAndZeroKeepsThemIdle) {
    // A clock interval of 0 leaves Timer1 enabled but not running.
    korvo::Tracker.ClockTimer = 0;
    OpenAutoTrack();
    at->AutoTrack1Click();
    EXPECT_TRUE(at->Timer1.Enabled());
    EXPECT_FALSE(at->Timer1.IsRunning()) << "a zero cycle interval does not spin";
    // With -20 and two activations the interval stays 0 and nothing is logged, since the log
    // afterwards holds only the two range errors from Timer2Timer.
    korvo::Tracker.ClockTimer = -20;
    at->FormActivate();
    at->FormActivate();
    EXPECT_EQ(at->Timer1.Interval(), 0);
    // Interface type 0 with a digital interval of -1: each Timer2Timer call reports a range error,
    // two calls giving two messages.
    korvo::Tracker.InterfaceType = 0;
    korvo::Tracker.DigitalTimer = -1;
    at->Timer2Timer();
    at->Timer2Timer();
    ASSERT_EQ(messages.log.size(), 2u);
    EXPECT_NE(messages.log[0].text.find("Range check error"), std::string::npos);
    EXPECT_NE(messages.log[1].text.find("Range check error"), std::string::npos);
    at->Main1Click();
}

TEST_F(AutoTrackScreen, SettingsEditsStoreAndRedisplay) {
    OpenAutoTrack();
    // An accepted CW stop is stored and echoed in the end-stop label as "CW 355°"; 540 is also
    // accepted, for a rotator that turns past a full circle.
    at->CWStop->setText(QStringLiteral("355"));
    at->CWStop->finishEditing();
    EXPECT_EQ(korvo::Tracker.CWStop, 355);
    EXPECT_EQ(at->CWEndStop->text(), QStringLiteral("CW 355°"));
    at->CWStop->setText(QStringLiteral("540"));  // an overlapping rotator
    at->CWStop->finishEditing();
    EXPECT_EQ(korvo::Tracker.CWStop, 540);
    // The azimuth indicator becomes the work position over 100 plus the typed offset, so a
    // position of 12000 with 1.5 reads 121.5; the panel showing the offset appears.
    at->AzIndicatorSet->setText(QStringLiteral("1.5"));
    at->AzIndicatorSet->finishEditing();
    EXPECT_TRUE(at->Panel53->isVisibleTo(at));
    EXPECT_EQ(RotatorState.AzIndicator, TrackerWork.AzPosition / 100 + 1.5L);
    // Interface type 0 turns on Timer2 polling and hides the indicator that shows only in Demo.
    at->InterfaceType->button(0)->setChecked(true);
    at->InterfaceTypeClick();
    EXPECT_EQ(korvo::Tracker.InterfaceType, 0);
    EXPECT_TRUE(at->Timer2.Enabled());
    EXPECT_FALSE(at->IndEqualSource->isVisibleTo(at));
    // The tracking window choice sets both the stored setting and the working width.
    at->AeWindow->button(5)->setChecked(true);
    at->AeWindowClick();
    EXPECT_EQ(korvo::Tracker.TrackingWindow, 5);
    EXPECT_EQ(TrackerWork.WindowWidth, 5);
}

// Settings are range-checked when their field is finished, against what a
// home record holds: the old value stays (a park azimuth of 1230 would run a
// motor for ever, and its half-typed 123 is never taken).
TEST_F(AutoTrackScreen, OutOfRangePositionsAreRefusedWithAMessage) {
    // Each row is one out-of-range value for its field and must give exactly one "out of range"
    // message.
    OpenAutoTrack();
    const int32_t park = korvo::Tracker.ParkAz;
    const struct {
        NumEdit* edit;
        const char* text;
    } cases[] = {{at->ParkAz, "1230"},       {at->TerEl, "95"},          {at->CWStop, "721"},
                 {at->ElDownEndStop, "-91"},  {at->Az0Set, "-361"},       {at->ElIndicatorSet, "91"},
                 {at->PulseAz, "-1"},         {at->Az_Delay, "61"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        messages.log.clear();
        // setText puts the whole text in at once, so a partial value such as 123 from 1230 is
        // never finished and taken.
        c.edit->setText(QString::fromLatin1(c.text));
        c.edit->finishEditing();
        ASSERT_EQ(messages.log.size(), 1u);
        EXPECT_NE(messages.log[0].text.find("out of range"), std::string::npos) << messages.log[0].text;
    }
    // After all refusals the park azimuth and its field still hold the start value, and the CW
    // stop is still the rig's 450.
    EXPECT_EQ(korvo::Tracker.ParkAz, park);
    EXPECT_EQ(at->ParkAz->intValue(), park);
    EXPECT_EQ(korvo::Tracker.CWStop, 450) << "the rig's stop stays";
}

// A timer of 0 would stop the cycle that ends a move: refused while the
// antenna moves, accepted at rest.
TEST_F(AutoTrackScreen, ZeroTimersAreRefusedWhileTheAntennaMoves) {
    OpenAutoTrack();
    // The set-up window is shown over the auto-track screen, and CW starts a move before any timer
    // is edited.
    com->show();  // "ComPort Set Up" from the auto-track menu
    at->CWClick();
    com->ClockTimer->setText(QStringLiteral("0"));
    // A 0 clock interval during the move is refused and the field shows 20 again; the digital
    // timer likewise stays 5, giving two messages.
    com->ClockTimer->finishEditing();
    EXPECT_EQ(korvo::Tracker.ClockTimer, 20);
    EXPECT_EQ(com->ClockTimer->text(), QStringLiteral("20"));
    com->DigitalTimer->setText(QStringLiteral("0"));
    com->DigitalTimer->finishEditing();
    EXPECT_EQ(korvo::Tracker.DigitalTimer, 5);
    EXPECT_EQ(messages.log.size(), 2u);
    // With the motors stopped the same 0 is accepted.
    at->StopMotorsClick();
    com->ClockTimer->setText(QStringLiteral("0"));
    com->ClockTimer->finishEditing();
    EXPECT_EQ(korvo::Tracker.ClockTimer, 0);
}

// Stepping the sky map's date must not slew the antenna to where the source
// will be: the cycle holds both motors until the map shows the clock again.
TEST_F(AutoTrackScreen, SkyMapAtAnotherTimeHoldsTheMotors) {
    OpenAutoTrack();
    const TRotatorState& s = RotatorState;
    at->AutoClick();
    // Tracking first has to start a motor before the map is opened, so holding can be seen.
    ASSERT_TRUE(CycleUntil([&] { return at->Drive.AnyMotorOn(); }, 3000));
    at->NoiseScreen1Click();
    // F2 steps the map's day, and from the next cycle on both motors stay off while Auto Track
    // stays on.
    windows->Form7->DayAddClick();  // F2
    Cycle();
    EXPECT_FALSE(at->Drive.AnyMotorOn());
    for (int i = 0; i < 5; ++i) Cycle();
    EXPECT_FALSE(at->Drive.AnyMotorOn()) << "held while the map shows another day";
    EXPECT_TRUE(s.AutoTrackOn);
    // F1 returns the map to the clock, and a motor must start again within 3 s.
    windows->Form7->ResetOffSetAClick();  // F1: back to the clock
    EXPECT_TRUE(CycleUntil([&] { return at->Drive.AnyMotorOn(); }, 3000)) << "tracking resumes";
}

TEST_F(AutoTrackScreen, PlanetTextsComeFromThePlanetRoutine) {
    OpenAutoTrack();
    // Source 104 marked as a planet, with texts set by hand in place of the planet routine's.
    SourceIndex = 104;  // Mars
    PlanetChosen = true;
    TPlanetTexts& t = PlanetTexts;
    t.Ra = "RA  5.23";
    t.Dec = "Dec -12.34";
    t.Gha = "GHA 123.45°";
    t.EchoDelay = "Echo Delay .. 812.3 seconds";
    t.Azimuth = "123.45";
    t.Elevation = "23.45";
    // Planet texts reach the panels only through the refresh hook, with the echo delay shown and
    // the Doppler panel hidden.
    at->TrackingStart();
    Call(Screens().RefreshAutoTrackPlanet);
    EXPECT_TRUE(at->Panel26->isVisibleTo(at));
    EXPECT_FALSE(at->Panel41->isVisibleTo(at)) << "no Doppler for a planet";
    EXPECT_EQ(at->Panel26->text(), QStringLiteral("Echo Delay .. 812.3 seconds"));
    EXPECT_EQ(at->Panel37->text(), QStringLiteral("RA  5.23"));
    EXPECT_EQ(at->Panel19->text(), QStringLiteral("123.45"));
    EXPECT_EQ(at->Panel31->text(), QStringLiteral("23.45"));
    // A further cycle must not overwrite the planet's azimuth text.
    at->TrackingStart();
    EXPECT_EQ(at->Panel19->text(), QStringLiteral("123.45")) << "the cycle leaves a planet's texts alone";
    // The band sky figure follows a change of band while a planet is followed.
    const QString before = at->SkyBandPanel->text();
    // The band is stepped up while the planet is followed, and the next cycle redraws the sky
    // figure to match.
    at->FUpClick();
    at->TrackingStart();
    EXPECT_NE(at->SkyBandPanel->text(), before);
    EXPECT_EQ(at->SkyBandPanel->text(), EmeFigureTexts(true).SkyBand);
}

class NoGlyphs : public WindowsRig {
protected:
    // The rig is opened from Home() with false as its second argument, in place of the shared
    // set-up.
    void SetUp() override { Open(Home(), false); }
};

// With no arrow bitmap on disk, each arrow button still carries a non-empty icon after a click.
TEST_F(NoGlyphs, MissingBitmapsDrawPlainArrows) {
    ASSERT_FALSE(QFile::exists("Arrow1ROn.bmp"));
    OpenAutoTrack();
    at->CWClick();
    EXPECT_FALSE(at->SpeedButton3->icon().isNull());
    EXPECT_FALSE(at->SpeedButton1->icon().isNull());
    at->Main1Click();
}

}  // namespace
}  // namespace korvo::test
