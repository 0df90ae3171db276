// The "Distance Calculator" window (TForm11).
#include "planning/distancewindow.h"

#include <QCloseEvent>
#include <array>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "core/gridcell.h"
#include "core/locator.h"
#include "core/planner.h"
#include "planning/panels.h"
#include "widgets/fieldedit.h"
#include "widgets/numedit.h"
#include "widgets/screens.h"
#include "widgets/screenfit.h"

namespace korvo {

namespace {

// Shorthand used throughout to turn the station records' std::string fields into display text.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// A degree, minute or second field. Only a lower limit of zero is set, so no negative figure can
// be entered.
NumEdit* DmsEdit(QWidget* parent, const char* name) {
    auto* e = new NumEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setRange(0, 1e9);  // the hemisphere letter carries the sign
    e->setFixedWidth(EditWide(e, QStringLiteral("180.00")));
    return e;
}

// Only the two letters of its hemisphere, taken when the field is finished.
FieldEdit* LetterEdit(QWidget* parent, const char* name, const char* letters, const char* what) {
    auto* e = new FieldEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setTextCheck(LetterCheck(QString::fromLatin1(letters), what));
    e->setMaxLength(1);
    e->setFixedWidth(EditWide(e, QStringLiteral("W")));
    e->setAlignment(Qt::AlignCenter);
    return e;
}

// Degrees, minutes, seconds and the letter of one latitude or longitude.
void DmsRow(QGridLayout* grid, int row, const QString& caption, NumEdit* d, NumEdit* m, NumEdit* s, FieldEdit* letter) {
    // Columns 0–4 hold the caption, degrees, minutes, seconds and letter; StationFrame spans its
    // title and name panels over all five.
    grid->addWidget(new QLabel(caption), row, 0);
    grid->addWidget(d, row, 1);
    grid->addWidget(m, row, 2);
    grid->addWidget(s, row, 3);
    grid->addWidget(letter, row, 4);
}

// What StationFrame creates for one station, handed back so BuildUi can copy the pointers into the
// TForm11 members.
struct StationControls {
    NumEdit* Dms[6];  // latitude d, m, s; longitude d, m, s
    FieldEdit *LatLetter, *LonLetter, *Grid;
};

// One station's panel: its title control, its name panel, latitude,
// longitude and grid square. names: the six numeric edits' and three line
// edits' object names in the order latitude (d, m, s, letter), longitude
// (d, m, s, letter), grid square.
QFrame* StationFrame(QWidget* parent, const char* name, TRgb colour, QWidget* title, TextPanel* station,
                     const std::array<const char*, 9>& names, StationControls& c) {
    // The frame becomes the parent of every control, including the title and name panel made by
    // the caller, so they are laid out and owned with it.
    QFrame* frame = ColourFrame(parent, QLatin1String(name), ToQColor(colour));
    title->setParent(frame);
    station->setParent(frame);
    station->setColours(Qt::white);
    // names is read with gaps: indices 0–2 and 4–6 are the numeric edits, 3 and 7 the letters, and
    // 8 the grid square.
    for (int i = 0; i < 3; ++i) {
        c.Dms[i] = DmsEdit(frame, names[i]);
        c.Dms[3 + i] = DmsEdit(frame, names[4 + i]);
    }
    c.LatLetter = LetterEdit(frame, names[3], "NS", "latitude");
    c.LonLetter = LetterEdit(frame, names[7], "EW", "longitude");
    c.Grid = new FieldEdit(frame);
    c.Grid->setObjectName(QLatin1String(names[8]));
    c.Grid->setFixedWidth(EditWide(c.Grid, QStringLiteral("MM00MM")));
    auto* grid = new QGridLayout(frame);
    grid->addWidget(title, 0, 0, 1, 5);
    grid->addWidget(station, 1, 0, 1, 5);
    DmsRow(grid, 2, QStringLiteral("Latitude"), c.Dms[0], c.Dms[1], c.Dms[2], c.LatLetter);
    DmsRow(grid, 3, QStringLiteral("Longitude"), c.Dms[3], c.Dms[4], c.Dms[5], c.LonLetter);
    grid->addWidget(new QLabel(QStringLiteral("Grid Square")), 4, 0);
    grid->addWidget(c.Grid, 4, 1, 1, 3);
    return frame;
}

// Colours a toggle button by its state; ShowToggles rewrites the whole stylesheet on each toggle.
void SetToggleColour(QPushButton* b, TRgb c) {
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid #404040; min-width: 18px; }")
                         .arg(ToQColor(c).name()));
}

}  // namespace

// The window registers two callbacks in the shared Screens record, so other code can open or
// refresh it without holding a pointer; the destructor clears them.
TForm11::TForm11(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Form11"));
    setWindowTitle(QStringLiteral("Distance Calculator"));
    BuildUi();

    // Opened by the operator (the menus): it comes forward.
    Screens().ShowDistanceCalculator = [this] {
        // Only a hidden window is moved to its starting place, so an open one stays where the
        // operator put it; FormActivate then reloads both stations.
        if (!isVisible()) move(330, 200);
        show();
        raise();
        activateWindow();
        FormActivate();
    };
    // Refresh, unlike the show callback, neither moves, raises nor activates the window.
    Screens().RefreshDistanceCalculator = [this] { Refresh(); };
}

TForm11::~TForm11() {
    // Clearing the callbacks keeps later calls through Screens from reaching a destroyed form.
    Screens().ShowDistanceCalculator = nullptr;
    Screens().RefreshDistanceCalculator = nullptr;
}

void TForm11::BuildUi() {
    const QColor green = ToQColor(RgbMoneyGreen);

    // ---- home and DX
    Panel15 = PanelButton(this, QStringLiteral("Panel15"), QStringLiteral("Home Station"), Qt::white);
    Panel15->setToolTip(QStringLiteral("Data Base"));
    Panel17 = new TextPanel(this);
    Panel17->setObjectName(QStringLiteral("Panel17"));
    // Value-initialised, so every pointer is null until StationFrame fills it.
    StationControls home{};
    QFrame* panel12 = StationFrame(this, "Panel12", RgbSkyBlue, Panel15, Panel17,
                                   {"PBNumEdit7", "PBNumEdit8", "PBNumEdit9", "Edit6", "PBNumEdit10", "PBNumEdit11",
                                    "PBNumEdit12", "Edit10", "Edit11"},
                                   home);
    PBNumEdit7 = home.Dms[0], PBNumEdit8 = home.Dms[1], PBNumEdit9 = home.Dms[2];
    PBNumEdit10 = home.Dms[3], PBNumEdit11 = home.Dms[4], PBNumEdit12 = home.Dms[5];
    Edit6 = home.LatLetter, Edit10 = home.LonLetter, Edit11 = home.Grid;
    Edit11->setReadOnly(true);  // the home square follows the home position

    Panel16 = new TextPanel(this, QStringLiteral("Dx Station"));
    Panel16->setObjectName(QStringLiteral("Panel16"));
    Panel18 = new TextPanel(this);
    Panel18->setObjectName(QStringLiteral("Panel18"));
    StationControls dx{};
    QFrame* panel13 = StationFrame(this, "Panel13", RgbAqua, Panel16, Panel18,
                                   {"PBNumEdit1", "PBNumEdit2", "PBNumEdit3", "Edit15", "PBNumEdit4", "PBNumEdit5",
                                    "PBNumEdit6", "Edit19", "Edit20"},
                                   dx);
    PBNumEdit1 = dx.Dms[0], PBNumEdit2 = dx.Dms[1], PBNumEdit3 = dx.Dms[2];
    PBNumEdit4 = dx.Dms[3], PBNumEdit5 = dx.Dms[4], PBNumEdit6 = dx.Dms[5];
    Edit15 = dx.LatLetter, Edit19 = dx.LonLetter, Edit20 = dx.Grid;
    // Six characters, the longest form this field takes, e.g. QF22le.
    Edit20->setMaxLength(6);
    Edit20->setToolTip(QStringLiteral("Double Click to enter Grid Square"));
    // The check trims the text and accepts an empty field, or anything while a data base station
    // is selected. Otherwise the text must parse as a grid square; the returned message is the
    // refusal.
    Edit20->setTextCheck([](QString& t) -> std::string {
        t = t.trimmed();
        if (t.isEmpty() || DxStation.DxSelected || PositionFromGridSquare(t.toStdString())) return {};
        return "\"" + t.toStdString() + "\" is not a grid square";
    });
    // The filter turns a double click on this field into Edit20DblClick.
    Edit20->installEventFilter(this);

    // ---- results
    QFrame* panel14 = ColourFrame(this, QStringLiteral("Panel14"), green);
    // The starting captions are for kilometres and the direct bearing; ShowToggles below rewrites
    // them from the current flags.
    Label7 = new QLabel(QString::fromLatin1(DistanceLabel(false)), panel14);
    Label8 = new QLabel(QString::fromLatin1(BearingLabel(true)), panel14);
    Panel20 = new TextPanel(panel14);
    Panel20->setObjectName(QStringLiteral("Panel20"));
    Panel22 = new TextPanel(panel14);
    Panel22->setObjectName(QStringLiteral("Panel22"));
    for (TextPanel* p : {Panel20, Panel22}) {
        p->setColours(Qt::white);
        // Wide enough for the longest expected figure plus frame and margin, so the layout does
        // not jump as values change.
        p->setMinimumWidth(TextWide(p, QStringLiteral("00000.0 km")) + 2 * p->frameWidth() + 8);
    }
    Panel61 = new QPushButton(panel14);
    Panel61->setObjectName(QStringLiteral("Panel61"));
    Panel61->setToolTip(QStringLiteral("Kms/Miles"));
    Panel62 = new QPushButton(panel14);
    Panel62->setObjectName(QStringLiteral("Panel62"));
    Panel62->setToolTip(QStringLiteral("Direct/Reverse Bearing"));
    auto* results = new QGridLayout(panel14);
    results->addWidget(Label7, 0, 0);
    results->addWidget(Panel20, 0, 1);
    results->addWidget(Panel61, 0, 2);
    results->addWidget(Label8, 1, 0);
    results->addWidget(Panel22, 1, 1);
    results->addWidget(Panel62, 1, 2);
    ShowToggles();

    CloseButton = new QPushButton(QStringLiteral("&Close"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));

    auto* stations = new QHBoxLayout;
    stations->addWidget(panel12);
    stations->addWidget(panel13);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(panel14);
    bottom->addStretch(1);
    bottom->addWidget(CloseButton, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(stations);
    layout->addLayout(bottom);
    // SetFixedSize pins the window to its layout's size, so the operator cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Each connection captures its edit, so one handler can tell which of the six fields changed.
    for (NumEdit* e : {PBNumEdit7, PBNumEdit8, PBNumEdit9, PBNumEdit10, PBNumEdit11, PBNumEdit12})
        connect(e, &NumEdit::valueChanged, this, [this, e] { HomeEditChange(e); });
    for (NumEdit* e : {PBNumEdit1, PBNumEdit2, PBNumEdit3, PBNumEdit4, PBNumEdit5, PBNumEdit6})
        connect(e, &NumEdit::valueChanged, this, [this, e] { DxEditChange(e); });
    connect(Edit6, &FieldEdit::taken, this, &TForm11::Edit6Change);
    connect(Edit10, &FieldEdit::taken, this, &TForm11::Edit10Change);
    connect(Edit15, &FieldEdit::taken, this, &TForm11::Edit15Change);
    connect(Edit19, &FieldEdit::taken, this, &TForm11::Edit19Change);
    connect(Edit20, &FieldEdit::taken, this, &TForm11::Edit20Change);
    connect(Panel61, &QPushButton::clicked, this, &TForm11::Panel61Click);
    connect(Panel62, &QPushButton::clicked, this, &TForm11::Panel62Click);
    connect(Panel15, &QPushButton::clicked, this, &TForm11::Panel15Click);
    connect(CloseButton, &QPushButton::clicked, this, &TForm11::CloseButtonClick);
}

bool TForm11::eventFilter(QObject* watched, QEvent* e) {
    // The double click is consumed by returning true, so the field gets no double-click of its
    // own; every other event passes on.
    if (watched == Edit20 && e->type() == QEvent::MouseButtonDblClick) {
        Edit20DblClick();
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

// ---- showing the shared fields

void TForm11::ShowHomeFields() {
    // Fills the home side from the calculator's own Home copy, not from the shared HomeStation.
    const THomeStation& h = Home;
    Panel17->show(Q(h.CallSign + " " + h.Location));
    PBNumEdit7->setValue(h.LatDeg);
    PBNumEdit8->setValue(h.LatMin);
    PBNumEdit9->setValue(h.LatSec);
    Edit6->setTakenText(Q(h.LatHemisphere));
    PBNumEdit10->setValue(h.LonDeg);
    PBNumEdit11->setValue(h.LonMin);
    PBNumEdit12->setValue(h.LonSec);
    Edit10->setTakenText(Q(h.LonHemisphere));
}

void TForm11::ShowDxFields() {
    // Writes only the position fields; the callers set the name panel and the grid square.
    const TDxStation& d = DxStation;
    PBNumEdit1->setValue(d.LatDeg);
    PBNumEdit2->setValue(d.LatMin);
    PBNumEdit3->setValue(d.LatSec);
    Edit15->setTakenText(Q(d.LatHemisphere));
    PBNumEdit4->setValue(d.LonDeg);
    PBNumEdit5->setValue(d.LonMin);
    PBNumEdit6->setValue(d.LonSec);
    Edit19->setTakenText(Q(d.LonHemisphere));
}

void TForm11::FormActivate() {
    // Each activation restarts from the shared home station and drops a typed DX position, so
    // ShowDxSide wipes the DX record unless a station is selected.
    CalculatorOpen = true;
    Home = HomeStation;
    ShowHomeFields();
    dxTyped_ = false;
    ShowDxSide();
    HomeGridSquare();
}

void TForm11::ShowDxSide() {
    TDxStation& d = DxStation;
    // A data base station's square is only shown; a double click lets go of it.
    Edit20->setReadOnly(d.DxSelected);
    // A selected station is shown from the shared record. With nothing selected and nothing typed,
    // the DX record is wiped, so the fields show zeros and the name panel shows NotSelectedText. A
    // typed position is left as it stands.
    if (d.DxSelected) {
        dxTyped_ = false;
        Panel18->show(Q(d.CallSign + " " + d.Location));
        ShowDxFields();
        DxGridSquare();
    } else if (!dxTyped_) {
        d.LatDeg = d.LatMin = d.LatSec = 0;
        d.LonDeg = d.LonMin = d.LonSec = 0;
        d.CallSign.clear();
        d.Location.clear();
        d.LatHemisphere.clear();
        d.LonHemisphere.clear();
        d.GridSquare.clear();  // nothing of a station let go stays on show
        Edit20->setTakenText(QString());
        ShowDxFields();
        Panel18->show(QString::fromLatin1(NotSelectedText));
    }
    // Runs in every branch, so the figures follow the side just shown.
    ComputeDistance();
}

void TForm11::Refresh() {
    // Nothing happens while the calculator is closed or hidden.
    if (!CalculatorOpen || !isVisible()) return;
    ShowDxSide();
}

// ---- grid squares and the distance

// A DX position typed here is the DX position of every computation, as one
// from a grid square is: the figures never describe another place than the
// one the fields show.
void TForm11::DxPositionTyped() {
    TDxStation& d = DxStation;
    // Converts the figures and letters to radians for StationPath. The edits hold no negative
    // values, so only the hemisphere letters can differ in sign.
    d.DxLatitude = DmsToRadians(d.LatDeg, d.LatMin, d.LatSec, d.LatHemisphere);
    d.DxLongitude = DmsToRadians(d.LonDeg, d.LonMin, d.LonSec, d.LonHemisphere);
}

// True while a station is selected, or once a DX figure, letter or square has been entered with
// none selected.
bool TForm11::HasDx() const { return DxStation.DxSelected || dxTyped_; }

// Edit11 is read-only, so it changes only here, after each home edit and on activation.
void TForm11::HomeGridSquare() { Edit11->setText(Q(StationGridSquare(Home))); }

void TForm11::DxGridSquare() {
    // The DX square is derived from the DX record, stored back in it, and then shown.
    DxStation.GridSquare = StationGridSquare(DxStation);
    Edit20->setTakenText(Q(DxStation.GridSquare));
}

void TForm11::ComputeDistance() {
    // With no DX, both result panels are blanked, so no figure computed from a zeroed position is
    // shown.
    if (!HasDx()) {
        Panel20->show(QString());
        Panel22->show(QString());
        return;
    }
    const TPathResult p = StationPath(Home, DxStation);
    // The unit and bearing direction come from the window's two toggles.
    Panel20->show(Q(DistanceValueText(p, DistanceInMiles)));
    Panel22->show(Q(BearingValueText(p, ShowDirectBearing)));
}

void TForm11::ShowToggles() {
    Label7->setText(QString::fromLatin1(DistanceLabel(DistanceInMiles)));
    Label8->setText(QString::fromLatin1(BearingLabel(ShowDirectBearing)));
    SetToggleColour(Panel61, DistanceToggleColour(DistanceInMiles));
    SetToggleColour(Panel62, BearingToggleColour(ShowDirectBearing));
}

// ---- edits

void TForm11::HomeEditChange(NumEdit* e) {
    THomeStation& h = Home;
    const int32_t v = e->intValue();
    // The pointer picks the field; an edit not in this list changes nothing but still recomputes.
    if (e == PBNumEdit7) h.LatDeg = v;
    else if (e == PBNumEdit8) h.LatMin = v;
    else if (e == PBNumEdit9) h.LatSec = v;
    else if (e == PBNumEdit10) h.LonDeg = v;
    else if (e == PBNumEdit11) h.LonMin = v;
    else if (e == PBNumEdit12) h.LonSec = v;
    // Only the calculator's Home copy changes; the shared HomeStation is untouched.
    HomeGridSquare();
    // The figures below follow the home position too.
    ComputeDistance();
}

void TForm11::DxEditChange(NumEdit* e) {
    TDxStation& d = DxStation;
    const int32_t v = e->intValue();
    if (e == PBNumEdit1) d.LatDeg = v;
    else if (e == PBNumEdit2) d.LatMin = v;
    else if (e == PBNumEdit3) d.LatSec = v;
    else if (e == PBNumEdit4) d.LonDeg = v;
    else if (e == PBNumEdit5) d.LonMin = v;
    else if (e == PBNumEdit6) d.LonSec = v;
    // A figure entered while a station is selected changes that station's record but does not
    // count as typed.
    if (!d.DxSelected) dxTyped_ = true;
    DxPositionTyped();
    // The order matters: radians are stored first, then the square is rebuilt, then the figures
    // are computed.
    DxGridSquare();
    ComputeDistance();
}

void TForm11::Edit6Change() {
    // true marks a latitude letter and false a longitude letter, as in the other three letter
    // handlers.
    Home.LatHemisphere = HemisphereLetter(Edit6->takenText().toStdString(), true);
    HomeGridSquare();
    ComputeDistance();
}

void TForm11::Edit10Change() {
    Home.LonHemisphere = HemisphereLetter(Edit10->takenText().toStdString(), false);
    HomeGridSquare();
    ComputeDistance();
}

void TForm11::Edit15Change() {
    // Same sequence as DxEditChange: mark as typed, convert, rebuild the square, recompute the
    // figures.
    DxStation.LatHemisphere = HemisphereLetter(Edit15->takenText().toStdString(), true);
    if (!DxStation.DxSelected) dxTyped_ = true;
    DxPositionTyped();
    DxGridSquare();
    ComputeDistance();
}

void TForm11::Edit19Change() {
    DxStation.LonHemisphere = HemisphereLetter(Edit19->takenText().toStdString(), false);
    if (!DxStation.DxSelected) dxTyped_ = true;
    DxPositionTyped();
    DxGridSquare();
    ComputeDistance();
}

// A typed grid square puts the DX station at the centre of its sub-square;
// while a data base station is selected the square is only shown.
void TForm11::Edit20Change() {
    // Recomputed first, so the figures are refreshed even when the rest returns early.
    ComputeDistance();
    if (DxStation.DxSelected) return;
    const std::optional<TGridPosition> p = PositionFromGridSquare(Edit20->takenText().toStdString());
    // A square that does not parse leaves the DX record as it was.
    if (!p) return;
    ApplyGridPositionToDx(*p);
    dxTyped_ = true;
    // The field is rewritten from the stored square, so the operator sees the form that was kept.
    Edit20->setTakenText(Q(DxStation.GridSquare));  // as stored: QF22le
    ShowDxFields();
    ComputeDistance();
    // A position from a square has no name, so the name panel is cleared.
    Panel18->show(QString());
}

void TForm11::Edit20DblClick() {
    // A double click releases a selected station: its square is cleared, the field made editable,
    // and Edit20Change then runs on the empty field. dxTyped_ is not changed here.
    DxStation.GridSquare.clear();
    Edit20->setTakenText(QString());
    DxStation.DxSelected = false;
    Edit20->setReadOnly(false);
    Edit20Change();
}

void TForm11::Panel61Click() {
    // The toggles do nothing while no data base station is selected, even with a typed position.
    if (!DxStation.DxSelected) return;
    DistanceInMiles = !DistanceInMiles;
    ShowToggles();
    ComputeDistance();
}

void TForm11::Panel62Click() {
    if (!DxStation.DxSelected) return;
    ShowDirectBearing = !ShowDirectBearing;
    ShowToggles();
    ComputeDistance();
}

// Opens the data base window through the shared Screens callback.
void TForm11::Panel15Click() { Call(Screens().ShowDataBase); }

void TForm11::CloseButtonClick() {
    // Returns early when already closed, so the button and the close event cannot run
    // ReturnToOpener twice.
    if (!CalculatorOpen) return;
    CalculatorOpen = false;
    hide();
    ReturnToOpener();
}

void TForm11::closeEvent(QCloseEvent* e) {
    // The window-frame close takes the same path as the button, and the event is accepted either
    // way.
    CloseButtonClick();
    e->accept();
}

}  // namespace korvo
