// The auto-track window's controls, their layout and their connections.
#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>

#include "tracking/autotrackwindow.h"
#include "tracking/autotrackwindow_look.h"
#include "widgets/messagebox.h"
#include "widgets/screenfit.h"

namespace korvo {

using namespace look;

namespace {

// A numeric field has no use for a space: there, too, Space stops the motors.
class SpaceIsStop : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true with the event ignored keeps the focused field from claiming Space as its own
    // key. Qt then hands the press to the window's Space shortcut instead of typing a space. Every
    // other event goes on to the base filter, which lets the field handle it as usual.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space) {
            e->ignore();  // not the field's: the window's shortcut takes it
            return true;
        }
        return QObject::eventFilter(watched, e);
    }
};

}  // namespace

// Returns the bitmap from file when it loads; direction and on are then unused. Otherwise it draws
// a 24 by 24 triangle, red when on and dark gray when off. direction must be 0 to 3, as it indexes
// the four-entry angle table: 0 points right, 1 left, 2 up and 3 down. These are the same numbers
// the arrow buttons and the Hamlib press handlers use.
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
    // The tip at (20, 12) points right from the pixmap centre, so the unrotated shape is direction
    // 0.
    QPolygonF right({QPointF(4, 4), QPointF(20, 12), QPointF(4, 20)});
    // Moving the origin to the centre, rotating, then moving back turns the triangle about (12,
    // 12) rather than about the top-left corner. Because y grows downward, -90 degrees turns the
    // right-pointing tip up and 90 turns it down.
    p.translate(12, 12);
    static const qreal angles[4] = {0, 180, -90, 90};
    p.rotate(angles[direction]);
    p.translate(-12, -12);
    p.drawPolygon(right);
    return QIcon(arrow);
}

// Builds three columns under one central widget: the antenna group with its command buttons on the
// left, the source group in the middle and the set-up group on the right. It then adds the stop
// keys and makes every signal connection. The arrow buttons read glyphs_, so glyphs_ must be
// filled before this runs.
void TAutoTrack::BuildUi() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    SetTint(central, QColor(192, 220, 192));  // money green
    // The window's own eventFilter receives the central widget's events.
    central->installEventFilter(this);

    // Both fonts grow from the window font: a 9 point window font gives a 14 point bold big font
    // and a 10 point bold medium font.
    QFont big = font();
    big.setPointSize(big.pointSize() + 5);
    big.setBold(true);
    QFont medium = font();
    medium.setPointSize(medium.pointSize() + 1);
    medium.setBold(true);

    // Builds a TPanel from a caption, a parent, an optional font (inherited from the parent when
    // null) and a character count for setMinimumChars, which defaults to 0.
    auto panel = [](const QString& caption, QWidget* parent, const QFont* f = nullptr, int minChars = 0) {
        auto* p = new TPanel(caption, parent);
        if (f) p->setFont(*f);
        p->setMinimumChars(minChars);
        return p;
    };
    auto label = [](const QString& text, QWidget* parent) {
        auto* l = new QLabel(text, parent);
        l->setAlignment(Qt::AlignCenter);
        return l;
    };
    // Each arrow starts with glyphs_[d][0], where d uses Glyph's numbering: 0 clockwise or right,
    // 1 counter clockwise or left, 2 up, 3 down.
    auto arrow = [this](QWidget* parent, int d) {
        auto* b = new QToolButton(parent);
        b->setIcon(glyphs_[d][0]);
        b->setIconSize(QSize(32, 32));
        b->setAutoRaise(false);
        return b;
    };

    // ---- antenna (Panel42)
    Panel42 = new QGroupBox(QStringLiteral("Antennae"), central);
    // Panel42, Panel43 and Panel49 all send their events through the window's eventFilter, as the
    // central widget does.
    Panel42->installEventFilter(this);
    auto* al = new QGridLayout(Panel42);
    auto* label9 = new TClickPanel(QStringLiteral("Antennae Azimuth"), Panel42);
    auto* label16 = new TClickPanel(QStringLiteral("Antennae Elevation"), Panel42);
    for (TClickPanel* l : {label9, label16}) {
        l->setFrameStyle(QFrame::NoFrame);
        l->setAutoFillBackground(false);
        l->setToolTip(QStringLiteral("Click: show the window figures; double click: hide them"));
    }
    // The locals keep their TClickPanel type for the clicked and doubleClicked connections made at
    // the end of this method.
    Label9 = label9;
    Label16 = label16;
    Panel11 = panel(QString(), Panel42, &big, 10);
    Panel16 = panel(QString(), Panel42, &big, 10);
    Az = label(QString(), Panel42);
    El = label(QString(), Panel42);
    // The direction numbers follow Glyph: SpeedButton5 points left for counter clockwise,
    // SpeedButton3 right for clockwise, SpeedButton2 up and SpeedButton4 down.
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
    // The six window-figure panels start hidden. The two caption tooltips offer a click to show
    // them and a double click to hide them, and hidden widgets take no room in their layouts.
    for (TPanel* p : {Panel63, Panel64, Panel65, Panel66, Panel67, Panel70}) p->setVisible(false);
    // Rows are counted as they are filled: a row's last widget takes r++, so the next row starts
    // one lower. The grid has four columns, with an arrow at each end and the readout spanning
    // columns 1 and 2; for example, row 1 holds SpeedButton5, Panel11 and SpeedButton3.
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
    // Here the offset caption spans columns 0 and 1 and its value spans columns 2 and 3, unlike
    // the rows above.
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
    // After twelve filled rows r is 12. That row is empty, and its stretch takes the spare height
    // so the controls stay packed at the top.
    al->setRowStretch(r, 1);

    // Commands under the antenna.
    AutoControl = new TClickPanel(QStringLiteral("Auto Track is Off"), central);
    AutoControl->setFont(medium);
    AutoControl->setMinimumHeight(LineHigh(AutoControl, 2));
    AutoControl->setToolTip(QStringLiteral("Click to switch Auto Tracking"));
    StopMotors = new QPushButton(QStringLiteral("Stop Motors"), central);
    Parking = new TClickPanel(QStringLiteral("Park"), central);
    Parking->setToolTip(QStringLiteral("Move to Park position"));
    Move = new TClickPanel(QStringLiteral("Move"), central);
    Move->setToolTip(QStringLiteral("Move to Terrestrial Position"));
    IndEqualSource = new QPushButton(QStringLiteral("Make the Indicator = Source"), central);
    Panel3 = panel(QString(), central, &medium);
    PortStatus = panel(QString(), central);
    // Two columns: single commands span both, Park and Move share a row, and the bottom row pairs
    // Panel3 with PortStatus.
    auto* commands = new QGridLayout;
    commands->addWidget(AutoControl, 0, 0, 1, 2);
    commands->addWidget(StopMotors, 1, 0, 1, 2);
    commands->addWidget(Parking, 2, 0);
    commands->addWidget(Move, 2, 1);
    commands->addWidget(IndEqualSource, 3, 0, 1, 2);
    commands->addWidget(Panel3, 4, 0);
    commands->addWidget(PortStatus, 4, 1);

    auto* left = new QVBoxLayout;
    // Stretch 1 gives the antenna group the left column's spare height; the command grid keeps its
    // natural height below it.
    left->addWidget(Panel42, 1);
    left->addLayout(commands);

    // ---- source (Panel43)
    Panel43 = new QGroupBox(QStringLiteral("Source"), central);
    Panel43->installEventFilter(this);
    auto* sl = new QGridLayout(Panel43);
    Panel33 = panel(QStringLiteral("Source"), Panel43, &big, 13);
    FDown = new QPushButton(QStringLiteral("▼"), Panel43);
    FUp = new QPushButton(QStringLiteral("▲"), Panel43);
    FDown->setToolTip(QStringLiteral("Decrease Frequency"));
    FUp->setToolTip(QStringLiteral("Increase Frequency"));
    // Each frequency button is fixed to the width of the ▲ text plus three characters, so both
    // buttons match. Panel30, with its stretch of 1, takes the rest of the row between them.
    for (QPushButton* b : {FDown, FUp}) b->setFixedWidth(TextWide(b, QStringLiteral("▲")) + CharsWide(b, 3));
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
    Panel19 = panel(QString(), Panel43, &big, 8);
    Panel31 = panel(QString(), Panel43, &big, 8);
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
    // These four start hidden and give up their rows until shown.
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
    // The row counter restarts at zero for the source grid.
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
    // SkyBandPanel sits alone in column 1 of its row, leaving column 0 empty.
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
    // An empty last row takes the spare height, and equal column stretches split the width in
    // half.
    sl->setRowStretch(r, 1);
    sl->setColumnStretch(0, 1);
    sl->setColumnStretch(1, 1);

    // ---- settings (Panel49)
    Panel49 = new QGroupBox(QStringLiteral("AUTOTRACK SET UP"), central);
    Panel49->installEventFilter(this);
    auto* gl = new QGridLayout(Panel49);
    auto* typeBox = new QGroupBox(QStringLiteral("Interface Type"), Panel49);
    InterfaceType = Radios(typeBox, {"Digital", "Pulse", "Analog", "Demo", "Hamlib"}, 2);
    auto* windowBox = new QGroupBox(QStringLiteral("Tracking Window"), Panel49);
    AeWindow = Radios(windowBox, {"Absolute", "± 0.1 degree", "± 0.2 degree", "± 0.5 degree", "± 1.0 degree",
                                  "± 5.0 degrees"}, 2);
    auto* trackBox = new QGroupBox(QStringLiteral("Track"), Panel49);
    UpDateWindow = Radios(trackBox, {"Ahead", "Exact", "Behind"}, 3);
    // Pairs of edits under one caption.
    auto pair = [&](const QString& caption, const QString& a, NumEdit* ea, const QString& b, NumEdit* eb) {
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
    StallTime = Edit(Panel49, 0, 48);
    StallAmount = Edit(Panel49, 1, 48);
    MaxRunTime = Edit(Panel49, 0, 56);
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
    // The cast holds because pair always gives its box a QHBoxLayout; index 4 places the polarity
    // button right after the El edit.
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
    {
        // Kept in the settings file, not in the home record.
        auto* guards = pair(QStringLiteral("Motor Guards"), QStringLiteral("Stall s"), StallTime,
                            QStringLiteral("Stall/wrong way °"), StallAmount);
        auto* l = static_cast<QHBoxLayout*>(guards->layout());
        // Inserting at 4 and then 5 puts the caption and MaxRunTime after StallAmount and ahead of
        // the stretch. The resulting order is Stall s, StallTime, Stall/wrong way °, StallAmount,
        // Max run s, MaxRunTime.
        l->insertWidget(4, new QLabel(QStringLiteral("Max run s"), guards));
        l->insertWidget(5, MaxRunTime);
        guards->setToolTip(QStringLiteral("Both motors stop when a motor runs this long without its reading moving "
                                          "this far, when a reading moves this far the wrong way, or when a motor "
                                          "runs longer than the maximum run time"));
        gl->addWidget(guards, r++, 0, 1, 2);
    }

    Button1 = new QPushButton(QStringLiteral("Calibrate Pulse System"), Panel49);
    Panel45 = new TClickPanel(QStringLiteral("Home Data File"), Panel49);
    Panel45->setToolTip(QStringLiteral("Home Data File Options"));
    SaveData = new QPushButton(QStringLiteral("Save as Home Data"), Panel49);
    Exit = new QPushButton(QStringLiteral("&Exit"), Panel49);
    auto* setupButtons = new QHBoxLayout;
    // The casts give the initializer list one element type, since the four are a mix of
    // QPushButton and TClickPanel pointers.
    for (QWidget* w : {static_cast<QWidget*>(Button1), static_cast<QWidget*>(Panel45),
                       static_cast<QWidget*>(SaveData), static_cast<QWidget*>(Exit)})
        setupButtons->addWidget(w);
    gl->addLayout(setupButtons, r++, 0, 1, 2);

    // Calibration panel.
    Panel60 = new QGroupBox(QStringLiteral("Pulse Calibration"), Panel49);
    auto* cl = new QGridLayout(Panel60);
    auto* calBox = new QGroupBox(QStringLiteral("Calibrate"), Panel60);
    RadioGroup1 = Radios(calBox, {"Azimuth", "Elevation"}, 2);
    Check(RadioGroup1, 0);
    PBNumEdit1 = Edit(Panel60, 2, 80);
    // The start indicator is shown, not typed; only the end position is editable, and it reports
    // its changes to PBNumEdit2Change.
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
    // The calibration panel, like the home data options below, starts hidden in a grid row of its
    // own and takes no space until shown.
    Panel60->setVisible(false);
    gl->addWidget(Panel60, r++, 0, 1, 2);

    // Home data options.
    Panel52 = new QFrame(Panel49);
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
    // The row after the last filled one takes the spare height, keeping the set-up controls at the
    // top.
    gl->setRowStretch(r, 1);

    // Only the source column has stretch, so it takes all the extra width while the antenna and
    // set-up columns keep their natural widths.
    auto* outer = new QHBoxLayout(central);
    outer->addLayout(left, 0);
    outer->addWidget(Panel43, 1);
    outer->addWidget(Panel49, 0);

    // Space and Esc stop the motors wherever the keyboard is in this window,
    // and the window says so beside the button. The row of these commands
    // stays in view at every size.
    StopMotors->setToolTip(QStringLiteral("Stop both motors (Space or Esc)"));
    StopKeysHint = new QLabel(QStringLiteral("Space or Esc: Stop Motors"), central);
    // Both keys are window-level QShortcuts, which Qt triggers wherever the focus is in this
    // window, and both run StopMotorsClick just as the button does.
    for (const QKeySequence key : {QKeySequence(Qt::Key_Space), QKeySequence(Qt::Key_Escape)}) {
        auto* shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, this, &TAutoTrack::StopMotorsClick);
    }
    // The filter is parented to the window, so it lives as long as the window does. findChildren
    // finds only the fields made so far, so this call must follow the last Edit call; a NumEdit
    // created later would not get the filter.
    auto* spaceIsStop = new SpaceIsStop(this);
    for (NumEdit* field : findChildren<NumEdit*>()) field->installEventFilter(spaceIsStop);
    Exit->setToolTip(QStringLiteral("Close the auto-track window and return to the main window"));
    SetNeverBlocked(this);  // no message box ever keeps Stop Motors from answering
    ScrollWhenSmall(this, {AutoControl, StopMotors, StopKeysHint, Exit});

    // ---- wiring
    connect(AutoControl, &TClickPanel::clicked, this, &TAutoTrack::AutoClick);
    connect(StopMotors, &QPushButton::clicked, this, &TAutoTrack::StopMotorsClick);
    connect(SpeedButton3, &QToolButton::clicked, this, &TAutoTrack::CWClick);
    connect(SpeedButton5, &QToolButton::clicked, this, &TAutoTrack::CCWClick);
    connect(SpeedButton2, &QToolButton::clicked, this, &TAutoTrack::UpArrowClick);
    connect(SpeedButton4, &QToolButton::clicked, this, &TAutoTrack::DownArrowClick);
    // A Hamlib rotator moves while an arrow is held and stops on its release.
    for (QToolButton* b : {SpeedButton3, SpeedButton5, SpeedButton2, SpeedButton4}) {
        // These are the same direction numbers the arrow icons use, so ArrowPressed and
        // ArrowReleased get 0 for clockwise, 1 for counter clockwise, 2 for up and 3 for down.
        const int arrow = b == SpeedButton3 ? 0 : b == SpeedButton5 ? 1 : b == SpeedButton2 ? 2 : 3;
        // Returns at once unless Hamlib is the chosen link; otherwise the Hamlib object gets the
        // direction and DrawState redraws. clicked still fires on release, so the clicked handlers
        // above run under Hamlib too.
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
    // Wraps a handler so that it runs only while showing_ is false. The three radio groups and the
    // setting edits below use it, so their handlers are skipped while showing_ is set.
    auto onUser = [this](void (TAutoTrack::*handler)()) {
        return [this, handler] {
            if (!showing_) (this->*handler)();
        };
    };
    connect(InterfaceType, &QButtonGroup::idClicked, this, onUser(&TAutoTrack::InterfaceTypeClick));
    connect(AeWindow, &QButtonGroup::idClicked, this, onUser(&TAutoTrack::AeWindowClick));
    connect(UpDateWindow, &QButtonGroup::idClicked, this, onUser(&TAutoTrack::UpDateWindowClick));
    // Every edit passes itself to SettingChange, which learns from it which setting moved.
    // RadioGroup1 and the calibration end edit are connected directly, without the showing_ check.
    for (NumEdit* e : {Az5, Az0Set, El5, El0Set, AzIndicatorSet, ElIndicatorSet, PulseAz, PulseEl, TerAz, TerEl,
                       Az_Delay, El_Delay, CWStop, CCWStop, ElUpEndstop, ElDownEndStop, ParkAz, ParkEl, StallTime,
                       StallAmount, MaxRunTime})
        connect(e, &NumEdit::valueChanged, this, [this, e] {
            if (!showing_) SettingChange(e);
        });
    connect(Button1, &QPushButton::clicked, this, &TAutoTrack::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TAutoTrack::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TAutoTrack::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TAutoTrack::Button4Click);
    connect(RadioGroup1, &QButtonGroup::idClicked, this, &TAutoTrack::RadioGroup1Click);
    connect(PBNumEdit2, &NumEdit::valueChanged, this, &TAutoTrack::PBNumEdit2Change);
    connect(Panel45, &TClickPanel::clicked, this, &TAutoTrack::Panel45Click);
    connect(Get_File, &QPushButton::clicked, this, &TAutoTrack::Get_FileClick);
    connect(Save_Data, &QPushButton::clicked, this, &TAutoTrack::Save_DataClick);
    connect(BitBtn3, &QPushButton::clicked, this, &TAutoTrack::BitBtn3Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TAutoTrack::BitBtn2Click);
    connect(SaveData, &QPushButton::clicked, this, &TAutoTrack::SaveDataClick);
    connect(Exit, &QPushButton::clicked, this, &TAutoTrack::ExitClick);
}

// Each menu_.Add call takes the menu bar, a MenuWindow value and this window's handler, and its
// result is kept in the matching member. The help menu is added after all the window entries.
void TAutoTrack::BuildMenu() {
    QMenuBar* bar = menuBar();
    using W = MenuWindow;
    Main1 = menu_.Add(bar, W::Main, this, &TAutoTrack::Main1Click);
    AutoTrack1 = menu_.Add(bar, W::AutoTrack, this, &TAutoTrack::AutoTrack1Click);
    Sources1 = menu_.Add(bar, W::Sources, this, &TAutoTrack::Sources1Click);
    Spatialoffset1 = menu_.Add(bar, W::Spatial, this, &TAutoTrack::Spatialoffset1Click);
    NoiseScreen1 = menu_.Add(bar, W::NoiseScreen, this, &TAutoTrack::NoiseScreen1Click);
    Planner1 = menu_.Add(bar, W::Planner, this, &TAutoTrack::Planner1Click);
    Calculator1 = menu_.Add(bar, W::DistanceCalculator, this, &TAutoTrack::Calculator1Click);
    HomeData1 = menu_.Add(bar, W::HomeSetup, this, &TAutoTrack::HomeData1Click);
    ComPortSetup1 = menu_.Add(bar, W::ComPortSetup, this, &TAutoTrack::ComPortSetup1Click);
    AddHelpMenu(bar, this);
}

}  // namespace korvo
