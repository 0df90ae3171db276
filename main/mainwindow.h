// The main window: the live EME picture, the 10 ms update tick, the station
// selection from the data base grid and the commands that open the other
// windows.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "core/azelfile.h"
#include "widgets/windowmenu.h"

class QAction;
class QMenu;
class QFileDialog;

namespace korvo {

class DopplerPanel;
class GridView;
class GridModel;
class StationTable;

// A sunken panel that shows one text; setting the same text again costs nothing.
class TPanel : public QLabel {
    Q_OBJECT
public:
    explicit TPanel(const QString& caption = QString(), QWidget* parent = nullptr);
    void show(const QString& text);
    // At least this many average characters of the panel's own font wide,
    // whatever it shows now (live figures change their width).
    void setMinimumChars(int chars);
    // Sizes follow the font: room for the text, and a little more height
    // than one line, never a fixed number of pixels.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    int minChars_ = 0;
};

class TGeneral : public QMainWindow {
    Q_OBJECT
public:
    explicit TGeneral(QWidget* parent = nullptr);
    ~TGeneral() override;

    // Handlers named after their controls.
    void FormActivate();
    void Timer1Timer();
    void MainUpdate();
    void FUpClick();
    void FDownClick();
    void DXSelectClick();
    void DXSelectDblClick(int row);
    void HOMESelectClick();
    void Panel44Click();  // clear the DX station
    void Button2Click();  // import *.ini
    void Button1Click();  // import *.xls
    void Panel3Click();   // save the data base
    void PG2Click(int col, int row);
    void Panel11Click();  // home data file options
    void Get_FileClick();
    void Save_DataClick();
    void BitBtn3Click();  // default home data
    void BitBtn2Click();  // close the options panel
    bool ExitClick();     // true when the operator confirmed
    void RelabelAxes();
    // Panel19 and Panel31 for the followed planet (the planet routine uses it too).
    void ShowPlanetPointing();

    // Menu
    void Main1Click();
    void AutoTrack1Click();
    void Sources1Click();
    void Spatialoffset1Click();
    void NoiseScreen1Click();
    void DistanceCalculator1Click();
    void Planner1Click();
    void HomeData1Click();
    void ComPortSetup1Click();

    // Loads "ZELPHAR.ini" (or the given file) into PG2; false when it is absent.
    bool LoadDataBase(const QString& path = QStringLiteral("ZELPHAR.ini"));
    // The data base as a plain table (the rows the selection commands read).
    StationTable DataBaseTable() const;
    GridView* PG2() const { return pg2_; }
    GridModel* PG2Model() const;

    // Controls, public so that tests and the other windows can read them.
    QTimer* Timer1;
    TPanel *Panel30, *Panel1, *Panel8, *Panel9, *Panel32, *Panel36, *Panel33;
    QLabel *Label4, *Label12, *Label15, *Label2, *Label10, *Label6, *Label11, *Label7, *Label1, *Label8, *Label13;
    TPanel *Panel19, *Panel31, *Panel6, *Panel25, *Panel7, *Panel24, *Panel2;
    QFrame *Panel12, *Panel13;
    TPanel *Panel41, *Panel40, *Panel21, *Panel28, *Panel37, *Panel18, *Panel29;
    TPanel *Panel26, *Panel34, *Panel38, *Panel39, *Panel10;
    // The band figures: sky temperature at the band (under the 432 MHz sky
    // panel), degradation, and the polarisation loss (beside the spatial offset).
    TPanel *SkyBandPanel, *DgrdPanel, *MnrPanel;
    QLabel* EphemerisLabel;
    DopplerPanel* Doppler;  // the radio's Doppler correction
    QPushButton *FUp, *FDown, *DXSelect, *HOMESelect, *Panel44, *Button1, *Button2, *Panel3, *Panel11, *Exit;
    QFrame* Panel14;
    QPushButton *Get_File, *Save_Data, *BitBtn3, *BitBtn2;
    QAction *Main1, *AutoTrack1, *Sources1, *Spatialoffset1, *NoiseScreen1, *DistanceCalculator1, *Planner1,
        *HomeData1, *ComPortSetup1, *Version1;

    // azel.dat in the working folder, written from the update tick while the
    // setting is on.
    TAzelWriter AzelWriter;

    int SelectedRow = 1;
    // The file name the home data dialogs last used ("*.dat" before any).
    QString HomeDialogFile = QStringLiteral("*.dat");

protected:
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;

private:
    void BuildUi();
    void BuildMenu();
    void ShowFrequency();
    void ShowDxLocalTime();
    void ClearDxTexts();
    void ShowEmeFigures();
    void ClearPlanetPanels();

    WindowMenu menu_{MenuWindow::Main};
    GridView* pg2_ = nullptr;
    bool activated_ = false;
    bool quitting_ = false;
};

// The window of the running program (nullptr before it is created).
TGeneral* General();

}  // namespace korvo
