// "Distance Calculator" (TForm11): the home and DX stations side by side with
// their positions and grid squares, and the distance and bearing between them
// on the earth ellipsoid. The computations are core/locator.h's; the window
// edits the shared station fields and shows the results.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "core/state.h"

namespace korvo {

class FieldEdit;
class NumEdit;
class TextPanel;

class TForm11 : public QWidget {
    Q_OBJECT
public:
    explicit TForm11(QWidget* parent = nullptr);
    ~TForm11() override;

    // ---- handlers
    void FormActivate();
    void HomeEditChange(NumEdit* edit);  // PBNumEdit7Change .. PBNumEdit12Change
    void DxEditChange(NumEdit* edit);    // PBNumEdit1Change .. PBNumEdit6Change
    void Edit6Change();                  // home latitude letter
    void Edit10Change();                 // home longitude letter
    void Edit15Change();                 // DX latitude letter
    void Edit19Change();                 // DX longitude letter
    void Edit20Change();                 // the DX grid square typed (and finished)
    void Edit20DblClick();
    void Panel61Click();  // kilometres / miles
    void Panel62Click();  // direct / reverse bearing
    void Panel15Click();  // the data base window
    void CloseButtonClick();
    // The home-to-DX distance and bearing from the current fields, shown;
    // empty while there is no DX station (none selected and none typed).
    void ComputeDistance();
    // After a selection elsewhere: the DX side and the figures again, only
    // while the calculator is open. It never comes forward or takes the focus.
    void Refresh();

    // The calculator's own home position: the shared home station when the
    // window opens, then whatever is typed here. Typing here changes no other
    // window's figures and nothing that a save writes.
    THomeStation Home;

    // Window state.
    bool CalculatorOpen = false;
    bool DistanceInMiles = false;
    bool ShowDirectBearing = true;

    // ---- controls
    QPushButton* Panel15;  // "Home Station"
    TextPanel *Panel16, *Panel17, *Panel18;
    NumEdit *PBNumEdit7, *PBNumEdit8, *PBNumEdit9, *PBNumEdit10, *PBNumEdit11, *PBNumEdit12;
    NumEdit *PBNumEdit1, *PBNumEdit2, *PBNumEdit3, *PBNumEdit4, *PBNumEdit5, *PBNumEdit6;
    FieldEdit *Edit6, *Edit10, *Edit15, *Edit19, *Edit20;
    QLineEdit* Edit11;
    QLabel *Label7, *Label8;
    TextPanel *Panel20, *Panel22;
    QPushButton *Panel61, *Panel62;
    QPushButton* CloseButton;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void BuildUi();
    void ShowHomeFields();
    void ShowDxFields();
    void HomeGridSquare();
    void DxGridSquare();
    void ShowToggles();
    void ShowDxSide();
    bool HasDx() const;
    void DxPositionTyped();
    bool dxTyped_ = false;  // a DX position typed here while no station is selected
};

}  // namespace korvo
