// The radio part of the "ComPort Set Up" window.
#include "tracking/serialsetupwindow_rig.h"

#include <QFormLayout>
#include <QVBoxLayout>

#include "core/appsettings.h"
#include "core/services.h"
#include "tracking/hamlibmodels.h"
#include "widgets/numedit.h"

namespace korvo {

namespace {
// The radio speeds offered, where 0 is shown as "Default". Unlike the rotator box, this list is
// filled once, here in the constructor, and is never cleared.
constexpr int32_t kSpeeds[] = {0, 4800, 9600, 19200, 38400, 57600, 115200};
}  // namespace

RigSetupBox::RigSetupBox(QWidget* parent) : QGroupBox(QStringLiteral("Hamlib Radio"), parent) {
    setObjectName(QStringLiteral("RigSetup"));
    Note = new QLabel(QStringLiteral("The radio that the Doppler panel of the main window keeps on frequency. "
                                     "Model 2 talks to rigctld over the network: give host:port as the device."),
                      this);
    Note->setWordWrap(true);
    Search = new QLineEdit(this);
    Search->setPlaceholderText(QStringLiteral("Search maker, model or number"));
    Search->setClearButtonEnabled(true);
    Models = new QListWidget(this);
    Models->setMinimumWidth(280);
    Device = new QLineEdit(this);
    Device->setPlaceholderText(QStringLiteral("/dev/ttyUSB1  or  localhost:4532"));
    Speed = new QComboBox(this);
    for (int32_t s : kSpeeds) Speed->addItem(s == 0 ? QStringLiteral("Default") : QString::number(s), s);
    Every = new NumEdit(this);
    // One decimal place, kept within 0 to MaxDopplerEverySeconds. EveryChanged still checks the
    // value against CheckDopplerEvery before keeping it.
    Every->setDecimals(1);
    Every->setRange(0, double(MaxDopplerEverySeconds));
    Every->setMaximumWidth(80);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Device"), Device);
    form->addRow(QStringLiteral("Speed"), Speed);
    form->addRow(QStringLiteral("Correct every s"), Every);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Note);
    layout->addWidget(new QLabel(QStringLiteral("Model"), this));
    layout->addWidget(Search);
    layout->addWidget(Models, 1);
    layout->addLayout(form);

    connect(Search, &QLineEdit::textChanged, this, [this] { FillModels(); });
    connect(Models, &QListWidget::currentItemChanged, this, [this] {
        if (!showing_) ModelChosen();
    });
    connect(Device, &QLineEdit::editingFinished, this, [this] {
        if (!showing_) DeviceChanged();
    });
    connect(Speed, &QComboBox::activated, this, [this] {
        if (!showing_) SpeedChosen();
    });
    // Every, like Device, is taken only when editing finishes, not on each keystroke.
    connect(Every, &QLineEdit::editingFinished, this, [this] {
        if (!showing_) EveryChanged();
    });
    ShowSettings();
}

void RigSetupBox::showEvent(QShowEvent* e) {
    ShowSettings();
    QGroupBox::showEvent(e);
}

// Unlike the rotator box, no control is ever disabled here: the radio settings can be edited
// whatever interface type is chosen.
void RigSetupBox::ShowSettings() {
    showing_ = true;
    const TRigDoppler& s = RigDopplerSettings;
    FillModels();
    if (Device->text().toStdString() != s.Device) Device->setText(QString::fromStdString(s.Device));
    // Because the list is never cleared, a stored speed outside kSpeeds is appended only the first
    // time. For example, a stored 4000 becomes an eighth entry, and later calls find it through
    // findData.
    if (Speed->findData(s.Speed) < 0) Speed->addItem(QString::number(s.Speed), s.Speed);
    Speed->setCurrentIndex(Speed->findData(s.Speed));
    // Left alone while the operator is typing in it, so a show during editing does not throw away
    // the unfinished value.
    if (!Every->hasFocus()) Every->setValue(s.EverySeconds);
    showing_ = false;
}

void RigSetupBox::FillModels() {
    // The previous flag is restored so that ShowSettings, which calls this with showing_ set,
    // stays guarded to its end.
    const bool was = showing_;
    showing_ = true;
    Models->clear();
    for (const HamlibModel& m : FilterHamlibModels(HamlibRigModels(), Search->text().toStdString())) {
        auto* item = new QListWidgetItem(QString::fromStdString(m.Caption()), Models);
        item->setData(Qt::UserRole, m.Number);
        // The current item is set only when the stored rig model passes the search filter.
        if (m.Number == RigDopplerSettings.Model) Models->setCurrentItem(item);
    }
    if (QListWidgetItem* current = Models->currentItem()) Models->scrollToItem(current, QAbstractItemView::PositionAtCenter);
    showing_ = was;
}

void RigSetupBox::ModelChosen() {
    const QListWidgetItem* item = Models->currentItem();
    // No current item, for example after clearing or a search that matches nothing, or the stored
    // model chosen again, leaves the settings untouched.
    if (!item || item->data(Qt::UserRole).toInt() == RigDopplerSettings.Model) return;
    RigDopplerSettings.Model = item->data(Qt::UserRole).toInt();
    Keep();
}

void RigSetupBox::DeviceChanged() {
    // Trimmed before comparing and checking. A refused device is reported and the field shows the
    // stored device again.
    const std::string device = Device->text().trimmed().toStdString();
    if (device == RigDopplerSettings.Device) return;
    if (const std::string error = CheckRigDevice(device); !error.empty()) {
        Messages().Error(error);
        Device->setText(QString::fromStdString(RigDopplerSettings.Device));
        return;
    }
    RigDopplerSettings.Device = device;
    Keep();
}

void RigSetupBox::SpeedChosen() {
    const int32_t speed = Speed->currentData().toInt();
    if (speed == RigDopplerSettings.Speed) return;
    RigDopplerSettings.Speed = speed;
    Keep();
}

// Refused as the settings file refuses it: 0.5 to 60 seconds.
void RigSetupBox::EveryChanged() {
    const ext seconds = Every->value();
    // An unchanged value is neither checked nor saved.
    if (seconds == RigDopplerSettings.EverySeconds) return;
    // A refused value is reported and the field is set back to the stored seconds, so
    // RigDopplerSettings keeps only accepted values.
    if (const std::string error = CheckDopplerEvery(seconds); !error.empty()) {
        Messages().Error(error);
        Every->setValue(RigDopplerSettings.EverySeconds);
        return;
    }
    RigDopplerSettings.EverySeconds = seconds;
    Keep();
}

void RigSetupBox::Keep() {
    // The file is saved before Changed runs. If no Changed is assigned, only the file is written.
    SaveAppSettings();
    if (Changed) Changed();
}

}  // namespace korvo
