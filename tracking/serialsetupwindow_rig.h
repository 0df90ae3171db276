// The radio part of the "ComPort Set Up" window, beside the Hamlib rotator's:
// the rig model from Hamlib's own list (searchable), the device (a serial
// device path, or host:port for the network model that talks to rigctld), the
// serial speed and how often the Doppler correction retunes. Each change is
// kept in the settings file at once; a running correction restarts with it.
#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <functional>

namespace korvo {

class NumEdit;

class RigSetupBox : public QGroupBox {
    Q_OBJECT
public:
    explicit RigSetupBox(QWidget* parent = nullptr);

    void ShowSettings();
    // Run after each change (the program restarts a running correction).
    std::function<void()> Changed;

    QLabel* Note;
    QLineEdit* Search;
    QListWidget* Models;
    QLineEdit* Device;
    QComboBox* Speed;
    NumEdit* Every;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FillModels();
    void ModelChosen();
    void DeviceChanged();
    void SpeedChosen();
    void EveryChanged();
    void Keep();
    bool showing_ = false;
};

}  // namespace korvo
