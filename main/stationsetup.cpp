/*
 * Builds the station set-up group box and keeps its widgets and the shared settings in step. Each
 * handler writes what the operator finished into HomeHorizon, Tracker, MoveMoments or
 * PrePositionAtRise. Changes to the mask, the moments and the pre-position are saved with
 * SaveAppSettings, and most handlers end with Show, which copies the shared values back into the
 * widgets. Show raises showing_ while it sets values, so the valueChanged signals it causes make
 * OffsetExit and MomentsChange return at once instead of writing back half-shown values.
 * MaskDialog holds the replaceable file picker that ChooseMaskClick calls.
 */
#include "main/stationsetup.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>

#include "core/appsettings.h"
#include "core/horizonmask.h"
#include "core/movemoments.h"
#include "core/services.h"
#include "core/state.h"
#include "core/trackerranges.h"
#include "widgets/numedit.h"

namespace korvo {

// Returns a reference to a function-local static, so a caller can assign a different picker and
// every later ChooseMaskClick uses it. The default opens the file dialog on the given folder and
// yields an empty string when cancelled.
std::function<QString(QWidget*, const QString&)>& MaskDialog() {
    static std::function<QString(QWidget*, const QString&)> dialog = [](QWidget* parent, const QString& folder) {
        return QFileDialog::getOpenFileName(parent, QStringLiteral("Horizon Mask"), folder,
                                            QStringLiteral("Horizon masks (*.txt *.msk);;All files (*)"));
    };
    return dialog;
}

namespace {

// Makes a numeric field limited to range, converted to double. With decimals 0 it is a
// whole-number field, as the seconds are.
NumEdit* Edit(QWidget* parent, int decimals, const TRange& range, int width) {
    auto* e = new NumEdit(parent);
    e->setDecimals(decimals);
    e->setRange(double(range.Lo), double(range.Hi));
    e->setFixedWidth(width);
    return e;
}

// Text for the mask label. An empty Path means no mask, and a Path with an empty Mask means the
// named file gave no points. Otherwise it shows the name and point count, e.g. "trees.txt (14
// points)".
QString MaskText() {
    if (HomeHorizon.Path.empty()) return QStringLiteral("No mask: the plain horizon");
    const QString name = QString::fromStdString(HomeHorizon.Path);
    if (HomeHorizon.Mask.Empty()) return QStringLiteral("%1 (not readable)").arg(name);
    return QStringLiteral("%1 (%2 points)").arg(name).arg(HomeHorizon.Mask.Points().size());
}

// Seconds within a minute: both the limits of the A and B fields and the check in MomentsChange.
constexpr TRange SecondRange{0, 59};

}  // namespace

// Creates the controls, lays them out in a three-row grid, connects the handlers and calls Show,
// so the widgets start with the stored values.
TStationSetup::TStationSetup(QWidget* parent) : QGroupBox(QStringLiteral("The Station as it Stands"), parent) {
    MaskName = new QLabel(this);
    MaskName->setToolTip(QStringLiteral("Trees, buildings and hills by azimuth, for planning: not a mechanical "
                                        "limit of the rotator"));
    ChooseMask = new QPushButton(QStringLiteral("Choose Mask"), this);
    NoMask = new QPushButton(QStringLiteral("No Mask"), this);
    AzOffset = Edit(this, 2, AzimuthOffsetRange, 60);
    ElOffset = Edit(this, 2, ElevationOffsetRange, 60);
    AzOffset->setToolTip(QStringLiteral("True azimuth = rotator reading + offset (found on the sun or the moon)"));
    ElOffset->setToolTip(QStringLiteral("True elevation = rotator reading + offset"));
    MoveIn = new QComboBox(this);
    // MomentsChange casts the index back to a Kind clamped to 0–2, and Show sets the index from
    // int(When), so the item order must match the Kind values.
    MoveIn->addItems({QStringLiteral("any time"), QStringLiteral("in my transmit periods"),
                      QStringLiteral("in seconds A–B of each minute")});
    FromSecond = Edit(this, 0, SecondRange, 36);
    ToSecond = Edit(this, 0, SecondRange, 36);
    // Created without text; Show writes On or Off from PrePositionAtRise.
    PrePosition = new QPushButton(this);
    PrePosition->setToolTip(QStringLiteral("With auto tracking on and the object behind the mask or below the "
                                           "horizon, wait where it will rise over the mask"));

    auto* g = new QGridLayout(this);
    g->setContentsMargins(6, 4, 6, 4);
    g->addWidget(new QLabel(QStringLiteral("Horizon Mask"), this), 0, 0);
    g->addWidget(MaskName, 0, 1, 1, 4);
    g->addWidget(ChooseMask, 0, 5);
    g->addWidget(NoMask, 0, 6);
    g->addWidget(new QLabel(QStringLiteral("Pointing Offset  Az"), this), 1, 0);
    g->addWidget(AzOffset, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("El"), this), 1, 2);
    g->addWidget(ElOffset, 1, 3);
    g->addWidget(PrePosition, 1, 5, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Move the antenna"), this), 2, 0);
    g->addWidget(MoveIn, 2, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("A"), this), 2, 4, Qt::AlignRight);
    g->addWidget(FromSecond, 2, 5);
    g->addWidget(ToSecond, 2, 6);

    connect(ChooseMask, &QPushButton::clicked, this, &TStationSetup::ChooseMaskClick);
    connect(NoMask, &QPushButton::clicked, this, &TStationSetup::NoMaskClick);
    AzOffset->setFieldName(QStringLiteral("the azimuth offset"));
    ElOffset->setFieldName(QStringLiteral("the elevation offset"));
    FromSecond->setFieldName(QStringLiteral("the first second"));
    ToSecond->setFieldName(QStringLiteral("the last second"));
    // A field applies what the operator finished, never a keystroke.
    connect(AzOffset, &NumEdit::valueChanged, this, &TStationSetup::OffsetExit);
    connect(ElOffset, &NumEdit::valueChanged, this, &TStationSetup::OffsetExit);
    // activated fires on the operator's choice only, not on the setCurrentIndex call in Show.
    connect(MoveIn, &QComboBox::activated, this, &TStationSetup::MomentsChange);
    connect(FromSecond, &NumEdit::valueChanged, this, &TStationSetup::MomentsChange);
    connect(ToSecond, &NumEdit::valueChanged, this, &TStationSetup::MomentsChange);
    connect(PrePosition, &QPushButton::clicked, this, &TStationSetup::PrePositionClick);
    Show();
}

void TStationSetup::Show() {
    // While this is set, the value changes caused by the setters below are ignored by OffsetExit
    // and MomentsChange.
    showing_ = true;
    MaskName->setText(MaskText());
    NoMask->setEnabled(!HomeHorizon.Path.empty());
    // A field that reports isPending is left as it is, so its contents are not replaced by the
    // stored value.
    if (!AzOffset->isPending()) AzOffset->setValue(Tracker.AzIndicatorSet);
    if (!ElOffset->isPending()) ElOffset->setValue(Tracker.ElIndicatorSet);
    const TMoveMoments& m = MoveMoments;
    MoveIn->setCurrentIndex(int(m.When));
    const bool seconds = m.When == TMoveMoments::Kind::Seconds;
    FromSecond->setEnabled(seconds);
    ToSecond->setEnabled(seconds);
    // Outside the seconds mode the disabled fields show 50 and 59, not the stored From and To.
    if (!FromSecond->isPending()) FromSecond->setValue(seconds ? m.From : 50);
    if (!ToSecond->isPending()) ToSecond->setValue(seconds ? m.To : 59);
    PrePosition->setText(PrePositionAtRise ? QStringLiteral("Pre-position On") : QStringLiteral("Pre-position Off"));
    showing_ = false;
}

void TStationSetup::ChooseMaskClick() {
    // An unset MaskDialog function or an empty answer, such as a cancelled dialog, leaves the mask
    // unchanged.
    const QString path = MaskDialog() ? MaskDialog()(window(), QDir::currentPath()) : QString();
    if (!path.isEmpty()) UseMask(path);
}

bool TStationSetup::UseMask(const QString& path) {
    THorizonMask mask;
    // The file is read into a local mask first, so a failing read leaves HomeHorizon as it was. A
    // non-empty string is the error.
    const std::string error = ReadHorizonMask(path.toStdString(), mask);
    if (!error.empty()) {
        Messages().Warning(error + "\rThe mask in use stays as it was");
        return false;
    }
    // A mask in the working folder is kept by its name, so the folder can move.
    const QFileInfo file(path);
    // Example: with the working folder /korvo, the file /korvo/trees.txt is stored as trees.txt,
    // while /masks/trees.txt keeps its full path.
    const bool here = file.absoluteDir() == QDir(QDir::currentPath());
    HomeHorizon.Path = (here ? file.fileName() : file.absoluteFilePath()).toStdString();
    HomeHorizon.Mask = std::move(mask);
    SaveAppSettings();
    Show();
    return true;
}

void TStationSetup::NoMaskClick() {
    // A default THomeHorizon has an empty path, so MaskText reports the plain horizon and Show
    // disables No Mask.
    HomeHorizon = THomeHorizon{};
    SaveAppSettings();
    Show();
}

void TStationSetup::OffsetExit() {
    // Show sets these fields, which emits valueChanged; returning here stops that echo from
    // writing back.
    if (showing_) return;
    // The fields refuse what the home record would refuse.
    const ext az = AzOffset->value(), el = ElOffset->value();
    // A value out of range is not stored, and the Show below shows the stored offset again unless
    // the field is pending. This handler does not call SaveAppSettings.
    if (AzimuthOffsetRange.Holds(az)) Tracker.AzIndicatorSet = az;
    if (ElevationOffsetRange.Holds(el)) Tracker.ElIndicatorSet = el;
    Show();
}

void TStationSetup::MomentsChange() {
    if (showing_) return;
    TMoveMoments m;
    // The combo index becomes the Kind, clamped to 0–2, so an index of -1 (no current item) gives
    // 0.
    m.When = TMoveMoments::Kind(std::clamp(MoveIn->currentIndex(), 0, 2));
    if (m.When == TMoveMoments::Kind::Seconds) {
        m.From = FromSecond->intValue();
        m.To = ToSecond->intValue();
        // Seconds outside 0–59 leave MoveMoments untouched and only redisplay.
        if (!SecondRange.Holds(m.From) || !SecondRange.Holds(m.To)) {
            Show();
            return;
        }
    }
    // Settings are saved only when the moments really change; re-choosing the same item saves
    // nothing.
    if (!(m == MoveMoments)) {
        MoveMoments = m;
        SaveAppSettings();
    }
    Show();
}

void TStationSetup::PrePositionClick() {
    // Each click flips the flag, saves it, and relabels the button through Show.
    PrePositionAtRise = !PrePositionAtRise;
    SaveAppSettings();
    Show();
}

}  // namespace korvo
