// The auto-track window (TAutoTrack): its behaviour and the drive glue.
#include "tracking/autotrackwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/appsettings.h"
#include "core/catalogue.h"
#include "core/homedata.h"
#include "core/homesave.h"
#include "core/planetdisplay.h"
#include "core/services.h"
#include "core/skytable.h"
#include "core/timebase.h"
#include "core/trackerranges.h"
#include "core/updatenow.h"
#include "main/dialogs.h"
#include "main/livetexts.h"
#include "tracking/autotrackwindow_look.h"
#include "tracking/serialsetupwindow.h"
#include "widgets/numedit.h"
#include "widgets/screens.h"

namespace korvo {

using namespace look;

namespace {

// The position of each name is its radio button id in InterfaceType. For 0..3 it is also the value
// of int(drive.Kind()), which FormActivate and InterfaceTypeClick rely on when they compare ids
// with InterfaceKind values (Demo is 3).
const char* kInterfaceNames[5] = {"Digital", "Pulse", "Analog", "Demo", "Hamlib"};
// Hamlib is kept in RotatorLink.Hamlib in the settings file, and InterfaceTypeClick never stores 4
// in Tracker.InterfaceType.
constexpr int kHamlibType = 4;  // its radio button; the home record never holds it

// The name shown in Panel3. A chosen Hamlib link wins over the drive's kind; otherwise the kind
// picks the entry, so Pulse (1) gives "Pulse".
QString InterfaceName(const RotatorDrive& drive) {
    return QString::fromLatin1(kInterfaceNames[HamlibTrackLink::Chosen() ? kHamlibType : int(drive.Kind())]);
}

// Lines are separated by carriage returns. Button4Click shows this text as an information message.
const char* kCalibrationHelp =
    "   ****  Pulse Mode Calibrate Procedure  ***\r  \r1. Firstly select either Azimuth or Elevation.\r"
    "2. The Start Indicator is the current indicator position.\r3. Drive the antennae manually to a known "
    "position.\r4. Enter the final known position value. (End Position) \r5. The number of pulses/degree "
    "will be indicated. \r   along with the number of pulses between these two points. \r6. Enter this "
    "value as your set-up value.  \r7. Repeat for the other Axis as required. \r  \r Finally save all "
    "information with \"Save as Home Data\". \r  \rReset ... allows you to re-calibrate and start again.\r";

}  // namespace

// The press is accepted so it does not travel on to the parent widget. Only the left button emits
// clicked.
void TClickPanel::mousePressEvent(QMouseEvent* e) {
    e->accept();
    if (e->button() == Qt::LeftButton) emit clicked();
}

// A double click emits for any button. Qt delivers the first press before it, so a panel wired to
// both signals sees clicked and then doubleClicked.
void TClickPanel::mouseDoubleClickEvent(QMouseEvent* e) {
    e->accept();
    emit doubleClicked();
}

// Members are built in declaration order. Tracker takes Drive, Hamlib takes Drive and Tracker, and
// Loop takes all three, so that declaration order has to be kept.
TAutoTrack::TAutoTrack(TickSource tick, QWidget* parent)
    : QMainWindow(parent), Tracker(Drive, tick), Hamlib(Drive, Tracker, tick), Loop(Drive, Tracker, Hamlib, tick) {
    setWindowTitle(QStringLiteral("KORVO  Auto Track ZELPHAR"));
    setFocusPolicy(Qt::StrongFocus);
    // Rows are right, left, up, down and columns are off and on. This is the same order as the
    // arrow buttons and flags in DrawState, which index glyphs_[d][flag].
    static const char* names[4][2] = {{"Arrow1ROff.bmp", "Arrow1ROn.bmp"},
                                      {"Arrow1LOff.bmp", "Arrow1LOn.bmp"},
                                      {"Arrow1UOff.bmp", "Arrow1UOn.bmp"},
                                      {"Arrow1DOff.bmp", "Arrow1DOn.bmp"}};
    for (int d = 0; d < 4; ++d)
        for (int on = 0; on < 2; ++on) glyphs_[d][on] = Glyph(QString::fromLatin1(names[d][on]), d, on);
    // The pulse polarity button shows one of these two icons, chosen by Tracker.PulsePolarity.
    plusPulse_ = Glyph(QStringLiteral("PlusPulse.bmp"), 2, true);
    minusPulse_ = Glyph(QStringLiteral("MinusPulse.bmp"), 3, true);
    BuildUi();
    BuildMenu();
    resize(1240, 760);

    // The screen shows what ended tracking before the message about it opens.
    Drive.SetBeforeMessage([this] { DrawState(); });
    Loop.SetBeforeMessage([this] { DrawState(); });
    // Timer1 runs the whole tracking cycle (TrackingStart). Timer2 runs the interface poll
    // (Timer2Timer).
    connect(&Timer1, &CycleTimer::Timeout, this, &TAutoTrack::Timer1Timer);
    connect(&Timer2, &CycleTimer::Timeout, this, &TAutoTrack::Timer2Timer);

    // The park target that "Park" takes is the one of the main window's last cycle.
    if (TGeneral* g = General())
        connect(g->Timer1, &QTimer::timeout, this, [] {
            // The connection uses this window as its context, so Qt drops it when the window is
            // destroyed. Until then, every tick of the main timer overwrites the saved park
            // target.
            RotatorState.SavedParkAz = korvo::Tracker.ParkAz;
            RotatorState.SavedParkEl = korvo::Tracker.ParkEl;
        });

    // These hooks let other screens reach this window through the shared table. The destructor
    // clears each one, so no call lands on a destroyed window.
    TScreens& s = Screens();
    s.ShowAutoTrack = [this] { Activate(); };
    s.StopAutoTrackTimers = [this] { StopTimers(); };
    s.RestartAutoTrack = [this] { Activate(); };
    s.StopRotatorMotors = [this] {
        Drive.StopAllCommand();
        DrawState();
    };
    s.AutoTrackDriveStep = [this] { DriveStep(); };
    // True only while this screen is the active one and auto tracking is on. A hidden screen with
    // tracking on still counts as long as AutoTrackScreenActive stays set.
    s.AntennaTracking = [] { return AutoTrackScreenActive && RotatorState.AutoTrackOn; };
    s.RefreshAutoTrackPlanet = [this] { RefreshPlanet(); };
    // A home data file loaded elsewhere: show its settings here too.
    s.RefreshAfterHomeLoad = [this, before = s.RefreshAfterHomeLoad] {
        Call(before);
        FormActivate();
        Drive.RefreshReadouts();
        DrawState();
    };
    // The widgets start from the stored settings, and the state is drawn once before any cycle
    // runs.
    FormActivate();
    DrawState();
}

TAutoTrack::~TAutoTrack() {
    // Motors are stopped before the hooks are cleared, so a running axis is not left on when the
    // window goes.
    StopMotorsIfRunning();
    TScreens& s = Screens();
    s.ShowAutoTrack = nullptr;
    s.StopAutoTrackTimers = nullptr;
    s.RestartAutoTrack = nullptr;
    s.StopRotatorMotors = nullptr;
    s.AutoTrackDriveStep = nullptr;
    s.AntennaTracking = nullptr;
    s.RefreshAutoTrackPlanet = nullptr;
    s.RefreshAfterHomeLoad = nullptr;
}

void TAutoTrack::showEvent(QShowEvent* e) {
    menu_.UpdateAvailability();  // windows not part of this build stay greyed
    QMainWindow::showEvent(e);
}

// ------------------------------------------------------------ screen changes

void TAutoTrack::Activate() {
    // Hamlib.Apply comes first so that Drive.Kind() already reflects the chosen link for the
    // timers below. The readings are snapshotted so TrackingStart can tell a fresh reading from
    // one taken before the screen opened. The Demo kind has nothing to poll, so Timer2 stays off
    // for it. TrackingStart runs one cycle at once instead of waiting a full interval.
    Hamlib.Apply();
    AutoTrackScreenActive = true;
    readingsAtActivate_ = Drive.Readings();
    FormActivate();  // the cycle interval is taken when the screen opens
    SetPollInterval();
    Timer1.SetEnabled(true);
    Timer2.SetEnabled(Drive.Kind() != InterfaceKind::Demo);
    show();
    raise();
    activateWindow();
    TrackingStart();
}

// Without its cycle nothing would ever stop a running motor.
void TAutoTrack::StopTimers() {
    // A stop is sent only when a cycle was running, so a second call in a row sends nothing.
    const bool wasRunning = Timer1.Enabled() || Timer2.Enabled();
    Timer1.SetEnabled(false);
    Timer2.SetEnabled(false);
    if (wasRunning) StopMotorsIfRunning();
}

void TAutoTrack::StopMotorsIfRunning() {
    // No command goes out while every motor is already off.
    if (Drive.AnyMotorOn()) Drive.StopAllCommand();
}

void TAutoTrack::DriveStep() {
    // A Hamlib link is not polled through Loop here. The cycle is held while ClockFrozen is 1, and
    // starts are allowed on this path.
    if (!HamlibTrackLink::Chosen()) Loop.Poll();
    Loop.Cycle(ClockFrozen == 1, true);
    Loop.Acknowledge();
    // The state is drawn only while the window is visible; a hidden screen still drives.
    if (isVisible()) DrawState();
}

// Leaving the screen never leaves a motor running: the flags are cleared even
// when no port is open to hear the stop.
void TAutoTrack::Main1Click() {
    // The timers are switched off before the stop, so no cycle can restart a motor between the
    // stop command and the switch to the main window.
    hide();
    StopTimers();
    Drive.StopAllCommand();
    AutoTrackScreenActive = false;
    Call(Screens().ShowMain);
    Call(Screens().SetMainTimer, true);
    Call(Screens().MainUpdate);
}

void TAutoTrack::ExitClick() { Main1Click(); }

void TAutoTrack::closeEvent(QCloseEvent* e) {
    // Closing the window takes the same way out as the Main menu item, so motors stop and the main
    // window returns.
    e->accept();
    Main1Click();
}

// The window is shown and its timers turned on again without Activate: no fresh snapshot of the
// readings is taken, and no immediate cycle runs.
void TAutoTrack::AutoTrack1Click() {
    show();
    Timer1.SetEnabled(true);
    Timer2.SetEnabled(Drive.Kind() != InterfaceKind::Demo);
}

void TAutoTrack::Sources1Click() {
    // The spatial window is closed and the sky timer stopped before the sources screen opens. This
    // window's own timers keep running.
    Call(Screens().CloseSpatial);
    Call(Screens().StopSkyTimer);
    Call(Screens().ShowSources);
}

void TAutoTrack::Spatialoffset1Click() {
    // This window's timers are stopped too, and with them any running motor, while the spatial
    // window is open.
    Call(Screens().StopSkyTimer);
    Call(Screens().StopSourcesTimers);
    StopTimers();
    Call(Screens().ShowSpatial);
}

void TAutoTrack::NoiseScreen1Click() {
    // The window is hidden but its timers are left on, so the tracking cycle goes on while the sky
    // screen is shown.
    Call(Screens().StopSourcesTimers);
    hide();
    Call(Screens().SetMainTimer, false);
    Call(Screens().ShowSky);
}

void TAutoTrack::Planner1Click() {
    // StopMotorsClick stops through the tracker and redraws. Only Timer1 is then switched off, so
    // Timer2 keeps polling while the planner is open.
    StopMotorsClick();
    Timer1.SetEnabled(false);
    StopMotorsIfRunning();
    Call(Screens().StopSourcesTimers);
    Call(Screens().StopSkyTimer);
    hide();
    Call(Screens().ShowPlanner);
}

void TAutoTrack::Calculator1Click() { Call(Screens().ShowDistanceCalculator); }

void TAutoTrack::HomeData1Click() {
    Call(Screens().StopSkyTimer);
    Call(Screens().CloseSpatial);
    Call(Screens().StopSourcesTimers);
    Call(Screens().ShowHomeSetup);
}

void TAutoTrack::ComPortSetup1Click() { Call(Screens().ShowComScreen); }

// ------------------------------------------------------------------ settings

void TAutoTrack::FormActivate() {
    // showing_ stays true only while this method writes the widgets from the settings, and it is
    // cleared at the end.
    showing_ = true;
    const TTrackerSettings& t = korvo::Tracker;
    // Hamlib wins over Demo, and Demo (3) wins over the stored box type. A TrackingWindow outside
    // 0..5 shows choice 0, and a TrackMode outside 0..2 shows choice 1.
    Check(InterfaceType, HamlibTrackLink::Chosen() ? kHamlibType
                         : Drive.Kind() == InterfaceKind::Demo ? 3 : t.InterfaceType);
    Check(AeWindow, t.TrackingWindow >= 0 && t.TrackingWindow <= 5 ? t.TrackingWindow : 0);
    Check(UpDateWindow, t.TrackMode >= 0 && t.TrackMode <= 2 ? t.TrackMode : 1);
    const std::pair<NumEdit*, ext> values[] = {
        {Az5, t.Az5}, {Az0Set, t.Az0Set}, {El5, t.El5}, {El0Set, t.El0Set},
        {AzIndicatorSet, t.AzIndicatorSet}, {ElIndicatorSet, t.ElIndicatorSet}, {PulseAz, t.PulseAz},
        {PulseEl, t.PulseEl}, {TerAz, t.TerAz}, {TerEl, t.TerEl}, {Az_Delay, ext(t.Az_Delay)},
        {El_Delay, ext(t.El_Delay)}, {CWStop, ext(t.CWStop)}, {CCWStop, ext(t.CCWStop)},
        {ElUpEndstop, ext(t.ElUpEndstop)}, {ElDownEndStop, ext(t.ElDownEndStop)}, {ParkAz, ext(t.ParkAz)},
        {ParkEl, ext(t.ParkEl)}, {StallTime, ext(MotorGuards.StallSeconds)}, {StallAmount, MotorGuards.StallDegrees},
        {MaxRunTime, ext(MotorGuards.MaxRunSeconds)}};
    // An edit the operator is typing in is left alone while it already holds the stored value. A
    // focused edit whose value differs is still overwritten.
    for (const auto& [edit, value] : values)
        if (!edit->hasFocus() || edit->value() != value) edit->setValue(value);
    SpeedButton1->setIcon(t.PulsePolarity == 1 ? plusPulse_ : minusPulse_);
    CCWEndStop->setText(QStringLiteral("CCW %1°").arg(t.CCWStop));
    CWEndStop->setText(QStringLiteral("CW %1°").arg(t.CWStop));
    UpEndStop->setText(QStringLiteral("Up %1°").arg(t.ElUpEndstop));
    DownEndStop->setText(QStringLiteral("Down %1°").arg(t.ElDownEndStop));
    Az->setText(QStringLiteral("Park %1°").arg(t.ParkAz));
    El->setText(QStringLiteral("Park %1°").arg(t.ParkEl));
    // A false return from SetInterval means a negative ClockTimer. The error is reported once and
    // stays silent until a value of 0 or more clears the flag. For example, -5 is reported on the
    // first call only; a later 100 resets the report.
    if (!Timer1.SetInterval(t.ClockTimer) && !cycleRangeReported_) {
        cycleRangeReported_ = true;
        Messages().Error("Range check error: the Clock timer (" + std::to_string(t.ClockTimer) +
                         " ms) cannot be negative.");
    } else if (t.ClockTimer >= 0) {
        cycleRangeReported_ = false;
    }
    // The interface name and the frequency are rewritten on every call, not only when settings
    // change.
    Panel3->show(InterfaceName(Drive));
    ShowFrequency();
    showing_ = false;
}

// Positions with a fixed meaning: azimuth 0..360, elevation 0..90.
bool TAutoTrack::SettingInRange(NumEdit* e) {
    // The ranges a home record holds, so that what is typed here loads again.
    const struct {
        NumEdit* edit;
        TRange range;
        const char* what;
        const char* unit;
    } limits[] = {
        {ParkAz, AzimuthTargetRange, "an azimuth", "°"},
        {TerAz, AzimuthTargetRange, "an azimuth", "°"},
        {ParkEl, ElevationTargetRange, "an elevation", "°"},
        {TerEl, ElevationTargetRange, "an elevation", "°"},
        {CWStop, AzimuthStopRange, "an azimuth end stop", "°"},
        {CCWStop, AzimuthStopRange, "an azimuth end stop", "°"},
        {ElUpEndstop, ElevationStopRange, "an elevation end stop", "°"},
        {ElDownEndStop, ElevationStopRange, "an elevation end stop", "°"},
        {Az5, AzimuthStopRange, "an analog azimuth", "°"},
        {Az0Set, AzimuthStopRange, "an analog azimuth", "°"},
        {El5, ElevationStopRange, "an analog elevation", "°"},
        {El0Set, ElevationStopRange, "an analog elevation", "°"},
        {AzIndicatorSet, AzimuthOffsetRange, "an azimuth offset", "°"},
        {ElIndicatorSet, ElevationOffsetRange, "an elevation offset", "°"},
        {PulseAz, PulsesPerDegreeRange, "pulses per degree", ""},
        {PulseEl, PulsesPerDegreeRange, "pulses per degree", ""},
        {Az_Delay, InhibitDelayRange, "a motor delay", " s"},
        {El_Delay, InhibitDelayRange, "a motor delay", " s"},
        {StallTime, StallTimeRange, "the stall time", " s"},
        {StallAmount, StallAmountRange, "the stall and wrong-way amount", "°"},
        {MaxRunTime, MaxRunTimeRange, "the maximum run time", " s"},
    };
    // Only the entry for the edit that changed is checked, and an edit with no entry always
    // passes. When a value is refused, the setting has not been written yet, so FormActivate puts
    // the kept value back in the edit.
    for (const auto& l : limits) {
        if (l.edit != e) continue;
        const ext v = e->value();
        if (l.range.Holds(v)) return true;
        Messages().Error(FormatDegrees(v) + l.unit + " is out of range: " + l.what + " must be " +
                         FormatDegrees(l.range.Lo) + " to " + FormatDegrees(l.range.Hi) + l.unit + ".");
        FormActivate();  // the edit shows the value that was kept
        return false;
    }
    return true;
}

// Integer settings take intValue() and the rest take value(). A refused value returns before
// anything is written, so the stored setting keeps its last accepted value.
void TAutoTrack::SettingChange(NumEdit* e) {
    if (!SettingInRange(e)) return;
    TTrackerSettings& t = korvo::Tracker;
    const ext v = e->value();
    const int32_t i = e->intValue();
    bool redisplay = true;
    // This group changes the end-stop labels and other form texts, so the whole form is
    // redisplayed at the end.
    if (e == Az5) t.Az5 = v;
    else if (e == Az0Set) t.Az0Set = v;
    else if (e == El5) t.El5 = v;
    else if (e == El0Set) t.El0Set = v;
    else if (e == Az_Delay) t.Az_Delay = i;
    else if (e == El_Delay) t.El_Delay = i;
    else if (e == CWStop) t.CWStop = i;
    else if (e == CCWStop) t.CCWStop = i;
    else if (e == ElUpEndstop) t.ElUpEndstop = i;
    else if (e == ElDownEndStop) t.ElDownEndStop = i;
    else if (e == StallTime || e == StallAmount || e == MaxRunTime) {
        // The motor guard figures live in the application settings and are saved at once. The form
        // is not rewritten, so the edit being typed in keeps its text.
        redisplay = false;
        if (e == StallTime) MotorGuards.StallSeconds = i;
        else if (e == StallAmount) MotorGuards.StallDegrees = v;
        else MotorGuards.MaxRunSeconds = i;
        SaveAppSettings();
    } else {
        redisplay = false;
        // The indicator offsets, pulses per degree, terrestrial and park figures change the shown
        // positions. The readouts are refreshed, and only the two park labels are rewritten
        // instead of the whole form.
        if (e == AzIndicatorSet) t.AzIndicatorSet = v;
        else if (e == ElIndicatorSet) t.ElIndicatorSet = v;
        else if (e == PulseAz) t.PulseAz = v;
        else if (e == PulseEl) t.PulseEl = v;
        else if (e == TerAz) t.TerAz = v;
        else if (e == TerEl) t.TerEl = v;
        else if (e == ParkAz) t.ParkAz = i;
        else if (e == ParkEl) t.ParkEl = i;
        Drive.RefreshReadouts();
        if (e == ParkAz || e == ParkEl) {
            Az->setText(QStringLiteral("Park %1°").arg(t.ParkAz));
            El->setText(QStringLiteral("Park %1°").arg(t.ParkEl));
        }
    }
    if (redisplay) FormActivate();
    DrawState();
}

void TAutoTrack::InterfaceTypeClick() {
    // The checked button id is the kind value, or kHamlibType for the Hamlib link.
    const int id = InterfaceType->checkedId();
    // Demo drives nothing real: whatever runs now is stopped and the box let go.
    if (id == int(InterfaceKind::Demo)) {
        // Any running motor is stopped through the tracker and the port is closed before the kind
        // changes to Demo.
        Tracker.StopMotorsClick();
        CloseRotatorPort();
    }
    // The Hamlib choice lives in the settings file; the record keeps a box type.
    if (RotatorLink.Hamlib != (id == kHamlibType)) {
        // The settings file is written only when the Hamlib choice actually flips.
        RotatorLink.Hamlib = id == kHamlibType;
        SaveAppSettings();
    }
    // A Hamlib choice leaves the stored box type as it was, so switching back returns to the
    // earlier box.
    if (id != kHamlibType) korvo::Tracker.InterfaceType = id;
    Hamlib.Apply();
    if (!HamlibTrackLink::Chosen()) OpenStoredRotatorPort();
    // Demo has nothing to poll, so the poll timer runs only for other kinds. The interval is set
    // again because the drive's poll interval may differ for the new kind.
    Timer2.SetEnabled(Drive.Kind() != InterfaceKind::Demo);
    SetPollInterval();
    FormActivate();
    DrawState();
}

void TAutoTrack::AeWindowClick() {
    // The radio group is then redrawn from what the tracker stored, so the display follows the
    // settings rather than the click.
    Tracker.ChooseTrackingWindow(AeWindow->checkedId());
    FormActivate();
}

void TAutoTrack::UpDateWindowClick() {
    Tracker.ChooseTrackMode(UpDateWindow->checkedId());
    FormActivate();
}

void TAutoTrack::SpeedButton1Click() {
    // Any value other than 1 becomes 1, and 1 becomes 0.
    korvo::Tracker.PulsePolarity = korvo::Tracker.PulsePolarity == 1 ? 0 : 1;
    SpeedButton1->setIcon(korvo::Tracker.PulsePolarity == 1 ? plusPulse_ : minusPulse_);
}

void TAutoTrack::ShowFrequency() {
    // Frequency is shown in MHz with up to 12 significant digits, and the sign is dropped. For
    // example, 1296000000 shows "1296 MHz".
    Panel30->show(QString::number(static_cast<double>(std::fabs(Frequency) / 1000000.0L), 'g', 12) +
                  QStringLiteral(" MHz"));
}

void TAutoTrack::FUpClick() {
    StepBand(true);
    ShowFrequency();
}

void TAutoTrack::FDownClick() {
    StepBand(false);
    ShowFrequency();
}

void TAutoTrack::Panel44Click() {
    // Once the DX choice is cleared, ShowAstronomy keeps these panels blank on later cycles,
    // because it fills them only while DxSelected is set.
    DxStation.DxSelected = false;
    for (TPanel* p : {Panel6, Panel7, Panel25, Panel24, Panel2}) p->show(QString());
    for (QLabel* l : {Label1, Label6, Label11, Label7}) l->setText(QString());
}

void TAutoTrack::Label9Click() {
    // A click shows the azimuth window figures and a double click hides them. A double click first
    // delivers a click, so it ends hidden.
    for (TPanel* p : {Panel63, Panel64, Panel65}) p->setVisible(true);
}
void TAutoTrack::Label16Click() {
    // The same as Label9, for the three elevation window figures.
    for (TPanel* p : {Panel66, Panel67, Panel70}) p->setVisible(true);
}
void TAutoTrack::Label9DblClick() {
    for (TPanel* p : {Panel63, Panel64, Panel65}) p->setVisible(false);
}
void TAutoTrack::Label16DblClick() {
    for (TPanel* p : {Panel66, Panel67, Panel70}) p->setVisible(false);
}

// ----------------------------------------------------------------- the cycle

void TAutoTrack::Timer1Timer() { TrackingStart(); }

// A negative setting is refused (once reported) and the interval stays.
void TAutoTrack::SetPollInterval() {
    // A refused (negative) interval leaves Timer2 at its previous interval. The error is shown
    // once until an accepted interval clears the flag.
    if (!Timer2.SetInterval(Drive.PollIntervalMs())) {
        if (!pollRangeReported_)
            Messages().Error("Range check error: the poll timer (" + std::to_string(Drive.PollIntervalMs()) +
                             " ms) cannot be negative.");
        pollRangeReported_ = true;
    } else {
        pollRangeReported_ = false;
    }
}

void TAutoTrack::Timer2Timer() {
    // The interval is taken again on every poll, so a changed poll setting applies from the next
    // tick.
    SetPollInterval();
    Loop.Poll();
    Loop.Acknowledge();  // the guard's message has been shown
    // A cycle that is on but cannot fire (a zero Clock timer loaded from a
    // file) would never end a move: end it here.
    if (Timer1.Enabled() && !Timer1.IsRunning() &&
        (Drive.AnyMotorOn() || RotatorState.AutoTrackOn || RotatorState.ParkMoveActive))
        Tracker.StopMotorsClick();
    DrawState();
}

void TAutoTrack::TrackingStart() {
    // 1. Source name and its colour.
    {
        // The colour is applied only when SourceNameFor knows the index; otherwise the name and
        // colour stay as they were.
        TRgb colour{};
        std::string name = SourceName;
        if (SourceNameFor(SourceIndex, name, colour)) {
            SourceName = name;
            SetColours(Panel33, QColor(colour.R, colour.G, colour.B));
        }
    }
    // DX hand-over from the global spatial window, as the main window takes it.
    if (SpatialIndex == 50) {
        // An index of 50 hands a DX station over. It is reset to 1 so the hand-over happens once.
        DxStation.DxLatitude = DxHandOver.Latitude;
        DxStation.DxLongitude = DxHandOver.Longitude;
        DxStation.UtcZone = DxHandOver.UtcZone;
        LoadHomeData();
        // Location is written after LoadHomeData, so the hand-over's location replaces whatever
        // the load put there.
        DxStation.Location = DxHandOver.Location;
        SpatialIndex = 1;
    }
    // 2. First cycle of the run. The main window has set up the shared
    // records before this screen can open; doing it again would drop the
    // operator's DX and source choice.
    if (!firstCycleDone_) {
        // firstCycleDone_ is never cleared here, so StartFromPark runs once for the life of the
        // window, not on each Activate.
        firstCycleDone_ = true;
        if (!StartupFlags.MainStarted) {
            InitSharedState();
            LoadHomeData();
            SelectBand();
        }
        Tracker.StartFromPark();
        ShowFrequency();
    }
    ShowAstronomy();
    // 12. Compute for the next cycle.
    if (SourceIndex < 100) UpdateNow();
    // 13, 14 (the end stops are the drive cycle's first step).
    Panel3->show(InterfaceName(Drive));
    SetPollInterval();
    Tracker.UpdateAutoPanel();
    // A box that reports its position is not driven on a position from
    // before the screen opened: it may have been turned meanwhile.
    const InterfaceKind kind = Drive.Kind();
    // Pulse and Demo positions are counted, not read, so they may start at once. A Digital or
    // Analog box may start a motor only after a reading differs from the one taken at Activate;
    // for example, readings still unchanged pass false to Cycle.
    const bool polled = kind == InterfaceKind::Digital || kind == InterfaceKind::Analog;
    // While the sky map shows another time, the aim is not the antenna's.
    Loop.Cycle(ClockFrozen == 1, !polled || Drive.Readings() != readingsAtActivate_);
    Loop.Acknowledge();
    DrawState();
}

void TAutoTrack::ShowAstronomy() {
    const TPathFigures& p = PathFigures;
    const TClockState& c = ClockState;
    // 3. Aim source (the panel look follows from it in DrawState).
    const bool moon = SourceIndex == 1;
    // The aim is set before anything is drawn, from the shared figures that are already there.
    Tracker.AimAtFollowedSource();
    // 4. Transmit / receive period.
    if (const auto period = PeriodLook()) {
        Label15->setText(period->Text);
        if (period->Colour) {
            SetColours(Label15, *period->Colour);
            SetColours(Panel8, *period->Colour);
        }
    }
    // 5. Dates and times.
    Label12->setText(Q(c.LocalDayText) + ' ' + Q(MonthName(c.LocalMonth)) + ' ' + Q(c.LocalYearText));
    // The local time goes to Panel8 only for indexes below 30 while the screen is active. For
    // planets, RefreshPlanet writes it instead, when ClockWritten is set.
    if (SourceIndex < 30 && AutoTrackScreenActive)
        Panel8->show(Q(c.LocalHourText) + ':' + Q(c.LocalMinuteText) + ':' + Q(c.LocalSecondText));
    if (SourceIndex < 100) {
        Label4->setText(QStringLiteral("UTC   ") + Q(c.DayText) + ' ' + Q(MonthName(c.Month)) + ' ' + Q(c.YearText));
        Panel1->show(Q(c.HourText) + ':' + Q(c.MinuteText) + ':' + Q(c.SecondText));
    }
    Panel9->show(HomeStation.SummerTime == 1 ? QStringLiteral("Summer Time") : QStringLiteral("Winter Time"));
    // 6. Home pointing.
    if (SourceIndex < 100) {
        Panel19->show(Fixed(p.PointAxis1Deg, 5, 2));
        Panel31->show(Fixed(p.PointAxis2Deg, 4, 2));
    }
    // 7. DX panels.
    if (moon && DxStation.DxSelected) {
        QString time, date;
        DxLocalTimeTexts(time, date);
        Panel7->show(time);
        Label6->setText(date);
        Label1->setText(QStringLiteral("Dx Local Time"));
        Label11->setText(QStringLiteral("DX Azimuth"));
        Label7->setText(QStringLiteral("DX Elevation"));
        Panel25->show(Q(DxStation.Location));
        Panel6->show(Q(DxStation.CallSign));
        Panel24->show(Fixed(RadToDeg2(p.DxAzimuth), 5, 2));
        Panel2->show(Fixed(RadToDeg2(p.DxElevation), 4, 2));
    } else {
        for (TPanel* panel : {Panel6, Panel7, Panel25, Panel24, Panel2}) panel->show(QString());
        for (QLabel* l : {Label1, Label6, Label11, Label7})
            if (!l->text().isEmpty()) l->setText(QString());
    }
    // 8.
    Panel33->show(Q(SourceName));
    Panel32->show(Q(HomeStation.CallSign));
    Panel36->show(Q(HomeStation.Location));
    // 9. Doppler and spatial offset.
    const TPathTexts path = PathFigureTexts(true);
    Panel41->show(path.HomeDoppler);
    Panel21->show(path.Spatial);
    Panel40->show(path.DxDoppler);
    // 10. Sky panel.
    if (SourceIndex >= 1 && SourceIndex <= 99) {
        const TCelestialTexts sky = CelestialTexts();
        Panel28->show(sky.Gha);
        Panel37->show(sky.Ra + QStringLiteral(" h"));
        Panel18->show(sky.Dec);
        SkyTempLookup();
        Panel29->show(QStringLiteral("Sky ") + QString::number(SkyTemperature) + QStringLiteral(" °k"));
    }
    SkyBandPanel->show(EmeFigureTexts(true).SkyBand);  // for a planet too: the band may change
    // A planet's texts come from the planet routine (RefreshPlanet).
    const bool planet = SourceIndex >= 100 && SourceIndex <= 107;
    for (QWidget* w : {static_cast<QWidget*>(Panel41), static_cast<QWidget*>(Panel40),
                       static_cast<QWidget*>(Panel21)})
        SetVisible(w, !planet);
    for (QWidget* w : {Panel26, Panel34, Panel38, Panel39}) SetVisible(w, planet);
    ShowPortStatus();
}

void TAutoTrack::RefreshPlanet() {
    const TPlanetTexts& t = PlanetTexts;
    // The clock and aim texts are written only when the planet routine flagged them as written.
    // Elevation is written only while a planet is chosen.
    if (t.ClockWritten) {
        Label4->setText(QStringLiteral("UTC   ") + Q(t.UtcDate));
        Panel1->show(Q(t.UtcTime));
        Panel8->show(Q(t.LocalTime));
    }
    Panel28->show(Q(t.Gha));
    Panel37->show(Q(t.Ra));
    Panel18->show(Q(t.Dec));
    Panel26->show(Q(t.EchoDelay));
    Panel34->show(Q(t.LightDelay));
    Panel38->show(Q(t.Distance));
    Panel39->show(Q(t.PathLoss));
    if (t.AimWritten) {
        Panel19->show(Q(t.Azimuth));
        if (PlanetChosen) Panel31->show(Q(t.Elevation));
    }
}

void TAutoTrack::ShowPortStatus() {
    // Hamlib status comes first, with its own text, tooltip and colour. The checks after it apply
    // only to the box link.
    if (HamlibTrackLink::Chosen()) {
        const HamlibLinkStatus st = Hamlib.Status();
        PortStatus->show(Q(st.Text));
        PortStatus->setToolTip(Q(st.Detail));
        using Look = HamlibLinkStatus::Look;
        SetColours(PortStatus, st.Colour == Look::Good ? QColor(0, 128, 0) : st.Colour == Look::Bad ? QColor(Qt::red)
                                                                                                  : QColor(Qt::black));
        return;
    }
    if (Drive.Kind() == InterfaceKind::Demo) {
        PortStatus->show(QStringLiteral("No port needed"));
        SetColours(PortStatus, Qt::black);
    } else if (Drive.PortOpen() && Drive.Silent()) {
        PortStatus->show(QStringLiteral("Port open, no replies"));
        SetColours(PortStatus, Qt::red);
    } else if (Drive.PortOpen()) {
        PortStatus->show(QStringLiteral("Port open"));
        SetColours(PortStatus, QColor(0, 128, 0));
    } else {
        PortStatus->show(QStringLiteral("Port NOT open"));
        SetColours(PortStatus, Qt::red);
    }
}

void TAutoTrack::DrawState() {
    // Only the shared state and settings are read here. Nothing is commanded, so any step can call
    // this after changing the state.
    const TRotatorState& s = RotatorState;
    ShowPortStatus();
    // A Hamlib rotator's position is not shown before one has been read.
    const bool unread = HamlibTrackLink::Chosen() && !Hamlib.Drive().HaveReading();
    // Until the Hamlib drive has a reading, both indicators show "---" rather than stale figures.
    Panel11->show(unread ? QStringLiteral("---") : QString::number(static_cast<double>(s.AzIndicator), 'f', 2));
    Panel16->show(unread ? QStringLiteral("---") : QString::number(static_cast<double>(s.ElIndicator), 'f', 2));
    // A reading the box no longer confirms is drawn grey.
    SetColours(Panel11, Drive.AzRunning() ? Qt::red : s.ReadingsStale ? Qt::gray : Navy);
    SetColours(Panel16, Drive.ElRunning() ? Qt::red : s.ReadingsStale ? Qt::gray : Navy);
    const bool flags[4] = {s.AzRunCW, s.AzRunCCW, s.ElRunUp, s.ElRunDown};
    QToolButton* arrows[4] = {SpeedButton3, SpeedButton5, SpeedButton2, SpeedButton4};
    for (int d = 0; d < 4; ++d) {
        // An icon is set again only when its flag changed or the button has never been drawn.
        // Because "drawn" starts unset, the first call sets all four.
        if (arrows[d]->property("on").toBool() == flags[d] && arrows[d]->property("drawn").toBool()) continue;
        arrows[d]->setIcon(glyphs_[d][flags[d]]);
        arrows[d]->setProperty("on", flags[d]);
        arrows[d]->setProperty("drawn", true);
    }
    // A motor inhibit shows as white text on red, and otherwise as black text on the face colour.
    SetColours(Panel23, s.AzInhibitActive ? Qt::white : Qt::black, s.AzInhibitActive ? QColor(Qt::red) : Face);
    SetColours(Panel27, s.ElInhibitActive ? Qt::white : Qt::black, s.ElInhibitActive ? QColor(Qt::red) : Face);
    SetColours(CWEndStop, s.CWEndStopRed ? Qt::red : Navy);
    SetColours(CCWEndStop, s.CCWEndStopRed ? Qt::red : Navy);
    SetColours(UpEndStop, s.UpEndStopRed ? Qt::red : Navy);
    SetColours(DownEndStop, s.DownEndStopRed ? Qt::red : Navy);
    SetColours(Parking, Qt::black, s.ParkingLit ? QColor(Qt::red) : Face);
    SetColours(Move, Qt::black, s.MoveLit ? QColor(Qt::red) : Face);
    switch (s.AutoPanel) {
        case AutoPanelLook::BelowHoriz:
            AutoControl->show(QStringLiteral("Below Horiz"));
            SetColours(AutoControl, Qt::black, Qt::yellow);
            break;
        case AutoPanelLook::On:
            AutoControl->show(QStringLiteral("Auto Track is On"));
            SetColours(AutoControl, Qt::white, Qt::red);
            break;
        case AutoPanelLook::Off:
            AutoControl->show(QStringLiteral("Auto Track is Off"));
            SetColours(AutoControl, Qt::white, Teal);
            break;
    }
    auto lineColour = [](LineLabel l) {
        return l == LineLabel::Red ? QColor(Qt::red) : l == LineLabel::Green ? QColor(0, 128, 0) : QColor(Qt::black);
    };
    SetColours(Label27, lineColour(s.AzLineLabel), QColor(192, 220, 192));  // money green, themed
    SetColours(Label28, lineColour(s.ElLineLabel), QColor(192, 220, 192));
    // Offsets.
    const TTrackerSettings& t = korvo::Tracker;
    // The offset panels and their labels appear only when the offset setting is not zero.
    const bool azOffset = t.AzIndicatorSet != 0, elOffset = t.ElIndicatorSet != 0;
    SetVisible(Panel53, azOffset);
    SetVisible(Label41, azOffset);
    SetVisible(Panel54, elOffset);
    SetVisible(Label42, elOffset);
    // The work positions are divided by 100 for display.
    if (azOffset) Panel53->show(QString::number(double(TrackerWork.AzPosition / 100), 'f', 2));
    if (elOffset) Panel54->show(QString::number(double(TrackerWork.ElPosition / 100), 'f', 2));
    SetBase(AzIndicatorSet, azOffset ? SkyBlue : QColor(Qt::white));
    SetBase(ElIndicatorSet, elOffset ? SkyBlue : QColor(Qt::white));
    // Window figures.
    auto diag = [](ext v) { return QString::number(double(v), 'f', 3); };
    // These are diagnostic figures: the aim, the band, and the indicator moved by the band (added
    // on azimuth, subtracted on elevation). For example, indicator 180 with band 2.5 shows 182.500
    // in Panel65.
    Panel63->show(diag(s.TargetAz));
    Panel64->show(diag(s.AzDeadBand));
    Panel65->show(diag(s.AzIndicator + s.AzDeadBand));
    Panel66->show(diag(s.TargetEl));
    Panel67->show(diag(s.ElIndicator - s.ElDeadBand));
    Panel70->show(diag(s.ElDeadBand));
    // The drive may have raised the tracking window.
    if (AeWindow->checkedId() != t.TrackingWindow && t.TrackingWindow >= 0 && t.TrackingWindow <= 5) {
        showing_ = true;
        Check(AeWindow, t.TrackingWindow);
        showing_ = false;
    }
    // Setting the indicator equal to the source applies only to counted positions (Pulse or Demo).
    SetVisible(IndEqualSource, Drive.Kind() == InterfaceKind::Pulse || Drive.Kind() == InterfaceKind::Demo);
    // The calibration readouts are refreshed only while the calibration panel is open.
    if (Panel60->isVisible()) ShowCalibration();
}

// ------------------------------------------------------------------- actions

void TAutoTrack::Beep() { QApplication::beep(); }

void TAutoTrack::AutoClick() {
    Tracker.AutoClick();
    DrawState();
}

void TAutoTrack::StopMotorsClick() {
    Tracker.StopMotorsClick();
    DrawState();
}

void TAutoTrack::KeyStop() {
    // The beep comes before the stop. The tracker ends auto tracking as well as stopping the
    // motors.
    Beep();
    Tracker.KeyStop();
    DrawState();
}

void TAutoTrack::keyPressEvent(QKeyEvent* e) {
    // Keys with Ctrl or Alt go to the window so menu shortcuts still work. Any other key stops
    // everything.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        QMainWindow::keyPressEvent(e);
        return;
    }
    KeyStop();
    e->accept();
}

bool TAutoTrack::eventFilter(QObject* watched, QEvent* e) {
    // A press on the background or these panels stops the motors and is consumed, so the panels
    // themselves never see it.
    if (e->type() == QEvent::MouseButtonPress &&
        (watched == centralWidget() || watched == Panel49 || watched == Panel42 || watched == Panel43)) {
        StopMotorsClick();
        return true;
    }
    return QMainWindow::eventFilter(watched, e);
}

void TAutoTrack::CWClick() {
    // The same guard sits in all four arrow handlers.
    if (HamlibTrackLink::Chosen()) return;  // held, not clicked: see the wiring
    Tracker.CWClick();
    DrawState();
}

void TAutoTrack::CCWClick() {
    if (HamlibTrackLink::Chosen()) return;  // held, not clicked: see the wiring
    Tracker.CCWClick();
    DrawState();
}

void TAutoTrack::UpArrowClick() {
    if (HamlibTrackLink::Chosen()) return;  // held, not clicked: see the wiring
    Tracker.UpArrowClick();
    DrawState();
}

void TAutoTrack::DownArrowClick() {
    if (HamlibTrackLink::Chosen()) return;  // held, not clicked: see the wiring
    Tracker.DownArrowClick();
    DrawState();
}

void TAutoTrack::ParkingClick() {
    Tracker.ParkingClick();
    // The settings are redisplayed after a park, then the state is drawn.
    FormActivate();
    DrawState();
}

void TAutoTrack::MoveClick() {
    Tracker.MoveClick();
    FormActivate();
    DrawState();
}

void TAutoTrack::IndEqualSourceClick() {
    // Only a Beep result sounds. Done and Nothing both just redraw.
    if (Tracker.IndEqualSourceClick() == AutoTracker::IndResult::Beep) Beep();
    DrawState();
}

// -------------------------------------------------------------- calibration

TrackAxis TAutoTrack::CalibrationAxis() const {
    // Radio id 1 is elevation, and any other id, none checked included, is azimuth.
    return RadioGroup1->checkedId() == 1 ? TrackAxis::El : TrackAxis::Az;
}

void TAutoTrack::ShowCalibration() {
    const TRotatorState& s = RotatorState;
    const bool az = CalibrationAxis() == TrackAxis::Az;
    PBNumEdit1->setValue(az ? s.CalStartAz : s.CalStartEl);
    const int32_t count = az ? s.AzPulseCount : s.ElPulseCount;
    // A zero count stays blank while no pulses-per-degree figure is shown; after a reset, both
    // readouts are empty.
    Panel61->show(count == 0 && Panel62->text().isEmpty() ? QString() : QString::number(count));
}

void TAutoTrack::Button1Click() {
    // Opening the panel starts a calibration for the selected axis, taking its start from the
    // present indicator.
    Panel60->setVisible(true);
    Tracker.CalibrationStart(CalibrationAxis());
    ShowCalibration();
}

void TAutoTrack::Button2Click() { Panel60->setVisible(false); }

void TAutoTrack::RadioGroup1Click() {
    // Choosing the other axis starts afresh from that axis's present indicator.
    Tracker.CalibrationStart(CalibrationAxis());
    ShowCalibration();
}

void TAutoTrack::Button3Click() {
    // The end position and both readouts are cleared, so the following ShowCalibration leaves the
    // count blank.
    Tracker.CalibrationReset(CalibrationAxis());
    PBNumEdit2->setValue(0);
    Panel61->show(QString());
    Panel62->show(QString());
    ShowCalibration();
}

void TAutoTrack::Button4Click() { Messages().Information(kCalibrationHelp); }

void TAutoTrack::PBNumEdit2Change() {
    // Each change of the end position computes the figure again. A division by zero shows an error
    // and leaves Panel62 as it was.
    const CalibrationFigure f = Tracker.PulsesPerDegree(CalibrationAxis(), PBNumEdit2->value());
    switch (f.kind) {
        case CalibrationFigure::Blank: Panel62->show(QString()); break;
        case CalibrationFigure::Value: Panel62->show(QString::number(double(f.value), 'f', 2)); break;
        case CalibrationFigure::DivisionByZero: Messages().Error("Floating point division by zero"); break;
    }
    ShowCalibration();
}

// --------------------------------------------------------- home data options

void TAutoTrack::Panel45Click() { Panel52->setVisible(true); }

void TAutoTrack::Get_FileClick() {
    // The flag is set before loading, whichever screen opened the dialog.
    AutoTrackScreenActive = true;
    const QString file = Dialogs().OpenFile(this, QDir::currentPath());
    if (!file.isEmpty()) {
        HomeDialogFile = file;
        if (LoadHomeDataFrom(file.toStdString())) {
            // The refresh runs only when the load succeeded. The options panel closes whether or
            // not a file was chosen or loaded.
            Call(Screens().RefreshAfterHomeLoad);
            FormActivate();
            Drive.RefreshReadouts();
        }
    }
    Panel52->setVisible(false);
}

void TAutoTrack::BitBtn3Click() {
    AutoTrackScreenActive = true;
    // This loads the default home data, unlike Get_File, which loads a chosen file.
    if (LoadHomeData()) {
        Call(Screens().RefreshAfterHomeLoad);
        FormActivate();
        Drive.RefreshReadouts();
    }
    Panel52->setVisible(false);
}

// A cancelled dialog writes nothing.
void TAutoTrack::Save_DataClick() {
    const QString file = Dialogs().SaveFile(this, QDir::currentPath());
    if (!file.isEmpty()) {
        // The chosen path is remembered even when the record is refused and nothing is written.
        HomeDialogFile = file;
        if (!HomeRecordRefused()) SaveHomeDataAs(file.toStdString());  // the dialog asked before overwriting
    }
    Panel52->setVisible(false);
}

void TAutoTrack::BitBtn2Click() { Panel52->setVisible(false); }

// Shows what it writes and asks, as every save of the home data file.
void TAutoTrack::SaveDataClick() { ConfirmAndSaveHomeData(); }

}  // namespace korvo
