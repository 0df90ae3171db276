// "ComPort Set Up": picks the rotator's serial port, its line settings, flow
// control and options, and the four timer intervals of the auto-track
// screen. The window owns the program's one serial port.
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <array>

#include "tracking/serialport.h"
#include "widgets/numedit.h"

namespace korvo {

class RotatorDrive;
class HamlibSetupBox;
class RigSetupBox;

class TComScreen : public QDialog {
    Q_OBJECT
public:
    // The drive (if any) is attached to the port, so that a closing or lost
    // port stops its motors first.
    explicit TComScreen(RotatorDrive* drive = nullptr, QWidget* parent = nullptr);
    ~TComScreen() override;

    // Creation: open the stored port (when one is stored) and show the settings.
    void FormCreate();
    // Opens the stored port once the home data record has been read (not
    // for Demo, which needs none).
    void OpenStoredPort();
    void RefreshPortList();
    void COM1Select1Click();
    void Com2Select1Click();
    void Com3Select1Click();
    void Com4Select1Click();
    void BaudRateChange();
    void DataBitsChange();
    void StopBitsChange();
    void ParityChange();
    void RadioGroup1Click();
    void RadioGroup2Click();
    void RadioGroup3Click();
    void CheckListBox1Click();
    void DigitalTimerChange();
    void AnalogTimerChange();
    void PulseTimerChange();
    void ClockTimerChange();
    void SaveDataClick();
    void DefaultClick();
    void CloseButtonClick();
    // The lists, groups, options and timers from the stored record; the flow
    // control and options are applied to the port.
    void ShowSettings();

    SerialPort ComPort1;

    std::array<QRadioButton*, 4> PortButtons{};  // COM1Select, Com2Select, Com3Select, Com4Select
    QComboBox *BaudRate, *DataBits, *StopBits, *Parity;
    QButtonGroup *RadioGroup1, *RadioGroup2, *RadioGroup3;
    std::array<QCheckBox*, 8> CheckListBox1{};
    NumEdit *DigitalTimer, *AnalogTimer, *PulseTimer, *ClockTimer;
    QPushButton *SaveData, *Default, *CloseButton;
    HamlibSetupBox* HamlibSetup;
    RigSetupBox* RigSetup;

protected:
    void reject() override;  // Esc
    void showEvent(QShowEvent* e) override;

private:
    void ChoosePort(int n, bool probeFirst);
    bool OpenReporting();
    void TimerChange(NumEdit* edit, int32_t& field);
    bool showing_ = false;  // settings are being shown: no change handlers
};

// The set-up window's OpenStoredPort, if the window exists.
void OpenStoredRotatorPort();
// Closes the rotator port (a running motor is stopped first), as Demo needs none.
void CloseRotatorPort();

}  // namespace korvo
