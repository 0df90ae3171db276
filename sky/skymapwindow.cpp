// The "Background Sky Temperature" window (TForm7): the sky map.
#include "sky/skymapwindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/catalogue.h"
#include "core/ephemeris.h"
#include "core/planetdisplay.h"
#include "core/planetfmt.h"
#include "core/planets.h"
#include "core/services.h"
#include "core/skyscale.h"
#include "core/sourcefigures.h"
#include "core/timebase.h"
#include "core/updatenow.h"
#include "main/mainwindow.h"
#include "sky/sourceswindow.h"
#include "sky/updateplanet.h"
#include "sky/userpositionwindow.h"
#include "widgets/screens.h"
#include "widgets/palette.h"

namespace korvo {

namespace {

// The one open sky window, returned by SkyWindow(); the destructor clears it only if it still
// points to that window.
TForm7* theSky = nullptr;

const QColor MoneyGreen(192, 220, 192);
const QColor SkyBlue(166, 202, 240);
// Tints the time panels while the stepped time is shown instead of the clock.
const QColor FrozenRed(255, 0, 0);

QString Q(const std::string& s) { return QString::fromStdString(s); }

// An item's index in Items is also its radio button's id.
struct TItem {
    const char* Caption;
    int32_t Code;  // 0: "Mouse Pointer"
};

// The object list in its radio order.
constexpr TItem Items[28] = {
    {"Moon", 1},          {"Sun", 2},           {"Mercury", 100},       {"Venus", 101},     {"Mars", 102},
    {"Jupiter", 103},     {"Saturn", 104},      {"Uranus", 105},        {"Neptune", 106},   {"Pluto", 107},
    {"Aquarius", 3},      {"Sagittarius A", 4}, {"Leo", 5},             {"Pictor", 6},      {"Cassiopeia A", 7},
    {"Cygnus A", 8},      {"M17", 9},           {"Perseus", 10},        {"Virgo A", 11},    {"Centaurus A", 12},
    {"Taurus A", 13},     {"Orion M42", 14},    {"P1354-62", 15},       {"P1858+03", 16},   {"P1831-03", 17},
    {"P1641-45", 18},     {"User RA/Dec", 19},  {"Mouse Pointer", 0},
};
// The last item; ItemOfSource scans only the items before it, so code 0 never maps to a list item.
constexpr int MouseItem = 27;

// Sources whose names belong to the hot-spot labels: no name beside the marker.
bool LabelledByHotSpot(int32_t code) {
    // These are the six sources with hot-spot labels on the map (Sagittarius A, Cassiopeia A,
    // Cygnus A, Virgo A, Centaurus A, Taurus A), so DrawMarker draws their markers without a name.
    return code == 4 || code == 7 || code == 8 || code == 11 || code == 12 || code == 13;
}

// A panel's tint (red while the time is not the clock's), with its text
// readable on it under the desktop's palette.
void SetBackground(QWidget* w, const QColor& tint) {
    const QColor c = Themed(tint, QApplication::palette());
    QPalette p = w->palette();
    // Returns early when the panel already has the colour, so calling this on every 100 ms tick
    // does not reset the palette and repaint.
    if (p.color(QPalette::Window) == c && p.color(QPalette::Button) == c) return;
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Button, c);
    const QColor text = ReadableText(QApplication::palette().color(QPalette::WindowText), c);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::ButtonText, text);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

QString Deg(ext v, int width) { return Q(FormatFixed(v, width, 2)) + QStringLiteral("°"); }

QString Hms(ext v) {
    // The absolute value is formatted, so a negative value shows without its sign.
    const THms t = HmsStrings(std::fabs(v));
    return Q(t.Hour + ":" + t.Minute + ":" + t.Second);
}

}  // namespace

TForm7* SkyWindow() { return theSky; }

// ---- the picture

TSkyPicture::TSkyPicture(QWidget* parent) : QWidget(parent) {
    picture_ = QImage(SkyMapWidth, SkyMapHeight, QImage::Format_RGB32);
    picture_.fill(Qt::black);
    setFixedSize(SkyMapWidth, SkyMapHeight);
    setMouseTracking(true);
}

bool TSkyPicture::Load(const QString& path) {
    QImage img;
    // A missing or undecodable file leaves the black picture in place and reports false.
    if (!QFileInfo::exists(path) || !img.load(path) || img.isNull()) return false;
    // RGB32 makes pixel() return 0xffRRGGBB, and Pixel then masks off the alpha byte.
    picture_ = img.convertToFormat(QImage::Format_RGB32);
    setFixedSize(picture_.size());  // automatic sizing
    update();
    return true;
}

uint32_t TSkyPicture::Pixel(int32_t x, int32_t y) const {
    if (!picture_.valid(x, y)) return 0;
    // Colours come back as 0xRRGGBB so they compare directly with the sky colour constants; a
    // point outside the picture reads 0.
    return picture_.pixel(x, y) & 0xFFFFFFu;
}

void TSkyPicture::SetMarker(int32_t x, int32_t y, const QColor& colour, const QString& name) {
    const QPoint p(x, y);
    // DrawMarker calls this on every tick, so an unchanged marker causes no repaint.
    if (marker_ && pos_ == p && colour_ == colour && name_ == name) return;
    marker_ = true;
    pos_ = p;
    colour_ = colour;
    name_ = name;
    update();
}

void TSkyPicture::ClearMarker() {
    if (!marker_) return;
    marker_ = false;
    update();
}

void TSkyPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
    if (!marker_) return;
    painter.setPen(colour_);
    painter.setBrush(Qt::NoBrush);
    // Four concentric circles of radius 5 down to 2, each in a square of side 2r + 1 centred on
    // the marker; for r = 5 that is an 11-pixel square starting 5 pixels left of the marker.
    for (int r = 5; r >= 2; --r) painter.drawEllipse(QRect(pos_.x() - r, pos_.y() - r, 2 * r + 1, 2 * r + 1));
    if (!name_.isEmpty()) {
        QFont f = font();
        f.setPointSize(7);
        painter.setFont(f);
        const QFontMetrics fm(f);
        // The name starts 10 pixels left of the marker, with its top 8 pixels below it.
        painter.drawText(QPoint(pos_.x() - 10, pos_.y() + 8 + fm.ascent()), name_);
    }
}

void TSkyPicture::mouseMoveEvent(QMouseEvent* e) {
    // Mouse tracking is on, so moves are reported without a button held.
    const QPoint p = e->position().toPoint();
    emit mouseMoved(p.x(), p.y());
}

// ---- the window

TForm7::TForm7(QWidget* parent) : QWidget(parent, Qt::Window) {
    theSky = this;
    setWindowTitle(QStringLiteral("Background Sky Temperature"));
    Timer1 = new QTimer(this);
    // The timer runs UpdateCycle ten times a second.
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &TForm7::Timer1Timer);
    BuildUi();
    // The relative file name is resolved against the working folder.
    PictureMissing = !SkyNoise->Load(QString::fromLatin1(SkyMapFileName));

    TScreens& s = Screens();
    // Other windows open and stop this one through these Screens() entries; the destructor clears
    // them.
    s.ShowSky = [this] { Open(); };
    s.StopSkyTimer = [this] { Timer1->stop(); };
}

TForm7::~TForm7() {
    if (theSky == this) theSky = nullptr;
    TScreens& s = Screens();
    s.ShowSky = nullptr;
    s.StopSkyTimer = nullptr;
}

void TForm7::BuildUi() {
    setFocusPolicy(Qt::StrongFocus);
    SetTint(this, MoneyGreen);

    SkyNoise = new TSkyPicture(this);
    connect(SkyNoise, &TSkyPicture::mouseMoved, this, &TForm7::SkyNoiseMouseMove);
    // Six labels, children of the picture, sit just right of each hot-spot box, centred on its top
    // edge; each stays hidden until ShowReading finds the reading inside its box.
    for (int i = 0; i < 6; ++i) {
        const TSkyHotSpot& h = SkyHotSpots[std::size_t(i)];
        auto* l = new QLabel(QString::fromLatin1(h.Name), SkyNoise);
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(9);
        l->setFont(f);
        QPalette lp = l->palette();
        lp.setColor(QPalette::WindowText, Qt::white);
        l->setPalette(lp);
        l->adjustSize();
        l->move(h.XMax + 4, h.YMin - l->height() / 2);
        l->hide();
        HotSpotLabels[std::size_t(i)] = l;
    }

    RadioGroup1 = new QGroupBox(QStringLiteral("Objects .......... PgUp / PgDn"), this);
    RadioButtons = new QButtonGroup(this);
    auto* rl = new QGridLayout(RadioGroup1);
    rl->setContentsMargins(6, 4, 6, 4);
    rl->setVerticalSpacing(1);
    // Twenty-eight buttons in seven columns make four rows. Buttons take no focus, so PgUp, PgDn
    // and Enter reach keyPressEvent.
    for (int i = 0; i < 28; ++i) {
        auto* b = new QRadioButton(QString::fromLatin1(Items[i].Caption), RadioGroup1);
        b->setFocusPolicy(Qt::NoFocus);
        b->installEventFilter(this);  // a double click chooses
        RadioButtons->addButton(b, i);
        rl->addWidget(b, i / 7, i % 7);
    }
    RadioGroup1->setToolTip(QStringLiteral("Click or PgUp / PgDn marks an object; a double click or Enter follows it"));
    // A single click only marks an item; following it takes a double click (eventFilter) or Enter.
    connect(RadioButtons, &QButtonGroup::idClicked, this, &TForm7::RadioGroup1Mark);

    auto panel = [this](const QString& caption) {
        auto* p = new TPanel(caption, this);
        p->setMinimumWidth(110);
        return p;
    };
    auto caption = [this](const QString& text) {
        auto* l = new QLabel(text, this);
        l->setAlignment(Qt::AlignCenter);
        return l;
    };
    auto button = [this](const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    QFont big = font();
    big.setPointSize(big.pointSize() + 2);
    big.setBold(true);

    Panel8 = panel(QStringLiteral("Source"));
    Panel8->setFont(big);
    Panel4 = panel(QStringLiteral("00:00:00"));
    Panel5 = panel(QStringLiteral("El"));
    Panel14 = panel(QStringLiteral("GHA"));
    Panel19 = panel(QString());
    Panel21 = panel(QString());
    Button1 = button(QString());
    Button1->setFixedSize(10, 10);
    Button1->setToolTip(QStringLiteral("Select Decimal or HH:MM:SS"));
    Panel10 = panel(QStringLiteral("Sky °K"));
    Panel10->setFont(big);
    Panel1 = panel(QStringLiteral("0000:00"));
    Panel3 = panel(QStringLiteral("0000:00"));
    Panel25 = panel(QStringLiteral("UTC DATE"));
    Panel2 = panel(QString());
    // Panel2 stays hidden, though SkyNoiseMouseMove still writes the pointer's coordinates into
    // it.
    Panel2->setVisible(false);
    ResetOffSet = button(QStringLiteral("Change Date and Time ... [F1] to restore"));
    HourAdd = button(QStringLiteral("[+]  Hour"));
    HourMinus = button(QStringLiteral("[-]  Hour"));
    DayAdd = button(QStringLiteral("[F2]  +Day"));
    DayMinus = button(QStringLiteral("[F3]  - Day"));
    MonthAdd = button(QStringLiteral("[F4] + Month"));
    MonthMinus = button(QStringLiteral("[F5] - Month"));
    CloseButton = button(QStringLiteral("Close [Esc]"));

    auto* side = new QGridLayout;
    side->setVerticalSpacing(3);
    int r = 0;
    side->addWidget(Panel8, r++, 0, 1, 2);
    side->addWidget(caption(QStringLiteral("Azimuth")), r, 0);
    side->addWidget(caption(QStringLiteral("Elevation")), r++, 1);
    side->addWidget(Panel4, r, 0);
    side->addWidget(Panel5, r++, 1);
    side->addWidget(caption(QStringLiteral("GHA")), r, 0);
    side->addWidget(caption(QStringLiteral("Degrees")), r++, 1);
    side->addWidget(Panel14, r++, 0, 1, 2);
    side->addWidget(caption(QStringLiteral("Right Ascention")), r, 0);
    side->addWidget(caption(QStringLiteral("Hours")), r++, 1);
    side->addWidget(Panel19, r++, 0, 1, 2);
    side->addWidget(Button1, r++, 0, 1, 2, Qt::AlignCenter);
    side->addWidget(caption(QStringLiteral("Declination")), r, 0);
    side->addWidget(caption(QStringLiteral("Degrees")), r++, 1);
    side->addWidget(Panel21, r++, 0, 1, 2);
    side->addWidget(Panel10, r++, 0, 1, 2);
    side->addWidget(caption(QStringLiteral("400 MHz Sky °K")), r++, 0, 1, 2);
    side->addWidget(Panel1, r, 0);
    side->addWidget(Panel3, r++, 1);
    side->addWidget(caption(QStringLiteral("UTC")), r, 0);
    side->addWidget(caption(QStringLiteral("Local")), r++, 1);
    side->addWidget(Panel25, r++, 0, 1, 2);
    side->addWidget(ResetOffSet, r++, 0, 1, 2);
    side->addWidget(HourAdd, r, 0);
    side->addWidget(HourMinus, r++, 1);
    side->addWidget(DayAdd, r, 0);
    side->addWidget(DayMinus, r++, 1);
    side->addWidget(MonthAdd, r, 0);
    side->addWidget(MonthMinus, r++, 1);
    side->setRowStretch(r++, 1);
    side->addWidget(Panel2, r++, 0, 1, 2);
    side->addWidget(CloseButton, r++, 0, 1, 2);

    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    left->addWidget(SkyNoise);
    left->addWidget(RadioGroup1);
    left->addStretch(1);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 6, 4);
    outer->addLayout(left);
    outer->addLayout(side);

    connect(HourAdd, &QPushButton::clicked, this, &TForm7::HourAddClick);
    connect(HourMinus, &QPushButton::clicked, this, &TForm7::HourMinusClick);
    connect(DayAdd, &QPushButton::clicked, this, &TForm7::DayAddClick);
    connect(DayMinus, &QPushButton::clicked, this, &TForm7::DayMinusClick);
    connect(MonthAdd, &QPushButton::clicked, this, &TForm7::MonthAddClick);
    connect(MonthMinus, &QPushButton::clicked, this, &TForm7::MonthMinusClick);
    connect(ResetOffSet, &QPushButton::clicked, this, &TForm7::ResetOffSetAClick);
    connect(Button1, &QPushButton::clicked, this, &TForm7::Button1Click);
    connect(CloseButton, &QPushButton::clicked, this, &TForm7::CloseButtonClick);
}

// Returns -1 for a code with no item, such as a source chosen in another window that is not in
// this list.
int TForm7::ItemOfSource(int32_t code) {
    for (int i = 0; i < MouseItem; ++i)
        if (Items[i].Code == code) return i;
    return -1;
}

// An index out of range gives 0, the same code as the mouse pointer item.
int32_t TForm7::SourceOfItem(int item) { return item >= 0 && item < 28 ? Items[item].Code : 0; }

QColor TForm7::ObjectColour() const {
    // The Moon's marker is white, the Sun's red, and every other marker green.
    if (SourceIndex == 1) return QColor(255, 255, 255);
    if (SourceIndex == 2) return QColor(255, 0, 0);
    return QColor(0, 255, 0);
}

void TForm7::Open() {
    DeriveUserPosition();  // the home data file holds only the six whole numbers
    // Opening shows the object followed; it never changes it (a tracking
    // antenna would turn to another).
    SkyWindowRunning = true;
    MousePointerMode = false;
    // item_ is reset to -1 so NoiseCalc sees a difference and re-applies the current object even
    // if it matches the last one shown.
    item_ = -1;  // the list follows the current object afresh
    Timer1->start();
    // When the auto track screen is active, the window opens maximized.
    if (AutoTrackScreenActive) showMaximized();
    else show();
    raise();
    activateWindow();
    // The missing-picture warning is given once for the window's life, not on every open.
    if (PictureMissing && !warned_) {
        warned_ = true;
        Messages().Warning("The sky map picture \"KORVOSkyMap.bmp\" was not found in the working folder;\r"
                           "the map is shown black and no sky temperature can be read from it.");
    }
    NoiseCalc();
}

void TForm7::ApplyItem(int item) {
    item_ = item;
    // Following an item also marks it, so no bold mark remains.
    marked_ = item;
    ShowListMarks();
    SkyWindowRunning = true;
    drawnX_ = drawnY_ = -1;  // force a redraw
    // In mouse-pointer mode SourceIndex is kept for the other windows; only the name and the
    // catalogue position change.
    if (item == MouseItem) {
        MousePointerMode = true;
        UseCatalogueMapPosition = false;
        SourceName = "Mouse";
    } else {
        const int32_t code = Items[item].Code;
        MousePointerMode = false;
        SourceIndex = code;
        // The Sagittarius A item is always named "Sagittarius", whatever the catalogue holds.
        if (code == 4) SourceName = "Sagittarius";
        else if (const CatalogueEntry* e = FindCatalogueEntry(code)) SourceName = e->Name;
        else SourceName = Items[item].Caption;
        // For codes from FirstCatalogueCode to UserPositionCode, UpdateCycle rereads the map
        // position from the table or the user position on every tick; the position is also set
        // here so the first marker has it.
        UseCatalogueMapPosition = (code >= FirstCatalogueCode && code <= UserPositionCode);
        if (const CatalogueEntry* e = FindCatalogueEntry(code)) {
            MapRaHours = e->MapRaHours;
            MapDecDeg = e->MapDecDeg;
        } else if (code == UserPositionCode) {
            MapRaHours = UserPosition.UserRaHours;
            MapDecDeg = UserPosition.UserDecDeg;
        }
    }
    Timer1->start();
    // The marker is cleared until the next DrawMarker places it for the new object.
    SkyNoise->ClearMarker();
}

void TForm7::RadioGroup1Click(int item) {
    if (item < 0 || item >= 28) return;
    ApplyItem(item);
    // The mouse item has no object to compute, so only the mode switch is applied.
    if (item != MouseItem) NoiseCalc();
}

void TForm7::RadioGroup1Mark(int item) {
    if (item < 0 || item >= 28) return;
    marked_ = item;
    ShowListMarks();
}

void TForm7::ShowListMarks() {
    // The click that marks has checked its button: the check goes back to
    // the object followed.
    RadioButtons->setExclusive(false);
    for (int i = 0; i < 28; ++i) {
        QAbstractButton* b = RadioButtons->button(i);
        b->setChecked(i == item_);
        QFont f = b->font();
        f.setBold(i == marked_ && i != item_);
        b->setFont(f);
    }
    RadioButtons->setExclusive(true);
}

bool TForm7::eventFilter(QObject* watched, QEvent* e) {
    // A double click on a list button follows it and is swallowed. The first click of the pair has
    // already marked the item through idClicked.
    if (e->type() == QEvent::MouseButtonDblClick)
        if (auto* b = qobject_cast<QAbstractButton*>(watched); b && RadioButtons->id(b) >= 0) {
            RadioGroup1Click(RadioButtons->id(b));
            return true;
        }
    return QWidget::eventFilter(watched, e);
}

void TForm7::NoiseCalc() {
    // In the mouse-pointer mode the list stays on its item: the object index
    // is kept only for the other windows.
    const int item = ItemOfSource(SourceIndex);
    // Another window may have changed SourceIndex; the list is moved to it unless the
    // mouse-pointer mode holds the list where it is.
    if (!MousePointerMode && item >= 0 && item != item_) ApplyItem(item);
    UpdateCycle();
}

void TForm7::Timer1Timer() { UpdateCycle(); }

void TForm7::UpdateCycle() {
    const int32_t code = SourceIndex;
    if (SkyWindowRunning) {
        // Clock or the stepped time, then the sidereal fields for it.
        if (ClockFrozen != 1) {
            // While the clock is live, the sky time is copied from it on every tick.
            ReadClockUtc();
            const TClockState& c = ClockState;
            Time.Year = c.Year;
            Time.Month = c.Month;
            Time.Day = c.Day;
            Time.Hour = c.Hour;
            Time.Minute = c.Minute;
            Time.Second = c.Second;
            // The leading "0" turns an empty text into 0 and leaves a number unchanged: "07"
            // becomes "007", which is 7.
            Time.LocalHour = std::stoi("0" + c.LocalHourText);
            Time.LocalMinute = std::stoi("0" + c.LocalMinuteText);
            Time.LocalSecond = std::stoi("0" + c.LocalSecondText);
        } else {
            TClockState& c = ClockState;
            // While the time is frozen, the stepped time is written into ClockState and its
            // derived fields are recomputed, so the position figures use the stepped instant.
            c.Year = uint16_t(Time.Year);
            c.Month = uint16_t(Time.Month);
            c.Day = uint16_t(Time.Day);
            c.Hour = uint16_t(Time.Hour);
            c.Minute = uint16_t(Time.Minute);
            c.Second = uint16_t(Time.Second);
            c.Millisecond = 0;  // the stepped instant is a whole second
            ComputeClockFields();
        }
        ShowTime();
        Panel8->show(Q(SourceName));
        if (code >= 1 && code <= UserPositionCode) ShowPosition(code);
    }
    if (MousePointerMode) {
        for (TPanel* p : {Panel4, Panel5, Panel14}) p->show(QString());
        // PointerRaDeg here is the stored value that SkyNoiseMouseMove writes, not the function of
        // skymap.h.
        Panel19->show(Hms(PointerRaDeg / 15));
    }
    if (UseCatalogueMapPosition) {
        if (const CatalogueEntry* e = FindCatalogueEntry(code)) {
            MapRaHours = e->MapRaHours;
            MapDecDeg = e->MapDecDeg;
        } else if (code == UserPositionCode) {
            MapRaHours = UserPosition.UserRaHours;
            MapDecDeg = UserPosition.UserDecDeg;
        }
        // Panel10 is emptied here; DrawMarker below fills it again in the same cycle through
        // MarkerLookup.
        Panel10->show(QString());
    }
    if (!MousePointerMode && SkyWindowRunning) DrawMarker();
    // Codes below the first planet code go through UpdateNow; planets go through UpdatePlanet, but
    // not in mouse-pointer mode.
    if (SourceIndex < FirstPlanetCode) UpdateNow();
    else if (!MousePointerMode) UpdatePlanet();
}

void TForm7::ShowTime() {
    const TSkyTime& t = Time;
    // Hour and minute run together before the colon: 9:05:03 shows as "0905:03".
    Panel1->show(QString::asprintf("%02d%02d:%02d", t.Hour, t.Minute, t.Second));
    Panel3->show(QString::asprintf("%02d%02d:%02d", t.LocalHour, t.LocalMinute, t.LocalSecond));
    Panel25->show(QStringLiteral("UTC ... ") + Q(LongDateText(t.Year, t.Month, t.Day)));
    const bool frozen = ClockFrozen == 1;
    SetBackground(Panel1, frozen ? FrozenRed : MoneyGreen);
    SetBackground(Panel25, frozen ? FrozenRed : MoneyGreen);
    SetBackground(Panel3, frozen ? FrozenRed : SkyBlue);
    SetBackground(ResetOffSet, frozen ? FrozenRed : palette().color(QPalette::Button));
}

QString TForm7::DecText(ext decDeg) const {
    return SexagesimalDisplay ? Q(SignedSexagesimalText(decDeg)) : Deg(decDeg, 5);
}

void TForm7::ShowPosition(int32_t code) {
    TSourceFigures f;
    // When the figures cannot be computed, the panels keep their previous text.
    if (!ComputeSourceFigures(code, f)) return;
    // For a mount of type 2, the axes show GHA and declination instead of azimuth and elevation.
    const bool polar = HomeStation.MountType == 2;
    const ext axis1 = polar ? f.GhaDeg : f.AzimuthDeg;
    const ext axis2 = polar ? f.DecDeg : f.ElevationDeg;
    const bool sex = SexagesimalDisplay;
    // Only the Moon and the Sun (codes 1 and 2) may show their axes in sexagesimal form; other
    // sources always show decimal degrees.
    if (code <= 2) {
        Panel4->show(sex ? Q(SexagesimalText(axis1)) : Deg(axis1, 4));
        Panel5->show(sex ? Q(SignedSexagesimalText(axis2)) : Deg(axis2, 4));
    } else {
        Panel4->show(Deg(axis1, 5));
        Panel5->show(Deg(axis2, 4));
    }
    // RA is rounded to hundredths of an hour (5.678 becomes 5.68), and that rounded value is what
    // the Moon or Sun marker uses.
    const ext raHours = std::round(f.RaHours * 100) / 100;
    Panel19->show(sex ? Q(SexagesimalText(raHours)) : Deg(raHours, 5));
    Panel21->show(DecText(f.DecDeg));
    Panel14->show(sex ? Q(SexagesimalText(f.GhaDeg)) : Deg(f.GhaDeg, 5));
    if (code <= 2) {
        // The Moon and the Sun take their map position from the figures just computed; other
        // objects get it in UpdateCycle.
        MapRaHours = raHours;
        MapDecDeg = f.DecDeg;
    }
}

void TForm7::ShowPlanet() {
    const TPlanetTexts& t = PlanetTexts;
    // The clock panels are updated only when the planet computation wrote the clock.
    if (t.ClockWritten) {
        const TClockState& c = ClockState;
        Panel1->show(QString::asprintf("%02u%02u:%02u", unsigned(c.Hour), unsigned(c.Minute), unsigned(c.Second)));
        Panel3->show(Q(c.LocalHourText + c.LocalMinuteText + ":" + c.LocalSecondText));
    }
    const bool sex = SexagesimalDisplay;
    const TPlanetPosition& p = PlanetPos;
    Panel19->show(Q(PlanetRaText(p.RaHours, sex)));
    Panel14->show(Q(PlanetGhaText(RadToDeg2(BodyPosition.GreenwichHourAngle), sex)));
    Panel21->show(Q(PlanetDecText(p.DecDeg, sex)));
    Panel8->show(Q(SourceName));
    MapRaHours = p.RaHours;
    MapDecDeg = p.DecDeg;
    if (HomeStation.MountType == 2) {
        // On a type 2 mount, the axis panels change only when the planet computation wrote an aim.
        if (t.AimWritten) {
            Panel4->show(Deg(RadToDeg2(BodyPosition.GreenwichHourAngle), 5));
            Panel5->show(Deg(p.DecDeg, 4));
        }
    } else {
        Panel4->show(Q(t.Azimuth) + QStringLiteral("°"));
        Panel5->show(Q(t.Elevation) + QStringLiteral("°"));
    }
}

void TForm7::DrawMarker() {
    // The previous marker x is passed in so that the RA-near-180° case keeps it; the korvo::
    // prefix selects the function over the members of the same name.
    const int32_t x = korvo::MarkerX(MapRaHours, MarkerX);
    const int32_t y = korvo::MarkerY(MapDecDeg);
    MarkerX = x;
    MarkerY = y;
    const QString name = LabelledByHotSpot(SourceIndex) ? QString() : Q(SourceName);
    SkyNoise->SetMarker(x, y, ObjectColour(), name);
    // The marker is drawn before the temperature is read at its pixel.
    MarkerLookup();
    drawnX_ = x;
    drawnY_ = y;
}

void TForm7::ShowReading(const TSkyReading& r) {
    // At most one hot-spot label shows, the one the reading fell in; a HotSpot of -1 hides them
    // all.
    for (int i = 0; i < 6; ++i) HotSpotLabels[std::size_t(i)]->setVisible(r.HotSpot == i);
    Panel10->show(Q(SkyTemperatureText) + QStringLiteral("°K"));
}

void TForm7::MarkerLookup() {
    const TSkyReading r = ReadSkyTemperature(
        MarkerX, MarkerY, [this](int32_t x, int32_t y) { return SkyNoise->Pixel(x, y); }, SkyTemperatureText);
    ShowReading(r);
}

void TForm7::SkyNoiseMouseMove(int x, int y) {
    if (!MousePointerMode) {
        // Outside mouse-pointer mode, moving the pointer only repeats the reading at the marker.
        if (SkyNoise->HasMarker()) MarkerLookup();
        return;
    }
    Panel2->show(QStringLiteral("x= %1 y= %2").arg(x).arg(y));
    // The pointer's own position: both panels follow it.
    Panel21->show(DecText(PointerDecDeg(y)));
    // The pointer RA is stored so that each UpdateCycle tick shows it again.
    PointerRaDeg = korvo::PointerRaDeg(x);
    Panel19->show(Hms(PointerRaDeg / 15));
    const TSkyReading r = ReadSkyTemperature(
        x, y, [this](int32_t px, int32_t py) { return SkyNoise->Pixel(px, py); }, SkyTemperatureText);
    ShowReading(r);
}

// ---- date and time stepping

void TForm7::StepTime(int hours, int days, int months) {
    Time.Hour += hours;
    // Local and UTC hours step together, so the two clocks keep their offset.
    Time.LocalHour += hours;
    Time.Day += days;
    Time.Month += months;
    // Any step freezes the clock, and UpdateCycle then shows the stepped time in red. Example: F4
    // on 31 January gives 1 March after NormaliseSkyTime.
    ClockFrozen = 1;
    NormaliseSkyTime(Time);
    drawnX_ = drawnY_ = -1;
    NoiseCalc();
}

void TForm7::HourAddClick() { StepTime(1, 0, 0); }
void TForm7::HourMinusClick() { StepTime(-1, 0, 0); }
void TForm7::DayAddClick() { StepTime(0, 1, 0); }
void TForm7::DayMinusClick() { StepTime(0, -1, 0); }
void TForm7::MonthAddClick() { StepTime(0, 0, 1); }
void TForm7::MonthMinusClick() { StepTime(0, 0, -1); }

void TForm7::ResetOffSetAClick() {
    // Unfreezing makes the next UpdateCycle read the live clock again.
    ClockFrozen = 0;
    Timer1->start();
    NormaliseSkyTime(Time);
    drawnX_ = drawnY_ = -1;
    NoiseCalc();
}

void TForm7::Button1Click() {
    SexagesimalDisplay = !SexagesimalDisplay;
    // The marker is cleared until it is redrawn in the new display form.
    SkyNoise->ClearMarker();
    drawnX_ = drawnY_ = -1;
    NoiseCalc();
}

void TForm7::keyPressEvent(QKeyEvent* e) {
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    switch (e->key()) {
        // PgUp wraps from the first item, or from no mark at all, to item 27; PgDn wraps from 27,
        // or from no mark, to 0.
        case Qt::Key_PageUp: RadioGroup1Mark(marked_ <= 0 ? 27 : marked_ - 1); break;
        case Qt::Key_PageDown: RadioGroup1Mark(marked_ >= 27 || marked_ < 0 ? 0 : marked_ + 1); break;
        case Qt::Key_Return:
        // With no item marked (-1), Enter does nothing, because RadioGroup1Click ignores indices
        // out of range.
        case Qt::Key_Enter: RadioGroup1Click(marked_); break;
        case Qt::Key_F1: ResetOffSetAClick(); break;
        case Qt::Key_F2: DayAddClick(); break;
        case Qt::Key_F3: DayMinusClick(); break;
        case Qt::Key_F4: MonthAddClick(); break;
        case Qt::Key_F5: MonthMinusClick(); break;
        case Qt::Key_F7: Button1Click(); break;
        case Qt::Key_Escape: CloseButtonClick(); break;
        case Qt::Key_Plus:
            // Only the keypad's + and − step the hour; the main keyboard's keys go to the base
            // class.
            if (!keypad) return QWidget::keyPressEvent(e);
            HourAddClick();
            break;
        case Qt::Key_Minus:
            if (!keypad) return QWidget::keyPressEvent(e);
            HourMinusClick();
            break;
        default: QWidget::keyPressEvent(e); return;
    }
    // Only keys handled here are accepted; the others have already returned through
    // QWidget::keyPressEvent.
    e->accept();
}

// ---- closing

void TForm7::FormClose() {
    SkyWindowRunning = false;
    unsetCursor();
    Timer1->stop();
    // Closing always returns to the live clock and drops the catalogue map position.
    ClockFrozen = 0;
    UseCatalogueMapPosition = false;
    NormaliseSkyTime(Time);
    // A planet chosen here goes on being computed for the screen taking over.
    if (SourceIndex >= FirstPlanetCode && SourceIndex <= LastPlanetCode)
        if (TForm9* f = SourcesWindow()) f->FollowPlanet();
    // Hands the screen back after all the state above is reset.
    ReturnToOpener();
}

// close() goes through closeEvent, so the Close button and Esc clean up the same way as the title
// bar.
void TForm7::CloseButtonClick() { close(); }

void TForm7::closeEvent(QCloseEvent* e) {
    // The guard skips FormClose when the window is neither visible nor running, such as a close of
    // a window already closed.
    if (isVisible() || SkyWindowRunning) FormClose();
    e->accept();
}

}  // namespace korvo
