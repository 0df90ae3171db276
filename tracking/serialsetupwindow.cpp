// The "ComPort Set Up" window (TComScreen): the rotator's serial port.
#include "tracking/serialsetupwindow.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <memory>

#include "core/appsettings.h"
#include "core/homedata.h"
#include "core/homesave.h"
#include "core/services.h"
#include "core/trackerranges.h"
#include "main/mainwindow.h"
#include "tracking/rotatordrive.h"
#include "tracking/serialsetupwindow_hamlib.h"
#include "tracking/serialsetupwindow_rig.h"
#include "widgets/screens.h"

namespace korvo {

namespace {

// The one window alive, reached by OpenStoredRotatorPort and CloseRotatorPort; the destructor
// clears it only while it still points at that window.
TComScreen* theComScreen = nullptr;

// n = 3 gives "COM3", the name compared with DeviceName in RefreshPortList and stored in
// SerialSettings.PortName.
QString PortNameOf(int n) { return QStringLiteral("COM%1").arg(n); }

// Skips setPalette when both text roles already hold the colour, so each port-list refresh leaves
// unchanged buttons alone.
void SetTextColour(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    if (p.color(QPalette::WindowText) == c && p.color(QPalette::ButtonText) == c) return;
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::ButtonText, c);
    w->setPalette(p);
}

// Items go in in array order, so a box's current index is the index that BaudForIndex and its like
// take.
template <std::size_t N>
QComboBox* List(const std::array<const char*, N>& items, QWidget* parent) {
    auto* box = new QComboBox(parent);
    for (const char* item : items) box->addItem(QString::fromUtf8(item));
    return box;
}

// Ids run 0, 1, 2 in item order, so checkedId is the index stored in the settings record; the
// frame comes back through the reference for the layout.
template <std::size_t N>
QButtonGroup* RadioGroup(const QString& caption, const std::array<const char*, N>& items, QGroupBox*& frame,
                         QWidget* parent) {
    frame = new QGroupBox(caption, parent);
    auto* layout = new QVBoxLayout(frame);
    auto* group = new QButtonGroup(frame);
    int id = 0;
    for (const char* item : items) {
        auto* b = new QRadioButton(QString::fromUtf8(item), frame);
        group->addButton(b, id++);
        layout->addWidget(b);
    }
    return group;
}

// An index outside the list, such as -1, or 12 in a ten-item list, shows the first item instead.
void SelectIndex(QComboBox* box, int32_t index) { box->setCurrentIndex(index >= 0 && index < box->count() ? index : 0); }

// An id with no button checks button 0 instead.
void CheckId(QButtonGroup* group, int32_t index) {
    QAbstractButton* b = group->button(index);
    if (!b) b = group->button(0);
    b->setChecked(true);
}

}  // namespace

TComScreen::TComScreen(RotatorDrive* drive, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("ComPort Set Up"));
    // The drive gets the port before FormCreate may open it.
    if (drive) drive->AttachPort(&ComPort1);

    auto* ports = new QGroupBox(QStringLiteral("Serial Port"), this);
    auto* pl = new QVBoxLayout(ports);
    for (int n = 1; n <= 4; ++n) {
        auto* b = new QRadioButton(QStringLiteral("Com%1").arg(n), ports);
        // Not exclusive, so RefreshPortList can leave every button unchecked when no port is open;
        // an exclusive button could not be unchecked by setChecked(false).
        b->setAutoExclusive(false);
        PortButtons[n - 1] = b;
        pl->addWidget(b);
    }
    PortButtons[0]->setObjectName(QStringLiteral("COM1Select"));
    PortButtons[1]->setObjectName(QStringLiteral("Com2Select"));
    PortButtons[2]->setObjectName(QStringLiteral("Com3Select"));
    PortButtons[3]->setObjectName(QStringLiteral("Com4Select"));

    auto* lists = new QGroupBox(QStringLiteral("Line Settings"), this);
    auto* ll = new QGridLayout(lists);
    BaudRate = List(kBaudRateItems, lists);
    DataBits = List(kDataBitsItems, lists);
    StopBits = List(kStopBitsItems, lists);
    Parity = List(kParityItems, lists);
    int col = 0;
    // Captions on row 0 and their boxes on row 1, one column each, left to right.
    for (auto [caption, box] : {std::pair{"Baud Rate", BaudRate}, std::pair{"Data Bits", DataBits},
                                std::pair{"Stop Bits", StopBits}, std::pair{"Parity", Parity}}) {
        ll->addWidget(new QLabel(QString::fromUtf8(caption), lists), 0, col);
        ll->addWidget(box, 1, col++);
    }

    QGroupBox *dtrFrame = nullptr, *rtsFrame = nullptr, *xonFrame = nullptr;
    RadioGroup1 = RadioGroup(QStringLiteral("DTR"), kLineControlItems, dtrFrame, this);
    RadioGroup2 = RadioGroup(QStringLiteral("RTS"), kLineControlItems, rtsFrame, this);
    RadioGroup3 = RadioGroup(QStringLiteral("XON/XOFF"), kXonXoffItems, xonFrame, this);

    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    auto* ol = new QGridLayout(options);
    for (int i = 0; i < 8; ++i) {
        CheckListBox1[i] = new QCheckBox(QString::fromUtf8(kOptionItems[i]), options);
        // Row i % 4, column i / 4: the sixth option (i = 5) goes to row 1, column 1.
        ol->addWidget(CheckListBox1[i], i % 4, i / 4);  // two columns
    }

    auto* timers = new QGroupBox(QStringLiteral("Timer Setup mS"), this);
    auto* tl = new QGridLayout(timers);
    // A timer is taken when its field is finished, in the range a home record holds.
    auto timer = [timers](const char* name) {
        auto* e = new NumEdit(timers);
        e->setRange(double(TimerRange.Lo), double(TimerRange.Hi));
        e->setFieldName(QStringLiteral("the %1 timer (ms)").arg(QLatin1String(name)));
        // Refuses a value of 0 or less only while any motor or cycle runs; when nothing moves, 0
        // is let through.
        e->setCheck([](ext v) -> std::string {
            // A zero interval stops that timer: with a motor running nothing
            // would then stop it.
            const TRotatorState& r = RotatorState;
            // Moving means auto tracking, a park move, or any of the four run directions.
            const bool moving =
                r.AutoTrackOn || r.ParkMoveActive || r.AzRunCW || r.AzRunCCW || r.ElRunUp || r.ElRunDown;
            if (v <= 0 && moving)
                return "A timer of 0 ms would stop the tracking cycle while the antenna moves: stop the motors first";
            return {};
        });
        return e;
    };
    DigitalTimer = timer("digital");
    AnalogTimer = timer("analog");
    PulseTimer = timer("pulse");
    ClockTimer = timer("clock");
    col = 0;
    for (auto [caption, edit] : {std::pair{"Digital", DigitalTimer}, std::pair{"Analog", AnalogTimer},
                                 std::pair{"Pulse", PulseTimer}, std::pair{"Clock", ClockTimer}}) {
        edit->setMaximumWidth(80);
        tl->addWidget(new QLabel(QString::fromUtf8(caption), timers), 0, col);
        tl->addWidget(edit, 1, col++);
    }

    SaveData = new QPushButton(QStringLiteral("Save ComPort configuration"), this);
    Default = new QPushButton(QStringLiteral("Reset to Default Values"), this);
    CloseButton = new QPushButton(QStringLiteral("&Close"), this);
    // No default button: Enter in a field finishes it and never saves.
    for (QPushButton* b : {SaveData, Default, CloseButton}) b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SaveData);
    buttons->addWidget(Default);
    buttons->addStretch(1);
    buttons->addWidget(CloseButton);

    auto* flow = new QHBoxLayout;
    flow->addWidget(dtrFrame);
    flow->addWidget(rtsFrame);
    flow->addWidget(xonFrame);
    auto* top = new QHBoxLayout;
    top->addWidget(ports);
    top->addLayout(flow);
    auto* outer = new QVBoxLayout;
    // The Hamlib rotator's set-up stands beside the serial port's, the radio's beside it.
    auto* sides = new QHBoxLayout(this);
    sides->addLayout(outer, 1);
    HamlibSetup = new HamlibSetupBox(this);
    sides->addWidget(HamlibSetup);
    RigSetup = new RigSetupBox(this);
    sides->addWidget(RigSetup);
    outer->addLayout(top);
    outer->addWidget(lists);
    outer->addWidget(options);
    outer->addWidget(timers);
    outer->addLayout(buttons);

    connect(PortButtons[0], &QRadioButton::clicked, this, &TComScreen::COM1Select1Click);
    connect(PortButtons[1], &QRadioButton::clicked, this, &TComScreen::Com2Select1Click);
    connect(PortButtons[2], &QRadioButton::clicked, this, &TComScreen::Com3Select1Click);
    connect(PortButtons[3], &QRadioButton::clicked, this, &TComScreen::Com4Select1Click);
    // Handlers run only when showing_ is false, so values that ShowSettings puts into the widgets
    // are not written back into SerialSettings or pushed to the port.
    auto onUser = [this](auto handler) {
        return [this, handler] {
            if (!showing_) (this->*handler)();
        };
    };
    connect(BaudRate, &QComboBox::activated, this, onUser(&TComScreen::BaudRateChange));
    connect(DataBits, &QComboBox::activated, this, onUser(&TComScreen::DataBitsChange));
    connect(StopBits, &QComboBox::activated, this, onUser(&TComScreen::StopBitsChange));
    connect(Parity, &QComboBox::activated, this, onUser(&TComScreen::ParityChange));
    connect(RadioGroup1, &QButtonGroup::idClicked, this, onUser(&TComScreen::RadioGroup1Click));
    connect(RadioGroup2, &QButtonGroup::idClicked, this, onUser(&TComScreen::RadioGroup2Click));
    connect(RadioGroup3, &QButtonGroup::idClicked, this, onUser(&TComScreen::RadioGroup3Click));
    // Each click rewrites all eight options from the boxes, not just the one clicked.
    for (QCheckBox* c : CheckListBox1) connect(c, &QCheckBox::clicked, this, onUser(&TComScreen::CheckListBox1Click));
    connect(DigitalTimer, &NumEdit::valueChanged, this, onUser(&TComScreen::DigitalTimerChange));
    connect(AnalogTimer, &NumEdit::valueChanged, this, onUser(&TComScreen::AnalogTimerChange));
    connect(PulseTimer, &NumEdit::valueChanged, this, onUser(&TComScreen::PulseTimerChange));
    connect(ClockTimer, &NumEdit::valueChanged, this, onUser(&TComScreen::ClockTimerChange));
    connect(SaveData, &QPushButton::clicked, this, &TComScreen::SaveDataClick);
    connect(Default, &QPushButton::clicked, this, &TComScreen::DefaultClick);
    connect(CloseButton, &QPushButton::clicked, this, &TComScreen::CloseButtonClick);
    // A device that went away: the list shows it at once.
    connect(&ComPort1, &SerialPort::DeviceLost, this, [this] { RefreshPortList(); });
    // FailureText appends this after its lost-device message.
    ComPort1.SetFailureAdvice("Choose the port again in ComPort Set Up when the device is back.");

    theComScreen = this;
    Screens().ShowComScreen = [this] {
        show();
        raise();
        activateWindow();
    };
    // Tries the stored port now; at this point the record is usually not read yet.
    FormCreate();
    // The stored port is opened once the main window has read the home data.
    if (TGeneral* g = General()) {
        // The connection is shared so the lambda can reach the handle assigned after connect
        // returns; it polls on each Timer1 tick and disconnects itself after the one
        // OpenStoredPort call.
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = connect(g->Timer1, &QTimer::timeout, this, [this, once] {
            if (!StartupFlags.MainStarted) return;
            disconnect(*once);
            OpenStoredPort();
        });
    }
}

TComScreen::~TComScreen() {
    if (theComScreen == this) theComScreen = nullptr;
    Screens().ShowComScreen = nullptr;
}

// True also when the port was already open, since Open then returns without throwing; a failure
// becomes a message and false.
bool TComScreen::OpenReporting() {
    try {
        ComPort1.Open();
        return true;
    } catch (const SerialError& e) {
        Messages().Error(e.what());
        return false;
    }
}

// At program start the home data record has not been read yet, so there is
// no stored port to open; OpenStoredPort does that once the record is in.
void TComScreen::FormCreate() {
    // An empty name skips the open; the settings below still go to the port and take effect at its
    // next Open.
    if (!SerialSettings.PortName.empty()) {
        try {
            ComPort1.SetDeviceName(SerialSettings.PortName);
            OpenReporting();
        } catch (const SerialError& e) {
            Messages().Error(e.what());
        }
    }
    ComPort1.ApplySettings(SerialSettings, true);
    RefreshPortList();
    ShowSettings();
    RefreshPortList();
}

// Does nothing before the window exists or after it is gone.
void OpenStoredRotatorPort() {
    if (theComScreen) theComScreen->OpenStoredPort();
}

void CloseRotatorPort() {
    if (!theComScreen) return;
    // Close tells the port's listener first, so a stop can still go out; the list then shows the
    // port as no longer open.
    theComScreen->ComPort1.Close();
    theComScreen->RefreshPortList();
}

// Demo and Hamlib need no box port (Hamlib opens its own device): the stored
// one is opened when a type that talks to the interface box is in use.
void TComScreen::OpenStoredPort() {
    // Opening an already open port, or with no stored name, is skipped.
    if (ComPort1.IsOpen() || SerialSettings.PortName.empty() || Tracker.InterfaceType == 3) return;
    if (RotatorLink.Hamlib) return;
    try {
        ComPort1.SetDeviceName(SerialSettings.PortName);
    } catch (const SerialError& e) {
        Messages().Error(e.what());
        return;
    }
    // Settings go in before Open so that Open's ApplyAll puts them on the line at once.
    ComPort1.ApplySettings(SerialSettings, true);
    OpenReporting();
    RefreshPortList();
}

void TComScreen::ShowSettings() {
    showing_ = true;
    const TSerialSettings& s = SerialSettings;
    SelectIndex(BaudRate, s.BaudIndex);
    SelectIndex(DataBits, s.DataBitsIndex);
    SelectIndex(StopBits, s.StopBitsIndex);
    SelectIndex(Parity, s.ParityIndex);
    DigitalTimer->setValue(Tracker.DigitalTimer);
    AnalogTimer->setValue(Tracker.AnalogTimer);
    PulseTimer->setValue(Tracker.PulseTimer);
    ClockTimer->setValue(Tracker.ClockTimer);
    CheckId(RadioGroup1, s.DtrIndex);
    CheckId(RadioGroup2, s.RtsIndex);
    CheckId(RadioGroup3, s.XonXoffIndex);
    // Flow control and options only: the baud rate and the other line settings stay as the port
    // has them.
    ComPort1.ApplySettings(s, false);
    for (int i = 0; i < 8; ++i) CheckListBox1[i]->setChecked(s.Options[i] != 0);
    showing_ = false;
}

// The open port is not probed, so it is shown as open, not as unavailable; every other name is
// opened and closed by Probe to colour it green or red.
void TComScreen::RefreshPortList() {
    for (int n = 1; n <= 4; ++n) {
        QRadioButton* b = PortButtons[n - 1];
        const QString name = PortNameOf(n);
        const bool selected = ComPort1.IsOpen() && ComPort1.DeviceName() == name.toStdString();
        if (selected) {
            SetTextColour(b, Qt::black);
            // COM1 is written "COM1: ..." and the others "COM2 ...", with no colon.
            b->setText(n == 1 ? QStringLiteral("COM1: ... Port is Open and selected.")
                              : name + QStringLiteral(" ... Port is Open and selected."));
        } else if (SerialPort::Probe(name.toStdString())) {
            SetTextColour(b, QColor(0, 128, 0));
            b->setText(name + QStringLiteral(" ... Port is available."));
        } else {
            SetTextColour(b, Qt::red);
            b->setText(name + QStringLiteral(" ... Port is NOT available."));
        }
        // Only the open port's button stays checked, so a click on a port that failed to open
        // shows unchecked again.
        b->setChecked(selected);
    }
}

// Closing first stops running motors (the drive hears of it) before the
// line goes away.
void TComScreen::ChoosePort(int n, bool probeFirst) {
    // Closing first also keeps SetDeviceName from throwing, since an open port may not change its
    // name.
    const std::string name = PortNameOf(n).toStdString();
    ComPort1.Close();
    ComPort1.SetDeviceName(name);
    // With probeFirst, a port that cannot be opened is left closed without a message; otherwise
    // the failed open is reported.
    if (!probeFirst || SerialPort::Probe(name)) OpenReporting();
    // The name is stored even when the open failed, so it is tried again at the next start.
    SerialSettings.PortName = CutTo(name, 8);
    RefreshPortList();
}

// COM1 and COM2 are opened without a probe, so their failures reach the operator; COM3 and COM4
// are probed first.
void TComScreen::COM1Select1Click() { ChoosePort(1, false); }
void TComScreen::Com2Select1Click() { ChoosePort(2, false); }
void TComScreen::Com3Select1Click() { ChoosePort(3, true); }
void TComScreen::Com4Select1Click() { ChoosePort(4, true); }

// Each line-setting handler stores the list index and gives the port the matching value; a closed
// port keeps it for its next Open.
void TComScreen::BaudRateChange() {
    SerialSettings.BaudIndex = BaudRate->currentIndex();
    ComPort1.SetBaud(BaudForIndex(SerialSettings.BaudIndex));
}

void TComScreen::DataBitsChange() {
    SerialSettings.DataBitsIndex = DataBits->currentIndex();
    ComPort1.SetDataBits(DataBitsForIndex(SerialSettings.DataBitsIndex));
}

void TComScreen::StopBitsChange() {
    SerialSettings.StopBitsIndex = StopBits->currentIndex();
    ComPort1.SetStopBits(StopBitsForIndex(SerialSettings.StopBitsIndex));
}

void TComScreen::ParityChange() {
    SerialSettings.ParityIndex = Parity->currentIndex();
    ComPort1.SetParity(ParityForIndex(SerialSettings.ParityIndex));
}

void TComScreen::RadioGroup1Click() {
    SerialSettings.DtrIndex = RadioGroup1->checkedId();
    ComPort1.SetDtr(LineControlForIndex(SerialSettings.DtrIndex));
}

void TComScreen::RadioGroup2Click() {
    SerialSettings.RtsIndex = RadioGroup2->checkedId();
    ComPort1.SetRts(LineControlForIndex(SerialSettings.RtsIndex));
}

void TComScreen::RadioGroup3Click() {
    SerialSettings.XonXoffIndex = RadioGroup3->checkedId();
    ComPort1.SetXonXoff(XonXoffForIndex(SerialSettings.XonXoffIndex));
}

void TComScreen::CheckListBox1Click() {
    for (int i = 0; i < 8; ++i) {
        const bool on = CheckListBox1[i]->isChecked();
        SerialSettings.Options[i] = on ? 1 : 0;
        ComPort1.SetOption(i + 1, on);
    }
}

// The field has checked the finished value (its range, no 0 while moving).
void TComScreen::TimerChange(NumEdit* edit, int32_t& field) { field = edit->intValue(); }

void TComScreen::DigitalTimerChange() { TimerChange(DigitalTimer, Tracker.DigitalTimer); }
void TComScreen::AnalogTimerChange() { TimerChange(AnalogTimer, Tracker.AnalogTimer); }
void TComScreen::PulseTimerChange() { TimerChange(PulseTimer, Tracker.PulseTimer); }
void TComScreen::ClockTimerChange() { TimerChange(ClockTimer, Tracker.ClockTimer); }

// The serial settings live in the home data record: the save writes all of
// it, so it shows what it writes and asks like every save of that file.
void TComScreen::SaveDataClick() {
    // A field that refuses its finished value stops the save, and nothing is written.
    for (NumEdit* e : {DigitalTimer, AnalogTimer, PulseTimer, ClockTimer})
        if (!e->finishEditing()) return;
    ConfirmAndSaveHomeData();
}

// The open is reported once: the creation steps that follow find the port
// already open, or leave a failed one alone.
void TComScreen::DefaultClick() {
    // The port is reopened on COM1 before the defaults are set; the clock timer keeps its value.
    ComPort1.Close();
    ComPort1.SetDeviceName("COM1");
    OpenReporting();
    TSerialSettings& s = SerialSettings;
    s.PortName = "COM1";
    s.BaudIndex = 7;
    s.DataBitsIndex = 5;
    s.StopBitsIndex = 3;
    s.ParityIndex = 1;
    s.DtrIndex = s.RtsIndex = s.XonXoffIndex = 0;
    for (uint8_t& o : s.Options) o = 0;
    Tracker.DigitalTimer = 50;
    Tracker.PulseTimer = 1;
    Tracker.AnalogTimer = 1;
    // Applied after the open, so an open port gets the defaults at once.
    ComPort1.ApplySettings(s, true);
    ShowSettings();
    RefreshPortList();
}

// Hides the window instead of closing it, then hands control back to auto tracking when that
// screen is active, otherwise to the main window and its timer.
void TComScreen::CloseButtonClick() {
    hide();
    if (AutoTrackScreenActive) {
        Call(Screens().RestartAutoTrack);
    } else {
        Call(Screens().SetMainTimer, true);
        Call(Screens().ShowMain);
        Call(Screens().MainUpdate);
    }
}

// Escape and the window's close box take the same path as the Close button.
void TComScreen::reject() { CloseButtonClick(); }

// Each showing refills the widgets from SerialSettings and Tracker and re-probes the ports, since
// these can change while the window is hidden.
void TComScreen::showEvent(QShowEvent* e) {
    ShowSettings();
    RefreshPortList();
    QDialog::showEvent(e);
}

}  // namespace korvo
