// "Global Spatial" (TForm2): the moon's azimuth and elevation at 48 places and
// the spatial offset from home to each, for the present moment or a shifted
// one. The engine (core/globalspatial.h) computes one place per pass; the
// window runs the passes from a short timer so that the whole table refreshes
// many times a second while the processor mostly sleeps.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "core/globalspatial.h"

namespace korvo {

class GridModel;
class GridView;
class TextPanel;

class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    // The loop's pacing: one tick every TickMs milliseconds handles
    // PassesPerTick places, so the 50 indices take about 60 ms.
    static constexpr int TickMs = 5;
    static constexpr int PassesPerTick = 4;

    // ---- handlers
    void Open();          // the menu entries' "show and start the loop"
    void FormActivate();
    void LoopTimerTimer();  // one tick of the loop
    void Pass();            // one place: compute and show
    void BitBtn4Click();    // - 10 mins
    void BitBtn2Click();    // + 10 Mins
    void BitBtn6Click();    // - 1 Hour
    void BitBtn5Click();    // + 1 Hour
    void BitBtn3Click();    // Restore
    void CloseButtonClick();
    // Stops the loop and hides the window without returning to the opener
    // (another window's command takes over the screen).
    void StopAndHide();

    bool Running() const { return engine_.Running(); }
    const TGlobalSpatial& Engine() const { return engine_; }

    // ---- controls
    GridView* ProfGrid1;
    TextPanel *Panel20, *Panel1, *Panel12, *Panel13, *Panel11;
    QLabel* DxLocation;  // inside Panel1
    QPushButton *BitBtn4, *BitBtn2, *BitBtn6, *BitBtn5, *BitBtn3, *CloseButton;
    QTimer* LoopTimer;
    GridModel* Table() const { return model_; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void BuildUi();
    void ShowCell(int col, int row);
    void ShowTimes();
    void ShowTitles();
    void Shift(int minutes);

    TGlobalSpatial engine_;
    GridModel* model_ = nullptr;
};

}  // namespace korvo
