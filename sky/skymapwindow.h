// The background sky temperature window: the 400 MHz sky map with the chosen
// object's marker, its position and the temperature read from the map's
// colours, with stepping of the date and time.
#pragma once

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <array>
#include <string>

#include "core/state.h"
#include "sky/skymap.h"

class QButtonGroup;
class QGroupBox;
class QRadioButton;

namespace korvo {

class TPanel;

// The map picture with the marker and the name drawn over it (SkyNoise).
class TSkyPicture : public QWidget {
    Q_OBJECT
public:
    explicit TSkyPicture(QWidget* parent = nullptr);
    // Reads the picture; false leaves a black map.
    bool Load(const QString& path);
    const QImage& Picture() const { return picture_; }
    // 0xRRGGBB of the picture's own pixel; black outside it.
    uint32_t Pixel(int32_t x, int32_t y) const;

    void SetMarker(int32_t x, int32_t y, const QColor& colour, const QString& name);
    void ClearMarker();  // repaint the picture alone
    bool HasMarker() const { return marker_; }
    QPoint MarkerPos() const { return pos_; }
    QString MarkerName() const { return name_; }
    QColor MarkerColour() const { return colour_; }

signals:
    void mouseMoved(int x, int y);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    QImage picture_;
    bool marker_ = false;
    QPoint pos_;
    QColor colour_;
    QString name_;
};

class TForm7 : public QWidget {
    Q_OBJECT
public:
    explicit TForm7(QWidget* parent = nullptr);
    ~TForm7() override;

    // Handlers named after their controls.
    void NoiseCalc();
    // The choice of an object (a double click, or Enter on the marked one):
    // it becomes the program's object, and a tracking antenna's.
    void RadioGroup1Click(int item);
    // A single click or PgUp / PgDn only marks an item; nothing followed changes.
    void RadioGroup1Mark(int item);
    void Timer1Timer();
    void SkyNoiseMouseMove(int x, int y);
    void HourAddClick();
    void HourMinusClick();
    void DayAddClick();
    void DayMinusClick();
    void MonthAddClick();
    void MonthMinusClick();
    void ResetOffSetAClick();
    void Button1Click();
    void CloseButtonClick();
    void FormClose();

    // The opening of the window by the main or the auto track window.
    void Open();
    // One pass of the update cycle.
    void UpdateCycle();
    // The texts UpdatePlanet writes for the planet just computed.
    void ShowPlanet();

    int ItemIndex() const { return item_; }
    int MarkedItem() const { return marked_; }
    static int ItemOfSource(int32_t code);  // -1 outside the list
    static int32_t SourceOfItem(int item);  // 0 for "Mouse Pointer"

    // Controls, public so that tests and the other windows can read them.
    TSkyPicture* SkyNoise;
    QGroupBox* RadioGroup1;
    QButtonGroup* RadioButtons;
    TPanel *Panel8, *Panel4, *Panel5, *Panel14, *Panel19, *Panel21, *Panel10, *Panel1, *Panel3, *Panel25, *Panel2;
    QPushButton *Button1, *ResetOffSet, *HourAdd, *HourMinus, *DayAdd, *DayMinus, *MonthAdd, *MonthMinus, *CloseButton;
    std::array<QLabel*, 6> HotSpotLabels{};  // Label1 .. Label6
    QTimer* Timer1;

    // Window state.
    bool SkyWindowRunning = false;
    bool MousePointerMode = false;
    bool UseCatalogueMapPosition = false;
    ext MapRaHours = 0, MapDecDeg = 0;
    int32_t MarkerX = 399, MarkerY = 259;
    std::string SkyTemperatureText;
    TSkyTime Time;
    ext PointerRaDeg = 0;
    bool PictureMissing = false;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void BuildUi();
    void ApplyItem(int item);
    void StepTime(int hours, int days, int months);
    void ShowTime();
    void ShowPosition(int32_t code);
    void DrawMarker();
    void MarkerLookup();
    void ShowReading(const TSkyReading& r);
    QColor ObjectColour() const;
    QString DecText(ext decDeg) const;

    // Shows the chosen item checked and the marked one in bold.
    void ShowListMarks();
    int item_ = -1;
    int marked_ = -1;
    int32_t drawnX_ = -1, drawnY_ = -1;
    bool warned_ = false;
};

// The window of the running program (nullptr before it is created).
TForm7* SkyWindow();

}  // namespace korvo
