// The tracking sources window: every trackable object in one grid, refreshed
// ten times a second, and the choice of the object to follow.
#pragma once

#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "core/state.h"

namespace korvo {

class GridView;
class GridModel;
class TPanel;
struct TSourceFigures;

class TForm9 : public QWidget {
    Q_OBJECT
public:
    explicit TForm9(QWidget* parent = nullptr);
    ~TForm9() override;

    // Handlers named after their controls.
    void FormActivate();
    void Timer1Timer();  // the grid cycle
    void Timer2Timer();  // UpdatePlanet for the chosen planet
    void ProfGrid1SelectCell(int col, int row);
    void ProfGrid1DblClick();
    void SpeedButton2Click();
    void Button1Click();
    void CloseButtonClick();
    void FormClose();

    // The opening of the window by the main or the auto track window.
    void Open();
    // Keeps the current planet computed by Timer2 (grid cycle stopped).
    void FollowPlanet();
    // Timer2 for a planet, both timers off for any other object.
    void FollowChosenObject();
    // The texts UpdatePlanet writes for the planet just computed.
    void ShowPlanet();

    // Grid row of an object code (1..19 -> 1..19, 100..107 -> 21..28), -1 for others.
    static int RowOfSource(int32_t code);
    // Code of a grid row (999 for the separator row 20), 0 outside 1..28.
    static int32_t SourceOfRow(int row);

    GridView* ProfGrid1;
    GridModel* Grid;
    TPanel *Panel4, *Panel3;
    QPushButton *SpeedButton2, *Button1, *CloseButton;
    QTimer *Timer1, *Timer2;

    int32_t PendingSourceIndex = 0;
    int GridRow = 1;

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void BuildUi();
    void ApplySizes();
    void WriteHeadings();
    void WriteUtcPanel();
    void WriteSourceRow(int row, const TSourceFigures& f);
    void WritePlanetRow(int row, const TSourceFigures& f);
    // Grey below the horizon, sand behind the horizon mask.
    void GreyRow(int row, int lastCol, ext azDeg, ext elDeg);
    void ShowUnitCaption();
};

// The window of the running program (nullptr before it is created).
TForm9* SourcesWindow();

}  // namespace korvo
