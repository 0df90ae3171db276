// "KORVO  Auto Track ZELPHAR": the screen from which the antenna follows the
// chosen source. Its cycle refreshes the astronomy, draws the live figures
// and runs one drive decision; a second timer polls the antenna position.
// The decisions themselves live in AutoTracker; this window draws what the
// rotator state says after each call.
#pragma once

#include <QButtonGroup>
#include <QIcon>
#include <QMainWindow>
#include <QPushButton>
#include <QToolButton>

#include "main/mainwindow.h"
#include "tracking/autotracker.h"
#include "tracking/hamlibtracklink.h"
#include "tracking/cycletimer.h"
#include "tracking/rotatordrive.h"
#include "tracking/trackloop.h"
#include "widgets/windowmenu.h"

class QAction;

namespace korvo {

class NumEdit;

// A panel that reports clicks, like the clickable panels of the window.
class TClickPanel : public TPanel {
    Q_OBJECT
public:
    explicit TClickPanel(const QString& caption = QString(), QWidget* parent = nullptr) : TPanel(caption, parent) {}
signals:
    void clicked();
    void doubleClicked();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
};

class TAutoTrack : public QMainWindow {
    Q_OBJECT
public:
    // tick: the millisecond counter of the motor inhibit (injectable for tests).
    explicit TAutoTrack(TickSource tick = SteadyTickMs, QWidget* parent = nullptr);
    ~TAutoTrack() override;

    RotatorDrive Drive;
    AutoTracker Tracker;
    CycleTimer Timer1, Timer2;
    HamlibTrackLink Hamlib;  // the rotator, when "Hamlib" is the interface type
    TrackLoop Loop;          // the drive loop korvo-cli track runs too

    // ---- handlers
    void FormActivate();  // redisplays every setting
    void Timer1Timer();
    void Timer2Timer();
    void TrackingStart();
    // The window becomes the active screen: timers on, shown, one cycle.
    void Activate();
    // Both timers off; if the cycle was running, a running motor is stopped,
    // as nothing else would stop it.
    void StopTimers();
    // Motors stop when a flag is on and the port is open (quitting).
    void StopMotorsIfRunning();
    void DriveStep();  // poll and drive, for screens that keep the rotator live
    // The screen's first cycle has run (Demo and Pulse start from park then).
    bool FirstCycleDone() const { return firstCycleDone_; }

    void Main1Click();
    void AutoTrack1Click();
    void Sources1Click();
    void Spatialoffset1Click();
    void NoiseScreen1Click();
    void Planner1Click();
    void Calculator1Click();
    void HomeData1Click();
    void ComPortSetup1Click();
    void ExitClick();

    void AutoClick();
    void StopMotorsClick();
    void KeyStop();
    void CWClick();
    void CCWClick();
    void UpArrowClick();
    void DownArrowClick();
    void ParkingClick();
    void MoveClick();
    void IndEqualSourceClick();
    void InterfaceTypeClick();
    void AeWindowClick();
    void UpDateWindowClick();
    void SpeedButton1Click();  // pulse polarity
    void FUpClick();
    void FDownClick();
    void Panel44Click();  // clear the DX station
    void Label9Click();
    void Label16Click();
    void Label9DblClick();
    void Label16DblClick();
    void SettingChange(NumEdit* edit);
    // False (with a message, the old value shown again) for a position out of range.
    bool SettingInRange(NumEdit* edit);

    void Button1Click();  // calibration panel on
    void Button2Click();  // calibration panel off
    void Button3Click();  // reset
    void Button4Click();  // help
    void RadioGroup1Click();
    void PBNumEdit2Change();

    void Panel45Click();  // home data options
    void Get_FileClick();
    void Save_DataClick();
    void BitBtn3Click();
    void BitBtn2Click();
    void SaveDataClick();

    // The picture of the drive's state: readouts, glyphs, lamps and labels.
    void DrawState();
    // The followed planet's texts, as the planet routine made them.
    void RefreshPlanet();

    // ---- controls
    TPanel *Panel11, *Panel16;  // azimuth and elevation readouts
    QLabel *Label9, *Label16, *Label27, *Label28, *Az, *El;
    QToolButton *SpeedButton3, *SpeedButton5, *SpeedButton2, *SpeedButton4, *SpeedButton1;
    QPushButton *StopMotors, *IndEqualSource, *Exit, *SaveData, *FUp, *FDown;
    TClickPanel *AutoControl, *Parking, *Move, *Panel44, *Panel45;
    QLabel* StopKeysHint;  // says which keys stop the motors
    TPanel *Panel23, *Panel27, *Panel3, *PortStatus;
    QLabel *CWEndStop, *CCWEndStop, *UpEndStop, *DownEndStop;
    TPanel *Panel53, *Panel54;
    QLabel *Label41, *Label42;
    TPanel *Panel63, *Panel64, *Panel65, *Panel66, *Panel67, *Panel70;
    QButtonGroup *InterfaceType, *AeWindow, *UpDateWindow, *RadioGroup1;
    NumEdit *Az5, *Az0Set, *El5, *El0Set, *AzIndicatorSet, *ElIndicatorSet, *PulseAz, *PulseEl, *TerAz, *TerEl;
    NumEdit *Az_Delay, *El_Delay, *CWStop, *CCWStop, *ElUpEndstop, *ElDownEndStop, *ParkAz, *ParkEl;
    NumEdit *StallTime, *StallAmount, *MaxRunTime;  // the motor guards
    QWidget *Panel49, *Panel42, *Panel43, *Panel60;
    QFrame* Panel52;
    NumEdit *PBNumEdit1, *PBNumEdit2;
    TPanel *Panel61, *Panel62;
    QPushButton *Button1, *Button2, *Button3, *Button4;
    QPushButton *Get_File, *Save_Data, *BitBtn3, *BitBtn2;
    // Live astronomy.
    QLabel *Label12, *Label4, *Label15, *Label1, *Label6, *Label11, *Label7;
    TPanel *Panel8, *Panel1, *Panel9, *Panel19, *Panel31, *Panel25, *Panel6, *Panel7, *Panel24, *Panel2;
    TPanel *Panel33, *Panel32, *Panel36, *Panel41, *Panel21, *Panel40, *Panel28, *Panel37, *Panel18, *Panel29,
        *Panel30;
    TPanel *Panel26, *Panel34, *Panel38, *Panel39;  // planet: echo delay, light delay, distance, path loss
    TPanel* SkyBandPanel;  // the sky temperature at the band, under Panel29
    QAction *Main1, *AutoTrack1, *Sources1, *Spatialoffset1, *NoiseScreen1, *Planner1, *Calculator1, *HomeData1,
        *ComPortSetup1;

    // The file name the home data dialogs last used.
    QString HomeDialogFile = QStringLiteral("*.dat");

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void BuildUi();
    void BuildMenu();
    void ShowFrequency();
    void ShowAstronomy();
    void ShowPortStatus();
    void SetPollInterval();
    void ShowCalibration();
    void Beep();
    TrackAxis CalibrationAxis() const;
    QIcon Glyph(const QString& file, int direction, bool on);

    WindowMenu menu_{MenuWindow::AutoTrack};
    QIcon glyphs_[4][2];  // CW, CCW, up, down; off and on
    QIcon plusPulse_, minusPulse_;
    bool firstCycleDone_ = false;
    uint64_t readingsAtActivate_ = 0;  // a polled box drives only once it has answered
    bool showing_ = false;           // settings are being shown: no change handlers
    bool pollRangeReported_ = false;  // a refused poll interval was shown once
    bool cycleRangeReported_ = false;
};

}  // namespace korvo
