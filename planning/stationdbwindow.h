// "KORVO Data Base": the DX station data base window (TForm5). Opened from
// the planner, the distance calculator and the auto-track window; picks the DX
// or the home station from its table PG1.
#pragma once

#include <QPushButton>
#include <QWidget>
#include <functional>

#include "widgets/grid.h"

namespace korvo {

class StationModel;

class TForm5 : public QWidget {
    Q_OBJECT
public:
    // dataFolder: where "ZELPHAR.ini" and "DXList.xls" are; empty = the working folder.
    // stations: the station table shared with the main window's grid (loaded
    // here when not yet loaded); null = a table of the window's own.
    explicit TForm5(QWidget* parent = nullptr, const QString& dataFolder = QString(),
                    StationModel* stations = nullptr);
    ~TForm5() override;

    // ---- controls
    QWidget* Strip;           // the green strip above the table
    QPushButton* DXSelect;    // "Make DX selection"
    QPushButton* Panel1;      // "Save changes"
    QPushButton* HOMESelect;  // "Make HOME selection"
    QPushButton* Button2;     // "Import *.ins" (hidden)
    QPushButton* Button1;     // "Import *.xls" (hidden)
    QPushButton* BitBtn1;     // "&Close" (hidden)
    GridView* PG1;

    // ---- links to other windows, wired by the application (each may be empty).
    // The window fills Screens().DataBaseSelect with its DX selection.
    std::function<void()> ComputeDistance;    // the distance calculator's home-to-DX figures
    std::function<bool()> DistanceCalcOpen;   // is the distance calculator window shown
    std::function<void()> ShowDistanceCalc;   // give it the new station, without raising it or
                                              // taking the focus (default: Screens().RefreshDistanceCalculator)
    std::function<void()> RunUpdateNow;       // one UpdateNow for the new station (default: UpdateNow)

    QString DataFolder;
    QString dataPath(const QString& name) const;

    // ---- handlers
    void FormCreate();
    void DXSelectClick();
    void DXSelectRow(int row);  // -1: the current row
    void HOMESelectClick();
    void Panel1Click();
    void Button2Click();
    void Button1Click();
    void BitBtn1Click();
    void PG1Click();
    void PG1DblClick(int col, int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void afterSelection();
};

}  // namespace korvo
