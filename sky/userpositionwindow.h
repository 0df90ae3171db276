// The "User RA and Dec Input" window (TForm4): the position of an object
// outside the catalogue, followed as source 19 once an entry is finished,
// unless the antenna is tracking: then a position it follows moves only when
// the operator says so, and another object it follows stays followed.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <cstdint>

namespace korvo {

class NumEdit;

class TForm4 : public QWidget {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);
    ~TForm4() override;

    // Handlers named after their controls.
    void FormActivate();
    void RAHoursChange();
    void RAMinsChange();
    void RASecsChange();
    void DecDegChange();
    void DecMinsChange();
    void DecSecsChange();
    void SaveDataClick();
    void CloseButtonClick();
    void FormDblClick();
    void FormMouseWheel();

    void Open();

    NumEdit *RAHours, *RAMins, *RASecs, *DecDeg, *DecMins, *DecSecs;
    QPushButton *SaveData, *CloseButton;
    QLabel* Note;  // says when the position typed is not the one followed

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void BuildUi();
    // One finished entry into its whole number, if the operator lets it move
    // a tracking antenna.
    void EntryChanged(int32_t& field, NumEdit* edit);
    void ShowNote();
    bool asking_ = false;
};

// The user position from its six whole numbers; the sign of the declination
// is the sign of its degrees.
void DeriveUserPosition();
// DeriveUserPosition, and the user position becomes the followed source.
void UserPositionChanged();

}  // namespace korvo
