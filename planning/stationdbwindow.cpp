// The "KORVO Data Base" window (TForm5): the DX station table.
#include "planning/stationdbwindow.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "core/stationfile.h"
#include "core/updatenow.h"
#include "planning/stationdb.h"
#include "widgets/screens.h"
#include "widgets/screenfit.h"

namespace korvo {

namespace {

// The colour text goes into the style sheet as it stands, so it must be a style sheet colour such
// as "#00ffff". A pressed button gets an inset border.
QPushButton* PanelButton(QWidget* parent, const QString& name, const QString& caption, const char* colour) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setFlat(true);
    b->setAutoFillBackground(true);
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: black; border: 1px solid #404040; "
                                    "padding: 4px 2px; } QPushButton:pressed { border-style: inset; }")
                         .arg(QLatin1String(colour)));
    return b;
}

}  // namespace

// The window is frameless, so Esc and the hidden Close button are its exits. A null `stations`
// gives the grid a StationModel owned by this window. Otherwise the caller's model is shared and
// not owned here.
TForm5::TForm5(QWidget* parent, const QString& dataFolder, StationModel* stations)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), DataFolder(dataFolder) {
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("KORVO Data Base"));
    // A narrow window of the table, sized by its font; it scrolls on a small screen.
    resize(CharsWide(this, 50), LineHigh(this, 34));

    Strip = new QWidget(this);
    Strip->setObjectName(QStringLiteral("Strip"));
    Strip->setAutoFillBackground(true);
    Strip->setStyleSheet(QStringLiteral("#Strip { background: #008000; }"));
    DXSelect = PanelButton(Strip, QStringLiteral("DXSelect"), QStringLiteral("Make DX selection"), "#00ffff");
    Panel1 = PanelButton(Strip, QStringLiteral("Panel1"), QStringLiteral("Save changes"), "#00c000");
    HOMESelect = PanelButton(Strip, QStringLiteral("HOMESelect"), QStringLiteral("Make HOME selection"), "#a6caf0");
    DXSelect->setToolTip(QStringLiteral("Select from Data Base"));
    Panel1->setToolTip(QStringLiteral("Save Data Base changes"));
    Button2 = new QPushButton(QStringLiteral("Import *.ins"), Strip);
    Button1 = new QPushButton(QStringLiteral("Import *.xls"), Strip);
    BitBtn1 = new QPushButton(QStringLiteral("&Close"), Strip);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1->setObjectName(QStringLiteral("Button1"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // These three are made, wired and laid out but hidden, so only a direct call of their handlers
    // runs them.
    Button2->hide();
    Button1->hide();
    BitBtn1->hide();

    auto* strip = new QHBoxLayout(Strip);
    strip->setContentsMargins(4, 4, 4, 4);
    strip->setSpacing(4);
    strip->addWidget(DXSelect);
    strip->addWidget(Panel1);
    strip->addWidget(HOMESelect);
    strip->addWidget(Button2);
    strip->addWidget(Button1);
    strip->addWidget(BitBtn1);

    PG1 = new GridView(this);
    PG1->setObjectName(QStringLiteral("PG1"));
    // The upcast gives the conditional one type, since the two branches are different pointer
    // types.
    PG1->setGridModel(stations ? static_cast<GridModel*>(stations) : new StationModel(this));
    SetupStationGrid(*PG1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Strip);
    layout->addWidget(PG1, 1);

    connect(DXSelect, &QPushButton::clicked, this, &TForm5::DXSelectClick);
    connect(HOMESelect, &QPushButton::clicked, this, &TForm5::HOMESelectClick);
    connect(Panel1, &QPushButton::clicked, this, &TForm5::Panel1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm5::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &TForm5::Button1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm5::BitBtn1Click);
    connect(PG1, &GridView::cellClicked, this, [this](int, int) { PG1Click(); });
    connect(PG1, &GridView::cellDoubleClicked, this, &TForm5::PG1DblClick);

    // The two defaults may be replaced by the application. The DataBaseSelect hook lets other
    // windows make a DX selection through this window.
    ShowDistanceCalc = [] { Call(Screens().RefreshDistanceCalculator); };
    RunUpdateNow = [] { UpdateNow(); };
    Screens().DataBaseSelect = [this](int row) { DXSelectRow(row); };

    FormCreate();
}

// Clears the hook set in the constructor, so Screens() no longer calls into a deleted window.
TForm5::~TForm5() { Screens().DataBaseSelect = nullptr; }

// An empty DataFolder means the working folder at the time of the call. DataFolder "/data" gives
// "/data/ZELPHAR.ini".
QString TForm5::dataPath(const QString& name) const {
    return QDir(DataFolder.isEmpty() ? QDir::currentPath() : DataFolder).filePath(name);
}

void TForm5::FormCreate() {
    auto* stations = qobject_cast<StationModel*>(PG1->gridModel());
    // A model that already ran a load, found or not, is kept as it is. Opening this window
    // therefore never replaces the main window's edits. A missing file leaves the grid as it was,
    // with no message.
    if (!stations || !stations->loadAttempted) LoadStationGrid(dataPath(QStringLiteral("ZELPHAR.ini")), *PG1);
    // The row count is set after the load, whatever number of rows the file held.
    PG1->gridModel()->setRowCount(StationRows);
    PG1->setCurrentCell(0, 1);
    move(655, 158);
}

// The calculator, when open, gets the new station but stays where it is:
// raising it would take the keyboard from whatever the operator types into.
void TForm5::afterSelection() {
    // The window hides after each selection. Then either the open calculator is refreshed or one
    // UpdateNow runs, never both.
    hide();
    if (DistanceCalcOpen && DistanceCalcOpen()) {
        if (ShowDistanceCalc) ShowDistanceCalc();
    } else if (RunUpdateNow) {
        RunUpdateNow();
    }
}

void TForm5::DXSelectClick() { DXSelectRow(-1); }

void TForm5::DXSelectRow(int row) {
    // A title row is refused here silently. Only SelectDxFromGrid would say so in a message. With
    // one fixed row, row 0 stops here, and -1 passes on to mean the current row.
    if (row >= 0 && row < PG1->gridModel()->fixedRows()) return;  // the title row is no station
    if (!SelectDxFromGrid(*PG1, row)) return;
    // Only the DX selection recomputes the distance figures, before the window hides.
    if (ComputeDistance) ComputeDistance();
    afterSelection();
}

void TForm5::HOMESelectClick() {
    if (!SelectHomeFromGrid(*PG1)) return;
    afterSelection();
}

// The model is shared, so this one save writes the edits of both grids.
void TForm5::Panel1Click() { SaveStationGrid(dataPath(QStringLiteral("ZELPHAR.ini")), *PG1); }

// Both imports replace the whole table: over unsaved changes they ask first,
// and Ctrl+Z brings the table back.
void TForm5::Button2Click() {
    const QString path = dataPath(QStringLiteral("ZELPHAR.ini"));
    // Without the file nothing happens, so the operator is not asked to give up edits for a file
    // that is not there.
    if (!QFileInfo::exists(path) || !ConfirmReplacingEdits(*PG1, "the stations of ZELPHAR.ini")) return;
    // The import is undoable, so Ctrl+Z brings back the previous table. The cursor moves only when
    // the table was replaced.
    if (LoadStationGrid(path, *PG1, true)) PG1->setCurrentCell(0, 1);
}

void TForm5::Button1Click() {
    if (!ConfirmReplacingEdits(*PG1, "the stations of a workbook")) return;
    // The dialog opens in the same folder that dataPath uses, with DXList.xls preselected.
    const QString folder = DataFolder.isEmpty() ? QDir::currentPath() : DataFolder;
    if (ImportWorkbookWithDialog(this, folder, QStringLiteral("DXList.xls"), *PG1)) PG1->setCurrentCell(0, 1);
}

void TForm5::BitBtn1Click() { close(); }

void TForm5::PG1Click() {
    // A single click only refreshes an open calculator. Selecting a station needs the button or a
    // double click.
    if (DistanceCalcOpen && DistanceCalcOpen() && ShowDistanceCalc) ShowDistanceCalc();
}

// The row double-clicked, whatever cell was current before.
void TForm5::PG1DblClick(int, int row) { DXSelectRow(row); }

void TForm5::keyPressEvent(QKeyEvent* event) {
    // Without a title bar, Esc is the way out.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace korvo
