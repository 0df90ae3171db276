// The Doppler panel of the main window.
#include "main/dopplerpanel.h"

#include <QGridLayout>
#include <cmath>

#include "core/appsettings.h"
#include "core/services.h"
#include "widgets/numedit.h"

namespace korvo {

namespace {

// The item data is the enum value, so Refresh finds entries by data, not by position.
constexpr DopplerMode kModes[] = {DopplerMode::Off, DopplerMode::Dx, DopplerMode::Echo, DopplerMode::Cfom};

// Six decimals of MHz show whole hertz: 144120000 Hz gives "144.120000 MHz".
QString MHz(ext hz) { return QString::number(double(hz / 1e6L), 'f', 6) + QStringLiteral(" MHz"); }

}  // namespace

DopplerPanel::DopplerPanel(QWidget* parent) : QGroupBox(QStringLiteral("Radio Doppler"), parent) {
    setObjectName(QStringLiteral("DopplerPanel"));
    Mode = new QComboBox(this);
    for (DopplerMode m : kModes) Mode->addItem(QString::fromUtf8(DopplerModeCaption(m)), int(m));
    Mode->setToolTip(QStringLiteral("How the receive and transmit frequencies follow the Doppler"));
    Dial = new NumEdit(this);
    Dial->setDecimals(6);
    // The range is in MHz, because the field shows the dial in MHz.
    Dial->setRange(0, 250000);
    Dial->setFixedWidth(120);
    Dial->setToolTip(QStringLiteral("The dial frequency in MHz: where you and the DX meet, without Doppler"));
    Lock = new QCheckBox(QStringLiteral("Lock"), this);
    Lock->setToolTip(QStringLiteral("Locked, a turn of the radio's knob does not move the dial"));
    OnOff = new QPushButton(QStringLiteral("Doppler Off"), this);
    OnOff->setCheckable(true);
    OnOff->setToolTip(QStringLiteral("Correct the radio's frequencies once a second"));
    Doppler = new QLabel(this);
    Rx = new QLabel(this);
    Tx = new QLabel(this);
    Link = new QLabel(this);
    Link->setWordWrap(true);
    for (QLabel* l : {Doppler, Rx, Tx}) {
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setMinimumWidth(140);
    }

    auto* g = new QGridLayout(this);
    g->addWidget(Mode, 0, 0);
    g->addWidget(new QLabel(QStringLiteral("Dial MHz"), this), 0, 1);
    g->addWidget(Dial, 0, 2);
    g->addWidget(Lock, 0, 3);
    g->addWidget(OnOff, 0, 4);
    g->addWidget(Doppler, 1, 0);
    g->addWidget(new QLabel(QStringLiteral("Rx"), this), 1, 1);
    g->addWidget(Rx, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Tx"), this), 1, 3);
    g->addWidget(Tx, 1, 4);
    g->addWidget(Link, 2, 0, 1, 5);
    g->setColumnStretch(5, 1);

    connect(Mode, &QComboBox::activated, this, [this] { ModeChosen(); });
    // The field refuses a dial the settings file would refuse (outside every
    // amateur band), with one message, and keeps the last good one.
    Dial->setFieldName(QStringLiteral("the dial frequency"));
    // The check converts MHz to whole hertz with the same rounding as DialFinished, so 144.1200004
    // is checked as 144120000 Hz.
    Dial->setCheck([](ext mhz) { return CheckDialHz(std::round(mhz * 1e6L)); });
    connect(Dial, &NumEdit::valueChanged, this, [this] { DialFinished(); });
    connect(Lock, &QCheckBox::clicked, this, [this] { LockClicked(); });
    connect(OnOff, &QPushButton::clicked, this, [this] { OnOffClicked(); });

    // Its own timer: the correction goes on while another screen has the clock.
    Timer = new QTimer(this);
    // Every 200 ms the Tick hook runs first, then Refresh rewrites the controls from the settings
    // and the hook's status.
    Timer->setInterval(200);
    connect(Timer, &QTimer::timeout, this, [this] {
        if (Hooks.Tick) Hooks.Tick();
        Refresh();
    });
    Timer->start();
    Refresh();
}

void DopplerPanel::ShowDial(ext hz) {
    // While the field has focus the periodic refresh leaves it alone, so typing is not
    // overwritten; a dial of zero or less empties the field.
    if (!Dial->hasFocus()) {
        if (hz > 0) Dial->setValue(hz / 1e6L);
        else Dial->clear();
    }
}

void DopplerPanel::Refresh() {
    const TRigDoppler& s = RigDopplerSettings;
    // findData matches on the enum value; a mode with no item gives -1 and the combo shows
    // nothing.
    Mode->setCurrentIndex(Mode->findData(int(s.Mode)));
    Lock->setChecked(s.Locked);
    // Without a Status hook a default status is used, and the link line reports that the build has
    // no rig link.
    const TRigDopplerStatus st = Hooks.Status ? Hooks.Status() : TRigDopplerStatus{};
    ShowDial(s.DialHz);
    OnOff->setChecked(st.On);
    OnOff->setText(st.On ? QStringLiteral("Doppler On") : QStringLiteral("Doppler Off"));
    // The Doppler is truncated toward zero: 1234.9 shows "1234 Hz" and -1234.9 shows "-1234 Hz".
    Doppler->setText(st.On ? QString::number(double(std::trunc(st.DopplerHz))) + QStringLiteral(" Hz")
                           : QString());
    // Rx and Tx stay blank unless the correction is on and the hook reports that frequency as
    // known.
    Rx->setText(st.On && st.RxKnown ? MHz(st.RxHz) : QString());
    Tx->setText(st.On && st.TxKnown ? MHz(st.TxHz) : QString());
    QString link = Hooks.Status ? QString::fromStdString(st.LinkText)
                                : QStringLiteral("This build has no rig link");
    if (!st.Note.empty()) link += QStringLiteral(" (") + QString::fromStdString(st.Note) + QStringLiteral(")");
    Link->setText(link);
}

void DopplerPanel::ModeChosen() {
    RigDopplerSettings.Mode = DopplerMode(Mode->currentData().toInt());
    SaveAppSettings();
    Refresh();
}

// The dial applies when the field is finished, and only a dial in an
// amateur band, as the settings file takes it.
void DopplerPanel::DialFinished() {
    const ext hz = std::round(Dial->value() * 1e6L);
    // An unchanged dial or one that CheckDialHz refuses (non-empty text) changes nothing;
    // otherwise the DialChanged hook runs before the settings are saved.
    if (hz == RigDopplerSettings.DialHz || !CheckDialHz(hz).empty()) return;
    RigDopplerSettings.DialHz = hz;
    if (Hooks.DialChanged) Hooks.DialChanged();
    SaveAppSettings();
    Refresh();
}

void DopplerPanel::LockClicked() {
    // No Refresh follows here; the next timer tick shows the new state.
    RigDopplerSettings.Locked = Lock->isChecked();
    SaveAppSettings();
}

void DopplerPanel::OnOffClicked() {
    // The current state comes from the hook, not from the button, because clicking a checkable
    // button has already toggled it.
    const bool on = Hooks.Status && Hooks.Status().On;
    if (on) {
        if (Hooks.SwitchOff) Hooks.SwitchOff();
        SaveAppSettings();  // the dial the knob moved
    } else if (Hooks.SwitchOn) {
        // SwitchOn returns an empty text on success; any other text is shown as a warning.
        if (const std::string error = Hooks.SwitchOn(); !error.empty()) Messages().Warning(error);
    }
    // Refresh sets the button back to the hook's actual state, so a failed switch-on does not
    // leave it checked.
    Refresh();
}

}  // namespace korvo
