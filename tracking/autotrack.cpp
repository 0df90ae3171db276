/*
 * Builds and runs the auto track window: Qt panels showing the antenna indicators, the current
 * source's astronomy and the tracker settings, with buttons that forward to the Tracker, Drive and
 * Hamlib members. Two CycleTimers drive it: Timer1 runs TrackingStart, which refreshes the texts
 * and runs one drive cycle, and Timer2 polls the rotator position except in Demo. Settings flow
 * both ways through the shared korvo::Tracker record. FormActivate copies it into the controls
 * while showing_ is set, and user edits write back through SettingChange and the click handlers.
 * The constructor registers callbacks in Screens() for other windows, and the destructor clears
 * them.
 */
#include "tracking/autotrack.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/appsettings.h"
#include "core/catalogue.h"
#include "core/homedata.h"
#include "core/planetdisplay.h"
#include "core/services.h"
#include "core/skytable.h"
#include "core/timebase.h"
#include "core/updatenow.h"
#include "main/dialogs.h"
#include "main/livetexts.h"
#include "tracking/comscreen.h"
#include "widgets/numedit.h"
#include "widgets/screens.h"

namespace korvo {

namespace {

const QColor Navy(0, 0, 128);
const QColor Teal(0, 128, 128);
const QColor SkyBlue(166, 202, 240);
const QColor Face(236, 233, 216);

QString Q(const std::string& s) { return QString::fromStdString(s); }

QString Fixed(ext v, int width, int decimals) { return FixedText(v, width, decimals); }

// An invalid back colour means Face. Returns early when both colours already match, so the
// per-cycle calls from DrawState change the palette only when a colour really changes.
void SetColours(QWidget* w, const QColor& text, const QColor& back = QColor()) {
    QPalette p = w->palette();
    const QColor bg = back.isValid() ? back : Face;
    if (p.color(QPalette::WindowText) == text && p.color(QPalette::Window) == bg) return;
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Window, bg);
    w->setPalette(p);
}

void SetBase(QWidget* w, const QColor& base) {
    QPalette p = w->palette();
    if (p.color(QPalette::Base) == base) return;
    p.setColor(QPalette::Base, base);
    w->setPalette(p);
}

// Compares visibility relative to the parent, so a widget in a hidden window still counts as
// shown; setVisible is called only on a real change.
void SetVisible(QWidget* w, bool on) {
    if (w->isVisibleTo(w->parentWidget()) != on) w->setVisible(on);
}

// Does nothing for an unknown id (no button) or for a button that is already checked.
void Check(QButtonGroup* g, int id) {
    if (QAbstractButton* b = g->button(id); b && !b->isChecked()) b->setChecked(true);
}

// Ids follow item order from 0, filling each column top to bottom. Example: 5 items in 2 columns
// give rows = 3, so ids 0..2 sit in column 0 and ids 3..4 in column 1.
QButtonGroup* Radios(QGroupBox* box, std::initializer_list<const char*> items, int columns = 1) {
    auto* layout = new QGridLayout(box);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setVerticalSpacing(0);
    auto* group = new QButtonGroup(box);
    int id = 0;
    const int rows = (int(items.size()) + columns - 1) / columns;
    for (const char* item : items) {
        auto* b = new QRadioButton(QString::fromUtf8(item), box);
        group->addButton(b, id);
        layout->addWidget(b, id % rows, id / rows);
        ++id;
    }
    return group;
}

NumEdit* Edit(QWidget* parent, int decimals, int width = 64) {
    auto* e = new NumEdit(parent);
    e->setDecimals(decimals);
    e->setFixedWidth(width);
    return e;
}

// Indexed by radio id. InterfaceName reads the first four entries with int(drive.Kind()), and
// index 4 only through kHamlibType.
const char* kInterfaceNames[5] = {"Digital", "Pulse", "Analog", "Demo", "Hamlib"};
constexpr int kHamlibType = 4;  // its radio button; the home record never holds it

QString InterfaceName(const RotatorDrive& drive) {
    return QString::fromLatin1(kInterfaceNames[HamlibTrackLink::Chosen() ? kHamlibType : int(drive.Kind())]);
}

const char* kCalibrationHelp =
    "   ****  Pulse Mode Calibrate Procedure  ***\r  \r1. Firstly select either Azimuth or Elevation.\r"
    "2. The Start Indicator is the current indicator position.\r3. Drive the antennae manually to a known "
    "position.\r4. Enter the final known position value. (End Position) \r5. The number of pulses/degree "
    "will be indicated. \r   along with the number of pulses between these two points. \r6. Enter this "
    "value as your set-up value.  \r7. Repeat for the other Axis as required. \r  \r Finally save all "
    "information with \"Save as Home Data\". \r  \rReset ... allows you to re-calibrate and start again.\r";

}  // namespace

// Every press is accepted, so it does not travel up to a parent whose event filter would stop the
// motors; only the left button emits clicked.
void TClickPanel::mousePressEvent(QMouseEvent* e) {
    e->accept();
    if (e->button() == Qt::LeftButton) emit clicked();
}

// Emits for any button, and the event is accepted for the same reason as a press.
void TClickPanel::mouseDoubleClickEvent(QMouseEvent* e) {
    e->accept();
    emit doubleClicked();
}

TAutoTrack::TAutoTrack(TickSource tick, QWidget* parent)
    : QMainWindow(parent), Tracker(Drive, tick), Hamlib(Drive, Tracker, std::move(tick)) {
    setWindowTitle(QStringLiteral("KORVO  Auto Track ZELPHAR"));
    setFocusPolicy(Qt::StrongFocus);
    // The table is indexed [direction][on], with directions right, left, up, down. Glyph's
    // rotation angles use the same order, and so does DrawState's arrow list (CW, CCW, Up, Down).
    static const char* names[4][2] = {{"Arrow1ROff.bmp", "Arrow1ROn.bmp"},
                                      {"Arrow1LOff.bmp", "Arrow1LOn.bmp"},
                                      {"Arrow1UOff.bmp", "Arrow1UOn.bmp"},
                                      {"Arrow1DOff.bmp", "Arrow1DOn.bmp"}};
    for (int d = 0; d < 4; ++d)
        for (int on = 0; on < 2; ++on) glyphs_[d][on] = Glyph(QString::fromLatin1(names[d][on]), d, on);
    // The polarity icons fall back to the up and down arrows drawn lit.
    plusPulse_ = Glyph(QStringLiteral("PlusPulse.bmp"), 2, true);
    minusPulse_ = Glyph(QStringLiteral("MinusPulse.bmp"), 3, true);
    BuildUi();
    BuildMenu();
    resize(1240, 760);

    // Timer1 runs a tracking cycle and Timer2 a position poll; neither runs until Activate or
    // AutoTrack1Click enables it.
    connect(&Timer1, &CycleTimer::Timeout, this, &TAutoTrack::Timer1Timer);
    connect(&Timer2, &CycleTimer::Timeout, this, &TAutoTrack::Timer2Timer);

    // The park target that "Park" takes is the one of the main window's last cycle.
    if (TGeneral* g = General())
        connect(g->Timer1, &QTimer::timeout, this, [] {
            // Runs on every tick of the main window's Timer1, not only while this window is shown.
            RotatorState.SavedParkAz = korvo::Tracker.ParkAz;
            RotatorState.SavedParkEl = korvo::Tracker.ParkEl;
        });

    // RestartAutoTrack does exactly what ShowAutoTrack does.
    TScreens& s = Screens();
    s.ShowAutoTrack = [this] { Activate(); };
    s.StopAutoTrackTimers = [this] { StopTimers(); };
    s.RestartAutoTrack = [this] { Activate(); };
    s.StopRotatorMotors = [this] {
        Drive.StopAllCommand();
        DrawState();
    };
    s.AutoTrackDriveStep = [this] { DriveStep(); };
    s.RefreshAutoTrackPlanet = [this] { RefreshPlanet(); };
    // A home data file loaded elsewhere: show its settings here too.
    s.RefreshAfterHomeLoad = [this, before = s.RefreshAfterHomeLoad] {
        // The callback that was registered before is captured and called first, so earlier
        // listeners still run.
        Call(before);
        FormActivate();
        Drive.RefreshReadouts();
        DrawState();
    };
    // Fills the controls and state panels once, before any timer tick.
    FormActivate();
    DrawState();
}

// Stops any running motor, then clears each callback the constructor set, so other windows cannot
// call into a destroyed window. Clearing RefreshAfterHomeLoad also drops the earlier callback it
// chained.
TAutoTrack::~TAutoTrack() {
    StopMotorsIfRunning();
    TScreens& s = Screens();
    s.ShowAutoTrack = nullptr;
    s.StopAutoTrackTimers = nullptr;
    s.RestartAutoTrack = nullptr;
    s.StopRotatorMotors = nullptr;
    s.AutoTrackDriveStep = nullptr;
    s.RefreshAutoTrackPlanet = nullptr;
    s.RefreshAfterHomeLoad = nullptr;
}

// Loads the bitmap by bare file name, so it is looked up relative to the working folder. Otherwise
// draws a 24x24 right-pointing triangle rotated about its centre: direction 0 right, 1 left (180),
// 2 up (-90), 3 down (90), red when on and dark grey when off.
QIcon TAutoTrack::Glyph(const QString& file, int direction, bool on) {
    QPixmap pm(file);
    if (!pm.isNull()) return QIcon(pm);
    // No bitmap in the working folder: a plain arrow says the same.
    QPixmap arrow(24, 24);
    arrow.fill(Qt::transparent);
    QPainter p(&arrow);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(on ? QColor(Qt::red) : QColor(Qt::darkGray));
    QPolygonF right({QPointF(4, 4), QPointF(20, 12), QPointF(4, 20)});
    p.translate(12, 12);
    static const qreal angles[4] = {0, 180, -90, 90};
    p.rotate(angles[direction]);
    p.translate(-12, -12);
    p.drawPolygon(right);
    return QIcon(arrow);
}

// Lays out three columns (antenna and commands, source, settings), then wires every control. The
// event filter goes on the central widget and the three group boxes, so a press on their
// background stops the motors (see eventFilter).
void TAutoTrack::BuildUi() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    central->setAutoFillBackground(true);
    SetColours(central, Qt::black, QColor(192, 220, 192));
    central->installEventFilter(this);

    QFont big = font();
    big.setPointSize(big.pointSize() + 5);
    big.setBold(true);
    QFont medium = font();
    medium.setPointSize(medium.pointSize() + 1);
    medium.setBold(true);

    // Panel factory: the font and minimum width apply only when given.
    auto panel = [](const QString& caption, QWidget* parent, const QFont* f = nullptr, int minWidth = 0) {
        auto* p = new TPanel(caption, parent);
        if (f) p->setFont(*f);
        if (minWidth) p->setMinimumWidth(minWidth);
        return p;
    };
    auto label = [](const QString& text, QWidget* parent) {
        auto* l = new QLabel(text, parent);
        l->setAlignment(Qt::AlignCenter);
        return l;
    };
    auto arrow = [this](QWidget* parent, int d) {
        auto* b = new QToolButton(parent);
        b->setIcon(glyphs_[d][0]);
        b->setIconSize(QSize(32, 32));
        b->setAutoRaise(false);
        return b;
    };

    // ---- antenna (Panel42)
    Panel42 = new QGroupBox(QStringLiteral("Antennae"), central);
    // Presses on this box's background go through eventFilter and stop the motors.
    Panel42->installEventFilter(this);
    auto* al = new QGridLayout(Panel42);
    auto* label9 = new TClickPanel(QStringLiteral("Antennae Azimuth"), Panel42);
    auto* label16 = new TClickPanel(QStringLiteral("Antennae Elevation"), Panel42);
    for (TClickPanel* l : {label9, label16}) {
        l->setFrameStyle(QFrame::NoFrame);
        l->setAutoFillBackground(false);
        l->setToolTip(QStringLiteral("Click: show the window figures; double click: hide them"));
    }
    // The local TClickPanel pointers are kept for the typed clicked and doubleClicked connections
    // further down.
    Label9 = label9;
    Label16 = label16;
    Panel11 = panel(QString(), Panel42, &big, 130);
    Panel16 = panel(QString(), Panel42, &big, 130);
    Az = label(QString(), Panel42);
    El = label(QString(), Panel42);
    // SpeedButton5 is CCW (left glyph), SpeedButton3 CW, SpeedButton2 up and SpeedButton4 down;
    // DrawState and the Hamlib wiring rely on this pairing.
    SpeedButton5 = arrow(Panel42, 1);
    SpeedButton3 = arrow(Panel42, 0);
    SpeedButton2 = arrow(Panel42, 2);
    SpeedButton4 = arrow(Panel42, 3);
    SpeedButton5->setToolTip(QStringLiteral("Counter Clockwise"));
    SpeedButton3->setToolTip(QStringLiteral("Clockwise"));
    SpeedButton2->setToolTip(QStringLiteral("Up"));
    SpeedButton4->setToolTip(QStringLiteral("Down"));
    CCWEndStop = label(QString(), Panel42);
    CWEndStop = label(QString(), Panel42);
    UpEndStop = label(QString(), Panel42);
    DownEndStop = label(QString(), Panel42);
    Panel23 = panel(QStringLiteral("Az Inhibit Active"), Panel42);
    Panel27 = panel(QStringLiteral("El Inhibit Active"), Panel42);
    Label27 = label(QStringLiteral("Azimuth"), Panel42);
    Label28 = label(QStringLiteral("Elevation"), Panel42);
    Label41 = label(QStringLiteral("Off Set Heading"), Panel42);
    Label42 = label(QStringLiteral("Off Set Heading"), Panel42);
    Panel53 = panel(QString(), Panel42);
    Panel54 = panel(QString(), Panel42);
    Panel63 = panel(QString(), Panel42);
    Panel64 = panel(QString(), Panel42);
    Panel65 = panel(QString(), Panel42);
    Panel66 = panel(QString(), Panel42);
    Panel67 = panel(QString(), Panel42);
    Panel70 = panel(QString(), Panel42);
    Panel63->setToolTip(QStringLiteral("Source Az"));
    Panel64->setToolTip(QStringLiteral("Az Window"));
    Panel65->setToolTip(QStringLiteral("Indicator"));
    Panel66->setToolTip(QStringLiteral("Source El"));
    Panel67->setToolTip(QStringLiteral("Indicator"));
    Panel70->setToolTip(QStringLiteral("El Window"));
    auto* azDiag = new QHBoxLayout;
    auto* elDiag = new QHBoxLayout;
    for (TPanel* p : {Panel63, Panel64, Panel65}) azDiag->addWidget(p);
    for (TPanel* p : {Panel66, Panel67, Panel70}) elDiag->addWidget(p);
    // The window figures stay hidden until Label9 or Label16 is clicked.
    for (TPanel* p : {Panel63, Panel64, Panel65, Panel66, Panel67, Panel70}) p->setVisible(false);
    int r = 0;
    al->addWidget(Label9, r++, 0, 1, 4);
    al->addWidget(SpeedButton5, r, 0);
    al->addWidget(Panel11, r, 1, 1, 2);
    al->addWidget(SpeedButton3, r++, 3);
    al->addWidget(CCWEndStop, r, 0);
    al->addWidget(Az, r, 1, 1, 2);
    al->addWidget(CWEndStop, r++, 3);
    al->addWidget(Label27, r, 0);
    al->addWidget(Panel23, r++, 1, 1, 2);
    al->addWidget(Label41, r, 0, 1, 2);
    al->addWidget(Panel53, r++, 2, 1, 2);
    al->addLayout(azDiag, r++, 0, 1, 4);
    al->addWidget(Label16, r++, 0, 1, 4);
    al->addWidget(SpeedButton4, r, 0);
    al->addWidget(Panel16, r, 1, 1, 2);
    al->addWidget(SpeedButton2, r++, 3);
    al->addWidget(DownEndStop, r, 0);
    al->addWidget(El, r, 1, 1, 2);
    al->addWidget(UpEndStop, r++, 3);
    al->addWidget(Label28, r, 0);
    al->addWidget(Panel27, r++, 1, 1, 2);
    al->addWidget(Label42, r, 0, 1, 2);
    al->addWidget(Panel54, r++, 2, 1, 2);
    al->addLayout(elDiag, r++, 0, 1, 4);
    al->setRowStretch(r, 1);

    // Commands under the antenna.
    AutoControl = new TClickPanel(QStringLiteral("Auto Track is Off"), central);
    // AutoControl's text and colours come from DrawState; the caption here is only the first look.
    AutoControl->setFont(medium);
    AutoControl->setMinimumHeight(34);
    AutoControl->setToolTip(QStringLiteral("Click to switch Auto Tracking"));
    StopMotors = new QPushButton(QStringLiteral("Stop Motors"), central);
    Parking = new TClickPanel(QStringLiteral("Park"), central);
    Parking->setToolTip(QStringLiteral("Move to Park position"));
    Move = new TClickPanel(QStringLiteral("Move"), central);
    Move->setToolTip(QStringLiteral("Move to Terrestrial Position"));
    IndEqualSource = new QPushButton(QStringLiteral("Make the Indicator = Source"), central);
    Panel3 = panel(QString(), central, &medium);
    PortStatus = panel(QString(), central);
    auto* commands = new QGridLayout;
    commands->addWidget(AutoControl, 0, 0, 1, 2);
    commands->addWidget(StopMotors, 1, 0, 1, 2);
    commands->addWidget(Parking, 2, 0);
    commands->addWidget(Move, 2, 1);
    commands->addWidget(IndEqualSource, 3, 0, 1, 2);
    commands->addWidget(Panel3, 4, 0);
    commands->addWidget(PortStatus, 4, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(Panel42, 1);
    left->addLayout(commands);

    // ---- source (Panel43)
    Panel43 = new QGroupBox(QStringLiteral("Source"), central);
    // Same background-press stop as the antenna box.
    Panel43->installEventFilter(this);
    auto* sl = new QGridLayout(Panel43);
    Panel33 = panel(QStringLiteral("Source"), Panel43, &big, 180);
    FDown = new QPushButton(QStringLiteral("▼"), Panel43);
    FUp = new QPushButton(QStringLiteral("▲"), Panel43);
    FDown->setToolTip(QStringLiteral("Decrease Frequency"));
    FUp->setToolTip(QStringLiteral("Increase Frequency"));
    FDown->setFixedWidth(32);
    FUp->setFixedWidth(32);
    Panel30 = panel(QString(), Panel43, &medium);
    auto* band = new QHBoxLayout;
    band->addWidget(FDown);
    band->addWidget(Panel30, 1);
    band->addWidget(FUp);
    Panel32 = panel(QString(), Panel43, &medium);
    Panel36 = panel(QString(), Panel43, &medium);
    Label4 = label(QString(), Panel43);
    Panel1 = panel(QString(), Panel43, &big);
    Label12 = label(QString(), Panel43);
    Panel8 = panel(QString(), Panel43, &big);
    Panel9 = panel(QString(), Panel43);
    Label15 = label(QString(), Panel43);
    Label15->setFont(medium);
    Panel19 = panel(QString(), Panel43, &big, 110);
    Panel31 = panel(QString(), Panel43, &big, 110);
    Panel41 = panel(QString(), Panel43, &medium);
    Panel40 = panel(QString(), Panel43, &medium);
    Panel21 = panel(QString(), Panel43, &medium);
    Panel28 = panel(QString(), Panel43);
    Panel37 = panel(QString(), Panel43);
    Panel18 = panel(QString(), Panel43);
    Panel29 = panel(QString(), Panel43);
    SkyBandPanel = panel(QString(), Panel43);
    Panel26 = panel(QString(), Panel43);
    Panel34 = panel(QString(), Panel43);
    Panel38 = panel(QString(), Panel43);
    Panel39 = panel(QString(), Panel43);
    // Planet-only panels: ShowAstronomy shows them for planets and hides the Doppler and spatial
    // panels in their place.
    for (TPanel* p : {Panel26, Panel34, Panel38, Panel39}) p->setVisible(false);
    Panel6 = panel(QString(), Panel43, &medium);
    Panel25 = panel(QString(), Panel43, &medium);
    Label1 = label(QString(), Panel43);
    Label6 = label(QString(), Panel43);
    Panel7 = panel(QString(), Panel43, &medium);
    Label11 = label(QString(), Panel43);
    Label7 = label(QString(), Panel43);
    Panel24 = panel(QString(), Panel43, &medium);
    Panel2 = panel(QString(), Panel43, &medium);
    Panel44 = new TClickPanel(QStringLiteral("Clear Dx Station"), Panel43);
    r = 0;
    sl->addWidget(Panel33, r++, 0, 1, 2);
    sl->addLayout(band, r++, 0, 1, 2);
    sl->addWidget(Panel32, r, 0);
    sl->addWidget(Panel36, r++, 1);
    sl->addWidget(Label4, r, 0);
    sl->addWidget(Label12, r++, 1);
    sl->addWidget(Panel1, r, 0);
    sl->addWidget(Panel8, r++, 1);
    sl->addWidget(Panel9, r, 0);
    sl->addWidget(Label15, r++, 1);
    sl->addWidget(label(QStringLiteral("Home Azimuth"), Panel43), r, 0);
    sl->addWidget(label(QStringLiteral("Home Elevation"), Panel43), r++, 1);
    sl->addWidget(Panel19, r, 0);
    sl->addWidget(Panel31, r++, 1);
    sl->addWidget(label(QStringLiteral("Home      Doppler Shift      Dx"), Panel43), r++, 0, 1, 2);
    sl->addWidget(Panel41, r, 0);
    sl->addWidget(Panel40, r++, 1);
    sl->addWidget(label(QStringLiteral("Spatial Off-Set"), Panel43), r, 0);
    sl->addWidget(Panel21, r++, 1);
    sl->addWidget(Panel28, r, 0);
    sl->addWidget(Panel37, r++, 1);
    sl->addWidget(Panel18, r, 0);
    sl->addWidget(Panel29, r++, 1);
    sl->addWidget(SkyBandPanel, r++, 1);
    sl->addWidget(Panel26, r, 0);
    sl->addWidget(Panel34, r++, 1);
    sl->addWidget(Panel38, r, 0);
    sl->addWidget(Panel39, r++, 1);
    sl->addWidget(Panel6, r, 0);
    sl->addWidget(Panel25, r++, 1);
    sl->addWidget(Label1, r, 0);
    sl->addWidget(Label6, r++, 1);
    sl->addWidget(Panel7, r, 0);
    sl->addWidget(Panel44, r++, 1);
    sl->addWidget(Label11, r, 0);
    sl->addWidget(Label7, r++, 1);
    sl->addWidget(Panel24, r, 0);
    sl->addWidget(Panel2, r++, 1);
    sl->setRowStretch(r, 1);
    sl->setColumnStretch(0, 1);
    sl->setColumnStretch(1, 1);

    // ---- settings (Panel49)
    Panel49 = new QGroupBox(QStringLiteral("AUTOTRACK SET UP"), central);
    // Same background-press stop as the other boxes.
    Panel49->installEventFilter(this);
    auto* gl = new QGridLayout(Panel49);
    auto* typeBox = new QGroupBox(QStringLiteral("Interface Type"), Panel49);
    // Button ids 0..4 line up with kInterfaceNames, and id 4 is kHamlibType.
    InterfaceType = Radios(typeBox, {"Digital", "Pulse", "Analog", "Demo", "Hamlib"}, 2);
    auto* windowBox = new QGroupBox(QStringLiteral("Tracking Window"), Panel49);
    // Ids 0..5 are the TrackingWindow values FormActivate accepts.
    AeWindow = Radios(windowBox, {"Absolute", "± 0.1 degree", "± 0.2 degree", "± 0.5 degree", "± 1.0 degree",
                                  "± 5.0 degrees"}, 2);
    auto* trackBox = new QGroupBox(QStringLiteral("Track"), Panel49);
    // Ids 0..2 are the TrackMode values FormActivate accepts; anything else shows as Exact (1).
    UpDateWindow = Radios(trackBox, {"Ahead", "Exact", "Behind"}, 3);
    // Pairs of edits under one caption.
    auto pair = [&](const QString& caption, const QString& a, NumEdit* ea, const QString& b, NumEdit* eb) {
        // Each pair box holds label, edit, label, edit, then a stretch.
        auto* box = new QGroupBox(caption, Panel49);
        auto* l = new QHBoxLayout(box);
        l->setContentsMargins(6, 2, 6, 2);
        l->addWidget(new QLabel(a, box));
        l->addWidget(ea);
        l->addWidget(new QLabel(b, box));
        l->addWidget(eb);
        l->addStretch(1);
        return box;
    };
    Az_Delay = Edit(Panel49, 0, 48);
    El_Delay = Edit(Panel49, 0, 48);
    CWStop = Edit(Panel49, 0, 48);
    CCWStop = Edit(Panel49, 0, 48);
    ElUpEndstop = Edit(Panel49, 0, 48);
    ElDownEndStop = Edit(Panel49, 0, 48);
    ParkAz = Edit(Panel49, 0, 48);
    ParkEl = Edit(Panel49, 0, 48);
    TerAz = Edit(Panel49, 2);
    TerEl = Edit(Panel49, 2);
    Az5 = Edit(Panel49, 2);
    Az0Set = Edit(Panel49, 2);
    El5 = Edit(Panel49, 2);
    El0Set = Edit(Panel49, 2);
    PulseAz = Edit(Panel49, 1);
    PulseEl = Edit(Panel49, 1);
    AzIndicatorSet = Edit(Panel49, 2);
    ElIndicatorSet = Edit(Panel49, 2);
    SpeedButton1 = new QToolButton(Panel49);
    SpeedButton1->setIconSize(QSize(24, 24));
    SpeedButton1->setToolTip(QStringLiteral("Pulse polarity"));
    auto* analog = new QGroupBox(QStringLiteral("Analog Range Setup"), Panel49);
    auto* anl = new QGridLayout(analog);
    anl->setContentsMargins(6, 2, 6, 2);
    anl->addWidget(new QLabel(QStringLiteral("Az +5v"), analog), 0, 0);
    anl->addWidget(Az5, 0, 1);
    anl->addWidget(new QLabel(QStringLiteral("Az +0v"), analog), 0, 2);
    anl->addWidget(Az0Set, 0, 3);
    anl->addWidget(new QLabel(QStringLiteral("El +5v"), analog), 1, 0);
    anl->addWidget(El5, 1, 1);
    anl->addWidget(new QLabel(QStringLiteral("El +0v"), analog), 1, 2);
    anl->addWidget(El0Set, 1, 3);
    auto* pulses = pair(QStringLiteral("Pulses/Degree"), QStringLiteral("Az"), PulseAz, QStringLiteral("El"), PulseEl);
    // Index 4 is the stretch, so the polarity button lands after the El edit and before the
    // stretch.
    static_cast<QHBoxLayout*>(pulses->layout())->insertWidget(4, SpeedButton1);
    r = 0;
    gl->addWidget(typeBox, r, 0);
    gl->addWidget(trackBox, r++, 1);
    gl->addWidget(windowBox, r++, 0, 1, 2);
    gl->addWidget(pair(QStringLiteral("Motor Inhibit Delay in Seconds"), QStringLiteral("Az"), Az_Delay,
                       QStringLiteral("El"), El_Delay), r, 0);
    gl->addWidget(pair(QStringLiteral("Park Position"), QStringLiteral("Az"), ParkAz, QStringLiteral("El"), ParkEl),
                  r++, 1);
    gl->addWidget(pair(QStringLiteral("Azimuth End Stops"), QStringLiteral("CW"), CWStop, QStringLiteral("CCW"),
                       CCWStop), r, 0);
    gl->addWidget(pair(QStringLiteral("Elevation End Stops"), QStringLiteral("Up"), ElUpEndstop,
                       QStringLiteral("Down"), ElDownEndStop), r++, 1);
    gl->addWidget(pair(QStringLiteral("Terrestrial Position"), QStringLiteral("Az"), TerAz, QStringLiteral("El"),
                       TerEl), r, 0);
    gl->addWidget(pulses, r++, 1);
    gl->addWidget(analog, r, 0);
    gl->addWidget(pair(QStringLiteral("Antennae Indicator Off Set in Degrees"), QStringLiteral("Az"),
                       AzIndicatorSet, QStringLiteral("El"), ElIndicatorSet), r++, 1);

    Button1 = new QPushButton(QStringLiteral("Calibrate Pulse System"), Panel49);
    Panel45 = new TClickPanel(QStringLiteral("Home Data File"), Panel49);
    Panel45->setToolTip(QStringLiteral("Home Data File Options"));
    SaveData = new QPushButton(QStringLiteral("Save as Home Data"), Panel49);
    Exit = new QPushButton(QStringLiteral("&Exit"), Panel49);
    auto* setupButtons = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(Button1), static_cast<QWidget*>(Panel45),
                       static_cast<QWidget*>(SaveData), static_cast<QWidget*>(Exit)})
        setupButtons->addWidget(w);
    gl->addLayout(setupButtons, r++, 0, 1, 2);

    // Calibration panel.
    Panel60 = new QGroupBox(QStringLiteral("Pulse Calibration"), Panel49);
    auto* cl = new QGridLayout(Panel60);
    auto* calBox = new QGroupBox(QStringLiteral("Calibrate"), Panel60);
    RadioGroup1 = Radios(calBox, {"Azimuth", "Elevation"}, 2);
    // Azimuth is preselected, so CalibrationAxis has an answer before the operator picks.
    Check(RadioGroup1, 0);
    PBNumEdit1 = Edit(Panel60, 2, 80);
    // The start indicator is filled by ShowCalibration, not typed.
    PBNumEdit1->setReadOnly(true);
    PBNumEdit2 = Edit(Panel60, 2, 80);
    Panel61 = panel(QString(), Panel60);
    Panel62 = panel(QString(), Panel60);
    Button3 = new QPushButton(QStringLiteral("Reset"), Panel60);
    Button4 = new QPushButton(QStringLiteral("Help"), Panel60);
    Button2 = new QPushButton(QStringLiteral("Close"), Panel60);
    cl->addWidget(calBox, 0, 0, 1, 4);
    cl->addWidget(new QLabel(QStringLiteral(" Start Indicator"), Panel60), 1, 0);
    cl->addWidget(PBNumEdit1, 1, 1);
    cl->addWidget(new QLabel(QStringLiteral("Enter End Position"), Panel60), 1, 2);
    cl->addWidget(PBNumEdit2, 1, 3);
    cl->addWidget(new QLabel(QStringLiteral("Pulse Count"), Panel60), 2, 0);
    cl->addWidget(Panel61, 2, 1);
    cl->addWidget(new QLabel(QStringLiteral("Pulses/Degree"), Panel60), 2, 2);
    cl->addWidget(Panel62, 2, 3);
    cl->addWidget(Button3, 3, 0);
    cl->addWidget(Button4, 3, 1);
    cl->addWidget(Button2, 3, 3);
    // The calibration panel stays hidden until Button1.
    Panel60->setVisible(false);
    gl->addWidget(Panel60, r++, 0, 1, 2);

    // Home data options.
    Panel52 = new QFrame(Panel49);
    // The home data options stay hidden until Panel45 is clicked.
    Panel52->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* hl = new QHBoxLayout(Panel52);
    Get_File = new QPushButton(QStringLiteral("Get a Home Data File    "), Panel52);
    Save_Data = new QPushButton(QStringLiteral("Save Home Data File"), Panel52);
    BitBtn3 = new QPushButton(QStringLiteral("Default Home Data"), Panel52);
    BitBtn3->setToolTip(QStringLiteral("Reload default data file"));
    BitBtn2 = new QPushButton(QStringLiteral("&Close"), Panel52);
    for (QPushButton* b : {Get_File, Save_Data, BitBtn3, BitBtn2}) hl->addWidget(b);
    Panel52->setVisible(false);
    gl->addWidget(Panel52, r++, 0, 1, 2);
    gl->setRowStretch(r, 1);

    // Only the source column stretches when the window widens.
    auto* outer = new QHBoxLayout(central);
    outer->addLayout(left, 0);
    outer->addWidget(Panel43, 1);
    outer->addWidget(Panel49, 0);

    // ---- wiring
    connect(AutoControl, &TClickPanel::clicked, this, &TAutoTrack::AutoClick);
    // The arrows' clicked handlers return at once under Hamlib; the pressed and released
    // connections below take over.
    connect(StopMotors, &QPushButton::clicked, this, &TAutoTrack::StopMotorsClick);
    connect(SpeedButton3, &QToolButton::clicked, this, &TAutoTrack::CWClick);
    connect(SpeedButton5, &QToolButton::clicked, this, &TAutoTrack::CCWClick);
    connect(SpeedButton2, &QToolButton::clicked, this, &TAutoTrack::UpArrowClick);
    connect(SpeedButton4, &QToolButton::clicked, this, &TAutoTrack::DownArrowClick);
    // A Hamlib rotator moves while an arrow is held and stops on its release.
    for (QToolButton* b : {SpeedButton3, SpeedButton5, SpeedButton2, SpeedButton4}) {
        // Arrow numbers 0 CW, 1 CCW, 2 up, 3 down, the same order as the glyph table.
        const int arrow = b == SpeedButton3 ? 0 : b == SpeedButton5 ? 1 : b == SpeedButton2 ? 2 : 3;
        connect(b, &QToolButton::pressed, this, [this, arrow] {
            if (!HamlibTrackLink::Chosen()) return;
            Hamlib.ArrowPressed(arrow);
            DrawState();
        });
        connect(b, &QToolButton::released, this, [this, arrow] {
            if (!HamlibTrackLink::Chosen()) return;
            Hamlib.ArrowReleased(arrow);
            DrawState();
        });
    }
    connect(SpeedButton1, &QToolButton::clicked, this, &TAutoTrack::SpeedButton1Click);
    connect(Parking, &TClickPanel::clicked, this, &TAutoTrack::ParkingClick);
    connect(Move, &TClickPanel::clicked, this, &TAutoTrack::MoveClick);
    connect(IndEqualSource, &QPushButton::clicked, this, &TAutoTrack::IndEqualSourceClick);
    connect(label9, &TClickPanel::clicked, this, &TAutoTrack::Label9Click);
    connect(label16, &TClickPanel::clicked, this, &TAutoTrack::Label16Click);
    connect(label9, &TClickPanel::doubleClicked, this, &TAutoTrack::Label9DblClick);
    connect(label16, &TClickPanel::doubleClicked, this, &TAutoTrack::Label16DblClick);
    connect(FUp, &QPushButton::clicked, this, &TAutoTrack::FUpClick);
    connect(FDown, &QPushButton::clicked, this, &TAutoTrack::FDownClick);
    connect(Panel44, &TClickPanel::clicked, this, &TAutoTrack::Panel44Click);
    // Wraps a handler so it is skipped while showing_ is set, that is while FormActivate or
    // DrawState set the controls from the record. Otherwise that echo would write the values back
    // and re-enter FormActivate.
    auto onUser = [this](void (TAutoTrack::*handler)()) {
        return [this, handler] {
            if (!showing_) (this->*handler)();
        };
    };
    connect(InterfaceType, &QButtonGroup::idClicked, this, onUser(&TAutoTrack::InterfaceTypeClick));
    connect(AeWindow, &QButtonGroup::idClicked, this, onUser(&TAutoTrack::AeWindowClick));
    connect(UpDateWindow, &QButtonGroup::idClicked, this, onUser(&TAutoTrack::UpDateWindowClick));
    for (NumEdit* e : {Az5, Az0Set, El5, El0Set, AzIndicatorSet, ElIndicatorSet, PulseAz, PulseEl, TerAz, TerEl,
                       Az_Delay, El_Delay, CWStop, CCWStop, ElUpEndstop, ElDownEndStop, ParkAz, ParkEl})
        connect(e, &NumEdit::valueChanged, this, [this, e] {
            if (!showing_) SettingChange(e);
        });
    connect(Button1, &QPushButton::clicked, this, &TAutoTrack::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TAutoTrack::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TAutoTrack::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TAutoTrack::Button4Click);
    connect(RadioGroup1, &QButtonGroup::idClicked, this, &TAutoTrack::RadioGroup1Click);
    // Not guarded: ShowCalibration fills PBNumEdit1, never PBNumEdit2.
    connect(PBNumEdit2, &NumEdit::valueChanged, this, &TAutoTrack::PBNumEdit2Change);
    connect(Panel45, &TClickPanel::clicked, this, &TAutoTrack::Panel45Click);
    connect(Get_File, &QPushButton::clicked, this, &TAutoTrack::Get_FileClick);
    connect(Save_Data, &QPushButton::clicked, this, &TAutoTrack::Save_DataClick);
    connect(BitBtn3, &QPushButton::clicked, this, &TAutoTrack::BitBtn3Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TAutoTrack::BitBtn2Click);
    connect(SaveData, &QPushButton::clicked, this, &TAutoTrack::SaveDataClick);
    connect(Exit, &QPushButton::clicked, this, &TAutoTrack::ExitClick);
}

void TAutoTrack::BuildMenu() {
    // Actions go straight on the menu bar, with no drop-down menus.
    QMenuBar* bar = menuBar();
    auto item = [&](const QString& caption, void (TAutoTrack::*handler)()) {
        QAction* a = bar->addAction(caption);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    Main1 = item(QStringLiteral("Main"), &TAutoTrack::Main1Click);
    AutoTrack1 = item(QStringLiteral("AutoTrack"), &TAutoTrack::AutoTrack1Click);
    Sources1 = item(QStringLiteral("Sources"), &TAutoTrack::Sources1Click);
    Spatialoffset1 = item(QStringLiteral("Spatial off-set"), &TAutoTrack::Spatialoffset1Click);
    NoiseScreen1 = item(QStringLiteral("Noise Screen"), &TAutoTrack::NoiseScreen1Click);
    Planner1 = item(QStringLiteral("Planner"), &TAutoTrack::Planner1Click);
    Calculator1 = item(QStringLiteral("Distance Calculator"), &TAutoTrack::Calculator1Click);
    HomeData1 = item(QStringLiteral(" Home Data Set Up"), &TAutoTrack::HomeData1Click);
    ComPortSetup1 = item(QStringLiteral("ComPort Setup"), &TAutoTrack::ComPortSetup1Click);
}

// Entries of windows that are not part of this build stay disabled.
void TAutoTrack::UpdateMenuAvailability() {
    // AutoTrack1 is not touched and stays enabled.
    const TScreens& s = Screens();
    Main1->setEnabled(bool(s.ShowMain));
    Sources1->setEnabled(bool(s.ShowSources));
    Spatialoffset1->setEnabled(bool(s.ShowSpatial));
    NoiseScreen1->setEnabled(bool(s.ShowSky));
    Planner1->setEnabled(bool(s.ShowPlanner));
    Calculator1->setEnabled(bool(s.ShowDistanceCalculator));
    HomeData1->setEnabled(bool(s.ShowHomeSetup));
    ComPortSetup1->setEnabled(bool(s.ShowComScreen));
}

void TAutoTrack::showEvent(QShowEvent* e) {
    // Rechecked on every show, so callbacks registered after construction are picked up.
    UpdateMenuAvailability();
    QMainWindow::showEvent(e);
}

// ------------------------------------------------------------ screen changes

void TAutoTrack::Activate() {
    // Hamlib.Apply runs first so Drive.Kind() reflects the Hamlib choice before the timers are
    // set. readingsAtActivate_ is the snapshot TrackingStart compares against for polled boxes.
    // TrackingStart at the end runs a cycle at once instead of waiting a full Timer1 interval.
    Hamlib.Apply();
    AutoTrackScreenActive = true;
    readingsAtActivate_ = Drive.Readings();
    FormActivate();  // the cycle interval is taken when the screen opens
    SetPollInterval();
    Timer1.SetEnabled(true);
    // Demo has no position to poll, so Timer2 stays off.
    Timer2.SetEnabled(Drive.Kind() != InterfaceKind::Demo);
    show();
    raise();
    activateWindow();
    TrackingStart();
}

// Without its cycle nothing would ever stop a running motor.
void TAutoTrack::StopTimers() {
    // Motors are stopped only when a timer was running, so a second call does nothing.
    const bool wasRunning = Timer1.Enabled() || Timer2.Enabled();
    Timer1.SetEnabled(false);
    Timer2.SetEnabled(false);
    if (wasRunning) StopMotorsIfRunning();
}

void TAutoTrack::StopMotorsIfRunning() {
    if (Drive.AnyMotorOn()) Drive.StopAllCommand();
}

void TAutoTrack::DriveStep() {
    // A Hamlib rotator polls and drives inside its own Cycle; the box interfaces poll and then run
    // the tracker's drive cycle. The redraw is skipped while the window is hidden.
    if (HamlibTrackLink::Chosen()) {
        Hamlib.Cycle();
    } else {
        Drive.PollPosition();
        Tracker.DriveCycle();
    }
    if (isVisible()) DrawState();
}

// Leaving the screen never leaves a motor running: the flags are cleared even
// when no port is open to hear the stop.
void TAutoTrack::Main1Click() {
    // StopTimers only stops the motors when a timer was running; the unconditional StopAllCommand
    // after it covers the other case. The main window's timer is then restarted and updated.
    hide();
    StopTimers();
    Drive.StopAllCommand();
    AutoTrackScreenActive = false;
    Call(Screens().ShowMain);
    Call(Screens().SetMainTimer, true);
    Call(Screens().MainUpdate);
}

void TAutoTrack::ExitClick() { Main1Click(); }

// The close is accepted and handled as a return to the main window, which hides this one.
void TAutoTrack::closeEvent(QCloseEvent* e) {
    e->accept();
    Main1Click();
}

void TAutoTrack::AutoTrack1Click() {
    // Unlike Activate, this neither refreshes the settings nor runs a cycle at once.
    show();
    Timer1.SetEnabled(true);
    Timer2.SetEnabled(Drive.Kind() != InterfaceKind::Demo);
}

void TAutoTrack::Sources1Click() {
    Call(Screens().CloseSpatial);
    Call(Screens().StopSkyTimer);
    Call(Screens().ShowSources);
}

void TAutoTrack::Spatialoffset1Click() {
    // StopTimers also stops any running motor while the spatial window is open.
    Call(Screens().StopSkyTimer);
    Call(Screens().StopSourcesTimers);
    StopTimers();
    Call(Screens().ShowSpatial);
}

void TAutoTrack::NoiseScreen1Click() {
    // Hides this window and pauses the main timer, but leaves this window's timers as they are.
    Call(Screens().StopSourcesTimers);
    hide();
    Call(Screens().SetMainTimer, false);
    Call(Screens().ShowSky);
}

void TAutoTrack::Planner1Click() {
    // StopMotorsClick goes through the tracker first, then Timer1 stops so no drive cycle runs
    // while the planner is open; Timer2 is not touched here.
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
    // Sets the controls from the korvo::Tracker settings record with showing_ set, so the change
    // signals do not write back. The interface radio shows Hamlib if chosen, then Demo (id 3) if
    // the drive is Demo whatever the record says, else the record's type. An out-of-range window
    // falls back to 0 and an out-of-range track mode to 1.
    showing_ = true;
    const TTrackerSettings& t = korvo::Tracker;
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
        {ParkEl, ext(t.ParkEl)}};
    // An edit with focus is only reset when its value differs, so the number the operator is
    // typing is left alone when it already matches.
    for (const auto& [edit, value] : values)
        if (!edit->hasFocus() || edit->value() != value) edit->setValue(value);
    SpeedButton1->setIcon(t.PulsePolarity == 1 ? plusPulse_ : minusPulse_);
    CCWEndStop->setText(QStringLiteral("CCW %1°").arg(t.CCWStop));
    CWEndStop->setText(QStringLiteral("CW %1°").arg(t.CWStop));
    UpEndStop->setText(QStringLiteral("Up %1°").arg(t.ElUpEndstop));
    DownEndStop->setText(QStringLiteral("Down %1°").arg(t.ElDownEndStop));
    Az->setText(QStringLiteral("Park %1°").arg(t.ParkAz));
    El->setText(QStringLiteral("Park %1°").arg(t.ParkEl));
    // SetInterval refuses a negative interval. The error is reported once and not again until the
    // record holds a non-negative value. Example: ClockTimer -5 reports on the first call and
    // stays quiet on later cycles, and a later 1000 clears the flag.
    if (!Timer1.SetInterval(t.ClockTimer) && !cycleRangeReported_) {
        cycleRangeReported_ = true;
        Messages().Error("Range check error: the Clock timer (" + std::to_string(t.ClockTimer) +
                         " ms) cannot be negative.");
    } else if (t.ClockTimer >= 0) {
        cycleRangeReported_ = false;
    }
    Panel3->show(InterfaceName(Drive));
    ShowFrequency();
    showing_ = false;
}

// The first group (analog ranges, inhibit delays, end stops) is redisplayed in full through
// FormActivate. The second group only refreshes the drive readouts and, for park, the two park
// captions. Whole-number settings take intValue, the rest value.
void TAutoTrack::SettingChange(NumEdit* e) {
    TTrackerSettings& t = korvo::Tracker;
    const ext v = e->value();
    const int32_t i = e->intValue();
    bool redisplay = true;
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
    else {
        redisplay = false;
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
    // The edit being typed into keeps focus, so FormActivate leaves its text alone when the stored
    // value equals it.
    if (redisplay) FormActivate();
    DrawState();
}

void TAutoTrack::InterfaceTypeClick() {
    // Id 4 sets RotatorLink.Hamlib, and the settings file is saved only when that flag changes.
    // Ids 0..3 go to the record's InterfaceType; choosing Hamlib leaves the previous box type in
    // the record.
    const int id = InterfaceType->checkedId();
    // The Hamlib choice lives in the settings file; the record keeps a box type.
    if (RotatorLink.Hamlib != (id == kHamlibType)) {
        RotatorLink.Hamlib = id == kHamlibType;
        SaveAppSettings();
    }
    if (id != kHamlibType) korvo::Tracker.InterfaceType = id;
    Hamlib.Apply();
    // The stored serial port is reopened only for a box interface.
    if (!HamlibTrackLink::Chosen()) OpenStoredRotatorPort();
    Timer2.SetEnabled(Drive.Kind() != InterfaceKind::Demo);
    SetPollInterval();
    FormActivate();
    DrawState();
}

void TAutoTrack::AeWindowClick() {
    // The tracker applies the choice; FormActivate then shows what it kept.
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
    // Frequency is shown in MHz with up to 12 significant digits, sign dropped. Example:
    // 1296000000 shows "1296 MHz".
    Panel30->show(QString::number(static_cast<double>(std::fabs(Frequency) / 1000000.0L), 'g', 12) +
                  QStringLiteral(" MHz"));
}

void TAutoTrack::FUpClick() {
    // Band index cycles through 1..9: 9 or more wraps to 1.
    HomeStation.BandIndex = HomeStation.BandIndex >= 9 ? 1 : HomeStation.BandIndex + 1;
    SelectBand();
    ShowFrequency();
}

void TAutoTrack::FDownClick() {
    // 1 or less wraps to 9.
    HomeStation.BandIndex = HomeStation.BandIndex <= 1 ? 9 : HomeStation.BandIndex - 1;
    SelectBand();
    ShowFrequency();
}

void TAutoTrack::Panel44Click() {
    // Clears the DX selection and blanks its panels at once, without waiting for the next cycle.
    DxStation.DxSelected = false;
    for (TPanel* p : {Panel6, Panel7, Panel25, Panel24, Panel2}) p->show(QString());
    for (QLabel* l : {Label1, Label6, Label11, Label7}) l->setText(QString());
}

void TAutoTrack::Label9Click() {
    // Shows the azimuth window figures; a double click hides them again.
    for (TPanel* p : {Panel63, Panel64, Panel65}) p->setVisible(true);
}
void TAutoTrack::Label16Click() {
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
    // Drive.PollIntervalMs() is read again for the message, so it reports the value that was
    // refused.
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
    // The poll interval is re-read on every tick, so a change in the drive's interval takes effect
    // from the next poll.
    SetPollInterval();
    if (HamlibTrackLink::Chosen()) Hamlib.Poll();
    else Drive.PollPosition();
    DrawState();
}

void TAutoTrack::TrackingStart() {
    // 1. Source name and its colour.
    {
        // The name and colour change only when SourceNameFor succeeds; otherwise the last ones
        // stay.
        TRgb colour{};
        std::string name = SourceName;
        if (SourceNameFor(SourceIndex, name, colour)) {
            SourceName = name;
            SetColours(Panel33, QColor(colour.R, colour.G, colour.B));
        }
    }
    // DX hand-over from the global spatial window, as the main window takes it.
    if (SpatialIndex == 50) {
        // SpatialIndex 50 marks a pending hand-over. Setting it back to 1 makes sure the hand-over
        // is taken only once.
        DxStation.DxLatitude = DxHandOver.Latitude;
        DxStation.DxLongitude = DxHandOver.Longitude;
        DxStation.UtcZone = DxHandOver.UtcZone;
        LoadHomeData();
        DxStation.Location = DxHandOver.Location;
        SpatialIndex = 1;
    }
    // 2. First cycle of the run. The main window has set up the shared
    // records before this screen can open; doing it again would drop the
    // operator's DX and source choice.
    if (!firstCycleDone_) {
        // Once per window lifetime. Shared state is initialised here only when the main window
        // never started; the tracker starts from park on the first cycle either way.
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
    // readingsAtActivate_ comes from Activate. A Digital or Analog box skips DriveCycle until its
    // readings differ from that snapshot; Pulse and Demo are driven at once.
    const bool polled = kind == InterfaceKind::Digital || kind == InterfaceKind::Analog;
    if (HamlibTrackLink::Chosen()) Hamlib.Cycle();
    else if (!polled || Drive.Readings() != readingsAtActivate_) Tracker.DriveCycle();
    DrawState();
}

void TAutoTrack::ShowAstronomy() {
    const TPathFigures& p = PathFigures;
    const TClockState& c = ClockState;
    // 3. Aim source (the panel look follows from it in DrawState).
    const bool moon = SourceIndex == 1;
    // The moon without a DX station is aimed at the home azimuth and elevation, given in radians
    // and converted here. Otherwise the PointAxis figures, already in degrees, are used.
    if (moon && !DxStation.DxSelected)
        Tracker.SetSource(RadToDeg2(p.HomeAzimuth), RadToDeg2(p.HomeElevation));
    else
        Tracker.SetSource(p.PointAxis1Deg, p.PointAxis2Deg);
    // 4. Transmit / receive period.
    if (HomeStation.SequenceShown == "N") {
        // SequenceShown "N" blanks the period, "Y" shows it, and any other value leaves the texts
        // as they are.
        Label15->setText(QString());
        SetColours(Panel8, Qt::black);
    } else if (HomeStation.SequenceShown == "Y") {
        // Until the period is synced only "Calibrating" shows; a TxPhase other than 1 or 2 leaves
        // the texts unchanged.
        if (!PeriodSynced) {
            Label15->setText(QStringLiteral("Calibrating"));
        } else if (c.TxPhase == 1) {
            Label15->setText(QStringLiteral("Transmit Period"));
            SetColours(Label15, Qt::red);
            SetColours(Panel8, Qt::red);
        } else if (c.TxPhase == 2) {
            Label15->setText(QStringLiteral("Receive Period"));
            SetColours(Label15, Qt::black);
            SetColours(Panel8, Qt::black);
        }
    }
    // 5. Dates and times.
    Label12->setText(Q(c.LocalDayText) + ' ' + Q(MonthName(c.LocalMonth)) + ' ' + Q(c.LocalYearText));
    // Local time shows only for SourceIndex below 30 while the screen is active. UTC and the home
    // pointing below are skipped for planets (100 and up), whose texts RefreshPlanet writes.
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
        // DX texts appear only for the moon with a DX station chosen; otherwise the panels are
        // blanked, and the labels are cleared only when not already empty.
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
        // Sky figures are drawn for sources 1..99 only. SkyTempLookup must run before
        // SkyTemperature is read.
        const TCelestialTexts sky = CelestialTexts();
        Panel28->show(sky.Gha);
        Panel37->show(sky.Ra + QStringLiteral(" h"));
        Panel18->show(sky.Dec);
        SkyTempLookup();
        Panel29->show(QStringLiteral("Sky ") + QString::number(SkyTemperature) + QStringLiteral(" °k"));
        SkyBandPanel->show(EmeFigureTexts(true).SkyBand);
    }
    // A planet's texts come from the planet routine (RefreshPlanet).
    const bool planet = SourceIndex >= 100 && SourceIndex <= 107;
    // Planets 100..107 swap the Doppler and spatial panels for the four planet panels.
    for (QWidget* w : {static_cast<QWidget*>(Panel41), static_cast<QWidget*>(Panel40),
                       static_cast<QWidget*>(Panel21)})
        SetVisible(w, !planet);
    for (QWidget* w : {Panel26, Panel34, Panel38, Panel39}) SetVisible(w, planet);
    ShowPortStatus();
}

void TAutoTrack::RefreshPlanet() {
    const TPlanetTexts& t = PlanetTexts;
    // The clock panels are written only when the planet routine wrote them, and the elevation only
    // when a planet is chosen.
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
    // Demo needs no port, so it is never shown as an error.
    if (Drive.Kind() == InterfaceKind::Demo) {
        PortStatus->show(QStringLiteral("No port needed"));
        SetColours(PortStatus, Qt::black);
    } else if (Drive.PortOpen()) {
        PortStatus->show(QStringLiteral("Port open"));
        SetColours(PortStatus, QColor(0, 128, 0));
    } else {
        PortStatus->show(QStringLiteral("Port NOT open"));
        SetColours(PortStatus, Qt::red);
    }
}

void TAutoTrack::DrawState() {
    const TRotatorState& s = RotatorState;
    // Indicators turn red while the axis runs.
    Panel11->show(QString::number(static_cast<double>(s.AzIndicator), 'f', 2));
    Panel16->show(QString::number(static_cast<double>(s.ElIndicator), 'f', 2));
    SetColours(Panel11, Drive.AzRunning() ? Qt::red : Navy);
    SetColours(Panel16, Drive.ElRunning() ? Qt::red : Navy);
    const bool flags[4] = {s.AzRunCW, s.AzRunCCW, s.ElRunUp, s.ElRunDown};
    QToolButton* arrows[4] = {SpeedButton3, SpeedButton5, SpeedButton2, SpeedButton4};
    for (int d = 0; d < 4; ++d) {
        // An icon is replaced only when its run flag changed or it was never drawn. The "drawn"
        // property starts out false, so the first call sets all four.
        if (arrows[d]->property("on").toBool() == flags[d] && arrows[d]->property("drawn").toBool()) continue;
        arrows[d]->setIcon(glyphs_[d][flags[d]]);
        arrows[d]->setProperty("on", flags[d]);
        arrows[d]->setProperty("drawn", true);
    }
    // An active inhibit shows white on red, otherwise black on the face colour.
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
    // Red and Green map to their colours; any other label value is black.
    auto lineColour = [](LineLabel l) {
        return l == LineLabel::Red ? QColor(Qt::red) : l == LineLabel::Green ? QColor(0, 128, 0) : QColor(Qt::black);
    };
    SetColours(Label27, lineColour(s.AzLineLabel), QColor(192, 220, 192));
    SetColours(Label28, lineColour(s.ElLineLabel), QColor(192, 220, 192));
    // Offsets.
    const TTrackerSettings& t = korvo::Tracker;
    // Offset readouts appear only when the offset setting is non-zero, showing the tracker's
    // position divided by 100 with two decimals. Their edits get a sky-blue base as a reminder.
    const bool azOffset = t.AzIndicatorSet != 0, elOffset = t.ElIndicatorSet != 0;
    SetVisible(Panel53, azOffset);
    SetVisible(Label41, azOffset);
    SetVisible(Panel54, elOffset);
    SetVisible(Label42, elOffset);
    if (azOffset) Panel53->show(QString::number(double(TrackerWork.AzPosition / 100), 'f', 2));
    if (elOffset) Panel54->show(QString::number(double(TrackerWork.ElPosition / 100), 'f', 2));
    SetBase(AzIndicatorSet, azOffset ? SkyBlue : QColor(Qt::white));
    SetBase(ElIndicatorSet, elOffset ? SkyBlue : QColor(Qt::white));
    // Window figures.
    auto diag = [](ext v) { return QString::number(double(v), 'f', 3); };
    // Window figures with three decimals; they are filled even while their panels are hidden.
    Panel63->show(diag(s.TargetAz));
    Panel64->show(diag(s.AzDeadBand));
    Panel65->show(diag(s.AzIndicator + s.AzDeadBand));
    Panel66->show(diag(s.TargetEl));
    Panel67->show(diag(s.ElIndicator - s.ElDeadBand));
    Panel70->show(diag(s.ElDeadBand));
    // The drive may have raised the tracking window.
    if (AeWindow->checkedId() != t.TrackingWindow && t.TrackingWindow >= 0 && t.TrackingWindow <= 5) {
        // The radio is set under showing_ so the change does not go back to the tracker as an
        // operator's choice.
        showing_ = true;
        Check(AeWindow, t.TrackingWindow);
        showing_ = false;
    }
    // The button is shown only for Pulse and Demo drives.
    SetVisible(IndEqualSource, Drive.Kind() == InterfaceKind::Pulse || Drive.Kind() == InterfaceKind::Demo);
    // While the calibration panel is open, its figures follow every redraw.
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
    Beep();
    Tracker.KeyStop();
    DrawState();
}

void TAutoTrack::keyPressEvent(QKeyEvent* e) {
    // Keys with Ctrl or Alt pass on to the main window, so shortcuts keep working; any other key
    // beeps and stops the motors.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        QMainWindow::keyPressEvent(e);
        return;
    }
    KeyStop();
    e->accept();
}

bool TAutoTrack::eventFilter(QObject* watched, QEvent* e) {
    // A press on the background of the central widget or one of the three boxes is consumed and
    // stops the motors. A press that a child control leaves unaccepted travels up to these too,
    // which is why TClickPanel accepts its presses.
    if (e->type() == QEvent::MouseButtonPress &&
        (watched == centralWidget() || watched == Panel49 || watched == Panel42 || watched == Panel43)) {
        StopMotorsClick();
        return true;
    }
    return QMainWindow::eventFilter(watched, e);
}

void TAutoTrack::CWClick() {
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
    FormActivate();
    DrawState();
}

void TAutoTrack::MoveClick() {
    Tracker.MoveClick();
    FormActivate();
    DrawState();
}

void TAutoTrack::IndEqualSourceClick() {
    // Only a Beep result sounds; the state is redrawn in every case.
    if (Tracker.IndEqualSourceClick() == AutoTracker::IndResult::Beep) Beep();
    DrawState();
}

// -------------------------------------------------------------- calibration

TrackAxis TAutoTrack::CalibrationAxis() const {
    // Id 1 is elevation; anything else, including no selection (-1), means azimuth.
    return RadioGroup1->checkedId() == 1 ? TrackAxis::El : TrackAxis::Az;
}

void TAutoTrack::ShowCalibration() {
    const TRotatorState& s = RotatorState;
    const bool az = CalibrationAxis() == TrackAxis::Az;
    PBNumEdit1->setValue(az ? s.CalStartAz : s.CalStartEl);
    const int32_t count = az ? s.AzPulseCount : s.ElPulseCount;
    // A zero count shows blank only while the pulses-per-degree figure is blank too, that is on a
    // fresh calibration.
    Panel61->show(count == 0 && Panel62->text().isEmpty() ? QString() : QString::number(count));
}

void TAutoTrack::Button1Click() {
    // Opening the panel starts a calibration on the selected axis at once.
    Panel60->setVisible(true);
    Tracker.CalibrationStart(CalibrationAxis());
    ShowCalibration();
}

void TAutoTrack::Button2Click() { Panel60->setVisible(false); }

void TAutoTrack::RadioGroup1Click() {
    // Switching axis starts a new calibration on it.
    Tracker.CalibrationStart(CalibrationAxis());
    ShowCalibration();
}

void TAutoTrack::Button3Click() {
    Tracker.CalibrationReset(CalibrationAxis());
    // Should setValue(0) trigger PBNumEdit2Change, the two lines after it still leave both figures
    // blank.
    PBNumEdit2->setValue(0);
    Panel61->show(QString());
    Panel62->show(QString());
    ShowCalibration();
}

void TAutoTrack::Button4Click() { Messages().Information(kCalibrationHelp); }

void TAutoTrack::PBNumEdit2Change() {
    // DivisionByZero shows an error and leaves the last figure in Panel62.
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
    // A successful load runs the RefreshAfterHomeLoad chain, which includes this window's own
    // refresh. The options panel closes whether the dialog was cancelled, the load failed or it
    // worked.
    AutoTrackScreenActive = true;
    const QString file = Dialogs().OpenFile(this, QDir::currentPath());
    if (!file.isEmpty()) {
        HomeDialogFile = file;
        if (LoadHomeDataFrom(file.toStdString())) {
            Call(Screens().RefreshAfterHomeLoad);
            FormActivate();
            Drive.RefreshReadouts();
        }
    }
    Panel52->setVisible(false);
}

void TAutoTrack::BitBtn3Click() {
    // Reloads the default home data; the follow-up refresh runs only when the load succeeds.
    AutoTrackScreenActive = true;
    if (LoadHomeData()) {
        Call(Screens().RefreshAfterHomeLoad);
        FormActivate();
        Drive.RefreshReadouts();
    }
    Panel52->setVisible(false);
}

// A cancelled dialog writes nothing.
void TAutoTrack::Save_DataClick() {
    // The chosen name is kept in HomeDialogFile, as Get_FileClick keeps its name too.
    const QString file = Dialogs().SaveFile(this, QDir::currentPath());
    if (!file.isEmpty()) {
        HomeDialogFile = file;
        SaveHomeDataAs(file.toStdString());
    }
    Panel52->setVisible(false);
}

void TAutoTrack::BitBtn2Click() { Panel52->setVisible(false); }

// Saves straight away, with no file dialog.
void TAutoTrack::SaveDataClick() { SaveHomeData(); }

}  // namespace korvo
