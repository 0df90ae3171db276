// The main window (TGeneral): the live EME picture and the station grid.
#include "main/mainwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <cmath>

#include "core/appsettings.h"
#include "core/catalogue.h"
#include "core/homedata.h"
#include "core/homesave.h"
#include "core/planetdisplay.h"
#include "core/planets.h"
#include "core/services.h"
#include "core/skytable.h"
#include "core/stationfile.h"
#include "core/timebase.h"
#include "core/updatenow.h"
#include "main/dialogs.h"
#include "main/dopplerpanel.h"
#include "main/livetexts.h"
#include "planning/stationdb.h"
#include "widgets/grid.h"
#include "widgets/palette.h"
#include "widgets/screenfit.h"
#include "widgets/screens.h"

namespace korvo {

namespace {

// The one main window, set by the constructor and cleared by the destructor only while it still
// points at that window; General() hands it out and AfterDaylightCheck tests it before use.
TGeneral* theGeneral = nullptr;

// Tint given to the central widget in BuildUi, so the three columns, the button row and the grid
// all sit on it.
const QColor MoneyGreen(192, 220, 192);
const QColor PanelFace(236, 233, 216);

// Turns the std::string texts of the shared state into panel texts; fromStdString reads them as
// UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Passes width and decimals straight to FixedText; the pointing panels use 5 or 4 characters with
// 2 decimals.
QString Fixed(ext v, int width, int decimals) { return FixedText(v, width, decimals); }

// The colour a text is given (the source's, the transmit period's), readable
// on the panel under the desktop's palette.
void SetFontColour(QWidget* w, const QColor& c) { SetReadableText(w, c); }

// A centred label owned by the given parent, so Qt deletes it with that parent.
QLabel* Caption(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// Callback that FormActivate hands to DaylightCheck: when the check is done it starts the tick and
// refreshes the picture at once, and does nothing if the window has been destroyed by then.
void AfterDaylightCheck() {
    if (!theGeneral) return;
    theGeneral->Timer1->start();
    theGeneral->MainUpdate();
}

}  // namespace

// Null before the window is constructed and again after it is destroyed.
TGeneral* General() { return theGeneral; }

// The background is filled so that a tint set on the panel's palette is painted behind the text.
TPanel::TPanel(const QString& caption, QWidget* parent) : QLabel(caption, parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
}

// updateGeometry makes the owning layout ask for the new size hints, so a width set after the
// panel is laid out still takes effect.
void TPanel::setMinimumChars(int chars) {
    minChars_ = chars;
    updateGeometry();
}

// Width is minChars average characters plus the frame on both sides, and height is one and a half
// lines plus the frame. Example: 12 chars, 7 px average width, 2 px frame gives 84 + 4 = 88 px; a
// 16 px line gives 24 + 4 = 28 px. expandedTo keeps QLabel's own hint when that is larger, and
// with minChars 0 only the frames are added.
QSize TPanel::minimumSizeHint() const {
    const QFontMetrics fm = fontMetrics();
    return QLabel::minimumSizeHint().expandedTo(
        QSize(minChars_ * fm.averageCharWidth() + 2 * frameWidth(), fm.height() * 3 / 2 + 2 * frameWidth()));
}

// Never smaller than the minimum above, so a layout never squeezes a live figure below its
// reserved width.
QSize TPanel::sizeHint() const { return QLabel::sizeHint().expandedTo(minimumSizeHint()); }

// Comparing first avoids a relayout and repaint on every 10 ms tick when the figure has not
// changed. By C++ name hiding this overload also hides QWidget::show() for calls made through a
// TPanel, which is why panels are made visible with setVisible.
void TPanel::show(const QString& text) {
    if (this->text() != text) setText(text);
}

// clicked is emitted only when the button is released inside the panel, so pressing and dragging
// off the panel cancels the click.
void TPanel::mouseReleaseEvent(QMouseEvent* e) {
    QLabel::mouseReleaseEvent(e);
    if (rect().contains(e->position().toPoint())) emit clicked();
}

// The tick is created but not started here; FormActivate starts it on the first activation. The
// Screens hooks set below let the other windows refresh, show, hide, relabel or pause this window
// without including it.
TGeneral::TGeneral(QWidget* parent) : QMainWindow(parent) {
    theGeneral = this;
    setWindowTitle(QStringLiteral("KORVO ZELPHAR"));
    Timer1 = new QTimer(this);
    // Every 10 ms timeout runs a whole MainUpdate through Timer1Timer; PreciseTimer keeps Qt from
    // coarsening that interval.
    Timer1->setInterval(10);
    Timer1->setTimerType(Qt::PreciseTimer);
    connect(Timer1, &QTimer::timeout, this, &TGeneral::Timer1Timer);
    BuildUi();
    BuildMenu();
    resize(1180, 700);

    TScreens& s = Screens();
    s.MainUpdate = [this] { MainUpdate(); };
    s.SetMainTimer = [this](bool on) { on ? Timer1->start() : Timer1->stop(); };
    // Raising and activating sends a WindowActivate event, so FormActivate runs again and updates
    // the menu availability.
    s.ShowMain = [this] {
        QMainWindow::show();
        raise();
        activateWindow();
    };
    s.HideMain = [this] { hide(); };
    s.RelabelMain = [this] { RelabelAxes(); };
    s.SetSourceNameColour = [this](QColor c) { SetFontColour(Panel33, c); };
}

// The hooks are emptied so that no other window can reach this one through a lambda that captured
// it after it is gone.
TGeneral::~TGeneral() {
    if (theGeneral == this) theGeneral = nullptr;
    TScreens& s = Screens();
    s.MainUpdate = nullptr;
    s.SetMainTimer = nullptr;
    s.ShowMain = nullptr;
    s.HideMain = nullptr;
    s.RelabelMain = nullptr;
    s.SetSourceNameColour = nullptr;
}

// Lays out three equal columns (home, EME path, DX) above the Doppler panel, the hidden home-file
// options frame, the command row and the station grid. The grid takes all spare height. Fonts are
// the window font enlarged by 5 points for the main figures and by 2 points for the secondary
// ones, both bold.
void TGeneral::BuildUi() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    SetTint(central, MoneyGreen);

    QFont big = font();
    big.setPointSize(big.pointSize() + 5);
    big.setBold(true);
    QFont medium = font();
    medium.setPointSize(medium.pointSize() + 2);
    medium.setBold(true);

    // Builds a TPanel on the central widget with the given font; the default of 0 characters
    // reserves no width beyond the frame.
    auto panel = [&](const QString& caption, const QFont& f, int minChars = 0) {
        auto* p = new TPanel(caption, central);
        p->setFont(f);
        p->setMinimumChars(minChars);
        return p;
    };
    auto label = [&](const QString& text) { return Caption(text, central); };

    // ---- home column
    auto* home = new QGroupBox(tr("Home"), central);
    auto* hl = new QGridLayout(home);
    Panel32 = panel(QStringLiteral("Call Sign"), medium, 12);
    Panel36 = panel(QStringLiteral("Location"), medium, 12);
    Label4 = label(QString());
    Panel1 = panel(QString(), big, 12);
    Label12 = label(QString());
    Panel8 = panel(QString(), big, 12);
    Panel9 = panel(QString(), font());
    Label15 = label(QString());
    Label15->setFont(medium);
    Label2 = label(QStringLiteral("Home Azimuth"));
    Panel19 = panel(QString(), big, 9);
    Label10 = label(QStringLiteral("Home Elevation"));
    Panel31 = panel(QString(), big, 9);
    // Rows advance only on the r++ placements, so a placement without r++ shares its row with the
    // next widget. The stretch on the empty row after the last one keeps everything pushed to the
    // top of the group.
    int r = 0;
    hl->addWidget(Panel32, r++, 0, 1, 2);
    hl->addWidget(Panel36, r++, 0, 1, 2);
    hl->addWidget(Label4, r++, 0, 1, 2);
    hl->addWidget(Panel1, r++, 0, 1, 2);
    hl->addWidget(Label12, r++, 0, 1, 2);
    hl->addWidget(Panel8, r++, 0, 1, 2);
    hl->addWidget(Panel9, r, 0);
    hl->addWidget(Label15, r++, 1);
    hl->addWidget(Label2, r, 0);
    hl->addWidget(Label10, r++, 1);
    hl->addWidget(Panel19, r, 0);
    hl->addWidget(Panel31, r++, 1);
    hl->setRowStretch(r, 1);

    // ---- middle column: source, band, path figures
    auto* mid = new QGroupBox(tr("EME Path"), central);
    auto* ml = new QGridLayout(mid);
    Panel33 = panel(QStringLiteral("Source"), big, 14);
    FUp = new QPushButton(QStringLiteral("▲"), central);
    FUp->setToolTip(QStringLiteral("Increase Frequency"));
    FDown = new QPushButton(QStringLiteral("▼"), central);
    FDown->setToolTip(QStringLiteral("Decrease Frequency"));
    // Fixed to the arrow plus three characters, so the buttons do not widen when the layout grows.
    for (QPushButton* b : {FUp, FDown}) b->setFixedWidth(TextWide(b, QStringLiteral("▲")) + CharsWide(b, 3));
    Panel30 = panel(QString(), medium, 10);
    EphemerisLabel = label(QString());
    auto* band = new QHBoxLayout;
    band->addWidget(FDown);
    band->addWidget(Panel30, 1);
    band->addWidget(FUp);

    // Frame for the two Doppler figures; the spaces in Label8 line its words up over the home and
    // DX panels below.
    Panel12 = new QFrame(central);
    Panel12->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* dl = new QGridLayout(Panel12);
    Label8 = new QLabel(QStringLiteral("Home         Doppler Shift            Dx"), Panel12);
    Label8->setAlignment(Qt::AlignCenter);
    Panel41 = new TPanel(QString(), Panel12);
    Panel40 = new TPanel(QString(), Panel12);
    Panel41->setFont(big);
    Panel40->setFont(big);
    const QString dopplerHint = QStringLiteral("Your received signal off-set from your transmit frequency");
    Panel41->setToolTip(dopplerHint);
    Panel40->setToolTip(dopplerHint);
    dl->addWidget(Label8, 0, 0, 1, 2);
    dl->addWidget(Panel41, 1, 0);
    dl->addWidget(Panel40, 1, 1);

    // Frame for the spatial offset and its polarisation loss; both panels get stretch 1 and share
    // the spare width.
    Panel13 = new QFrame(central);
    Panel13->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* sl = new QHBoxLayout(Panel13);
    Label13 = new QLabel(QStringLiteral("Spatial Off-Set"), Panel13);
    Panel21 = new TPanel(QString(), Panel13);
    Panel21->setFont(big);
    Panel21->setMinimumChars(5);
    Panel21->setToolTip(QStringLiteral(
        "Spatial Off-Set between Stations Selected in Clock wise degrees (viewed from rear of antennae)"));
    sl->addWidget(Label13);
    sl->addWidget(Panel21, 1);
    MnrPanel = new TPanel(QString(), Panel13);
    MnrPanel->setFont(medium);
    MnrPanel->setMinimumChars(9);
    MnrPanel->setToolTip(QStringLiteral("Polarisation mismatch loss of the spatial off-set"));
    sl->addWidget(MnrPanel, 1);

    Panel28 = panel(QString(), medium);
    Panel37 = panel(QString(), medium);
    Panel18 = panel(QString(), medium);
    Panel29 = panel(QString(), medium);
    SkyBandPanel = panel(QString(), medium);
    SkyBandPanel->setToolTip(QStringLiteral("Sky temperature behind the moon at the selected band"));
    DgrdPanel = panel(QString(), medium);
    DgrdPanel->setToolTip(QStringLiteral("Degradation from the best case: sky noise at the band and moon distance"));
    Panel26 = panel(QString(), font());
    Panel34 = panel(QString(), font());
    Panel38 = panel(QString(), font());
    Panel39 = panel(QString(), font());
    Panel10 = panel(QString(), font());
    // The five planet panels start hidden; MainUpdate shows them only while a planet is followed
    // and ClearPlanetPanels hides them again.
    for (QWidget* w : {static_cast<QWidget*>(Panel26), static_cast<QWidget*>(Panel34),
                       static_cast<QWidget*>(Panel38), static_cast<QWidget*>(Panel39),
                       static_cast<QWidget*>(Panel10)})
        w->setVisible(false);

    // r is reused for the middle column, with the same pairing rule as the home column.
    r = 0;
    ml->addWidget(Panel33, r++, 0, 1, 2);
    ml->addLayout(band, r, 0);
    ml->addWidget(EphemerisLabel, r++, 1);
    ml->addWidget(Panel12, r++, 0, 1, 2);
    ml->addWidget(Panel13, r++, 0, 1, 2);
    ml->addWidget(Panel28, r, 0);
    ml->addWidget(Panel37, r++, 1);
    ml->addWidget(Panel18, r, 0);
    ml->addWidget(Panel29, r++, 1);
    ml->addWidget(DgrdPanel, r, 0);
    ml->addWidget(SkyBandPanel, r++, 1);
    ml->addWidget(Panel26, r, 0);
    ml->addWidget(Panel34, r++, 1);
    ml->addWidget(Panel38, r, 0);
    ml->addWidget(Panel39, r++, 1);
    ml->addWidget(Panel10, r++, 0, 1, 2);
    ml->setRowStretch(r, 1);
    ml->setColumnStretch(0, 1);
    ml->setColumnStretch(1, 1);

    // ---- DX column
    auto* dx = new QGroupBox(tr("DX"), central);
    auto* xl = new QGridLayout(dx);
    Panel6 = panel(QStringLiteral("Call Sign"), medium, 12);
    Panel25 = panel(QStringLiteral("Location"), medium, 12);
    Label1 = label(QStringLiteral("Dx Local Time"));
    Label6 = label(QString());
    Panel7 = panel(QString(), big, 12);
    Label11 = label(QStringLiteral("DX Azimuth"));
    Panel24 = panel(QString(), big, 9);
    Label7 = label(QStringLiteral("DX Elevation"));
    Panel2 = panel(QString(), big, 9);
    // A push button despite its name; its click clears the DX station.
    Panel44 = new QPushButton(QStringLiteral("Clear Dx"), central);
    Panel44->setToolTip(QStringLiteral("Clear Dx Station"));
    r = 0;
    xl->addWidget(Panel6, r++, 0, 1, 2);
    xl->addWidget(Panel25, r++, 0, 1, 2);
    xl->addWidget(Label1, r++, 0, 1, 2);
    xl->addWidget(Label6, r++, 0, 1, 2);
    xl->addWidget(Panel7, r++, 0, 1, 2);
    xl->addWidget(Label11, r, 0);
    xl->addWidget(Label7, r++, 1);
    xl->addWidget(Panel24, r, 0);
    xl->addWidget(Panel2, r++, 1);
    xl->addWidget(Panel44, r++, 0, 1, 2);
    xl->setRowStretch(r, 1);

    auto* top = new QHBoxLayout;
    top->addWidget(home, 1);
    top->addWidget(mid, 1);
    top->addWidget(dx, 1);

    // ---- data base grid and its commands
    pg2_ = new GridView(central);
    // The model is parented to this window, so Qt deletes it together with the window.
    pg2_->setGridModel(new StationModel(this));
    SetupStationGrid(*pg2_);
    // Columns start 12 characters wide and the grid is never less than 10 lines tall, both taken
    // from the grid's own font.
    pg2_->horizontalHeader()->setDefaultSectionSize(CharsWide(pg2_, 12));
    pg2_->setMinimumHeight(LineHigh(pg2_, 10));
    DXSelect = new QPushButton(QStringLiteral("Make DX selection"), central);
    DXSelect->setToolTip(QStringLiteral("Select from Data Base"));
    HOMESelect = new QPushButton(QStringLiteral("Make HOME selection"), central);
    Button2 = new QPushButton(QStringLiteral("Import *.ini"), central);
    Button1 = new QPushButton(QStringLiteral("Import *.xls"), central);
    Panel3 = new QPushButton(QStringLiteral("Save changes"), central);
    Panel3->setToolTip(QStringLiteral("Save Data Base changes"));
    Panel11 = new QPushButton(QStringLiteral("Home Data File"), central);
    Panel11->setToolTip(QStringLiteral("Home Data File Options"));
    Exit = new QPushButton(QStringLiteral("&Exit"), central);
    auto* buttons = new QHBoxLayout;
    // Six commands on the left; the stretch pushes Exit to the right-hand end.
    for (QPushButton* b : {DXSelect, HOMESelect, Button2, Button1, Panel3, Panel11}) buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(Exit);

    // Home data file options: hidden until Panel11 is clicked. Get_File, BitBtn3 and BitBtn2 hide
    // it again, while Save_Data leaves it open.
    Panel14 = new QFrame(central);
    Panel14->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel14->setAutoFillBackground(true);
    auto* fl = new QHBoxLayout(Panel14);
    Get_File = new QPushButton(QStringLiteral("Get a Home Data File    "), Panel14);
    Save_Data = new QPushButton(QStringLiteral("Save Home Data File"), Panel14);
    BitBtn3 = new QPushButton(QStringLiteral("Default Home Data"), Panel14);
    BitBtn3->setToolTip(QStringLiteral("Reload default data file"));
    BitBtn2 = new QPushButton(QStringLiteral("&Close"), Panel14);
    for (QPushButton* b : {Get_File, Save_Data, BitBtn3, BitBtn2}) fl->addWidget(b);
    Panel14->setVisible(false);

    Doppler = new DopplerPanel(central);
    // Stretch 1 on the grid alone sends all extra window height to the station table.
    auto* outer = new QVBoxLayout(central);
    outer->addLayout(top);
    outer->addWidget(Doppler);
    outer->addWidget(Panel14);
    outer->addLayout(buttons);
    outer->addWidget(pg2_, 1);

    connect(FUp, &QPushButton::clicked, this, &TGeneral::FUpClick);
    connect(FDown, &QPushButton::clicked, this, &TGeneral::FDownClick);
    connect(DXSelect, &QPushButton::clicked, this, &TGeneral::DXSelectClick);
    connect(HOMESelect, &QPushButton::clicked, this, &TGeneral::HOMESelectClick);
    connect(Panel44, &QPushButton::clicked, this, &TGeneral::Panel44Click);
    connect(Button2, &QPushButton::clicked, this, &TGeneral::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &TGeneral::Button1Click);
    connect(Panel3, &QPushButton::clicked, this, &TGeneral::Panel3Click);
    connect(Panel11, &QPushButton::clicked, this, &TGeneral::Panel11Click);
    connect(Get_File, &QPushButton::clicked, this, &TGeneral::Get_FileClick);
    connect(Save_Data, &QPushButton::clicked, this, &TGeneral::Save_DataClick);
    connect(BitBtn3, &QPushButton::clicked, this, &TGeneral::BitBtn3Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TGeneral::BitBtn2Click);
    // ExitClick asks the question once; when the user confirms, the flag lets closeEvent accept
    // the close that quit() brings without asking again.
    connect(Exit, &QPushButton::clicked, this, [this] {
        if (ExitClick()) {
            quitting_ = true;  // the close that quitting brings must not ask again
            qApp->quit();
        }
    });
    // The right ascension panel opens the user RA/Dec input.
    Panel37->setToolTip(QStringLiteral("Click to enter a User RA and Dec"));
    // Opens the user RA/Dec window through the shared hook.
    connect(Panel37, &TPanel::clicked, this, [] { Call(Screens().ShowUserRaDec); });
    connect(pg2_, &GridView::cellClicked, this, &TGeneral::PG2Click);
    // cellDoubleClicked gives column then row, and only the row is used.
    connect(pg2_, &GridView::cellDoubleClicked, this, [this](int, int row) { DXSelectDblClick(row); });
}

// Each Add puts one window's entry on the menu bar and returns its action. The Version menu holds
// one action whose text is the application version.
void TGeneral::BuildMenu() {
    QMenuBar* bar = menuBar();
    using W = MenuWindow;
    Main1 = menu_.Add(bar, W::Main, this, &TGeneral::Main1Click);
    AutoTrack1 = menu_.Add(bar, W::AutoTrack, this, &TGeneral::AutoTrack1Click);
    Sources1 = menu_.Add(bar, W::Sources, this, &TGeneral::Sources1Click);
    Spatialoffset1 = menu_.Add(bar, W::Spatial, this, &TGeneral::Spatialoffset1Click);
    NoiseScreen1 = menu_.Add(bar, W::NoiseScreen, this, &TGeneral::NoiseScreen1Click);
    DistanceCalculator1 = menu_.Add(bar, W::DistanceCalculator, this, &TGeneral::DistanceCalculator1Click);
    Planner1 = menu_.Add(bar, W::Planner, this, &TGeneral::Planner1Click);
    HomeData1 = menu_.Add(bar, W::HomeSetup, this, &TGeneral::HomeData1Click);
    ComPortSetup1 = menu_.Add(bar, W::ComPortSetup, this, &TGeneral::ComPortSetup1Click);
    QMenu* version = bar->addMenu(QStringLiteral("Version"));
    // The version the programs print with --version (set by main()).
    Version1 = version->addAction(QCoreApplication::applicationVersion());
    AddHelpMenu(bar, this);
}

// The grid's model; FormActivate and ExitClick cast it to StationModel to read its load and edit
// state.
GridModel* TGeneral::PG2Model() const { return pg2_->gridModel(); }

// FormActivate runs on every activation before the base class handles the event.
bool TGeneral::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) FormActivate();
    return QMainWindow::event(e);
}

// The start-up work runs on the first activation only: running it again on
// every activation would throw away unsaved grid edits and ask the daylight
// question after every message box.
void TGeneral::FormActivate() {
    // Runs on every activation, ahead of the first-time guard.
    menu_.UpdateAvailability();  // windows not part of this build stay greyed
    if (activated_) return;
    activated_ = true;
    move(1, 1);
    // The sky table is read before the tick starts, so SkyTempLookup in MainUpdate has data on the
    // first pass.
    ReadSkyTable();
    // The data base window shares the table and may have loaded it already.
    const auto* stations = qobject_cast<const StationModel*>(PG2Model());
    // Loads only when no load has been tried yet and the file exists. If the model is not a
    // StationModel, the cast gives null and the file is loaded whenever it exists.
    if (!(stations && stations->loadAttempted) && QFileInfo::exists(QStringLiteral("ZELPHAR.ini"))) LoadDataBase();
    RelabelAxes();
    // The row count is set after any load, so the grid always shows StationRows rows.
    PG2Model()->setRowCount(StationRows);
    Timer1->start();
    // AfterDaylightCheck starts the tick again and refreshes once the daylight question is
    // answered.
    DaylightCheck(&AfterDaylightCheck);
}

void TGeneral::Timer1Timer() { MainUpdate(); }

// MountType 2 shows the hour angle and declination captions and 1 the azimuth and elevation ones;
// any other value leaves the captions as they were.
void TGeneral::RelabelAxes() {
    if (HomeStation.MountType == 2) {
        Label2->setText(QStringLiteral("Greenwich Hour Angle"));
        Label10->setText(QStringLiteral("Declination"));
    } else if (HomeStation.MountType == 1) {
        Label2->setText(QStringLiteral("Home Azimuth"));
        Label10->setText(QStringLiteral("Home Elevation"));
    }
}

// fabs shows a negative stored frequency as positive. 'g' with 12 significant digits drops
// trailing zeros: 1296000000 Hz shows "1296 MHz" and 144100000 Hz shows "144.1 MHz".
void TGeneral::ShowFrequency() {
    Panel30->show(QString::number(static_cast<double>(std::fabs(Frequency) / 1000000.0L), 'g', 12) +
                  QStringLiteral(" MHz"));
    EphemerisLabel->setText(QString::fromUtf8(EphemerisCaption(Ephemeris)));
}

// Runs on every tick while no DX is selected; labels are written only when they still hold text,
// so repeated ticks cost nothing.
void TGeneral::ClearDxTexts() {
    for (TPanel* p : {Panel6, Panel7, Panel25}) p->show(QString());
    for (QLabel* l : {Label6, Label1, Label11, Label7})
        if (!l->text().isEmpty()) l->setText(QString());
}

// Runs on every 10 ms tick and after a home selection. It shows the figures UpdateNow computed on
// the previous pass, then calls UpdateNow for the next one. On the very first pass, steps 1 to 5
// run before the start-up work in step 6.
void TGeneral::MainUpdate() {
    // 1. Source name and its colour.
    {
        TRgb colour{};
        std::string name = SourceName;
        // The name and colour change only when SourceNameFor succeeds; otherwise the last name and
        // colour stay.
        if (SourceNameFor(SourceIndex, name, colour)) {
            SourceName = name;
            SetFontColour(Panel33, QColor(colour.R, colour.G, colour.B));
        }
    }
    // 2. No DX station: empty its texts.
    if (!DxStation.DxSelected) ClearDxTexts();
    // 3. Only one live screen at a time.
    if (SourceIndex < 99) Call(Screens().StopSourcesTimers);
    Call(Screens().StopAutoTrackTimers);
    // 4.
    ShowFrequency();
    // 5. DX hand-over from the global spatial window.
    if (SpatialIndex == 50) {
        DxStation.DxLatitude = DxHandOver.Latitude;
        DxStation.DxLongitude = DxHandOver.Longitude;
        DxStation.UtcZone = DxHandOver.UtcZone;
        LoadHomeData();
        DxStation.Location = DxHandOver.Location;
        SpatialIndex = 1;
    }
    // 6. First pass: the one-time start-up work.
    if (!StartupFlags.MainStarted) {
        InitSharedState();
        LoadHomeData();
        SelectBand();
        // For interface types 1 and 3 the tracker's working positions start at the park positions
        // scaled by 100.
        if (Tracker.InterfaceType == 1 || Tracker.InterfaceType == 3) {
            TrackerWork.AzPosition = static_cast<ext>(Tracker.ParkAz) * 100;
            TrackerWork.ElPosition = static_cast<ext>(Tracker.ParkEl) * 100;
        }
        StartupFlags.MainStarted = true;
        RelabelAxes();
        ShowFrequency();
    }
    // 7. Transmit / receive period.
    if (const auto period = PeriodLook()) {
        Label15->setText(period->Text);
        if (period->Colour) {
            SetFontColour(Label15, *period->Colour);
            SetFontColour(Panel8, *period->Colour);
        }
    }
    // 8. Dates and times.
    const TClockState& c = ClockState;
    // Local date and time go in the upper pair of the home column, and the UTC date and time in
    // the pair above them.
    Label12->setText(Q(c.LocalDayText) + ' ' + Q(MonthName(c.LocalMonth)) + ' ' + Q(c.LocalYearText));
    Panel8->show(Q(c.LocalHourText) + ':' + Q(c.LocalMinuteText) + ':' + Q(c.LocalSecondText));
    Label4->setText(QStringLiteral("UTC   ") + Q(c.DayText) + ' ' + Q(MonthName(c.Month)) + ' ' + Q(c.YearText));
    Panel1->show(Q(c.HourText) + ':' + Q(c.MinuteText) + ':' + Q(c.SecondText));
    Panel9->show(HomeStation.SummerTime == 1 ? QStringLiteral("Summer Time") : QStringLiteral("Winter Time"));
    // 9. Home pointing.
    const TPathFigures& p = PathFigures;
    // Below 100 the pointing comes from PathFigures; from 100 up it comes from the planet figures,
    // according to the mount.
    if (SourceIndex < 100) {
        Panel19->show(Fixed(p.PointAxis1Deg, 5, 2));
        Panel31->show(Fixed(p.PointAxis2Deg, 4, 2));
    } else {
        ShowPlanetPointing();
    }
    // 10. DX block.
    const bool moon = SourceIndex == 1;
    if (moon && DxStation.DxSelected) {
        ShowDxLocalTime();
        Panel6->show(Q(DxStation.CallSign));
        Panel25->show(Q(DxStation.Location));
        Panel24->show(Fixed(RadToDeg2(p.DxAzimuth), 5, 2));
        Panel2->show(Fixed(RadToDeg2(p.DxElevation), 4, 2));
        Label1->setText(QStringLiteral("Dx Local Time"));
        Label7->setText(QStringLiteral("DX Elevation"));
        Label11->setText(QStringLiteral("DX Azimuth"));
        Label1->setVisible(true);
        Label7->setVisible(true);
        Label11->setVisible(true);
    } else {
        Panel24->show(QString());
        Panel2->show(QString());
        Label1->setVisible(false);
        Label7->setVisible(false);
        Label11->setVisible(false);
    }
    // 11.
    Panel32->show(Q(HomeStation.CallSign));
    Panel36->show(Q(HomeStation.Location));
    Panel33->show(Q(SourceName));
    // 12-14. Doppler and spatial offset, only while both stations see the moon.
    const TPathTexts path = PathFigureTexts(!SpatialComputing);
    Panel41->show(path.HomeDoppler);
    Panel21->show(path.Spatial);
    Panel40->show(path.DxDoppler);
    // 15. Celestial coordinates of the followed source.
    const TBodyPosition& b = BodyPosition;
    // 1 to 99 take the shared celestial texts, and 100 and above are built here from BodyPosition.
    // Right ascension degrees are divided by 15 to give hours, so 90° shows "6.00h". Indices of 0
    // or below match neither branch, and the three panels keep their last text.
    if (SourceIndex >= 1 && SourceIndex <= 99) {
        const TCelestialTexts sky = CelestialTexts();
        Panel28->show(sky.Gha);
        Panel37->show(sky.Ra);
        Panel18->show(sky.Dec);
    } else if (SourceIndex >= 100) {
        // The sky figure is the one behind the planet, not the moon's.
        StoreSkyLookupPosition(b.RightAscension, b.Declination);
        Panel28->show(QStringLiteral("GHA ") + Fixed(RadToDeg2(b.GreenwichHourAngle), 5, 2) + QStringLiteral("°"));
        Panel37->show(QStringLiteral("R.A. ") + Fixed(RadToDeg2(b.RightAscension) / 15, 5, 2) + QStringLiteral("h"));
        Panel18->show(QStringLiteral("Dec ") + Fixed(RadToDeg2(b.Declination), 5, 2) + QStringLiteral("°"));
    }
    // 16. Sky temperature behind the stored position.
    SkyTempLookup();
    Panel29->show(QStringLiteral("Sky ") + QString::number(SkyTemperature) + QStringLiteral(" °k"));
    // 17. Panel groups by source.
    const bool planet = SourceIndex >= 100 && SourceIndex <= 107;
    if (!planet) ClearPlanetPanels();  // the planet panels of every other source
    if (moon) {
        for (QWidget* w : {static_cast<QWidget*>(Panel12), static_cast<QWidget*>(Panel40),
                           static_cast<QWidget*>(Panel41), static_cast<QWidget*>(Panel13),
                           static_cast<QWidget*>(Panel21), static_cast<QWidget*>(Panel28),
                           static_cast<QWidget*>(Panel29)})
            w->setVisible(true);
    } else if (SourceIndex >= 2 && SourceIndex <= 98) {
        for (QWidget* w : {static_cast<QWidget*>(Panel12), static_cast<QWidget*>(Panel40),
                           static_cast<QWidget*>(Panel41), static_cast<QWidget*>(Panel13),
                           static_cast<QWidget*>(Panel21)})
            w->setVisible(false);
    } else if (planet) {
        for (QWidget* w : {static_cast<QWidget*>(Panel26), static_cast<QWidget*>(Panel34),
                           static_cast<QWidget*>(Panel38), static_cast<QWidget*>(Panel39),
                           static_cast<QWidget*>(Panel10), static_cast<QWidget*>(Panel29)})
            w->setVisible(true);
        for (QWidget* w : {static_cast<QWidget*>(Panel12), static_cast<QWidget*>(Panel40),
                           static_cast<QWidget*>(Panel41), static_cast<QWidget*>(Panel13),
                           static_cast<QWidget*>(Panel21)})
            w->setVisible(false);
    }
    // Called after the visibility changes because ShowEmeFigures reads whether Panel29 is hidden.
    ShowEmeFigures();
    // 18. Compute for the next tick.
    UpdateNow();
    // Runs on every tick; per the header it writes azel.dat while its setting is on.
    AzelWriter.Tick();
}

// isHidden reflects only the panel's own hide state, unlike isVisible, so the band sky panel
// follows Panel29 correctly even while the main window itself is hidden. The degradation panel
// shows only for source 1.
void TGeneral::ShowEmeFigures() {
    const TEmeTexts t = EmeFigureTexts(!SpatialComputing);
    SkyBandPanel->show(t.SkyBand);
    DgrdPanel->show(t.Dgrd);
    MnrPanel->show(t.Mnr);
    SkyBandPanel->setVisible(!Panel29->isHidden());
    DgrdPanel->setVisible(SourceIndex == 1);
}

// The followed planet's aim, whatever the mount: GHA and declination for a
// polar mount, azimuth and elevation for an az/el mount. The planet routine
// (or this window's tick) shows it; the moon's figures never stay beside a planet.
void TGeneral::ShowPlanetPointing() {
    // MountType 2 takes the hour angle and declination; every other value, unlike in RelabelAxes,
    // takes the azimuth and elevation texts.
    if (HomeStation.MountType == 2) {
        Panel19->show(Fixed(RadToDeg2(BodyPosition.GreenwichHourAngle), 5, 2));
        Panel31->show(Fixed(PlanetPos.DecDeg, 4, 2));
    } else {
        Panel19->show(QString::fromStdString(PlanetTexts.Azimuth));
        Panel31->show(QString::fromStdString(PlanetTexts.Elevation));
    }
}

// No planet followed: its panels empty and hidden, so that nothing of it is
// left for the next time they show.
void TGeneral::ClearPlanetPanels() {
    // Emptied as well as hidden, so the next planet does not flash the old figures.
    for (TPanel* w : {Panel26, Panel34, Panel38, Panel39, Panel10}) {
        w->show(QString());
        w->setVisible(false);
    }
}

// DxLocalTimeTexts fills the time and date strings.
void TGeneral::ShowDxLocalTime() {
    QString time, date;
    DxLocalTimeTexts(time, date);
    Panel7->show(time);
    Label6->setText(date);
}

// The frequency is redrawn at once instead of waiting for the next tick.
void TGeneral::FUpClick() {
    StepBand(true);
    ShowFrequency();
}

void TGeneral::FDownClick() {
    StepBand(false);
    ShowFrequency();
}

StationTable TGeneral::DataBaseTable() const { return StationTableFromGrid(*pg2_); }

// currentRow is -1 when the grid has no current cell, and the last SelectedRow (1 at first) is
// used instead. When the selection fails nothing else happens; the distance calculator is
// refreshed only while its mode is 1.
void TGeneral::DXSelectClick() {
    const int row = pg2_->currentRow();
    if (row >= 0) SelectedRow = row;
    if (!SelectDxFromGrid(*pg2_, SelectedRow)) return;
    if (Screens().DistCalcMode == 1) Call(Screens().RefreshDistanceCalculator);
}

// The row double-clicked, through the data base window's selection routine
// (both grids show the one station table).
void TGeneral::DXSelectDblClick(int row) {
    // Clicks on the fixed header rows are ignored. The data base window's routine is used when its
    // hook is set; otherwise this window's own selection runs.
    if (row < PG2Model()->fixedRows()) return;
    SelectedRow = row;
    if (Screens().DataBaseSelect) Screens().DataBaseSelect(row);
    else DXSelectClick();
}

// Same row choice as DX selection; on success the picture refreshes at once for the new home.
void TGeneral::HOMESelectClick() {
    const int row = pg2_->currentRow();
    if (row >= 0) SelectedRow = row;
    if (!SelectHomeFromGrid(*pg2_, SelectedRow)) return;
    MainUpdate();
}

// With the flag cleared, the following ticks keep the DX texts empty; the azimuth and elevation
// panels are cleared here too, since ClearDxTexts leaves them.
void TGeneral::Panel44Click() {
    DxStation.DxSelected = false;
    ClearDxTexts();
    Panel24->show(QString());
    Panel2->show(QString());
    Call(Screens().RefreshDistanceCalculator);  // no distance to a station let go
}

bool TGeneral::LoadDataBase(const QString& path) { return LoadStationGrid(path, *pg2_); }

// Both imports replace the whole table: over unsaved changes they ask first,
// and Ctrl+Z brings the table back.
void TGeneral::Button2Click() {
    // Does nothing when the .ini file is absent; the row count is reset after the reload, as it is
    // at start-up.
    if (!QFileInfo::exists(QStringLiteral("ZELPHAR.ini"))) return;
    if (!ConfirmReplacingEdits(*pg2_, "the stations of ZELPHAR.ini")) return;
    LoadStationGrid(QStringLiteral("ZELPHAR.ini"), *pg2_, true);
    PG2Model()->setRowCount(StationRows);
}

void TGeneral::Button1Click() {
    // Leaves the table unchanged when the user declines to replace the unsaved edits.
    if (!ConfirmReplacingEdits(*pg2_, "the stations of a workbook")) return;
    ImportWorkbookWithDialog(this, QDir::currentPath(), QStringLiteral("ZELPHAR.xls"), *pg2_);
}

// Writes the grid to the station .ini file in the working folder.
void TGeneral::Panel3Click() { SaveStationGrid(QStringLiteral("ZELPHAR.ini"), *pg2_); }

// Only records the row; selection needs one of the buttons or a double-click.
void TGeneral::PG2Click(int, int row) {
    SelectedRow = row;
    if (Screens().DistCalcMode == 1) Call(Screens().RefreshDistanceCalculator);
}

// Shows the home data file options frame; its four buttons do the rest.
void TGeneral::Panel11Click() { Panel14->setVisible(true); }

// An empty name means the dialog was cancelled, and then the options panel is only hidden. The
// chosen name is kept even when loading fails; on success the captions, frequency and dependent
// windows are refreshed.
void TGeneral::Get_FileClick() {
    const QString file = Dialogs().OpenFile(this, QDir::currentPath());
    if (!file.isEmpty()) {
        HomeDialogFile = file;
        if (LoadHomeDataFrom(file.toStdString())) {
            RelabelAxes();
            ShowFrequency();
            Call(Screens().RefreshAfterHomeLoad);
        }
    }
    Panel14->setVisible(false);
}

// Returns with the options panel left open when the dialog is cancelled; nothing is written when
// HomeRecordRefused returns true.
void TGeneral::Save_DataClick() {
    const QString file = Dialogs().SaveFile(this, QDir::currentPath());
    if (file.isEmpty()) return;
    HomeDialogFile = file;
    if (!HomeRecordRefused()) SaveHomeDataAs(file.toStdString());  // the dialog asked before overwriting
}

// Reloads whatever HomeDialogFile names, which is "*.dat" until a dialog has been used; it
// refreshes as Get_File does on success and always hides the panel.
void TGeneral::BitBtn3Click() {
    if (LoadHomeDataFrom(HomeDialogFile.toStdString())) {
        RelabelAxes();
        ShowFrequency();
        Call(Screens().RefreshAfterHomeLoad);
    }
    Panel14->setVisible(false);
}

// Only hides the options panel; nothing is loaded or saved.
void TGeneral::BitBtn2Click() { Panel14->setVisible(false); }

// Unsaved changes of the station table are saved, dropped or keep the
// program running, in one question that stands for the usual one.
bool TGeneral::ExitClick() {
    // A model that is not a StationModel, or one without edits, gets the plain quit question.
    const auto* stations = qobject_cast<const StationModel*>(PG2Model());
    if (stations && stations->hasUnsavedEdits()) return ConfirmQuitWithEdits(QStringLiteral("ZELPHAR.ini"), *pg2_);
    return Messages().Confirm("Are you sure you wish to Quit the Program?");
}

// The flag lets the close brought by the Exit button pass without a second question. After a
// confirmed close the whole application quits, even while other windows remain open.
void TGeneral::closeEvent(QCloseEvent* e) {
    if (quitting_ || ExitClick()) {
        quitting_ = true;
        e->accept();
        qApp->quit();
    } else {
        e->ignore();
    }
}

// ---- menu

void TGeneral::Main1Click() {
    // Back to the main picture: the spatial window is closed, the competing timers are stopped and
    // this window's tick is started before it is shown.
    Call(Screens().CloseSpatial);
    Timer1->start();
    Call(Screens().StopSkyTimer);
    Call(Screens().StopSourcesTimers);
    QMainWindow::show();
}

void TGeneral::AutoTrack1Click() {
    // The tick is stopped before hiding, and the rotator motors are stopped before the AutoTrack
    // window opens.
    Timer1->stop();
    AutoTrackScreenActive = true;
    hide();
    Call(Screens().StopRotatorMotors);
    Call(Screens().ShowAutoTrack);
}

void TGeneral::Sources1Click() {
    // Closes the spatial window and hides this one; Timer1 is not stopped here.
    Call(Screens().CloseSpatial);
    hide();
    Call(Screens().ShowSources);
}

void TGeneral::Spatialoffset1Click() {
    // The other windows' timers are stopped while this window stays shown and ticking.
    Call(Screens().StopSkyTimer);
    Call(Screens().StopSourcesTimers);
    Call(Screens().StopAutoTrackTimers);
    Call(Screens().ShowSpatial);
}

void TGeneral::NoiseScreen1Click() {
    // Stops the Sources timers and this window's tick before the sky window opens.
    Call(Screens().StopSourcesTimers);
    hide();
    Timer1->stop();
    Call(Screens().ShowSky);
}

void TGeneral::DistanceCalculator1Click() {
    // Mode 1 makes grid clicks and DX selections refresh the calculator.
    Screens().DistCalcMode = 1;
    Call(Screens().ShowDistanceCalculator);
}

void TGeneral::Planner1Click() {
    // Stops the motors and every other window's timers before hiding this one for the planner.
    Call(Screens().StopRotatorMotors);
    Call(Screens().StopAutoTrackTimers);
    Call(Screens().StopSourcesTimers);
    Call(Screens().StopSkyTimer);
    hide();
    Call(Screens().ShowPlanner);
}

void TGeneral::HomeData1Click() {
    // Stops the sky and Sources timers and closes the spatial window before the home setup window
    // opens.
    Call(Screens().StopSkyTimer);
    Call(Screens().CloseSpatial);
    Call(Screens().StopSourcesTimers);
    Call(Screens().ShowHomeSetup);
}

// Only opens the com port window; this window and its tick are left as they are.
void TGeneral::ComPortSetup1Click() { Call(Screens().ShowComScreen); }

}  // namespace korvo
