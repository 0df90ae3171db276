// The Hamlib part of the "ComPort Set Up" window.
#include "tracking/serialsetupwindow_hamlib.h"

#include <QFormLayout>
#include <QVBoxLayout>

#include "core/appsettings.h"
#include "core/services.h"
#include "tracking/hamlibtracklink.h"
#include "tracking/hamlibmodels.h"

namespace korvo {

namespace {

// The rotator speeds offered, where 0 is the "Default" entry; ShowSettings rebuilds the list from
// these on every call.
constexpr int32_t kSpeeds[] = {0, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

QString SpeedText(int32_t speed) { return speed == 0 ? QStringLiteral("Default") : QString::number(speed); }

// Whole degrees only: with format 'f' and precision 0, 359.6 is shown as "360°".
QString Degrees(double v) { return QString::number(v, 'f', 0) + QStringLiteral("°"); }

}  // namespace

HamlibSetupBox::HamlibSetupBox(QWidget* parent) : QGroupBox(QStringLiteral("Hamlib Rotator"), parent) {
    setObjectName(QStringLiteral("HamlibSetup"));
    Note = new QLabel(this);
    Note->setWordWrap(true);
    Search = new QLineEdit(this);
    Search->setPlaceholderText(QStringLiteral("Search maker, model or number"));
    Search->setClearButtonEnabled(true);
    Models = new QListWidget(this);
    Models->setMinimumWidth(300);
    Device = new QLineEdit(this);
    Device->setPlaceholderText(QStringLiteral("/dev/ttyUSB0  or  localhost:4533"));
    Speed = new QComboBox(this);
    Range = new QLabel(this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Device"), Device);
    form->addRow(QStringLiteral("Speed"), Speed);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Note);
    layout->addWidget(new QLabel(QStringLiteral("Model"), this));
    layout->addWidget(Search);
    layout->addWidget(Models, 1);
    layout->addWidget(Range);
    layout->addLayout(form);

    // Search only refilters the list. FillModels raises showing_ itself, so the stored model it
    // selects again is not taken as a new choice.
    connect(Search, &QLineEdit::textChanged, this, [this] { FillModels(); });
    // Every handler below is skipped while showing_ is set. The clearing, selecting and setText
    // done by ShowSettings and FillModels therefore never write into RotatorLink or save the
    // settings file.
    connect(Models, &QListWidget::currentItemChanged, this, [this] {
        if (!showing_) ModelChosen();
    });
    connect(Device, &QLineEdit::editingFinished, this, [this] {
        if (!showing_) DeviceChanged();
    });
    // activated is emitted only when the operator picks an entry, not on setCurrentIndex, so
    // showing the stored speed never reaches SpeedChosen.
    connect(Speed, &QComboBox::activated, this, [this] {
        if (!showing_) SpeedChosen();
    });
    ShowSettings();
}

// Refreshed on each show, so the box reflects RotatorLink and the chosen interface type as they
// are now.
void HamlibSetupBox::showEvent(QShowEvent* e) {
    ShowSettings();
    QGroupBox::showEvent(e);
}

void HamlibSetupBox::ShowSettings() {
    showing_ = true;
    const bool chosen = RotatorLink.Hamlib;
    ShowNote();
    // Only input is blocked when Hamlib is not chosen; the note, list, device, speed and range are
    // still filled in.
    for (QWidget* w : std::initializer_list<QWidget*>{Search, Models, Device, Speed}) w->setEnabled(chosen);
    FillModels();
    if (Device->text().toStdString() != RotatorLink.Device) Device->setText(QString::fromStdString(RotatorLink.Device));
    Speed->clear();
    bool listed = false;
    for (int32_t s : kSpeeds) {
        Speed->addItem(SpeedText(s), s);
        listed = listed || s == RotatorLink.Speed;
    }
    // A stored speed outside kSpeeds is appended so findData can always select it. For example, a
    // stored 4000 becomes a tenth entry, "4000", and is shown as current.
    if (!listed) Speed->addItem(SpeedText(RotatorLink.Speed), RotatorLink.Speed);
    Speed->setCurrentIndex(Speed->findData(RotatorLink.Speed));
    ShowRange();
    showing_ = false;
}

void HamlibSetupBox::ShowNote() {
    const bool chosen = RotatorLink.Hamlib;
    Note->setText(!chosen ? QStringLiteral("Used when \"Hamlib\" is chosen as the Interface Type of the auto "
                                           "track window.")
                  : HamlibTrackLink::Configured()
                      ? QStringLiteral("The rotator is driven through Hamlib. Model 2 talks to rotctld over "
                                       "the network: give host:port as the device.")
                      : QStringLiteral("No rotator chosen yet: pick its model and give its device (host:port "
                                       "of rotctld for model 2). Nothing is driven until then."));
}

void HamlibSetupBox::FillModels() {
    // The previous flag is restored rather than cleared, because ShowSettings calls this with
    // showing_ already set and must keep it set until it finishes.
    const bool was = showing_;
    showing_ = true;
    Models->clear();
    for (const HamlibModel& m : FilterHamlibModels(HamlibModels(), Search->text().toStdString())) {
        auto* item = new QListWidgetItem(QString::fromStdString(m.Caption()), Models);
        item->setData(Qt::UserRole, m.Number);
        // The stored model becomes current only if it passes the search filter; otherwise no item
        // is current and nothing is saved.
        if (m.Number == RotatorLink.Model) Models->setCurrentItem(item);
    }
    if (QListWidgetItem* current = Models->currentItem()) Models->scrollToItem(current, QAbstractItemView::PositionAtCenter);
    showing_ = was;
}

void HamlibSetupBox::ShowRange() {
    // A model equal to a default-constructed TRotatorLink's counts as none chosen.
    if (RotatorLink.Model == TRotatorLink{}.Model) {
        Range->setText(QStringLiteral("No model chosen"));
        return;
    }
    const HamlibModel* m = FindHamlibModel(RotatorLink.Model);
    Range->setText(m ? QStringLiteral("Model %1: azimuth %2 to %3, elevation %4 to %5")
                           .arg(m->Number)
                           .arg(Degrees(m->MinAz), Degrees(m->MaxAz), Degrees(m->MinEl), Degrees(m->MaxEl))
                     : QStringLiteral("Model %1 is not in this Hamlib's list").arg(RotatorLink.Model));
}

void HamlibSetupBox::ModelChosen() {
    const QListWidgetItem* item = Models->currentItem();
    if (!item) return;
    const int32_t model = item->data(Qt::UserRole).toInt();
    // Choosing the stored model again, for example when a refilter reselects it, saves nothing.
    if (model == RotatorLink.Model) return;
    RotatorLink.Model = model;
    ShowRange();
    Changed();
}

void HamlibSetupBox::DeviceChanged() {
    // The text is trimmed before comparing, so " localhost:4533 " matches a stored
    // "localhost:4533" and nothing is saved.
    const std::string device = Device->text().trimmed().toStdString();
    if (device == RotatorLink.Device) return;
    // A device that CheckRotatorDevice refuses is reported and the field is set back to the stored
    // one, so RotatorLink never holds a refused device.
    if (const std::string error = CheckRotatorDevice(device); !error.empty()) {
        Messages().Error(error);
        Device->setText(QString::fromStdString(RotatorLink.Device));
        return;
    }
    RotatorLink.Device = device;
    Changed();
}

void HamlibSetupBox::SpeedChosen() {
    const int32_t speed = Speed->currentData().toInt();
    if (speed == RotatorLink.Speed) return;
    RotatorLink.Speed = speed;
    Changed();
}

void HamlibSetupBox::Changed() {
    // The file is written first, and then the live link is told. The note is redrawn because
    // HamlibTrackLink::Configured may now answer differently.
    SaveAppSettings();
    RotatorLinkChanged();
    ShowNote();  // a rotator chosen or not
}

}  // namespace korvo
