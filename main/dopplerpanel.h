// The main window's Doppler panel: the correction mode, the dial frequency,
// the receive and transmit frequencies the radio was set to, the switch and
// the state of the rig link. The correction itself runs in the rig link
// beside the rotator link; the program hands the panel its controls through
// Hooks, so that this window knows no device.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <string>

#include "core/doppler.h"

namespace korvo {

class NumEdit;

struct TDopplerHooks {
    std::function<std::string()> SwitchOn;  // empty text, or why it cannot start
    std::function<void()> SwitchOff;
    std::function<void()> Tick;         // often: orders out, the link followed
    std::function<void()> DialChanged;  // the operator typed a new dial
    std::function<TRigDopplerStatus()> Status;
};

class DopplerPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit DopplerPanel(QWidget* parent = nullptr);

    TDopplerHooks Hooks;
    // Shows the settings and the link's state.
    void Refresh();

    QComboBox* Mode;
    NumEdit* Dial;
    QCheckBox* Lock;
    QPushButton* OnOff;
    QLabel *Doppler, *Rx, *Tx, *Link;
    QTimer* Timer;

private:
    void ModeChosen();
    void DialFinished();
    void LockClicked();
    void OnOffClicked();
    void ShowDial(ext hz);
};

}  // namespace korvo
