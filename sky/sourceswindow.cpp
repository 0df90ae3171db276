// The "Tracking Sources" window (TForm9): every trackable object.
#include "sky/sourceswindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "core/catalogue.h"
#include "core/planetdisplay.h"
#include "core/planetfmt.h"
#include "core/sourcefigures.h"
#include "core/timebase.h"
#include "main/mainwindow.h"
#include "sky/updateplanet.h"
#include "sky/userpositionwindow.h"
#include "widgets/grid.h"
#include "widgets/screens.h"
#include "widgets/screenfit.h"
#include "widgets/palette.h"

namespace korvo {

namespace {

// The one window of the running program, set by the constructor and cleared by the destructor only
// if it still points at this window; SourcesWindow() returns it.
TForm9* theSources = nullptr;

const QColor MoneyGreen(192, 220, 192);
const QColor ButtonFace(212, 208, 200);
// The background of a row whose object has a negative elevation.
const QColor BelowHorizon(160, 160, 164);
const QColor Maroon(128, 0, 0);
// The grid has 29 rows: row 0 holds the headings, rows 1 to 19 the codes 1 to 19, row 20 this
// separator, and rows 21 to 28 the codes 100 to 107.
constexpr int SeparatorRow = 20;
constexpr int Columns = 8, Rows = 29;

QString Q(const std::string& s) { return QString::fromStdString(s); }

QString Fixed(ext v, int width) { return Q(FormatFixed(v, width, 2)); }

// Azimuths of the fixed rows: blanks in front of one- and two-digit values so
// that the figures line up in the centred cells.
QString AzimuthText(ext az) {
    // Values from 0 to 9.99 get two blanks and values above 9.99 up to 99.99 get one; negative
    // values and those of 100 or more get none.
    QString s = Fixed(az, 5);
    if (az >= 0 && az <= 9.99L) s.prepend(QStringLiteral("  "));
    else if (az > 9.99L && az <= 99.99L) s.prepend(QLatin1Char(' '));
    return s;
}

QString HhMmSs(const TClockState& c) {
    // Hour and minute are run together before the colon, so 9 h 5 min 7 s gives "0905:07", the
    // same layout as the panel's starting "0000:00".
    return QString::asprintf("%02u%02u:%02u", unsigned(c.Hour), unsigned(c.Minute), unsigned(c.Second));
}

}  // namespace

TForm9* SourcesWindow() { return theSources; }

TForm9::TForm9(QWidget* parent) : QWidget(parent, Qt::Window) {
    // Set before BuildUi so that SourcesWindow() already returns this window while it is being
    // built.
    theSources = this;
    setWindowTitle(QStringLiteral("Tracking Sources"));
    Timer1 = new QTimer(this);
    // Timer1 refreshes the whole table and Timer2 updates only the followed planet; both tick
    // every 100 ms, but FollowChosenObject and FormActivate keep at most one of them running.
    Timer1->setInterval(100);
    Timer2 = new QTimer(this);
    Timer2->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &TForm9::Timer1Timer);
    connect(Timer2, &QTimer::timeout, this, &TForm9::Timer2Timer);
    BuildUi();
    WriteHeadings();

    TScreens& s = Screens();
    // The other screens reach this window only through these callbacks, so opening it or stopping
    // its timers needs no pointer to it.
    s.ShowSources = [this] { Open(); };
    s.StopSourcesTimers = [this] {
        Timer1->stop();
        Timer2->stop();
    };
}

TForm9::~TForm9() {
    if (theSources == this) theSources = nullptr;
    TScreens& s = Screens();
    // Cleared so that no screen calls into a destroyed window.
    s.ShowSources = nullptr;
    s.StopSourcesTimers = nullptr;
}

void TForm9::BuildUi() {
    SetTint(this, MoneyGreen);

    ProfGrid1 = new GridView(this);
    Grid = ProfGrid1->gridModel();
    Grid->setSize(Columns, Rows);
    // One fixed column and one fixed row: the name column and the heading row stay in place.
    Grid->setFixed(1, 1);
    Grid->setSpreadsheetHeadings(false);
    Grid->setEditable(false);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(13);
    ProfGrid1->setFont(f);
    // Sizes set one by one: the frozen name column and heading row follow each change.
    ProfGrid1->horizontalHeader()->setMinimumSectionSize(20);
    ProfGrid1->verticalHeader()->setMinimumSectionSize(10);
    ApplySizes();
    int gridWidth = 0;
    for (int c = 0; c < Columns; ++c) gridWidth += ProfGrid1->columnWidth(c);
    ProfGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ProfGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    QPalette gp = ProfGrid1->palette();
    gp.setColor(QPalette::Base, Themed(MoneyGreen, QApplication::palette()));
    ProfGrid1->setPalette(gp);
    // Eighteen pixels for each of the 29 rows plus a small frame, so with the scroll bars off
    // every row stays visible.
    ProfGrid1->setMinimumSize(gridWidth + 6, Rows * 18 + 6);
    ProfGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ProfGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    Panel4 = new TPanel(QStringLiteral("UTC DATE"), this);
    Panel3 = new TPanel(QStringLiteral("0000:00"), this);
    for (TPanel* p : {Panel4, Panel3}) {
        // Room for the longest date, so the panels keep their width as the clock runs.
        p->setMinimumWidth(TextWide(p, QStringLiteral("Local ... Wed 30 September 2026 ... 2359:59")) + 2 * p->frameWidth() + 12);
        p->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        p->setIndent(6);
    }
    SpeedButton2 = new QPushButton(QStringLiteral("Decimal Hours selected"), this);
    SpeedButton2->setToolTip(QStringLiteral("Select Decimal or Deg/Min/Sec"));
    SpeedButton2->setMinimumWidth(TextWide(SpeedButton2, QStringLiteral("Decimal Hours selected")) + CharsWide(SpeedButton2, 4));
    Button1 = new QPushButton(this);
    Button1->setFixedSize(15, 15);
    Button1->setToolTip(QStringLiteral("Select Distance as kMs or AU"));
    CloseButton = new QPushButton(QStringLiteral("&Close"), this);

    auto* times = new QVBoxLayout;
    times->addWidget(Panel4);
    times->addWidget(Panel3);
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(times);
    bottom->addStretch(1);
    bottom->addWidget(Button1);
    bottom->addWidget(SpeedButton2);
    bottom->addWidget(CloseButton);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(ProfGrid1, 1);
    outer->addLayout(bottom);

    connect(ProfGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                // Only a move to a valid cell reports a row; a cleared selection is ignored.
                if (now.isValid()) ProfGrid1SelectCell(now.column(), now.row());
            });
    connect(ProfGrid1, &GridView::cellDoubleClicked, this, [this](int, int) { ProfGrid1DblClick(); });
    connect(SpeedButton2, &QPushButton::clicked, this, &TForm9::SpeedButton2Click);
    connect(Button1, &QPushButton::clicked, this, &TForm9::Button1Click);
    connect(CloseButton, &QPushButton::clicked, this, &TForm9::CloseButtonClick);
}

void TForm9::ApplySizes() {
    // The frozen name column and heading row are views of their own: their
    // headers' style minimum would keep them taller than the 18-pixel rows.
    for (QTableView* v : ProfGrid1->findChildren<QTableView*>()) v->verticalHeader()->setMinimumSectionSize(10);
    const int widths[Columns] = {100, 84, 84, 84, 90, 116, 84, 60};
    for (int c = 0; c < Columns; ++c) ProfGrid1->setColumnWidth(c, widths[c]);
    for (int r = 0; r < Rows; ++r) {
        // A real change each time, so that the frozen name column follows too.
        ProfGrid1->setRowHeight(r, 19);
        ProfGrid1->setRowHeight(r, 18);
    }
}

// Polishing the grid's font on showing resets the headers' section sizes.
void TForm9::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    ApplySizes();
}

int TForm9::RowOfSource(int32_t code) {
    // Codes map to rows as stated in the comment on SeparatorRow: code 103 gives 103 - 79 = 24.
    // Any other code gives -1.
    if (code >= 1 && code <= 19) return code;
    if (code >= 100 && code <= 107) return code - 79;
    return -1;
}

int32_t TForm9::SourceOfRow(int row) {
    if (row >= 1 && row <= 19) return row;
    // The separator row stands for the code 999 and row 0 for 0, so a caller can tell both apart
    // from real objects.
    if (row == SeparatorRow) return 999;
    if (row >= 21 && row <= 28) return row + 79;
    return 0;
}

void TForm9::WriteHeadings() {
    const char* heads[] = {"", "Azimuth", "Elevation", "R A", "Declination", "GHA", "", ""};
    for (int c = 0; c < Columns; ++c) {
        Grid->setCell(c, 0, QString::fromLatin1(heads[c]));
        Grid->setAlignment(c, 0, Qt::AlignCenter);
        Grid->setFontColor(c, 0, Qt::black);
        Grid->setBackgroundColor(c, SeparatorRow, ButtonFace);
        Grid->setCell(c, SeparatorRow, QString());
    }
    // Written on every call so that the heading follows the current distance unit.
    Grid->setCell(5, SeparatorRow, DistanceInKm ? QStringLiteral("Kms") : QStringLiteral("Dist AU"));
    Grid->setCell(6, SeparatorRow, QStringLiteral("Path Loss"));
    Grid->setCell(7, SeparatorRow, QStringLiteral("Phase"));
    for (int c = 5; c <= 7; ++c) {
        Grid->setAlignment(c, SeparatorRow, Qt::AlignCenter);
        Grid->setFontColor(c, SeparatorRow, Qt::black);
    }
    for (int r = 1; r < Rows; ++r)
        if (r != SeparatorRow) Grid->setCell(0, r, Q(TrackableName(SourceOfRow(r))));
}

void TForm9::Open() {
    DeriveUserPosition();  // the home data file holds only the six whole numbers
    // The spatial screen and the sky window's timer are stopped so that only this window's Timer1
    // drives the clock and the table.
    Call(Screens().CloseSpatial);
    SexagesimalDisplay = false;
    SpeedButton2->setText(QStringLiteral("Decimal Hours selected"));
    Call(Screens().StopSkyTimer);
    Timer1->start();
    show();
    raise();
    activateWindow();
    // Called directly: the timers and units are reset even if the window was already shown and
    // active.
    FormActivate();
}

void TForm9::FormActivate() {
    Call(Screens().SetMainTimer, false);
    Call(Screens().StopAutoTrackTimers);
    Timer1->start();
    Timer2->stop();
    // No planet counts as chosen, so the next Timer1 pass fills all eight planet rows again
    // instead of stopping after the first.
    PlanetChosen = false;
    SexagesimalDisplay = false;
    ShowUnitCaption();
    WriteHeadings();
}

void TForm9::ShowUnitCaption() {
    SpeedButton2->setText(SexagesimalDisplay ? QStringLiteral("Deg Min Secs  selected")
                                             : QStringLiteral("Decimal Hours selected"));
    QPalette p = SpeedButton2->palette();
    // Maroon marks the degrees, minutes and seconds display; black marks decimal values.
    p.setColor(QPalette::ButtonText, SexagesimalDisplay ? Maroon : QColor(Qt::black));
    SpeedButton2->setPalette(p);
}

void TForm9::WriteUtcPanel() {
    const TClockState& c = ClockState;
    Panel4->show(QStringLiteral("UTC ... ") + Q(LongDateText(c.Year, c.Month, c.Day)) + QStringLiteral(" ... ") +
                 HhMmSs(c));
}

void TForm9::GreyRow(int row, int lastCol, bool below) {
    // A row that rises again gets its normal colour back.
    for (int c = 0; c <= lastCol; ++c) Grid->setBackgroundColor(c, row, below ? BelowHorizon : QColor());
}

void TForm9::WriteSourceRow(int row, const TSourceFigures& f) {
    // With MountType 2 the first two columns show GHA and declination in place of azimuth and
    // elevation.
    const bool polar = HomeStation.MountType == 2;
    const bool sex = SexagesimalDisplay;
    Grid->setCell(1, row, AzimuthText(polar ? f.GhaDeg : f.AzimuthDeg));
    Grid->setCell(2, row, Fixed(polar ? f.DecDeg : f.ElevationDeg, 5));
    Grid->setCell(3, row, sex ? Q(SexagesimalText(f.RaHours)) : Fixed(f.RaHours, 5));
    // A blank or a minus is written in front of the sexagesimal declination, so the sign of the
    // value always shows.
    Grid->setCell(4, row, sex ? Q((f.DecDeg < 0 ? "-" : " ") + SexagesimalText(f.DecDeg)) : Fixed(f.DecDeg, 5));
    Grid->setCell(5, row, sex ? Q(SexagesimalText(f.GhaDeg)) : Fixed(f.GhaDeg, 5));
    for (int c = 1; c <= 5; ++c) Grid->setAlignment(c, row, Qt::AlignCenter);
    GreyRow(row, 5, f.ElevationDeg < 0);
}

void TForm9::WritePlanetRow(int row, const TSourceFigures& f) {
    const TPlanetPosition& p = f.PlanetFigures;
    const bool sex = SexagesimalDisplay;
    Grid->setCell(3, row, Q(PlanetRaText(p.RaHours, sex)));
    Grid->setCell(4, row, Q(PlanetDecText(p.DecDeg, sex)));
    Grid->setCell(5, row, Q(DistanceValueText(p, DistanceInKm)));
    Grid->setCell(6, row, Q(PathLossValueText(p.PathLoss)));
    Grid->setCell(7, row, Q(PhaseText(p.Phase)));
    // With MountType 2 and a planet chosen, azimuth and elevation are left as they were; otherwise
    // they are written with width 4, unlike the width 5 of the fixed rows.
    if (!(HomeStation.MountType == 2 && PlanetChosen)) {
        Grid->setCell(2, row, Fixed(f.ElevationDeg, 4));
        Grid->setCell(1, row, Fixed(f.AzimuthDeg, 4));
    }
    for (int c = 1; c <= 7; ++c) Grid->setAlignment(c, row, Qt::AlignCenter);
    // Planet rows grey all seven value columns; fixed rows grey only up to column 5.
    GreyRow(row, 7, f.ElevationDeg < 0);
}

void TForm9::Timer1Timer() {
    // The cycle runs through every object; the followed one stays current.
    const int32_t current = SourceIndex;
    ReadClockUtc();
    WriteUtcPanel();
    const TClockState& c = ClockState;
    Panel3->show(QStringLiteral("Local ... ") + Q(c.LocalHourText + c.LocalMinuteText + ":" + c.LocalSecondText));
    TSourceFigures f;
    // A code whose figures cannot be computed leaves its row as it was.
    for (int32_t code = 1; code <= 19; ++code) {
        GridRow = code;
        if (ComputeSourceFigures(code, f)) WriteSourceRow(code, f);
    }
    for (int32_t code = 100; code <= 107; ++code) {
        GridRow = code - 79;
        // Unless the clock is frozen, it is read again before each planet, so every planet row is
        // computed with a fresh time and the panels show that time.
        if (ClockFrozen != 1) {
            ReadClockUtc();
            WriteUtcPanel();
            // The "0" in front keeps std::stoi from throwing on an empty text; an empty year or
            // day reads as 0.
            const int32_t ly = std::stoi("0" + c.LocalYearText), ld = std::stoi("0" + c.LocalDayText);
            Panel3->show(QStringLiteral("Local ... ") + Q(LongDateText(ly, c.LocalMonth, ld)) +
                         QStringLiteral(" ... ") + Q(c.LocalHourText + c.LocalMinuteText + ":" + c.LocalSecondText));
        }
        if (ComputeSourceFigures(code, f)) WritePlanetRow(GridRow, f);
        // Once a planet is followed, the loop ends after the first planet code, 100.
        if (PlanetChosen) break;
    }
    GridRow = 21;
    // SourceIndex is set back to the value saved at entry, so the loop over all codes leaves the
    // followed object as it was.
    SourceIndex = current;
    // The shared position follows the current object again for the rotator step.
    if (ComputeSourceFigures(current, f) && f.Planet) PlanetAimToPathFigures();
    // Each pass of the table ends with a step of the auto track drive, so the antenna is stepped
    // at the table's rate.
    Call(Screens().AutoTrackDriveStep);
}

void TForm9::Timer2Timer() { UpdatePlanet(); }

void TForm9::ShowPlanet() {
    const TClockState& c = ClockState;
    // The clock panels are rewritten only when UpdatePlanet has reported that it wrote the clock.
    if (PlanetTexts.ClockWritten) {
        WriteUtcPanel();
        Panel3->show(QStringLiteral("Local ... ") + Q(c.LocalHourText + c.LocalMinuteText + ":" + c.LocalSecondText));
    }
    const int row = RowOfSource(SourceIndex);
    // Only planet rows are updated here; a fixed object and an unknown code, whose row is -1, fall
    // below 21 and are skipped.
    if (row < 21) return;
    const TPlanetPosition& p = PlanetPos;
    Grid->setCell(5, row, Q(DistanceValueText(p, DistanceInKm)));
    Grid->setCell(6, row, Q(PathLossValueText(p.PathLoss)));
    Grid->setCell(7, row, Q(PhaseText(p.Phase)));
}

void TForm9::ProfGrid1SelectCell(int, int row) {
    // The separator row stands for no object: choosing it would leave nothing to follow.
    const int32_t code = SourceOfRow(row);
    if (code == 0 || code == 999) {
        // The separator or heading keeps the followed object as the pending choice, so a double
        // click on it changes nothing.
        PendingSourceIndex = SourceIndex;
        return;
    }
    // A single click only marks the row: the followed object (and with it a
    // tracking antenna) changes on a double click. The user row opens its
    // input, which changes nothing followed either.
    PendingSourceIndex = code;
    if (code == UserPositionCode) Call(Screens().ShowUserRaDec);
}

void TForm9::FollowPlanet() {
    Timer1->stop();
    Timer2->start();
    PlanetChosen = true;
}

void TForm9::ProfGrid1DblClick() {
    const int32_t code = PendingSourceIndex;
    // The name and grid row change only for a real object different from the followed one.
    if (code != SourceIndex && code != 0 && code != 999) {
        SourceName = TrackableName(code);
        GridRow = RowOfSource(code);
    }
    SourceIndex = code;
    // The auto track window aims from what UpdatePlanet computes, so a planet
    // keeps Timer2 whichever screen takes over.
    FollowChosenObject();
    ReturnToOpener();
    // Hiding does not go through closeEvent, so the follow and return steps above are not
    // repeated.
    hide();  // the choice above is the whole of the closing
}

void TForm9::SpeedButton2Click() {
    SexagesimalDisplay = !SexagesimalDisplay;
    ShowUnitCaption();
}

void TForm9::Button1Click() {
    DistanceInKm = !DistanceInKm;
    // Only the distance heading is rewritten; the values change on the next pass that writes them.
    Grid->setCell(5, SeparatorRow, DistanceInKm ? QStringLiteral("Kms") : QStringLiteral("Dist (AU)"));
    Grid->setAlignment(5, SeparatorRow, Qt::AlignCenter);
    Grid->setFontColor(5, SeparatorRow, Qt::black);
}

void TForm9::FollowChosenObject() {
    // Codes 100 to 107 are planets: Timer2 takes over from Timer1. Any other object stops both
    // timers.
    if (SourceIndex >= 100 && SourceIndex <= 107) {
        FollowPlanet();
    } else {
        Timer1->stop();
        Timer2->stop();
        PlanetChosen = false;
    }
}

void TForm9::FormClose() {
    FollowChosenObject();
    ReturnToOpener();
}

void TForm9::CloseButtonClick() { close(); }

void TForm9::closeEvent(QCloseEvent* e) {
    // Closing by the title bar, by Escape or by the Close button always commits the follow state
    // before the window goes.
    FormClose();
    e->accept();
}

void TForm9::keyPressEvent(QKeyEvent* e) {
    // Escape closes the window through the same path as the Close button; every other key goes to
    // the base class.
    if (e->key() == Qt::Key_Escape) {
        CloseButtonClick();
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

}  // namespace korvo
