// The Hamlib part of the serial set-up window: the rotator model from
// Hamlib's own list (searchable), the device (a serial device path, or
// host:port for the network model that talks to rotctld) and the serial
// speed. Each change is kept in the settings file at once and the live link
// follows it.
#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace korvo {

class HamlibSetupBox : public QGroupBox {
    Q_OBJECT
public:
    explicit HamlibSetupBox(QWidget* parent = nullptr);

    // Shows the stored choice; the controls take input only while "Hamlib"
    // is the interface type.
    void ShowSettings();

    QLabel* Note;
    QLineEdit* Search;
    QListWidget* Models;
    QLineEdit* Device;
    QComboBox* Speed;
    QLabel* Range;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FillModels();
    void ModelChosen();
    void DeviceChanged();
    void SpeedChosen();
    void ShowRange();
    void ShowNote();
    void Changed();
    bool showing_ = false;
};

}  // namespace korvo
