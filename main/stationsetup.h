// "The Station as it Stands", a part of the home station set-up: the horizon
// mask, the pointing offsets of the antenna, the moments in which auto
// tracking may move it, and the pre-position at the rise. The mask, the
// moments and the pre-position are kept in KORVOSettings.ini at once; the
// offsets are tracker settings of the home record, saved with it.
#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <functional>

namespace korvo {

class NumEdit;

// The file dialog that picks a mask; replaceable so that tests answer it.
std::function<QString(QWidget* parent, const QString& folder)>& MaskDialog();

class TStationSetup : public QGroupBox {
    Q_OBJECT
public:
    explicit TStationSetup(QWidget* parent = nullptr);

    // Shows the settings as they stand (the window's activation).
    void Show();
    // "Choose Mask": the dialog, then UseMask with its answer.
    void ChooseMaskClick();
    // Reads the file and, when it is a good mask, uses and keeps it; a bad
    // one is reported with its line and the mask in use stays.
    bool UseMask(const QString& path);
    void NoMaskClick();
    // Offsets and the seconds apply when the field is finished.
    void OffsetExit();
    void MomentsChange();
    void PrePositionClick();

    QLabel* MaskName;
    QPushButton *ChooseMask, *NoMask, *PrePosition;
    NumEdit *AzOffset, *ElOffset, *FromSecond, *ToSecond;
    QComboBox* MoveIn;

private:
    bool showing_ = false;
};

}  // namespace korvo
