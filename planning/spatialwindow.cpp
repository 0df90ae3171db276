// The "Global Spatial" window (TForm2): the moon from 48 places.
#include "planning/spatialwindow.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "planning/panels.h"
#include "widgets/grid.h"
#include "widgets/screens.h"

namespace korvo {

namespace {

// Turns the engine's std::string texts into QStrings for the widgets.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// The button-face marker takes whatever colour the caller passes in; any other value is converted
// as it is.
QColor CellColour(TRgb c, const QColor& buttonFace) { return c == RgbButtonFace ? buttonFace : ToQColor(c); }

}  // namespace

TForm2::TForm2(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Global Spatial"));
    // BuildUi has to run first, because ShowTitles writes through model_, which BuildUi sets.
    BuildUi();
    ShowTitles();

    LoopTimer = new QTimer(this);
    LoopTimer->setObjectName(QStringLiteral("LoopTimer"));
    LoopTimer->setInterval(TickMs);
    LoopTimer->setTimerType(Qt::PreciseTimer);
    connect(LoopTimer, &QTimer::timeout, this, &TForm2::LoopTimerTimer);

    // Other windows drive this one through these hooks. The destructor clears them, so nothing can
    // call a lambda that holds a dead this.
    Screens().ShowSpatial = [this] { Open(); };
    Screens().CloseSpatial = [this] { StopAndHide(); };
}

TForm2::~TForm2() {
    Screens().ShowSpatial = nullptr;
    Screens().CloseSpatial = nullptr;
    // The engine is closed only if still running, so a window already closed through StopAndHide
    // is not closed twice.
    if (engine_.Running()) engine_.Close();
}

void TForm2::BuildUi() {
    const QColor moneyGreen = ToQColor(RgbMoneyGreen);
    Panel20 = new TextPanel(this);
    Panel20->setObjectName(QStringLiteral("Panel20"));
    Panel20->setToolTip(QStringLiteral("Home Station Az El"));
    Panel20->setColours(ToQColor(RgbSkyBlue));
    Panel20->setMinimumWidth(260);

    Panel1 = new TextPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setToolTip(QStringLiteral("Home Station Az El"));
    Panel1->setColours(moneyGreen);
    Panel1->setMinimumWidth(360);
    DxLocation = new QLabel(QStringLiteral("Dx Location"), this);
    DxLocation->setObjectName(QStringLiteral("DxLocation"));

    Panel12 = new TextPanel(this);
    Panel12->setObjectName(QStringLiteral("Panel12"));
    Panel12->setToolTip(QStringLiteral("Home Station Local Time"));
    Panel13 = new TextPanel(this);
    Panel13->setObjectName(QStringLiteral("Panel13"));
    Panel13->setToolTip(QStringLiteral("UTC Time"));
    Panel11 = new TextPanel(this);
    Panel11->setObjectName(QStringLiteral("Panel11"));
    Panel11->setToolTip(QStringLiteral("UTC Date"));
    // The three clock panels share one colour and one minimum width.
    for (TextPanel* p : {Panel12, Panel13, Panel11}) {
        p->setColours(moneyGreen);
        p->setMinimumWidth(140);
    }

    // A tooltip is set only for a non-empty hint, so the Close button gets none.
    auto button = [this](const char* name, const QString& caption, const QString& hint) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        if (!hint.isEmpty()) b->setToolTip(hint);
        return b;
    };
    BitBtn4 = button("BitBtn4", QStringLiteral("- 10 mins"), QStringLiteral("Subtract 10 mins from current time"));
    BitBtn2 = button("BitBtn2", QStringLiteral("+ 10 Mins"), QStringLiteral("Add 10 mins to current time"));
    BitBtn6 = button("BitBtn6", QStringLiteral("- 1 Hour"), QStringLiteral("Subtract an Hour from current time"));
    BitBtn5 = button("BitBtn5", QStringLiteral("+ 1 Hour"), QStringLiteral("Add an Hour to current time"));
    BitBtn3 = button("BitBtn3", QStringLiteral("Restore"), QStringLiteral("Restore to current time"));
    CloseButton = button("CloseButton", QStringLiteral("&Close"), QString());

    // The table: read-only, names in columns 0, 4, 8 and 12.
    ProfGrid1 = new GridView(this);
    ProfGrid1->setObjectName(QStringLiteral("ProfGrid1"));
    // model_ is the view's own model; every later cell write goes through it.
    model_ = ProfGrid1->gridModel();
    model_->setSpreadsheetHeadings(false);
    model_->setEditable(false);
    model_->setSize(SpatialGridColumns, SpatialGridRows);
    model_->setFixed(1, 1);
    ProfGrid1->setFocusPolicy(Qt::NoFocus);
    ProfGrid1->setSelectionMode(QAbstractItemView::NoSelection);
    ProfGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ProfGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    {
        QPalette p = ProfGrid1->palette();
        p.setColor(QPalette::Base, moneyGreen);
        ProfGrid1->setPalette(p);
    }
    // Rows are at least SpatialRowHeight tall, and taller if the font's height plus 4 px needs
    // more room.
    const int rowHeight = std::max(SpatialRowHeight, ProfGrid1->fontMetrics().height() + 4);
    ProfGrid1->verticalHeader()->setDefaultSectionSize(rowHeight);
    // At least the table's widths; wider where the screen font needs it.
    const QFontMetrics fm = ProfGrid1->fontMetrics();
    int nameWidth = SpatialNameColumnWidth, valueWidth = SpatialValueColumnWidth;
    for (const TSpatialPlace& p : SpatialPlaces)
        nameWidth = std::max(nameWidth, fm.horizontalAdvance(QString::fromLatin1(p.Name)) + 12);
    valueWidth = std::max(valueWidth, fm.horizontalAdvance(QStringLiteral("Elevation")) + 12);
    int width = 0;
    for (int c = 0; c < SpatialGridColumns; ++c) {
        // Columns whose index is a multiple of 4 get the name width; all the others get the value
        // width. The sum of all widths sizes the view below.
        const int w = c % 4 == 0 ? nameWidth : valueWidth;
        ProfGrid1->setColumnWidth(c, w);
        width += w;
    }
    // With both scroll bars off, the view is sized to show every column and row, plus its frame on
    // each side.
    ProfGrid1->setFixedSize(width + 2 * ProfGrid1->frameWidth(), rowHeight * SpatialGridRows + 2 * ProfGrid1->frameWidth());

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Home"), this));
    top->addWidget(Panel20, 1);
    top->addSpacing(12);
    top->addWidget(DxLocation);
    top->addWidget(Panel1, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Panel12);
    bottom->addWidget(Panel13);
    bottom->addWidget(Panel11);
    bottom->addStretch(1);
    for (QPushButton* b : {BitBtn4, BitBtn2, BitBtn6, BitBtn5, BitBtn3, CloseButton}) bottom->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(ProfGrid1, 0, Qt::AlignHCenter);
    layout->addLayout(bottom);
    // The window takes its layout's size and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(BitBtn4, &QPushButton::clicked, this, &TForm2::BitBtn4Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TForm2::BitBtn2Click);
    connect(BitBtn6, &QPushButton::clicked, this, &TForm2::BitBtn6Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TForm2::BitBtn5Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TForm2::BitBtn3Click);
    connect(CloseButton, &QPushButton::clicked, this, &TForm2::CloseButtonClick);
}

// The text is written every time. Colour and alignment setters run only when the model's value
// differs, so repeated passes over unchanged cells write little more than text.
void TForm2::ShowCell(int col, int row) {
    const TGridCell& cell = engine_.Cell(col, row);
    // Read on each call, so the button-face marker follows this window's current palette.
    const QColor buttonFace = palette().color(QPalette::Button);
    model_->setCell(col, row, Q(cell.Text));
    const QColor bg = CellColour(cell.Background, buttonFace);
    if (model_->backgroundColor(col, row) != bg) model_->setBackgroundColor(col, row, bg);
    const QColor font = ToQColor(cell.Font);
    if (model_->fontColor(col, row) != font) model_->setFontColor(col, row, font);
    const Qt::Alignment align =
        cell.Align == CellAlign::Left ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::Alignment(Qt::AlignCenter);
    if (model_->alignment(col, row) != align) model_->setAlignment(col, row, align);
}

// Titles, names and the empty value cells as the engine starts them.
void TForm2::ShowTitles() {
    // The model stays in one bulk update for the whole loop over every row and column.
    GridModel::BulkUpdate bulk(*model_);
    for (int r = 0; r < SpatialGridRows; ++r)
        for (int c = 0; c < SpatialGridColumns; ++c) ShowCell(c, r);
}

void TForm2::ShowTimes() {
    Panel12->show(Q(engine_.LocalTimeText()));
    Panel13->show(Q(engine_.UtcTimeText()));
    Panel11->show(Q(engine_.UtcDateText()));
}

// ---- opening and the loop

void TForm2::Open() {
    // A running engine is not reopened, so raising an open window keeps its current state.
    if (!engine_.Running()) engine_.Open();
    show();
    raise();
    activateWindow();
    // FormActivate runs before the timer starts, so the titles and DX label are in place before
    // the first pass.
    FormActivate();
    LoopTimer->start();
}

void TForm2::FormActivate() {
    // The main window's timer is stopped and that window is hidden while this one is shown.
    Call(Screens().SetMainTimer, false);
    Call(Screens().HideMain);
    ShowTitles();
    // The label shows the DX station's location only when a DX station is selected and its
    // location is non-empty; otherwise it shows its own caption.
    DxLocation->setText(DxStation.DxSelected && !DxStation.Location.empty() ? Q(DxStation.Location)
                                                                             : QStringLiteral("Dx Location"));
}

void TForm2::Pass() {
    // The window computes for its own whole-second instant.
    ClockState.Millisecond = 0;
    // The engine returns the index of the place it just computed. Home and DX go to their panels,
    // text and colours together.
    const int32_t index = engine_.Pass();
    if (index == SpatialHomeIndex) {
        const TGridCell& p = engine_.HomePanel();
        Panel20->show(Q(p.Text));
        Panel20->setColours(ToQColor(p.Background), ToQColor(p.Font));
    } else if (index == SpatialDxIndex) {
        const TGridCell& p = engine_.DxPanel();
        Panel1->show(Q(p.Text));
        Panel1->setColours(ToQColor(p.Background), ToQColor(p.Font));
    } else {
        // Any other index is a place: index 2 reads SpatialPlaces[0]. Only the three value cells
        // to the right of its name column are redrawn.
        const TSpatialPlace& place = SpatialPlaces[static_cast<std::size_t>(index - 2)];
        for (int c = place.Col + 1; c <= place.Col + 3; ++c) ShowCell(c, place.Row);
    }
}

void TForm2::LoopTimerTimer() {
    // If the engine has been closed elsewhere, the timer stops itself on its next tick.
    if (!engine_.Running()) {
        LoopTimer->stop();
        return;
    }
    // The clocks are redrawn once per tick, not once per pass.
    for (int i = 0; i < PassesPerTick; ++i) Pass();
    ShowTimes();
}

// ---- the time buttons

void TForm2::Shift(int minutes) {
    // The clocks show the shifted time at once; the place cells catch up as the loop passes reach
    // them.
    engine_.Shift(minutes);
    ShowTimes();
}

void TForm2::BitBtn4Click() { Shift(-10); }
void TForm2::BitBtn2Click() { Shift(10); }
void TForm2::BitBtn6Click() { Shift(-60); }
void TForm2::BitBtn5Click() { Shift(60); }
// Restore does not call ShowTimes, so the panels change on the loop's next tick.
void TForm2::BitBtn3Click() { engine_.Restore(); }

// ---- closing

void TForm2::StopAndHide() {
    // The order is: stop the timer, close the engine if it runs, then hide. No tick can start a
    // Pass between these steps.
    LoopTimer->stop();
    if (engine_.Running()) engine_.Close();
    hide();
}

void TForm2::CloseButtonClick() {
    // Running is read before StopAndHide closes the engine, so ReturnToOpener runs only when the
    // window was actually live. A second close, such as closeEvent after a hide, does not return
    // again.
    const bool wasRunning = engine_.Running();
    StopAndHide();
    if (!wasRunning) return;
    ReturnToOpener();
}

void TForm2::closeEvent(QCloseEvent* e) {
    // Closing from the title bar takes the same path as the Close button; the event is then always
    // accepted.
    CloseButtonClick();
    e->accept();
}

}  // namespace korvo
