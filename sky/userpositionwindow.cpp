// The "User RA and Dec Input" window (TForm4).
#include "sky/userpositionwindow.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <cstdlib>

#include "core/catalogue.h"
#include "core/homedata.h"
#include "core/homesave.h"
#include "core/services.h"
#include "core/state.h"
#include "widgets/numedit.h"
#include "widgets/screens.h"
#include "widgets/palette.h"

namespace korvo {

// Worked example: 5 h 30 m 36 s gives 5 + 0.5 + 0.01 = 5.51 hours. For the declination, degrees
// -12 with 30' 0" give 12.5, which is then negated to -12.5. Minutes and seconds add to the size
// of the degrees, and only UserDecD carries the sign, so 0 degrees with 30' always gives +0.5.
void DeriveUserPosition() {
    TUserPosition& u = UserPosition;
    u.UserRaHours = u.UserRaH + u.UserRaM / 60.0L + u.UserRaS / 3600.0L;
    const ext dec = std::abs(u.UserDecD) + u.UserDecM / 60.0L + u.UserDecS / 3600.0L;
    u.UserDecDeg = u.UserDecD < 0 ? -dec : dec;
}

// Derives the position, then makes it the followed source by setting SourceIndex to 19 and the
// display name. Callers that must not move a tracking antenna call DeriveUserPosition alone
// instead.
void UserPositionChanged() {
    DeriveUserPosition();
    SourceIndex = 19;
    SourceName = "User RA/Dec";
}

TForm4::TForm4(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("User RA and Dec Input"));
    BuildUi();
    // Registers Open as the screens' way to show this window. The destructor clears it, so the
    // callback never outlives this object.
    Screens().ShowUserRaDec = [this] { Open(); };
}

TForm4::~TForm4() { Screens().ShowUserRaDec = nullptr; }

void TForm4::BuildUi() {
    SetTint(this, QColor(166, 202, 240));  // sky blue

    // Builds one centred number entry wired to its own handler, so each of the six entries updates
    // its own whole number in UserPosition.
    auto edit = [this](void (TForm4::*handler)()) {
        auto* e = new NumEdit(this);
        e->setMaximumWidth(70);
        e->setAlignment(Qt::AlignCenter);
        // Taken when the entry is finished (Enter or leaving it): each
        // keystroke would aim a tracking antenna at a half-typed position.
        connect(e, &NumEdit::valueChanged, this, handler);
        return e;
    };
    RAHours = edit(&TForm4::RAHoursChange);
    RAMins = edit(&TForm4::RAMinsChange);
    RASecs = edit(&TForm4::RASecsChange);
    DecDeg = edit(&TForm4::DecDegChange);
    DecMins = edit(&TForm4::DecMinsChange);
    DecSecs = edit(&TForm4::DecSecsChange);
    // What a home record holds, so that a saved position loads again.
    RAHours->setRange(0, 23);
    DecDeg->setRange(-90, 90);
    for (NumEdit* e : {RAMins, RASecs, DecMins, DecSecs}) e->setRange(0, 59);

    // Lays out three unit captions above three entries in a titled box, so units and edits must
    // each hold at least three items.
    auto group = [this](const QString& title, const QStringList& units, const QList<NumEdit*>& edits) {
        auto* g = new QGroupBox(title, this);
        auto* l = new QGridLayout(g);
        for (int i = 0; i < 3; ++i) {
            auto* u = new QLabel(units[i], g);
            u->setAlignment(Qt::AlignCenter);
            l->addWidget(u, 0, i);
            l->addWidget(edits[i], 1, i);
        }
        return g;
    };
    SaveData = new QPushButton(QStringLiteral("Save Data"), this);
    CloseButton = new QPushButton(QStringLiteral("&Close"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(SaveData);
    buttons->addWidget(CloseButton);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(group(QStringLiteral("Right Ascention"),
                           {QStringLiteral("Hours"), QStringLiteral("Minutes"), QStringLiteral("Seconds")},
                           {RAHours, RAMins, RASecs}));
    outer->addWidget(group(QStringLiteral("Declination"),
                           {QStringLiteral("Degrees"), QStringLiteral("Minutes"), QStringLiteral("Seconds")},
                           {DecDeg, DecMins, DecSecs}));
    // The note starts hidden, and ShowNote decides when it appears.
    Note = new QLabel(this);
    Note->setWordWrap(true);
    Note->hide();
    outer->addWidget(Note);
    outer->addLayout(buttons);
    connect(SaveData, &QPushButton::clicked, this, &TForm4::SaveDataClick);
    connect(CloseButton, &QPushButton::clicked, this, &TForm4::CloseButtonClick);
}

void TForm4::Open() {
    show();
    raise();
    activateWindow();
    // Called after showing, so the entries are refreshed from the stored position on every
    // opening, not only the first.
    FormActivate();
}

void TForm4::FormActivate() {
    // Derived first, so the hours and degrees match the six stored numbers before they are shown.
    DeriveUserPosition();
    const TUserPosition& u = UserPosition;
    RAHours->setValue(u.UserRaH);
    RAMins->setValue(u.UserRaM);
    RASecs->setValue(u.UserRaS);
    DecDeg->setValue(u.UserDecD);
    DecMins->setValue(u.UserDecM);
    DecSecs->setValue(u.UserDecS);
    ShowNote();
}

void TForm4::EntryChanged(int32_t& field, NumEdit* edit) {
    const int32_t value = edit->intValue();
    // Leaving an entry without changing it finishes it with the same value, which returns here
    // without asking or storing anything.
    if (value == field || asking_) return;
    // Only a tracking antenna that already follows the user position needs a confirmation; in
    // every other case the value is stored straight away below.
    const bool tracking = Ask(Screens().AntennaTracking);
    if (tracking && SourceIndex == UserPositionCode) {
        // The question takes the focus, which finishes the entry once more.
        asking_ = true;
        const bool move = Messages().Confirm("The antenna is tracking the user R.A./Dec.\rMove it to the new position?");
        asking_ = false;
        if (!move) {
            edit->setValue(field);  // kept as it was: the antenna stays where it is aimed
            return;
        }
    }
    // Reached when the antenna is not tracking, when it tracks another object, or when the
    // operator agreed to move it.
    field = value;
    // While the antenna follows another object, the position is only stored:
    // choosing it in "Sources" or the Noise Screen makes it followed.
    if (tracking && SourceIndex != UserPositionCode) DeriveUserPosition();
    else UserPositionChanged();
    ShowNote();
}

// The note shows only while the antenna tracks a source other than the user position, and it names
// that source from SourceName.
void TForm4::ShowNote() {
    const bool elsewhere = Ask(Screens().AntennaTracking) && SourceIndex != UserPositionCode;
    Note->setText(elsewhere ? QStringLiteral("The antenna tracks %1: this position is kept, not followed. "
                                             "Double-click \"User RA/Dec\" in Sources to track it.")
                                  .arg(QString::fromStdString(SourceName))
                            : QString());
    Note->setVisible(elsewhere);
}

// Each handler passes its own field and entry, so EntryChanged compares and stores one whole
// number at a time.
void TForm4::RAHoursChange() { EntryChanged(UserPosition.UserRaH, RAHours); }
void TForm4::RAMinsChange() { EntryChanged(UserPosition.UserRaM, RAMins); }
void TForm4::RASecsChange() { EntryChanged(UserPosition.UserRaS, RASecs); }
void TForm4::DecDegChange() { EntryChanged(UserPosition.UserDecD, DecDeg); }
void TForm4::DecMinsChange() { EntryChanged(UserPosition.UserDecM, DecMins); }
void TForm4::DecSecsChange() { EntryChanged(UserPosition.UserDecS, DecSecs); }

// Shows what it writes and asks, as every save of the home data file.
void TForm4::SaveDataClick() { ConfirmAndSaveHomeData(); }

// Unless the auto track screen is active, closing resets the source name colour to yellow and
// clears PlanetChosen, then returns to the opener before hiding.
void TForm4::CloseButtonClick() {
    if (!AutoTrackScreenActive) {
        Call(Screens().SetSourceNameColour, QColor(255, 255, 0));
        PlanetChosen = false;
    }
    ReturnToOpener();
    hide();
}

// A double-click or a wheel turn only hides the window, without the colour reset or the return to
// the opener that the Close button does.
void TForm4::FormDblClick() { hide(); }
void TForm4::FormMouseWheel() { hide(); }

void TForm4::mouseDoubleClickEvent(QMouseEvent*) { FormDblClick(); }
void TForm4::wheelEvent(QWheelEvent*) { FormMouseWheel(); }

// Escape goes through CloseButtonClick, so it resets exactly as the button does, and Enter asks to
// save the home data.
void TForm4::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        CloseButtonClick();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        SaveDataClick();
        return;
    }
    QWidget::keyPressEvent(e);
}

}  // namespace korvo
