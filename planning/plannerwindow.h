// "Planner" (TForm12): lists for a range of UTC days the moments at which the
// moon is usable from home (and the DX station), and the moon and sun rise/set
// times. The planner engine (core/planner.h) computes finished table cells;
// this window keeps the controls, runs the engine on a worker thread and
// shows its table through a model over compact row storage.
#pragma once

#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <atomic>
#include <functional>
#include <thread>

#include "core/planner.h"
#include "core/planstore.h"

class QPrinter;
class QProgressBar;

namespace korvo {

class PlanTableModel;
class TextPanel;
class ClickLabel;

class TForm12 : public QWidget {
    Q_OBJECT
public:
    explicit TForm12(QWidget* parent = nullptr);
    ~TForm12() override;

    // ---- handlers
    void FormActivate();
    void DateTimePicker1Change();
    void DateTimePicker2Change();
    void Calculate1Click();
    void BitBtn41Click();  // "Moon ... Rise/Set"
    void BitBtn51Click();  // "Sun ... Rise/Set"
    void DxSelectClick();
    void ClearDataBaseClick();
    void HM_El_UpClick();
    void HM_El_DnClick();
    void Dx_El_UpClick();
    void Dx_El_DnClick();
    void Spatial_UpClick();
    void Spatial_DnClick();
    void DT_Up1Click();
    void DT_Down1Click();
    void SaveDataClick();
    void BitBtn2Click();  // "Print"
    void Label5Click();
    void SortDgrdClick();  // "Sort by Dgrd": each day's rows best first, or back in time order
    void CloseClick();    // both "&Close" buttons and the close box
    void CancelWorkClick();  // "Cancel" beside the progress bar: stops a listing or a print

    // A listing is being computed or the table printed. The listing runs on a
    // worker thread; its table shows when it is done (Busy() false again).
    bool Busy() const { return worker_.joinable() || printing_; }
    // A listing that runs this long shows the progress bar and "Cancel";
    // so does a print of more than ProgressPages pages.
    static constexpr int ProgressDelayMs = 500;
    static constexpr int ProgressPages = 3;

    // Printing more pages than this asks first.
    static constexpr int MaxPagesWithoutAsking = 10;
    // The lines above the first printed page: dates, limits, band, home and DX.
    QString PrintHeader() const;

    // The print dialog; true when the operator confirmed. Tests replace it
    // (for example with one that makes the printer write a PDF file).
    std::function<bool(QPrinter&, QWidget*)> PrintDialog;
    // Shows the data base window for "Select a DX Station" (the application
    // places it beside the table); by default the ShowDataBase hook.
    std::function<void()> ShowDataBase;

    // ---- controls
    TextPanel *Panel4, *Panel3;  // home call sign and location; position
    TextPanel *Panel7, *Panel6;  // DX call sign and location; position
    QPushButton *ClearDataBase, *DxSelect;
    QDateEdit *DateTimePicker1, *DateTimePicker2;
    ClickLabel* Label5;
    QLabel *Label6, *Label7;
    TextPanel *Panel31, *Panel15, *Panel33, *Panel10;  // the limits and the increment
    QToolButton *HM_El_Up, *HM_El_Dn, *Dx_El_Up, *Dx_El_Dn, *Spatial_Up, *Spatial_Dn, *DT_Up, *DT_Down;
    QPushButton *BitBtn4, *BitBtn5, *Calculate, *SaveData, *BitBtn2, *BitBtn3, *BitBtn1;
    QPushButton* SortDgrd;  // checkable
    QTableView* ProfGrid1;
    QProgressBar* Progress;
    QPushButton* CancelWork;
    PlanTableModel* Table() const { return model_; }

    // The day numbers of the two dates.
    ext PlanStartDay() const;
    ext PlanEndDay() const;
    // The last listing the engine made (empty before the first), in time order.
    const TPlanStore& LastListing() const;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;

private:
    void BuildUi();
    void ClearTable();
    void TitleRows();
    bool DateCheck();
    void ShowLimits();
    void ShowStations();
    void ShowStatus(PlanStatus status);
    using Engine = std::function<PlanStatus(const TPlannerInputs&, const TPlanRowSink&, const TPlanControl&)>;
    void RunListing(const Engine& run, bool plan = false);
    void PollWork();
    void StopWork();
    void SetWorking(bool working);
    void ShowProgress(int value, int maximum);
    void ShowErrorLabel(const QString& text);
    TCalendarDate StartDate() const;
    TCalendarDate EndDate() const;

    PlanTableModel* model_ = nullptr;
    bool lastIsPlan_ = false;  // the table is a planner listing (rise/set lists are not sorted)
    bool closing_ = false;

    // The listing on the worker thread. The worker writes result_ and
    // status_ and then sets finished_; the window reads them after that.
    std::thread worker_;
    std::atomic<bool> cancel_{false}, finished_{false};
    std::atomic<long> daysDone_{0};
    long days_ = 0;
    bool workIsPlan_ = false;
    TPlanStore result_;
    PlanStatus status_ = PlanStatus::Done;
    QTimer poll_;
    QElapsedTimer workTime_;
    bool activatePending_ = false;  // a new DX station arrived while a listing ran
    bool printing_ = false, cancelPrint_ = false;
};

}  // namespace korvo
