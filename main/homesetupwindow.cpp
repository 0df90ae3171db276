// The "Home Station Set Up" window (TForm3): the home station's settings.
#include "main/homesetupwindow.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

#include "core/appsettings.h"
#include "core/azelfile.h"
#include "core/remotesettings.h"
#include "core/emefigures.h"
#include "core/homedata.h"
#include "core/homesave.h"
#include "core/state.h"
#include "core/timebase.h"
#include "main/stationsetup.h"
#include "widgets/fieldedit.h"
#include "widgets/numedit.h"
#include "widgets/screens.h"
#include "widgets/palette.h"
#include "widgets/screenfit.h"

namespace korvo {

namespace {
// Converts the shared record's std::string fields for the edit widgets, reading them as UTF-8 as
// QString::fromStdString does.
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

// Builds every widget and then the layout, connects each one to its handler, and finally registers
// the ShowHomeSetup hook in Screens so other windows can bring this one up; the destructor clears
// that hook again.
TForm3::TForm3(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Home Station Set Up"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);
    SetTint(this, QColor(192, 220, 192));  // money green

    // Degrees, minutes and seconds: what a field may hold is what the home
    // data loader takes, checked on the record as it would be saved.
    auto whole = [this](int32_t HomeDataRecord::*field, const char* name) {
        // Each degree, minute and second field is built alike: no decimals, and a check that
        // writes the value into a copy of the record through the member pointer, so
        // HomeChangeRefused judges it as the loader would (45 typed as latitude degrees sets
        // r.LatDeg = 45 on the copy only).
        auto* e = new NumEdit(this);
        e->setDecimals(0);
        // Only what an integer holds: the rest (a sign, 91°, 60') is the loader's to refuse.
        e->setRange(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        e->setFieldName(QString::fromLatin1(name));
        e->setFixedWidth(EditWide(e, QStringLiteral("-180")));
        // The inner lambda captures v by reference, which holds because HomeChangeRefused calls
        // the change at once and does not keep it.
        e->setCheck([field](ext v) {
            return HomeChangeRefused([&](HomeDataRecord& r) { r.*field = int32_t(std::lround(double(v))); });
        });
        // All six fields share one handler, which is passed the edit itself and picks the record
        // field by comparing pointers.
        connect(e, &NumEdit::valueChanged, this, [this, e] { PBNumEditChange(e); });
        return e;
    };
    // One-letter hemisphere fields take only the given letters through LetterCheck; they report
    // through the taken signal connected below, not valueChanged.
    auto letter = [this](const char* letters, const char* what) {
        auto* e = new FieldEdit(this);
        e->setMaxLength(1);
        e->setFixedWidth(EditWide(e, QStringLiteral("W")));
        e->setAlignment(Qt::AlignCenter);
        e->setTextCheck(LetterCheck(QString::fromLatin1(letters), what));
        return e;
    };
    PBNumEdit4 = whole(&HomeDataRecord::LatDeg, "the latitude degrees");
    PBNumEdit1 = whole(&HomeDataRecord::LatMin, "the latitude minutes");
    PBNumEdit2 = whole(&HomeDataRecord::LatSec, "the latitude seconds");
    Edit4 = letter("NS", "latitude");
    PBNumEdit3 = whole(&HomeDataRecord::LonDeg, "the longitude degrees");
    PBNumEdit5 = whole(&HomeDataRecord::LonMin, "the longitude minutes");
    PBNumEdit6 = whole(&HomeDataRecord::LonSec, "the longitude seconds");
    Edit8 = letter("EW", "longitude");
    // The maximum lengths of 8 and 15 match the CutTo lengths used when Edit9 and Edit10 are
    // taken.
    Edit9 = new FieldEdit(this);
    Edit9->setMaxLength(8);
    Edit10 = new FieldEdit(this);
    Edit10->setMaxLength(15);
    PBNumEdit7 = new NumEdit(this);
    // Quarter-hour zones (+5.75) need two places; the range is the record's.
    PBNumEdit7->setDecimals(2);
    PBNumEdit7->setRange(double(-MaxZoneHours), double(MaxZoneHours));
    PBNumEdit7->setFieldName(QStringLiteral("the UTC zone"));
    // The zone goes into the copied record unrounded, unlike the whole-number fields.
    PBNumEdit7->setCheck([](ext v) { return HomeChangeRefused([v](HomeDataRecord& r) { r.UtcZone = v; }); });
    PBNumEdit7->setFixedWidth(EditWide(PBNumEdit7, QStringLiteral("-23.50")));
    // Unlike the other number fields the beam width has no record check; only its 0 to 360 range
    // bounds it.
    PBNumEdit8 = new NumEdit(this);
    PBNumEdit8->setDecimals(2);
    PBNumEdit8->setRange(0, 360);
    PBNumEdit8->setFieldName(QStringLiteral("the beam width"));
    PBNumEdit8->setFixedWidth(EditWide(PBNumEdit8, QStringLiteral("360.00")));

    auto button = [this](const QString& caption, const QString& hint) {
        auto* b = new QPushButton(caption, this);
        b->setToolTip(hint);
        b->setAutoDefault(false);
        return b;
    };
    BitBtn1 = button(QStringLiteral("Winter"), QStringLiteral("Winter or Summer Time"));
    BitBtn10 = button(QStringLiteral("UTC"), QStringLiteral("Set Computer to Local or UTC"));
    BitBtn6 = button(QStringLiteral("▲"), QStringLiteral("Increase frequency"));
    BitBtn5 = button(QStringLiteral("▼"), QStringLiteral("Decrease frequency"));
    BitBtn4 = button(QStringLiteral("First "), QStringLiteral("Tx Period"));
    BitBtn9 = button(QStringLiteral("Sequence On"), QStringLiteral("Sequence display on/off"));
    BitBtn8 = button(QStringLiteral("Az/El  Mount"), QStringLiteral("Az/El or Polar Mount"));
    // The caption reflects the ephemeris mode at construction; FormActivate and EphemerisClick
    // keep it current afterwards.
    EphemerisButton = button(QString::fromUtf8(EphemerisCaption(Ephemeris)),
                             QStringLiteral("Moon and sun from the precise ephemeris, or from the classic "
                                            "theory, whose Doppler is off by up to about 50 m/s (no refraction "
                                            "in either)"));
    ReceiverNoiseEdit = new NumEdit(this);
    ReceiverNoiseEdit->setDecimals(0);
    ReceiverNoiseEdit->setRange(0, static_cast<double>(MaxReceiverNoiseK));
    ReceiverNoiseEdit->setFieldName(QStringLiteral("the receiver noise temperature"));
    ReceiverNoiseEdit->setFixedWidth(EditWide(ReceiverNoiseEdit, QStringLiteral("5000")));
    ReceiverNoiseEdit->setToolTip(QStringLiteral("Receiver noise temperature in kelvin, for the degradation figure"));
    RemoteButton = button(QStringLiteral("Remote Off"),
                          QStringLiteral("Serve the status page and API (RemoteListen in KORVOSettings.ini, "
                                         "127.0.0.1:8073 unless set); commands need the token in KORVORemote.token"));
    AzelButton = button(QStringLiteral("azel.dat Off"),
                        QStringLiteral("Write azel.dat each second for rotator programs that follow WSJT-X"));
    Panel6 = new QLabel(this);
    Panel6->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel6->setAlignment(Qt::AlignCenter);
    // Sized for "24000 MHz" plus the frame on both sides and a small margin, so stepping bands
    // does not resize the label.
    Panel6->setMinimumWidth(TextWide(Panel6, QStringLiteral("24000 MHz")) + 2 * Panel6->frameWidth() + 8);
    // No default button: Enter finishes a field and never saves.
    SaveData = new QPushButton(QStringLiteral("Save as Home Data"), this);
    SaveData->setAutoDefault(false);
    CloseButton = new QPushButton(QStringLiteral("&Close"), this);
    CloseButton->setAutoDefault(false);

    auto* tx = new QGroupBox(QStringLiteral("Tx Duration"), this);
    auto* txl = new QVBoxLayout(tx);
    txl->setSpacing(0);
    // Button ids 0 to 3 follow the order of the captions and are stored as HomeStation.TxPeriod;
    // FormActivate checks the button with that id.
    TxPeriodSelect = new QButtonGroup(this);
    const QString items[4] = {QStringLiteral("30 Seconds"), QStringLiteral("1 Minute"), QStringLiteral("2 Minutes"),
                              QStringLiteral("2½ Minutes")};
    for (int i = 0; i < 4; ++i) {
        auto* rb = new QRadioButton(items[i], tx);
        TxPeriodSelect->addButton(rb, i);
        txl->addWidget(rb);
    }

    auto small = [this](const QString& t) {
        auto* l = new QLabel(t, this);
        l->setAlignment(Qt::AlignCenter);
        return l;
    };
    // Latitude and longitude take columns 0 to 3 with their captions spanning all four, call sign
    // and location column 4, zone and beam width column 5, and the Tx Duration group fills all
    // four rows of column 6.
    auto* g = new QGridLayout;
    g->setHorizontalSpacing(4);
    g->addWidget(small(QStringLiteral("Latitude")), 0, 0, 1, 4);
    g->addWidget(PBNumEdit4, 1, 0);
    g->addWidget(PBNumEdit1, 1, 1);
    g->addWidget(PBNumEdit2, 1, 2);
    g->addWidget(Edit4, 1, 3);
    g->addWidget(small(QStringLiteral("Longitude")), 2, 0, 1, 4);
    g->addWidget(PBNumEdit3, 3, 0);
    g->addWidget(PBNumEdit5, 3, 1);
    g->addWidget(PBNumEdit6, 3, 2);
    g->addWidget(Edit8, 3, 3);
    g->addWidget(small(QStringLiteral("Call Sign")), 0, 4);
    g->addWidget(Edit9, 1, 4);
    g->addWidget(small(QStringLiteral("Location")), 2, 4);
    g->addWidget(Edit10, 3, 4);
    g->addWidget(small(QStringLiteral("UTC Zone")), 0, 5);
    g->addWidget(PBNumEdit7, 1, 5);
    g->addWidget(small(QStringLiteral("3dB Beam Width")), 2, 5);
    g->addWidget(PBNumEdit8, 3, 5);
    g->addWidget(tx, 0, 6, 4, 1);

    auto* freq = new QHBoxLayout;
    freq->setSpacing(2);
    freq->addWidget(BitBtn5);
    freq->addWidget(Panel6, 1);
    freq->addWidget(BitBtn6);
    // Each two-state button under the caption of what it sets.
    auto* b = new QGridLayout;
    b->setVerticalSpacing(1);
    b->addWidget(small(QStringLiteral("Time")), 0, 0);
    b->addWidget(BitBtn1, 1, 0);
    b->addWidget(small(QStringLiteral("Computer ")), 0, 1);
    b->addWidget(BitBtn10, 1, 1);
    b->addWidget(small(QStringLiteral("Frequency")), 0, 2);
    b->addLayout(freq, 1, 2);
    b->addWidget(small(QStringLiteral("Transmit Seq")), 0, 3);
    b->addWidget(BitBtn4, 1, 3);
    b->addWidget(small(QStringLiteral("Sequence")), 2, 0);
    b->addWidget(BitBtn9, 3, 0);
    b->addWidget(small(QStringLiteral("Antennae Mount")), 2, 1);
    b->addWidget(BitBtn8, 3, 1);
    b->addWidget(small(QStringLiteral("Moon and Sun")), 2, 2);
    b->addWidget(EphemerisButton, 3, 2);
    auto* actions = new QHBoxLayout;
    actions->addWidget(SaveData);
    actions->addWidget(CloseButton);
    b->addLayout(actions, 3, 3);
    b->addWidget(small(QStringLiteral("Receiver Tr  K")), 0, 4);
    b->addWidget(ReceiverNoiseEdit, 1, 4, Qt::AlignHCenter);
    b->addWidget(small(QStringLiteral("Rotator File")), 2, 4);
    b->addWidget(AzelButton, 3, 4);
    b->addWidget(small(QStringLiteral("Remote Station")), 2, 5);
    b->addWidget(RemoteButton, 3, 5);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 6, 8, 6);
    outer->addLayout(g);
    outer->addLayout(b);
    StationSetup = new TStationSetup(this);
    outer->addWidget(StationSetup);

    // Gives the thirteen edits object names equal to their member names.
    const std::pair<QWidget*, const char*> names[] = {
        {PBNumEdit4, "PBNumEdit4"}, {PBNumEdit1, "PBNumEdit1"}, {PBNumEdit2, "PBNumEdit2"}, {Edit4, "Edit4"},
        {PBNumEdit3, "PBNumEdit3"}, {PBNumEdit5, "PBNumEdit5"}, {PBNumEdit6, "PBNumEdit6"}, {Edit8, "Edit8"},
        {Edit9, "Edit9"},           {Edit10, "Edit10"},         {PBNumEdit7, "PBNumEdit7"}, {PBNumEdit8, "PBNumEdit8"},
        {ReceiverNoiseEdit, "ReceiverNoiseEdit"}};
    for (const auto& [w, name] : names) w->setObjectName(QLatin1String(name));

    // Number fields report on valueChanged, the letter and text fields on taken, which comes only
    // after their text check accepts the input.
    connect(PBNumEdit7, &NumEdit::valueChanged, this, [this] { PBNumEdit7Change(); });
    connect(PBNumEdit8, &NumEdit::valueChanged, this, [this] { PBNumEdit8Change(); });
    connect(Edit4, &FieldEdit::taken, this, &TForm3::Edit4Enter);
    connect(Edit8, &FieldEdit::taken, this, &TForm3::Edit8Enter);
    connect(Edit9, &FieldEdit::taken, this, &TForm3::Edit9Enter);
    connect(Edit10, &FieldEdit::taken, this, &TForm3::Edit10Enter);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm3::BitBtn1Click);
    connect(BitBtn10, &QPushButton::clicked, this, &TForm3::BitBtn10Click);
    connect(BitBtn6, &QPushButton::clicked, this, &TForm3::BitBtn6Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TForm3::BitBtn5Click);
    connect(TxPeriodSelect, &QButtonGroup::idClicked, this, &TForm3::TxPeriodSelectClick);
    connect(BitBtn4, &QPushButton::clicked, this, &TForm3::BitBtn4Click);
    connect(BitBtn9, &QPushButton::clicked, this, &TForm3::BitBtn9Click);
    connect(BitBtn8, &QPushButton::clicked, this, &TForm3::BitBtn8Click);
    connect(EphemerisButton, &QPushButton::clicked, this, &TForm3::EphemerisClick);
    connect(ReceiverNoiseEdit, &NumEdit::valueChanged, this, [this] { ReceiverNoiseChange(); });
    connect(AzelButton, &QPushButton::clicked, this, &TForm3::AzelClick);
    connect(RemoteButton, &QPushButton::clicked, this, &TForm3::RemoteClick);
    connect(SaveData, &QPushButton::clicked, this, &TForm3::SaveDataClick);
    connect(CloseButton, &QPushButton::clicked, this, &TForm3::CloseButtonClick);

    // Every show reloads all fields from the shared record through FormActivate, after raising and
    // activating the window.
    Screens().ShowHomeSetup = [this] {
        show();
        raise();
        activateWindow();
        FormActivate();
    };
}

// Clears the hook so no other window calls into this one once it is destroyed.
TForm3::~TForm3() { Screens().ShowHomeSetup = nullptr; }

// Every activation reloads the fields, so changes made elsewhere appear and texts not yet finished
// are dropped.
bool TForm3::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) FormActivate();
    return QDialog::event(e);
}

void TForm3::mousePressEvent(QMouseEvent* e) {
    FormActivate();  // a click on the background undoes texts not yet stored
    QDialog::mousePressEvent(e);
}

// Frequency is kept in Hz and shown in MHz with up to 12 significant digits, sign dropped:
// 432000000 gives "432 MHz".
void TForm3::ShowFrequency() {
    Panel6->setText(QString::number(static_cast<double>(std::fabs(Frequency) / 1e6L), 'g', 12) +
                    QStringLiteral(" MHz"));
}

// loading_ stays true while the values are set so the valueChanged handlers do not write them
// straight back into HomeStation; any value other than the first case in each two-state test shows
// the second caption.
void TForm3::FormActivate() {
    loading_ = true;
    const THomeStation& h = HomeStation;
    PBNumEdit4->setValue(h.LatDeg);
    PBNumEdit1->setValue(h.LatMin);
    PBNumEdit2->setValue(h.LatSec);
    PBNumEdit3->setValue(h.LonDeg);
    PBNumEdit5->setValue(h.LonMin);
    PBNumEdit6->setValue(h.LonSec);
    Edit4->setTakenText(Q(h.LatHemisphere));
    Edit8->setTakenText(Q(h.LonHemisphere));
    Edit9->setTakenText(Q(h.CallSign));
    Edit10->setTakenText(Q(h.Location));
    PBNumEdit8->setValue(h.BeamWidth);
    PBNumEdit7->setValue(h.UtcZone);
    BitBtn1->setText(h.SummerTime == 1 ? QStringLiteral("Summer") : QStringLiteral("Winter"));
    ShowFrequency();
    BitBtn4->setText(h.TxSequence == 1 ? QStringLiteral("First") : QStringLiteral("Second"));
    BitBtn9->setText(h.SequenceShown == "N" ? QStringLiteral("Sequence Off") : QStringLiteral("Sequence On"));
    BitBtn10->setText(h.ClockMode == "U" ? QStringLiteral("UTC") : QStringLiteral("Local"));
    // TxPeriod is used as a button id; when no button has that id nothing is checked here.
    if (QAbstractButton* b = TxPeriodSelect->button(h.TxPeriod)) b->setChecked(true);
    BitBtn8->setText(h.MountType == 1 ? QStringLiteral("Az/El  Mount") : QStringLiteral("Polar  Mount"));
    EphemerisButton->setText(QString::fromUtf8(EphemerisCaption(Ephemeris)));
    // A value being typed into the focused noise field is not overwritten by the reload.
    if (!ReceiverNoiseEdit->hasFocus()) ReceiverNoiseEdit->setValue(ReceiverNoiseK);
    AzelButton->setText(AzelFileEnabled ? QStringLiteral("azel.dat On") : QStringLiteral("azel.dat Off"));
    StationSetup->Show();
    RemoteButton->setText(RemoteSettings.Enabled ? QStringLiteral("Remote On") : QStringLiteral("Remote Off"));
    loading_ = false;
}

// Copies the shared record, notes the loader's complaint before the change, applies the change,
// and refuses only when the change causes a new complaint; if the record was already refused for
// the same reason, the change is allowed.
std::string TForm3::HomeChangeRefused(const std::function<void(HomeDataRecord&)>& change) {
    HomeDataRecord r = RecordFromShared();
    // A record that is already refused (nothing loaded yet) is not this field's doing.
    const std::string before = ImpossibleHomeField(r);
    change(r);
    const std::string bad = ImpossibleHomeField(r);
    // An empty string means the field may take the value.
    if (bad.empty() || bad == before) return {};
    return "The home station cannot hold " + bad + ": the home data file would be refused when it is loaded";
}

namespace {
// Recomputes the radian home position from the three parts and the hemisphere letter of each
// coordinate; it runs after every latitude or longitude change so HomeLatitude and HomeLongitude
// never lag the record.
void DeriveHomePosition() {
    const THomeStation& h = HomeStation;
    HomeLatitude = DmsToRadians(h.LatDeg, h.LatMin, h.LatSec, h.LatHemisphere);
    HomeLongitude = DmsToRadians(h.LonDeg, h.LonMin, h.LonSec, h.LonHemisphere);
}
}  // namespace

// A finished degree, minute or second that the loader takes.
void TForm3::PBNumEditChange(NumEdit* e) {
    // Ignores the values FormActivate sets while loading.
    if (loading_) return;
    THomeStation& h = HomeStation;
    // The value was already accepted by the field's check; an edit not listed changes nothing but
    // the position is still derived again.
    const int32_t v = e->intValue();
    if (e == PBNumEdit4) h.LatDeg = v;
    else if (e == PBNumEdit1) h.LatMin = v;
    else if (e == PBNumEdit2) h.LatSec = v;
    else if (e == PBNumEdit3) h.LonDeg = v;
    else if (e == PBNumEdit5) h.LonMin = v;
    else if (e == PBNumEdit6) h.LonSec = v;
    DeriveHomePosition();
}

// WorkingZone follows the home zone at once, not only after a save.
void TForm3::PBNumEdit7Change() {
    if (loading_) return;
    HomeStation.UtcZone = PBNumEdit7->value();
    WorkingZone = HomeStation.UtcZone;
}

void TForm3::PBNumEdit8Change() {
    if (!loading_) HomeStation.BeamWidth = PBNumEdit8->value();
}

// The letters arrive checked ("N" or "S", "E" or "W").
void TForm3::Edit4Enter() {
    HomeStation.LatHemisphere = Edit4->takenText().toStdString();
    DeriveHomePosition();
}

void TForm3::Edit8Enter() {
    HomeStation.LonHemisphere = Edit8->takenText().toStdString();
    DeriveHomePosition();
}

// Both are cut to the field lengths, 8 and 15 characters, before they are stored.
void TForm3::Edit9Enter() { HomeStation.CallSign = CutTo(Edit9->takenText().toStdString(), 8); }
void TForm3::Edit10Enter() { HomeStation.Location = CutTo(Edit10->takenText().toStdString(), 15); }

// Any value other than 0 becomes 0 and 0 becomes 1, so 1 gives 0 and 0 gives 1; SetSeasonText then
// updates the season text to match.
void TForm3::BitBtn1Click() {
    HomeStation.SummerTime = HomeStation.SummerTime == 0 ? 1 : 0;
    BitBtn1->setText(HomeStation.SummerTime == 1 ? QStringLiteral("Summer") : QStringLiteral("Winter"));
    SetSeasonText();
}

// Any mode other than "U" becomes "U"; only "U" becomes "L".
void TForm3::BitBtn10Click() {
    if (HomeStation.ClockMode != "U") {
        HomeStation.ClockMode = "U";
        BitBtn10->setText(QStringLiteral("UTC"));
    } else {
        HomeStation.ClockMode = "L";
        BitBtn10->setText(QStringLiteral("Local"));
    }
}

// StepBand moves Frequency up one band (BitBtn5 moves it down), and the label is redrawn from the
// new value.
void TForm3::BitBtn6Click() {
    StepBand(true);
    ShowFrequency();
}

void TForm3::BitBtn5Click() {
    StepBand(false);
    ShowFrequency();
}

// Clearing PeriodSynced makes the period panel show "Calibrating" until the period is synced
// again; the reload then refreshes every field.
void TForm3::TxPeriodSelectClick(int item) {
    PeriodSynced = false;
    HomeStation.TxPeriod = item;
    FormActivate();
}

// Cycles 1 to 2 and 2 back to 1; any value of 2 or more becomes 1, while 0 becomes 1 and a
// negative value just grows by one.
void TForm3::BitBtn4Click() {
    PeriodSynced = false;
    HomeStation.TxSequence = HomeStation.TxSequence + 1 > 2 ? 1 : HomeStation.TxSequence + 1;
    BitBtn4->setText(HomeStation.TxSequence == 1 ? QStringLiteral("First ") : QStringLiteral("Second"));
}

// Only "Y" and "N" swap; any other value is left as it is, and PeriodLook then reports nothing for
// it.
void TForm3::BitBtn9Click() {
    if (HomeStation.SequenceShown == "Y") {
        HomeStation.SequenceShown = "N";
        BitBtn9->setText(QStringLiteral("Sequence Off"));
    } else if (HomeStation.SequenceShown == "N") {
        HomeStation.SequenceShown = "Y";
        BitBtn9->setText(QStringLiteral("Sequence On"));
    }
    FormActivate();
}

// Only 1 and 2 swap; any other mount type is left unchanged before the main window is asked to
// relabel through its Screens hook.
void TForm3::BitBtn8Click() {
    if (HomeStation.MountType == 1) {
        HomeStation.MountType = 2;
        BitBtn8->setText(QStringLiteral("Polar  Mount"));
    } else if (HomeStation.MountType == 2) {
        HomeStation.MountType = 1;
        BitBtn8->setText(QStringLiteral("Az/El  Mount"));
    }
    Call(Screens().RelabelMain);
}

// The ephemeris choice lives in its own settings file, not in the home record.
void TForm3::EphemerisClick() {
    // Any mode other than Precise becomes Precise.
    Ephemeris = Ephemeris == EphemerisMode::Precise ? EphemerisMode::Standard : EphemerisMode::Precise;
    EphemerisButton->setText(QString::fromUtf8(EphemerisCaption(Ephemeris)));
    SaveAppSettings();
}

// The new temperature is used at once and written to the settings file, not to the home data file.
void TForm3::ReceiverNoiseChange() {
    if (loading_) return;
    ReceiverNoiseK = ReceiverNoiseEdit->value();
    SaveAppSettings();
}

void TForm3::AzelClick() {
    AzelFileEnabled = !AzelFileEnabled;
    AzelButton->setText(AzelFileEnabled ? QStringLiteral("azel.dat On") : QStringLiteral("azel.dat Off"));
    SaveAppSettings();
}

// Off by default; the choice is kept only when the station could start.
void TForm3::RemoteClick() {
    RemoteSettings.Enabled = !RemoteSettings.Enabled;
    // When the hook is set and reports that the station could not start, the choice falls back to
    // off; without a hook the toggle stands as it is.
    if (RemoteChanged && !RemoteChanged()) RemoteSettings.Enabled = false;
    RemoteButton->setText(RemoteSettings.Enabled ? QStringLiteral("Remote On") : QStringLiteral("Remote Off"));
    SaveAppSettings();
}

// The fields are in the shared record once finished; a field still being
// typed is finished first, and a refused one saves nothing.
void TForm3::SaveDataClick() {
    // findChildren searches recursively, so any FieldEdit nested in StationSetup is finished too;
    // the first refused field stops the save.
    for (FieldEdit* e : findChildren<FieldEdit*>())
        if (!e->finishEditing()) return;
    ConfirmAndSaveHomeData();
}

// With auto-track inactive the main window's timer is restarted and the window is shown and
// updated; otherwise auto-track is restarted. The dialog is then only hidden, so its hook and
// widgets stay.
void TForm3::CloseButtonClick() {
    if (!AutoTrackScreenActive) {
        Call(Screens().SetMainTimer, true);
        Call(Screens().ShowMain);
        Call(Screens().MainUpdate);
    } else {
        Call(Screens().RestartAutoTrack);
    }
    QDialog::hide();
}

// Esc takes the same path as Close, hiding the window instead of ending the dialog with a result.
void TForm3::reject() { CloseButtonClick(); }

}  // namespace korvo
