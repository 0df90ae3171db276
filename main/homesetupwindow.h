// "Home Station Set Up": edits the home station's settings in the shared
// record as each field is finished (Enter or leaving it), after checking that
// the home data loader would take the record so changed; "Save as Home Data"
// also writes the home data file, after showing what it writes and asking.
#pragma once

#include <QButtonGroup>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <string>

#include "core/homedata.h"

namespace korvo {

class FieldEdit;
class NumEdit;
class TStationSetup;

class TForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
    ~TForm3() override;

    void FormActivate();
    void PBNumEditChange(NumEdit* edit);
    void PBNumEdit7Change();
    void PBNumEdit8Change();
    void Edit4Enter();
    void Edit8Enter();
    void Edit9Enter();
    void Edit10Enter();
    void BitBtn1Click();
    void BitBtn10Click();
    void BitBtn6Click();
    void BitBtn5Click();
    void TxPeriodSelectClick(int item);
    void BitBtn4Click();
    void BitBtn9Click();
    void BitBtn8Click();
    void EphemerisClick();
    void ReceiverNoiseChange();  // Tr finished: used and written to the settings file
    void AzelClick();            // azel.dat on/off
    void RemoteClick();          // the remote station on/off
    // Starts or ends the remote station as RemoteSettings say; false when it
    // cannot start (the operator was told why). Set by the program.
    std::function<bool()> RemoteChanged;
    void SaveDataClick();
    void CloseButtonClick();

    NumEdit *PBNumEdit4, *PBNumEdit1, *PBNumEdit2;  // latitude degrees, minutes, seconds
    NumEdit *PBNumEdit3, *PBNumEdit5, *PBNumEdit6;  // longitude degrees, minutes, seconds
    NumEdit *PBNumEdit7, *PBNumEdit8;               // UTC zone, beam width
    FieldEdit *Edit4, *Edit8, *Edit9, *Edit10;
    QPushButton *BitBtn1, *BitBtn10, *BitBtn6, *BitBtn5, *BitBtn4, *BitBtn9, *BitBtn8, *EphemerisButton;
    NumEdit* ReceiverNoiseEdit;  // Tr in kelvin
    QPushButton* AzelButton;
    QPushButton* RemoteButton;
    QLabel* Panel6;
    QButtonGroup* TxPeriodSelect;
    QPushButton *SaveData, *CloseButton;
    TStationSetup* StationSetup;  // mask, pointing offsets, moments to move, pre-position

protected:
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void reject() override;  // Esc

    // Why the shared home record, changed as given, could not be loaded again
    // from its file (the loader's own checks); empty when it could.
    static std::string HomeChangeRefused(const std::function<void(HomeDataRecord&)>& change);

private:
    void ShowFrequency();
    bool loading_ = false;
};

}  // namespace korvo
