// The "Planner" window (TForm12): its controls and the engine's table.
#include "planning/plannerwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "core/gridcell.h"
#include "core/homedata.h"
#include "core/homesave.h"
#include "core/services.h"
#include "core/stationfile.h"
#include "core/timebase.h"
#include "planning/panels.h"
#include "planning/plantablemodel.h"
#include "widgets/gridprint.h"
#include "widgets/screens.h"

namespace korvo {

namespace {

// The panel colours, turned once from the catalogue's RGB triples into QColor values by ToQColor.
const QColor MoneyGreen = ToQColor(RgbMoneyGreen);
const QColor SkyBlue = ToQColor(RgbSkyBlue);
const QColor Aqua = ToQColor(RgbAqua);

// Converts an engine text to a QString; every station and limit text shown by this window passes
// through here.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// A bold caption: QFont is a value, so the label's font is copied, made bold and set back.
QLabel* Caption(QWidget* parent, const QString& text) {
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// One limit of the limits panel: caption, value and its two arrows.
void LimitRow(QGridLayout* grid, int row, QLabel* caption, TextPanel* value, QToolButton* up, QToolButton* down) {
    // Each limit takes one grid row: caption in column 0, value in column 1 and the two arrows
    // stacked without spacing in column 2.
    grid->addWidget(caption, row, 0);
    grid->addWidget(value, row, 1);
    auto* arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    arrows->addWidget(up);
    arrows->addWidget(down);
    grid->addLayout(arrows, row, 2);
}

}  // namespace

// BuildUi runs first because the lines below use the date pickers and the timer that it creates
// and connects.
TForm12::TForm12(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Form12"));
    setWindowTitle(QStringLiteral("Planner"));
    BuildUi();

    // The default print dialog runs modally and reports true only when the operator accepts;
    // BitBtn2Click prints nothing otherwise.
    PrintDialog = [](QPrinter& printer, QWidget* parent) {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    };

    // The pickers start at today's date; later openings keep the operator's
    // dates while a DX station is selected.
    const ClockReading now = Clock().Now();
    // These setDate calls fire dateChanged, which is already connected, so DateCheck runs; both
    // dates are today, so the check passes and Label6 stays hidden.
    DateTimePicker1->setDate(QDate(now.Year, now.Month, now.Day));
    DateTimePicker2->setDate(QDate(now.Year, now.Month, now.Day));

    // Screens().ShowDataBase is looked up at each click, not now, so a hook set after this window
    // was built is still reached.
    ShowDataBase = [] { Call(Screens().ShowDataBase); };

    // PollWork looks at the worker every 50 ms, about twenty times a second, without blocking the
    // window.
    poll_.setInterval(50);
    connect(&poll_, &QTimer::timeout, this, &TForm12::PollWork);

    // The hook other windows use to open the planner; the destructor clears it so that no call
    // reaches a destroyed window.
    Screens().ShowPlanner = [this] {
        // Nothing else computes while the planner is open.
        Call(Screens().SetMainTimer, false);
        Call(Screens().StopAutoTrackTimers);
        // Showing the window runs showEvent, which calls FormActivate to fill the panels and
        // titles.
        show();
        raise();
        activateWindow();
    };
}

// StopWork cancels and joins a running worker; a std::thread still joinable when destroyed would
// end the program with std::terminate.
TForm12::~TForm12() {
    StopWork();
    Screens().ShowPlanner = nullptr;
}

void TForm12::BuildUi() {
    // ---- the two station panels
    QFrame* panel2 = ColourFrame(this, QStringLiteral("Panel2"), SkyBlue);
    // Panel4 gets the home call sign and location, Panel3 its position (see ShowStations).
    Panel4 = new TextPanel(panel2);
    Panel3 = new TextPanel(panel2);
    auto* home = new QGridLayout(panel2);
    // The caption spans both rows of column 0; column 1 takes all spare width.
    home->addWidget(Caption(panel2, QStringLiteral("Home  QTH")), 0, 0, 2, 1);
    home->addWidget(Panel4, 0, 1);
    home->addWidget(Panel3, 1, 1);
    home->setColumnStretch(1, 1);

    QFrame* panel5 = ColourFrame(this, QStringLiteral("Panel5"), Aqua);
    Panel7 = new TextPanel(panel5);
    Panel6 = new TextPanel(panel5);
    // Both DX buttons are white panels; SetWorking disables them while a listing or a print runs
    // so the station cannot change under it.
    ClearDataBase = PanelButton(panel5, QStringLiteral("ClearDataBase"), QStringLiteral("Clear Data Base"), Qt::white);
    ClearDataBase->setToolTip(QStringLiteral("Clear Dx Data"));
    DxSelect = PanelButton(panel5, QStringLiteral("DxSelect"), QStringLiteral("Select Dx"), Qt::white);
    DxSelect->setToolTip(QStringLiteral("Select a DX Station"));
    auto* dx = new QGridLayout(panel5);
    dx->addWidget(Caption(panel5, QStringLiteral("Dx  QTH")), 0, 0, 2, 1);
    dx->addWidget(Panel7, 0, 1);
    dx->addWidget(Panel6, 1, 1);
    dx->addWidget(DxSelect, 0, 2);
    dx->addWidget(ClearDataBase, 1, 2);
    dx->setColumnStretch(1, 1);

    // ---- the table and the close button under it
    ProfGrid1 = new QTableView(this);
    ProfGrid1->setObjectName(QStringLiteral("ProfGrid1"));
    // The model is a child of the window and is destroyed with it; the view only shows it.
    model_ = new PlanTableModel(this);
    ProfGrid1->setModel(model_);
    // Row 0 holds the titles; the header shows it and stays in view.
    auto hideTitleRow = [this] { ProfGrid1->setRowHidden(0, true); };
    connect(model_, &QAbstractItemModel::modelReset, this, hideTitleRow);
    ProfGrid1->verticalHeader()->hide();
    ProfGrid1->horizontalHeader()->setHighlightSections(false);
    // Fixed sections keep the widths set below; the operator cannot drag them.
    ProfGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ProfGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ProfGrid1->setWordWrap(false);
    ProfGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ProfGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Each row is the font's height plus 4 pixels.
    ProfGrid1->verticalHeader()->setDefaultSectionSize(ProfGrid1->fontMetrics().height() + 4);
    // The column widths are for a font of about 6 pixels a digit; a larger
    // screen font widens them alike so that no title or figure is cut.
    const double scale = std::max(1.0, ProfGrid1->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) / 40.0);
    int tableWidth = 0;
    for (int c = 0; c < PlannerColumns; ++c) {
        // Rounds to the nearest pixel: a width of 60 at scale 1.4 gives 84 + 0.5, stored as 84.
        const int w = static_cast<int>(PlannerColumnWidths[c] * scale + 0.5);
        ProfGrid1->setColumnWidth(c, w);
        tableWidth += w;
    }
    // The table is exactly as wide as its columns plus the always-shown vertical scroll bar and
    // both frame edges, so the horizontal scroll bar is never needed.
    ProfGrid1->setFixedWidth(tableWidth + ProfGrid1->verticalScrollBar()->sizeHint().width() + 2 * ProfGrid1->frameWidth());
    BitBtn1 = new QPushButton(QStringLiteral("&Close"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // Long work: its progress and a way to stop it, beside the close button.
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    // Progress and CancelWork stay hidden until ShowProgress; SetWorking(false) hides them again.
    Progress->hide();
    CancelWork = new QPushButton(QStringLiteral("Cancel"), this);
    CancelWork->setObjectName(QStringLiteral("CancelWork"));
    CancelWork->hide();

    // ---- the date panel
    QFrame* panel8 = ColourFrame(this, QStringLiteral("Panel8"), MoneyGreen);
    DateTimePicker1 = new QDateEdit(panel8);
    DateTimePicker2 = new QDateEdit(panel8);
    // Both pickers share the day/month/year display, a calendar popup and the range 1901 to 2099.
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker2}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        d->setDateRange(QDate(1901, 1, 1), QDate(2099, 12, 31));
    }
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    // Clicking this label shows the date information text (Label5Click).
    Label5 = new ClickLabel(QStringLiteral("U.T.C .  (Click here for date  info)"), panel8);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setCursor(Qt::PointingHandCursor);
    // Label6 is the yellow error label; ShowErrorLabel positions and shows it, DateCheck and
    // ShowStatus hide it.
    Label6 = new QLabel(QString::fromLatin1(StartAfterEndText), panel8);
    Label6->setObjectName(QStringLiteral("Label6"));
    // Without autoFillBackground the yellow Window colour of the palette would not be painted.
    Label6->setAutoFillBackground(true);
    {
        QPalette p = Label6->palette();
        p.setColor(QPalette::Window, Qt::yellow);
        p.setColor(QPalette::WindowText, Qt::black);
        Label6->setPalette(p);
    }
    Label6->setAlignment(Qt::AlignCenter);
    Label6->setWordWrap(true);
    Label6->hide();
    Label7 = new QLabel(QStringLiteral("Click on arrow for calendar"), panel8);
    auto* dates = new QGridLayout(panel8);
    dates->addWidget(Label5, 0, 0, 1, 2);
    dates->addWidget(new QLabel(QStringLiteral("Start Date"), panel8), 1, 0);
    dates->addWidget(DateTimePicker1, 1, 1);
    dates->addWidget(new QLabel(QStringLiteral("End Date"), panel8), 2, 0);
    dates->addWidget(DateTimePicker2, 2, 1);
    dates->addWidget(Label7, 3, 0, 1, 2);
    // Label6 lies over the panel in front of Label7, outside the layout, so
    // that showing it moves no button under the operator's mouse.

    // ---- the limits panel
    QFrame* panel12 = ColourFrame(this, QStringLiteral("Panel12"), MoneyGreen);
    // Each limit value is a white sunken panel of fixed width 48, so the layout does not shift as
    // its text changes.
    auto makeValue = [&](const char* name) {
        auto* v = new TextPanel(panel12);
        v->setObjectName(QLatin1String(name));
        v->setColours(Qt::white);
        v->setFixedWidth(48);
        return v;
    };
    Panel31 = makeValue("Panel31");
    Panel15 = makeValue("Panel15");
    Panel33 = makeValue("Panel33");
    Panel10 = makeValue("Panel10");
    HM_El_Up = ArrowButton(panel12, QStringLiteral("HM_El_Up"), Qt::UpArrow);
    HM_El_Dn = ArrowButton(panel12, QStringLiteral("HM_El_Dn"), Qt::DownArrow);
    Dx_El_Up = ArrowButton(panel12, QStringLiteral("Dx_El_Up"), Qt::UpArrow);
    Dx_El_Dn = ArrowButton(panel12, QStringLiteral("Dx_El_Dn"), Qt::DownArrow);
    Spatial_Up = ArrowButton(panel12, QStringLiteral("Spatial_Up"), Qt::UpArrow);
    Spatial_Dn = ArrowButton(panel12, QStringLiteral("Spatial_Dn"), Qt::DownArrow);
    DT_Up = ArrowButton(panel12, QStringLiteral("DT_Up"), Qt::UpArrow);
    DT_Down = ArrowButton(panel12, QStringLiteral("DT_Down"), Qt::DownArrow);
    auto* spatialCaption = new QLabel(QStringLiteral("   Min Spatial"), panel12);
    spatialCaption->setToolTip(QStringLiteral("Maximum Spatial Offset"));
    BitBtn4 = new QPushButton(QStringLiteral("Moon ... Rise/Set"), panel12);
    BitBtn5 = new QPushButton(QStringLiteral("Sun ... Rise/Set"), panel12);
    Calculate = new QPushButton(QStringLiteral("Calculate"), panel12);
    SaveData = new QPushButton(QStringLiteral("Save as Home Data"), panel12);
    BitBtn2 = new QPushButton(QStringLiteral("Print"), panel12);
    BitBtn3 = new QPushButton(QStringLiteral("&Close"), panel12);
    SortDgrd = new QPushButton(QStringLiteral("Sort by Dgrd"), panel12);
    SortDgrd->setObjectName(QStringLiteral("SortDgrd"));
    // Its checked state is read both when clicked and when a finished planner listing is shown.
    SortDgrd->setCheckable(true);
    SortDgrd->setToolTip(QStringLiteral("Each day's rows ordered by degradation, best first"));
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    BitBtn5->setObjectName(QStringLiteral("BitBtn5"));
    Calculate->setObjectName(QStringLiteral("Calculate"));
    SaveData->setObjectName(QStringLiteral("SaveData"));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    auto* limits = new QGridLayout(panel12);
    // Rows: title, three limits, the moon and sun buttons, the increment, then Calculate, Save,
    // Print, Close and Sort.
    limits->addWidget(Caption(panel12, QStringLiteral("Home Station Limits")), 0, 0, 1, 3, Qt::AlignCenter);
    LimitRow(limits, 1, new QLabel(QStringLiteral("  Min  Home Elevation"), panel12), Panel31, HM_El_Up, HM_El_Dn);
    LimitRow(limits, 2, new QLabel(QStringLiteral("  Min  Dx  Elevation"), panel12), Panel15, Dx_El_Up, Dx_El_Dn);
    LimitRow(limits, 3, spatialCaption, Panel33, Spatial_Up, Spatial_Dn);
    limits->addWidget(BitBtn4, 4, 0, 1, 3);
    limits->addWidget(BitBtn5, 5, 0, 1, 3);
    LimitRow(limits, 6, new QLabel(QStringLiteral("Calculation Increment  mins"), panel12), Panel10, DT_Up, DT_Down);
    limits->addWidget(Calculate, 7, 0, 1, 3);
    limits->addWidget(SaveData, 8, 0, 1, 3);
    limits->addWidget(BitBtn2, 9, 0, 1, 3);
    limits->addWidget(BitBtn3, 10, 0, 1, 3);
    limits->addWidget(SortDgrd, 11, 0, 1, 3);
    // Calculate is the default button, so Enter in the window starts a planner listing.
    Calculate->setDefault(true);

    // ---- the window
    auto* top = new QHBoxLayout;
    top->addWidget(panel2, 1);
    top->addWidget(panel5, 1);
    auto* left = new QVBoxLayout;
    left->addWidget(ProfGrid1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(BitBtn1, 0, Qt::AlignLeft);
    bottom->addWidget(Progress, 1);
    bottom->addWidget(CancelWork);
    left->addLayout(bottom);
    auto* right = new QVBoxLayout;
    right->addWidget(panel8);
    right->addWidget(panel12);
    right->addStretch(1);
    auto* middle = new QHBoxLayout;
    middle->addLayout(left);
    middle->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    // The window opens wide enough for the table plus 380 pixels for the right-hand panels.
    resize(tableWidth + 380, 700);

    // Each change of either date rechecks the order of the two dates at once.
    connect(DateTimePicker1, &QDateEdit::dateChanged, this, [this] { DateTimePicker1Change(); });
    connect(DateTimePicker2, &QDateEdit::dateChanged, this, [this] { DateTimePicker2Change(); });
    connect(Label5, &ClickLabel::clicked, this, &TForm12::Label5Click);
    connect(Calculate, &QPushButton::clicked, this, &TForm12::Calculate1Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TForm12::BitBtn41Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TForm12::BitBtn51Click);
    connect(DxSelect, &QPushButton::clicked, this, &TForm12::DxSelectClick);
    connect(ClearDataBase, &QPushButton::clicked, this, &TForm12::ClearDataBaseClick);
    connect(HM_El_Up, &QToolButton::clicked, this, &TForm12::HM_El_UpClick);
    connect(HM_El_Dn, &QToolButton::clicked, this, &TForm12::HM_El_DnClick);
    connect(Dx_El_Up, &QToolButton::clicked, this, &TForm12::Dx_El_UpClick);
    connect(Dx_El_Dn, &QToolButton::clicked, this, &TForm12::Dx_El_DnClick);
    connect(Spatial_Up, &QToolButton::clicked, this, &TForm12::Spatial_UpClick);
    connect(Spatial_Dn, &QToolButton::clicked, this, &TForm12::Spatial_DnClick);
    connect(DT_Up, &QToolButton::clicked, this, &TForm12::DT_Up1Click);
    connect(DT_Down, &QToolButton::clicked, this, &TForm12::DT_Down1Click);
    connect(SaveData, &QPushButton::clicked, this, &TForm12::SaveDataClick);
    connect(BitBtn2, &QPushButton::clicked, this, &TForm12::BitBtn2Click);
    // Both close buttons and the close box (closeEvent) end in CloseClick.
    connect(BitBtn3, &QPushButton::clicked, this, &TForm12::CloseClick);
    connect(SortDgrd, &QPushButton::clicked, this, &TForm12::SortDgrdClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm12::CloseClick);
    connect(CancelWork, &QPushButton::clicked, this, &TForm12::CancelWorkClick);
    // The model may not be reset before the first showing, so row 0 is hidden here once directly.
    hideTitleRow();
}

// ---- dates

TCalendarDate TForm12::StartDate() const {
    // The picker's date is copied field by field into the engine's calendar date.
    const QDate d = DateTimePicker1->date();
    return {d.year(), d.month(), d.day()};
}

TCalendarDate TForm12::EndDate() const {
    const QDate d = DateTimePicker2->date();
    return {d.year(), d.month(), d.day()};
}

// Day numbers let DateCheck compare the two dates as plain numbers.
ext TForm12::PlanStartDay() const {
    const TCalendarDate d = StartDate();
    return DayNumber(d.Year, d.Month, d.Day);
}

ext TForm12::PlanEndDay() const {
    const TCalendarDate d = EndDate();
    return DayNumber(d.Year, d.Month, d.Day);
}

void TForm12::ShowErrorLabel(const QString& text) {
    Label6->setText(text);
    // Over Label7 and as much of the panel above it as the text needs.
    QWidget* panel = Label6->parentWidget();
    // Example: a panel 200 pixels wide gives a label 192 wide; its height is the larger of
    // Label7's height and the height the text needs at 192 pixels.
    const int width = panel->width() - 8;
    const int height = std::max(Label7->height(), Label6->heightForWidth(width));
    // The label's bottom is Label7's bottom, held at least 4 pixels above the panel's lower edge;
    // a taller text grows upward over the pickers, its top kept at 0 or below.
    const int bottom = std::min(Label7->geometry().bottom(), panel->height() - 4);
    Label6->setGeometry(4, std::max(0, bottom - height + 1), width, height);
    Label6->show();
    // Raising puts Label6 above Label7 and the other controls it covers.
    Label6->raise();
}

bool TForm12::DateCheck() {
    // Equal dates pass, giving a one-day range; only an end day before the start day is refused.
    if (PlanEndDay() < PlanStartDay()) {
        ShowErrorLabel(QString::fromLatin1(StartAfterEndText));
        return false;
    }
    Label6->hide();
    return true;
}

void TForm12::DateTimePicker1Change() { DateCheck(); }
void TForm12::DateTimePicker2Change() { DateCheck(); }

// ---- activation

void TForm12::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // closing_ is reset so that CloseClick works again after this opening.
    closing_ = false;
    FormActivate();
}

// Coming back from the data base window with a new DX station redoes the
// activation (new titles and panels); other returns (a message box, the print
// dialog) keep the table.
bool TForm12::event(QEvent* e) {
    // Only a window activation while the data base window has flagged a new DX station and this
    // window is shown redoes the activation.
    if (e->type() == QEvent::WindowActivate && DxHandOver.NewDxForPlanner && isVisible()) {
        // The running listing has the shared records; the new station's
        // titles follow when it is done.
        if (Busy()) activatePending_ = true;
        else FormActivate();
    }
    // Every event still reaches QWidget, including the activation handled above.
    return QWidget::event(e);
}

void TForm12::FormActivate() {
    // The flag is cleared first so that later activations keep the table.
    DxHandOver.NewDxForPlanner = false;
    // The window is placed at the screen's top-left corner on each activation.
    move(1, 1);
    ClearTable();
    // Without a DX station the dates go back to today; the signal blockers keep DateCheck from
    // running for each picker, so it runs once below.
    if (!DxStation.DxSelected) {
        const ClockReading now = Clock().Now();
        const QDate today(now.Year, now.Month, now.Day);
        const QSignalBlocker b1(DateTimePicker1), b2(DateTimePicker2);
        DateTimePicker1->setDate(today);
        DateTimePicker2->setDate(today);
    }
    ShowStations();
    DateCheck();
    ShowLimits();
    // Titles come last: they depend on DxSelected and on the start date just set.
    TitleRows();
}

void TForm12::ShowStations() {
    // TextPanel::show skips a text equal to the one shown, so repeating these calls costs nothing.
    Panel4->show(Q(PlannerHomeStationText()));
    Panel3->show(Q(PlannerHomePositionText()));
    Panel7->show(Q(PlannerDxStationText()));
    Panel6->show(Q(PlannerDxPositionText()));
}

void TForm12::ShowLimits() {
    // All four values are read from PlannerSettings; the arrow handlers change the settings and
    // call this again.
    Panel10->show(QString::number(PlannerSettings.PlanStepMinutes));
    Panel31->show(Q(ElevationText(PlannerSettings.MinHomeElevation)));
    Panel15->show(Q(ElevationText(PlannerSettings.MinDxElevation)));
    Panel33->show(Q(SpatialText(PlannerSettings.MaxSpatialOffset)));
}

// ---- the table

// Empty texts; white backgrounds and black fonts throughout.
void TForm12::ClearTable() { model_->clear(); }

void TForm12::TitleRows() {
    // The titles depend on whether a DX station is selected and on the start date; their rows are
    // copied into a fresh store.
    const TPlanTable titles = PlannerTitleTable(DxStation.DxSelected, StartDate());
    TPlanStore store;
    for (const TPlanRow& row : titles.Rows) store.Append(row);
    // The title table is not a planner listing, so SortDgrdClick ignores it.
    lastIsPlan_ = false;
    model_->setStore(std::move(store), false, 4);
}

const TPlanStore& TForm12::LastListing() const { return model_->store(); }

void TForm12::SortDgrdClick() {
    // Only a planner listing is sorted; title and rise/set tables ignore the button, though it
    // stays checked for the next listing.
    if (lastIsPlan_) model_->setSorted(SortDgrd->isChecked());
}

void TForm12::ShowStatus(PlanStatus status) {
    switch (status) {
        // A finished or cancelled listing clears any error; each refusal shows its own text in
        // Label6.
        case PlanStatus::Done:
        case PlanStatus::Cancelled:
            Label6->hide();
            return;
        case PlanStatus::StartAfterEnd:
            ShowErrorLabel(QString::fromLatin1(StartAfterEndText));
            break;
        case PlanStatus::StepBelowOne:
            ShowErrorLabel(QStringLiteral("Calculation Increment must be at least 1 min"));
            break;
        case PlanStatus::TooManySteps:
            ShowErrorLabel(QString::fromLatin1(TooManyStepsText));
            break;
    }
}

// The inputs are taken now; the engine runs on a worker thread and the
// window stays live. A refused listing is told at once.
void TForm12::RunListing(const Engine& run, bool plan) {
    // A second start while a listing runs or the table prints is ignored.
    if (Busy()) return;
    // The inputs are copied on the window's thread, so date or limit changes made while the worker
    // runs do not reach it.
    const TPlannerInputs in = PlannerInputsFromShared(StartDate(), EndDate(), DxZoneKnown);
    // The second argument is true for the rise/set listings and false for the planner.
    const PlanStatus check = PlanCheck(in, !plan);
    ShowStatus(check);
    // The titles show during the work and stay after a refusal or a cancel.
    TitleRows();
    if (check != PlanStatus::Done) {
        ProfGrid1->setFocus();
        return;
    }
    // The number of days is the progress bar's maximum.
    days_ = PlanDays(in);
    workIsPlan_ = plan;
    // The shared flags and counter are reset before the thread starts, so PollWork never sees the
    // last run's finish.
    cancel_ = false;
    finished_ = false;
    daysDone_ = 0;
    workTime_.start();
    // The commands are disabled now; the progress bar waits for ProgressDelayMs.
    SetWorking(true);
    // The worker gets copies of the inputs and the engine, fills a store of its own through the
    // sink, and the engine reads cancel_ and counts finished days in daysDone_ through control.
    worker_ = std::thread([this, in, run] {
        TPlanStore store;
        const TPlanControl control{&cancel_, &daysDone_};
        const PlanStatus status = run(in, [&store](const TPlanRow& row) { store.Append(row); }, control);
        // result_ and status_ are written before the release store of finished_; the acquire load
        // in PollWork makes them visible to the window's thread.
        result_ = std::move(store);
        status_ = status;
        finished_.store(true, std::memory_order_release);
    });
    poll_.start();
}

void TForm12::PollWork() {
    // No worker left (it was joined by StopWork): the timer stops itself.
    if (!worker_.joinable()) {
        poll_.stop();
        return;
    }
    if (!finished_.load(std::memory_order_acquire)) {
        // Example: after 500 ms with 12 of 30 days done, the bar shows 12 of 30; a short listing
        // finishes without ever showing it.
        if (workTime_.elapsed() >= ProgressDelayMs) ShowProgress(static_cast<int>(daysDone_.load()), static_cast<int>(days_));
        return;
    }
    // finished_ is set as the worker's last step, so this join waits at most for the thread's
    // exit.
    worker_.join();
    poll_.stop();
    SetWorking(false);
    ShowStatus(status_);
    // Only a finished listing replaces the table; a cancel or a refusal leaves the titles set by
    // RunListing.
    if (status_ == PlanStatus::Done) {
        lastIsPlan_ = workIsPlan_;
        model_->setStore(std::move(result_), lastIsPlan_ && SortDgrd->isChecked());
    }
    // result_ is emptied so that the next run starts from an empty store.
    result_.Clear();
    ProfGrid1->setFocus();
    // A DX station that arrived during the work is taken in now, with new titles and panels.
    if (activatePending_) {
        activatePending_ = false;
        FormActivate();
    }
}

// Cancels a running listing and waits for the worker, which stops at the
// end of the day it is computing.
void TForm12::StopWork() {
    // Setting cancelPrint_ also stops a print that is in progress.
    cancelPrint_ = true;
    if (!worker_.joinable()) return;
    // The engine sees cancel_ through its control and stops at the end of its day; join waits for
    // that.
    cancel_ = true;
    worker_.join();
    poll_.stop();
    // A cancelled result is discarded and its status is not shown.
    result_.Clear();
    SetWorking(false);
}

void TForm12::CancelWorkClick() {
    // One button serves both kinds of work, so both cancel flags are set.
    cancelPrint_ = true;
    cancel_ = true;  // the listing ends at its next day; PollWork shows the titles
}

// While a listing runs or the table prints, nothing may start another or
// change the station it is for.
void TForm12::SetWorking(bool working) {
    // The limit arrows, the pickers and both close buttons stay enabled; closing stops the work
    // through StopWork.
    for (QWidget* w : {static_cast<QWidget*>(Calculate), static_cast<QWidget*>(BitBtn4),
                       static_cast<QWidget*>(BitBtn5), static_cast<QWidget*>(BitBtn2), static_cast<QWidget*>(SaveData),
                       static_cast<QWidget*>(DxSelect), static_cast<QWidget*>(ClearDataBase),
                       static_cast<QWidget*>(SortDgrd)})
        w->setEnabled(!working);
    // Only the stop hides the bar and Cancel; ShowProgress shows them.
    if (!working) {
        Progress->hide();
        CancelWork->hide();
    }
}

void TForm12::ShowProgress(int value, int maximum) {
    // A maximum of at least 1 keeps the bar valid for zero days, and the value is never past the
    // maximum.
    Progress->setRange(0, std::max(1, maximum));
    Progress->setValue(std::min(value, maximum));
    Progress->show();
    CancelWork->show();
}

void TForm12::Calculate1Click() {
    // Only this listing passes true, so only a planner listing can be sorted by degradation.
    RunListing([](const TPlannerInputs& in, const TPlanRowSink& sink, const TPlanControl& c) {
        return RunPlanner(in, sink, c);
    }, true);
}

void TForm12::BitBtn41Click() {
    RunListing([](const TPlannerInputs& in, const TPlanRowSink& sink, const TPlanControl& c) {
        // The moon rise/set list for the same days and stations.
        return RunRiseSet(RiseSetBody::Moon, in, sink, c);
    });
}

void TForm12::BitBtn51Click() {
    RunListing([](const TPlannerInputs& in, const TPlanRowSink& sink, const TPlanControl& c) {
        // The sun rise/set list, computed on the worker like the others.
        return RunRiseSet(RiseSetBody::Sun, in, sink, c);
    });
}

// ---- stations

// The data base window's own selection sets DxSelected and DxZoneKnown and
// tells this window a new station is there (see event()).
void TForm12::DxSelectClick() {
    // The table goes back to titles before the data base window opens; the new station arrives
    // through event().
    ClearTable();
    TitleRows();
    if (ShowDataBase) ShowDataBase();
}

void TForm12::ClearDataBaseClick() {
    // Dropping the DX station changes the titles and panels, and the distance calculator is
    // refreshed to match.
    DxStation.DxSelected = false;
    ClearTable();
    TitleRows();
    ShowStations();
    Call(Screens().RefreshDistanceCalculator);
}

// ---- limits

void TForm12::HM_El_UpClick() {
    // Each arrow steps its setting through the engine's step function and redisplays all limits; a
    // step that leaves the value unchanged redraws nothing.
    PlannerSettings.MinHomeElevation = ElevationUp(PlannerSettings.MinHomeElevation);
    ShowLimits();
}

void TForm12::HM_El_DnClick() {
    // The same for the downward step of the home elevation limit.
    PlannerSettings.MinHomeElevation = ElevationDown(PlannerSettings.MinHomeElevation);
    ShowLimits();
}

void TForm12::Dx_El_UpClick() {
    // The minimum DX elevation, stepped the same way as the home limit.
    PlannerSettings.MinDxElevation = ElevationUp(PlannerSettings.MinDxElevation);
    ShowLimits();
}

void TForm12::Dx_El_DnClick() {
    // The downward step of the DX elevation limit.
    PlannerSettings.MinDxElevation = ElevationDown(PlannerSettings.MinDxElevation);
    ShowLimits();
}

void TForm12::Spatial_UpClick() {
    // The spatial offset has its own step functions.
    PlannerSettings.MaxSpatialOffset = SpatialUp(PlannerSettings.MaxSpatialOffset);
    ShowLimits();
}

void TForm12::Spatial_DnClick() {
    // The downward step of the spatial offset.
    PlannerSettings.MaxSpatialOffset = SpatialDown(PlannerSettings.MaxSpatialOffset);
    ShowLimits();
}

void TForm12::DT_Up1Click() {
    // The increment in minutes; PlanCheck refuses values below one when a listing starts.
    PlannerSettings.PlanStepMinutes = StepUp(PlannerSettings.PlanStepMinutes);
    ShowLimits();
}

void TForm12::DT_Down1Click() {
    // The downward step of the increment.
    PlannerSettings.PlanStepMinutes = StepDown(PlannerSettings.PlanStepMinutes);
    ShowLimits();
}

// ---- commands

void TForm12::SaveDataClick() { ConfirmAndSaveHomeData(); }

QString TForm12::PrintHeader() const {
    const TPlannerSettings& s = PlannerSettings;
    // The dates are printed as the pickers display them, day/month/year.
    QString h = QStringLiteral("KORVO ZELPHAR Planner   UTC %1 to %2\n")
                    .arg(DateTimePicker1->text(), DateTimePicker2->text());
    // The first arg call fills %1 to %3, the next ones %4 and %5; the band is the absolute
    // Frequency in MHz without decimals, for example 144000000 giving "144".
    h += QStringLiteral("Limits: min home elevation %1°, min Dx elevation %2°, spatial %3°, increment %4 min   "
                        "Band %5 MHz\n")
             .arg(QString::fromStdString(FixedText(s.MinHomeElevation, 1)),
                  QString::fromStdString(FixedText(s.MinDxElevation, 1)),
                  QString::fromStdString(FixedText(s.MaxSpatialOffset, 0)))
             .arg(s.PlanStepMinutes)
             .arg(QString::fromStdString(FixedText(std::fabs(Frequency) / 1000000.0L, 0)));
    h += QStringLiteral("Home  ") + Panel4->text() + QStringLiteral("   ") + Panel3->text() + QStringLiteral("\n");
    h += QStringLiteral("Dx  ") + Panel7->text();
    // The DX position is left out when its panel is empty.
    if (!Panel6->text().isEmpty()) h += QStringLiteral("   ") + Panel6->text();
    return h;
}

void TForm12::BitBtn2Click() {
    // No print while a listing runs or another print is in progress.
    if (Busy()) return;
    QPrinter printer(QPrinter::HighResolution);
    // No dialog, or a dialog that is refused, ends here without printing.
    if (!PrintDialog || !PrintDialog(printer, this)) return;
    // The page orientation is forced to portrait after the dialog.
    printer.setPageOrientation(QPageLayout::Portrait);
    const QString header = PrintHeader();
    // The page count uses the same header as the print, so the question below names the real
    // number of pages.
    const int pages = PrintGridPageCount(*model_, printer, header);
    // More than MaxPagesWithoutAsking pages need the operator's confirmation first.
    if (pages > MaxPagesWithoutAsking &&
        !Messages().Confirm("The planner table fills " + std::to_string(pages) + " pages.\rPrint all " +
                            std::to_string(pages) + " pages?"))
        return;
    // Page by page, with the window live between pages: "Cancel" or closing
    // the window stops the print.
    printing_ = true;
    cancelPrint_ = false;
    SetWorking(true);
    if (pages > ProgressPages) ShowProgress(0, pages);
    // After each page the bar moves and events run, so Cancel and closing are handled; the print
    // stops only while pages remain, so a print cancelled on its last page still counts as
    // complete.
    const bool printed = PrintGrid(*model_, printer, header, QRect(), [&](int done, int total) {
        if (Progress->isVisible()) Progress->setValue(done);
        QApplication::processEvents();
        return !(cancelPrint_ && done < total);
    });
    // printing_ is cleared before SetWorking so that Busy() is false again.
    printing_ = false;
    SetWorking(false);
    // A stopped print to a file leaves no half-written file behind.
    if (!printed && !printer.outputFileName().isEmpty()) QFile::remove(printer.outputFileName());
    // An activation put off during the print runs now, unless the window was closed meanwhile.
    if (activatePending_ && isVisible()) {
        activatePending_ = false;
        FormActivate();
    }
}

void TForm12::Label5Click() { Messages().Information(DateFormatInfoText); }

void TForm12::CloseClick() {
    // closing_ lets each opening close once; showEvent resets it.
    if (closing_) return;
    closing_ = true;
    // Any running listing is cancelled and joined before the window hides.
    StopWork();
    hide();
    // The table is made anew on the next opening: give its memory back now.
    ClearTable();
#if defined(__GLIBC__)
    // On glibc this returns the freed heap memory to the system.
    malloc_trim(0);
#endif
    ReturnToOpener();
}

void TForm12::closeEvent(QCloseEvent* e) {
    // The same cleanup as the close buttons; the close is then accepted.
    CloseClick();
    e->accept();
}

}  // namespace korvo
