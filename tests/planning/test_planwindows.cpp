// The planner, global spatial and distance calculator windows inside the
// running program: the shipped sample data in a temporary working folder, a
// fixed clock (2026-12-12 16:30 UTC, home Dwingeloo) and a recording message
// service.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrinter>
#include <QRegularExpression>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QProgressBar>
#include <filesystem>
#include <memory>

#include "../widgets/qapp_main.h"
#include "app/windows.h"
#include "window_fixture.h"
#include "core/homedata.h"
#include "core/locator.h"
#include "core/planner.h"
#include "core/services.h"
#include "core/stationfile.h"
#include "core/timebase.h"
#include "planning/panels.h"
#include "planning/plantablemodel.h"
#include "widgets/grid.h"
#include "widgets/numedit.h"
#include "widgets/screens.h"

using namespace korvo;
namespace fs = std::filesystem;

namespace {

// Engine tables hold std::string text while the grid models hold QString, so every comparison
// between them goes through this conversion.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Each test starts with the station table, home data and sky data files, DxZoneKnown cleared in
// the BeforeWindows hook, and one MainUpdate so the main window's panels already hold the current
// figures before a test opens any other window.
class PlanWindows : public test::WindowsTest {
protected:
    std::vector<std::string> DataFiles() const override { return {"ZELPHAR.ini", "EMEHome.DAT", "KORVOSkyData.dat"}; }
    void BeforeWindows() override { DxZoneKnown = false; }
    void SetUp() override {
        test::WindowsTest::SetUp();
        g->MainUpdate();
    }
    // Searches the data base window's grid (PG1), not the main grid, starting at row 1 because row
    // 0 is the title row; the first row whose column 0 matches wins, and -1 comes back when none
    // does.
    int RowOf(const char* location) {
        const GridModel* m = windows->Form5->PG1->gridModel();
        for (int r = 1; r < m->rowCount(); ++r)
            if (m->cell(0, r) == QString::fromUtf8(location)) return r;
        return -1;
    }
    // Selects as the operator does: make the row current, then press the data base window's DX
    // button. A fatal assertion here ends only this helper; the calling test goes on with whatever
    // DX station was there before.
    void SelectDx(const char* location) {
        const int row = RowOf(location);
        ASSERT_GT(row, 0) << location;
        windows->Form5->PG1->setCurrentCell(0, row);
        windows->Form5->DXSelectClick();
        ASSERT_TRUE(DxStation.DxSelected);
    }
    // Opens the planner through the main window's menu handler, so the main window is hidden and
    // its timer stopped just as a real menu click would leave them; several tests check exactly
    // that.
    TForm12& OpenPlanner() {
        g->Planner1Click();
        return *windows->Form12;
    }
    // The planner with Toronto as the DX station, every spatial offset, the
    // given increment and `days` days from today computed.
    TForm12& PlanToToronto(int days, int step) {
        SelectDx("Toronto");
        TForm12& p = OpenPlanner();
        PlannerSettings.MaxSpatialOffset = 90;
        PlannerSettings.PlanStepMinutes = step;
        // The end date counts days inclusively: days = 7 gives the start day plus six more, and
        // days = 1 makes the end equal the start.
        p.DateTimePicker2->setDate(p.DateTimePicker1->date().addDays(days - 1));
        p.Calculate1Click();
        Finish(p);
        return p;
    }
    // The print dialog that prints into a PDF file.
    static void PrintToPdf(TForm12& p, const QString& pdf) {
        // Replaces the print dialog with one that accepts at once and sends the output to a PDF
        // file. The path is captured by value, so the hook stays valid after the caller's string
        // is gone.
        p.PrintDialog = [pdf](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        };
    }
    // Listings run on a worker thread: the window's loop runs until it is done.
    static void Finish(TForm12& p) {
        // Polls Busy every 5 ms with qWait, which runs the event loop so the worker's completion
        // reaches the window. It gives up after 120000 ms (two minutes) with a fatal failure,
        // rather than hanging the whole run.
        QElapsedTimer t;
        t.start();
        while (p.Busy() && t.elapsed() < 120000) QTest::qWait(5);
        ASSERT_FALSE(p.Busy()) << "the listing did not finish";
    }
    // Row counts must match first. Then each cell's text and font colour are compared, with an
    // unset model font colour read as black. Backgrounds are compared only where the engine colour
    // is neither RgbButtonFace nor RgbWhite. The first mismatch stops the check and names its row
    // and column.
    static void ExpectTableIs(const PlanTableModel& m, const TPlanTable& t) {
        ASSERT_EQ(m.rowCount(), static_cast<int>(t.Rows.size()));
        for (int r = 0; r < m.rowCount(); ++r)
            for (int c = 0; c < PlannerColumns; ++c) {
                const TGridCell& cell = t.Rows[r].Cells[c];
                ASSERT_EQ(m.cell(c, r), Q(cell.Text)) << "row " << r << " column " << c;
                const QColor font = m.fontColor(c, r).isValid() ? m.fontColor(c, r) : QColor(Qt::black);
                ASSERT_EQ(font, ToQColor(cell.Font)) << "row " << r << " column " << c;
                if (cell.Background != RgbButtonFace && cell.Background != RgbWhite) {
                    ASSERT_EQ(m.backgroundColor(c, r), ToQColor(cell.Background)) << "row " << r << " column " << c;
                }
            }
    }

};

// ---- planner

TEST_F(PlanWindows, PlannerArrowsFollowTheirRules) {
    TForm12& p = OpenPlanner();
    // One loop drives every arrow: `set` writes the starting value into PlannerSettings, `click`
    // is the handler reached through a member-function pointer, and `panel` names the text panel
    // that must then show `shown`.
    struct Case {
        void (TForm12::*click)();
        std::function<void(ext)> set;
        ext from;
        QString shown;
        TextPanel* TForm12::*panel;
    };
    auto step = [](ext v) { PlannerSettings.PlanStepMinutes = static_cast<int32_t>(v); };
    auto home = [](ext v) { PlannerSettings.MinHomeElevation = v; };
    auto dx = [](ext v) { PlannerSettings.MinDxElevation = v; };
    auto spatial = [](ext v) { PlannerSettings.MaxSpatialOffset = v; };
    // Read from the cases: the increment goes up 0→1, 4→5, 5→10 and down 5→4, 15→10, but down from
    // 1 gives 5. Both elevation arrows move by 0.5, and the home one stops at 0.0. The spatial
    // limit stops at 90 going up and at 5 going down.
    const Case cases[] = {
        {&TForm12::DT_Down1Click, step, 1, "5", &TForm12::Panel10},   // one step down from 1 gives 5
        {&TForm12::DT_Down1Click, step, 5, "4", &TForm12::Panel10},
        {&TForm12::DT_Down1Click, step, 15, "10", &TForm12::Panel10},
        {&TForm12::DT_Up1Click, step, 0, "1", &TForm12::Panel10},
        {&TForm12::DT_Up1Click, step, 4, "5", &TForm12::Panel10},
        {&TForm12::DT_Up1Click, step, 5, "10", &TForm12::Panel10},
        {&TForm12::HM_El_UpClick, home, 2.5L, "3.0", &TForm12::Panel31},
        {&TForm12::HM_El_DnClick, home, 0.5L, "0.0", &TForm12::Panel31},
        {&TForm12::HM_El_DnClick, home, 0, "0.0", &TForm12::Panel31},
        {&TForm12::Dx_El_UpClick, dx, 0, "0.5", &TForm12::Panel15},
        {&TForm12::Dx_El_DnClick, dx, 1, "0.5", &TForm12::Panel15},
        {&TForm12::Spatial_UpClick, spatial, 85, "90", &TForm12::Panel33},
        {&TForm12::Spatial_UpClick, spatial, 90, "90", &TForm12::Panel33},
        {&TForm12::Spatial_DnClick, spatial, 10, "5", &TForm12::Panel33},
        {&TForm12::Spatial_DnClick, spatial, 5, "5", &TForm12::Panel33},
    };
    // Counts the cases so that a failure names the one that broke.
    int i = 0;
    for (const Case& c : cases) {
        c.set(c.from);
        (p.*c.click)();
        EXPECT_EQ((p.*c.panel)->text(), c.shown) << "case " << i;
        ++i;
    }
    // The arrows are real buttons.
    PlannerSettings.PlanStepMinutes = 10;
    // A real mouse click on DT_Down, checking that the button is connected to its handler: 10
    // minutes down gives 5.
    QTest::mouseClick(p.DT_Down, Qt::LeftButton);
    EXPECT_EQ(PlannerSettings.PlanStepMinutes, 5);
}

TEST_F(PlanWindows, CalculateShowsTheEnginesTableAndRestoresTheLiveFigures) {
    SelectDx("Toronto");
    TForm12& p = OpenPlanner();
    // Opening the planner hides the main window and stops its timer; closing it must bring both
    // back.
    EXPECT_FALSE(g->isVisible());
    EXPECT_FALSE(g->Timer1->isActive());
    EXPECT_EQ(p.Panel7->text(), "VE3XQZ  Toronto");
    EXPECT_EQ(p.Panel4->text(), Q(PlannerHomeStationText()));
    PlannerSettings.MaxSpatialOffset = 90;
    PlannerSettings.PlanStepMinutes = 10;
    p.DateTimePicker2->setDate(QDate(2026, 12, 14));
    // The live clock's state is kept so the check can show that the calculation leaves
    // ClockState's day number as it was.
    const TClockState clockBefore = ClockState;
    p.Calculate1Click();
    Finish(p);
    EXPECT_FALSE(p.Label6->isVisible());
    EXPECT_EQ(ClockState.DayNumber, clockBefore.DayNumber);

    // The reference is the engine run directly on the same dates and shared records; the window's
    // table must match it cell by cell.
    const TPlanResult ref = RunPlanner(PlannerInputsFromShared({2026, 12, 12}, {2026, 12, 14}, true));
    ASSERT_EQ(ref.Status, PlanStatus::Done);
    ExpectTableIs(*p.Table(), ref.Table);
    // Titles with a DX station, and steps with the DX columns filled.
    const PlanTableModel& m = *p.Table();
    // Column 7's title is "DxLocal" on a cyan background only while a DX station is chosen;
    // without one it is blank (see the no-DX test below).
    EXPECT_EQ(m.cell(7, 0), "DxLocal");
    EXPECT_EQ(m.backgroundColor(7, 0), QColor(0, 255, 255));
    EXPECT_EQ(m.backgroundColor(0, 0), QColor(192, 220, 192));
    int steps = 0;
    // Each step row of the reference must carry a DX figure in column 8, and a few hours at
    // 10-minute steps give well over ten such rows.
    for (const TPlanRow& row : ref.Table.Rows)
        if (row.Kind == PlanRowKind::Step) {
            ++steps;
            EXPECT_FALSE(row.Cells[8].Text.empty());
        }
    EXPECT_GT(steps, 10);
    EXPECT_EQ(m.alignment(3, 5), Qt::Alignment(Qt::AlignCenter));
    EXPECT_EQ(m.fixedRows(), 1);
    // Each column is at least as wide as its entry in PlannerColumnWidths.
    for (int c = 0; c < PlannerColumns; ++c) EXPECT_GE(p.ProfGrid1->columnWidth(c), PlannerColumnWidths[c]);
}

TEST_F(PlanWindows, SortByDgrdToggleReordersTheShownTableOnly) {
    SelectDx("Toronto");
    TForm12& p = OpenPlanner();
    PlannerSettings.MaxSpatialOffset = 90;
    PlannerSettings.PlanStepMinutes = 30;
    p.DateTimePicker2->setDate(QDate(2026, 12, 13));
    p.SortDgrd->setChecked(true);
    // The check state is set first and the click handler is then called, as a mouse click would do
    // both.
    p.SortDgrdClick();
    p.Calculate1Click();
    Finish(p);
    const TPlanResult ref = RunPlanner(PlannerInputsFromShared({2026, 12, 12}, {2026, 12, 13}, true));
    // The shown table is the engine's table reordered by SortedByDgrd, while the title row keeps
    // "Dgrd" at DgrdColumn.
    ExpectTableIs(*p.Table(), SortedByDgrd(ref.Table));
    EXPECT_EQ(p.Table()->cell(DgrdColumn, 0), "Dgrd");
    // Unchecking brings back the engine's own order without another Calculate, so the sort touches
    // only what is shown.
    p.SortDgrd->setChecked(false);
    p.SortDgrdClick();
    ExpectTableIs(*p.Table(), ref.Table);
    // Rise and set listings keep their time order whatever the toggle says.
    p.SortDgrd->setChecked(true);
    // BitBtn41 lists moon rise and set, as the comparison with RunRiseSet(RiseSetBody::Moon, ...)
    // below shows; its order does not follow the sort toggle.
    p.BitBtn41Click();
    Finish(p);
    ExpectTableIs(*p.Table(), RunRiseSet(RiseSetBody::Moon, PlannerInputsFromShared({2026, 12, 12}, {2026, 12, 13}, true)).Table);
}

TEST_F(PlanWindows, StartEqualsEndListsOneDayAndEndBeforeStartRefuses) {
    TForm12& p = OpenPlanner();
    PlannerSettings.PlanStepMinutes = 30;
    p.DateTimePicker1->setDate(QDate(2026, 12, 12));
    p.DateTimePicker2->setDate(QDate(2026, 12, 12));
    p.Calculate1Click();
    Finish(p);
    const PlanTableModel& m = *p.Table();
    // The first row under the titles is the start day's date row, split over four cells and drawn
    // in a blue font.
    EXPECT_EQ(m.cell(0, 1), "Sat");
    EXPECT_EQ(m.cell(1, 1), "12");
    EXPECT_EQ(m.cell(2, 1), "Dec");
    EXPECT_EQ(m.cell(3, 1), "2026");
    EXPECT_EQ(m.fontColor(0, 1), QColor(0, 0, 255));
    // The listing ends with the next day's date row and nothing under it.
    const int last = m.rowCount() - 1;
    EXPECT_EQ(m.cell(0, last), "Sun");
    EXPECT_EQ(m.cell(1, last), "13");
    int steps = 0;
    // Rows between the two date rows that have text in column 0 other than "Sun" are step rows;
    // one day at 30-minute steps can hold at most 24 × 2 = 48 of them.
    for (int r = 2; r < last; ++r) steps += !m.cell(0, r).isEmpty() && m.cell(0, r) != "Sun";
    EXPECT_GT(steps, 0);
    EXPECT_LE(steps, 48);

    // Moving the start past the end shows the warning at once, before any Calculate.
    p.DateTimePicker1->setDate(QDate(2026, 12, 13));
    EXPECT_TRUE(p.Label6->isVisibleTo(&p));
    EXPECT_EQ(p.Label6->text(), "Start Date is after End Date");
    p.Calculate1Click();
    Finish(p);
    EXPECT_TRUE(p.Label6->isVisibleTo(&p));
    EXPECT_EQ(m.rowCount(), 4);  // the title rows only
    EXPECT_EQ(m.cell(0, 2), "");
    // Making the dates valid again hides the warning with no other action.
    p.DateTimePicker2->setDate(QDate(2026, 12, 13));
    EXPECT_FALSE(p.Label6->isVisibleTo(&p));
}

TEST_F(PlanWindows, WithoutDxTheSunColumnsAreFilledAndAnIncrementBelowOneNeverRuns) {
    SelectDx("Toronto");
    TForm12& p = OpenPlanner();
    // Clearing the DX station from inside the planner updates its panels and switches the table's
    // titles to the sun columns.
    p.ClearDataBaseClick();
    EXPECT_FALSE(DxStation.DxSelected);
    EXPECT_EQ(p.Panel7->text(), "Not selected");
    EXPECT_EQ(p.Panel6->text(), "");
    const PlanTableModel& m = *p.Table();
    // Without a DX station columns 8 and 9 become "SunAz" and "SunEl" (red background, white
    // font), and column 7's title is blank.
    EXPECT_EQ(m.cell(8, 0), "SunAz");
    EXPECT_EQ(m.cell(9, 0), "SunEl");
    EXPECT_EQ(m.backgroundColor(8, 0), QColor(255, 0, 0));
    EXPECT_EQ(m.fontColor(9, 0), QColor(255, 255, 255));
    EXPECT_EQ(m.cell(7, 0), "");

    PlannerSettings.PlanStepMinutes = 5;
    p.DateTimePicker2->setDate(p.DateTimePicker1->date());
    p.Calculate1Click();
    Finish(p);
    int sunRows = 0, steps = 0;
    for (int r = 2; r < m.rowCount(); ++r) {
        // Step rows are told apart by a valid column-0 background and a filled column 4; date rows
        // and blank rows are skipped.
        if (!m.backgroundColor(0, r).isValid() || m.cell(4, r).isEmpty()) continue;  // not a step row
        ++steps;
        EXPECT_EQ(m.cell(7, r), "");
        EXPECT_EQ(m.cell(10, r), "");
        EXPECT_EQ(m.cell(11, r), "");
        EXPECT_EQ(m.fontColor(8, r), QColor(255, 0, 0));
        // SunEl is filled only on some steps, and where it is filled it is never below 0.
        if (!m.cell(9, r).isEmpty()) {
            ++sunRows;
            EXPECT_GE(m.cell(9, r).toDouble(), 0);
        }
    }
    EXPECT_GT(steps, 0);
    EXPECT_GT(sunRows, 0);  // the afternoon sun at Dwingeloo

    // An increment of 0 never runs: the warning shows and the table goes back to its four title
    // rows.
    PlannerSettings.PlanStepMinutes = 0;
    p.Calculate1Click();
    Finish(p);
    EXPECT_TRUE(p.Label6->isVisibleTo(&p));
    EXPECT_EQ(m.rowCount(), 4);
}

TEST_F(PlanWindows, PrintWritesThePlanAsATableInPortrait) {
    // The PDF is checked through its extracted text, so the test is skipped where pdftotext is not
    // on the PATH.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    SelectDx("Toronto");
    TForm12& p = OpenPlanner();
    PlannerSettings.MaxSpatialOffset = 90;
    PlannerSettings.PlanStepMinutes = 10;
    p.Calculate1Click();
    Finish(p);
    const QString pdf = QString::fromStdString((dir / "plan.pdf").string());
    p.PrintDialog = [&](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // The hook asks for landscape, yet the page-size check below expects portrait: the planner
        // sets the orientation itself after the dialog returns.
        printer.setPageOrientation(QPageLayout::Landscape);  // the planner prints portrait anyway
        return true;
    };
    p.BitBtn2Click();
    ASSERT_TRUE(QFileInfo::exists(pdf));
    QProcess run;
    run.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(run.waitForFinished(30000));
    const QString text = QString::fromUtf8(run.readAllStandardOutput());
    EXPECT_TRUE(text.contains("HmAz")) << text.left(400).toStdString();
    EXPECT_TRUE(text.contains("DxLocal"));
    EXPECT_TRUE(text.contains("VE3XQZ"));
    // The first step row's figures, in one line of the printed table.
    const PlanTableModel& m = *p.Table();
    int first = -1;
    // Finds the first step row by the same rule the no-DX test uses: a valid column-0 background
    // and a non-empty column 4.
    for (int r = 2; r < m.rowCount() && first < 0; ++r)
        if (m.backgroundColor(0, r).isValid() && !m.cell(4, r).isEmpty()) first = r;
    ASSERT_GT(first, 0);
    // With -layout, a table row stays on one text line, so the pattern wants the row's column 0, 4
    // and 5 texts in that order on a single line, with anything between them.
    const QString line = m.cell(0, first) + ".*" + m.cell(4, first) + ".*" + m.cell(5, first);
    EXPECT_TRUE(text.contains(QRegularExpression(line))) << line.toStdString();
    // Portrait: the page is taller than wide.
    QProcess info;
    // The page-size check runs only if pdfinfo finishes within 30 s. Capture 1 is the width and
    // capture 2 the height, so portrait means capture 2 is greater.
    info.start(QStringLiteral("pdfinfo"), {pdf});
    if (info.waitForFinished(30000)) {
        const QString out = QString::fromUtf8(info.readAllStandardOutput());
        const QRegularExpressionMatch size = QRegularExpression(R"(Page size:\s+([\d.]+) x ([\d.]+))").match(out);
        ASSERT_TRUE(size.hasMatch()) << out.toStdString();
        EXPECT_GT(size.captured(2).toDouble(), size.captured(1).toDouble());
    }
    // A cancelled dialog prints nothing.
    fs::remove(dir / "plan.pdf");
    p.PrintDialog = [](QPrinter&, QWidget*) { return false; };
    p.BitBtn2Click();
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

// The yellow message lies over the panel: no button moves under the mouse
// whichever message shows.
TEST_F(PlanWindows, MessageLabelMovesNoButton) {
    TForm12& p = OpenPlanner();
    p.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
    const QList<QWidget*> buttons = {p.Calculate, p.SaveData, p.BitBtn2, p.BitBtn3, p.BitBtn4, p.BitBtn5,
                                     p.DateTimePicker1, p.DateTimePicker2};
    // Records each widget's rectangle in planner coordinates, so any move caused by the message
    // label shows up as a changed list.
    auto places = [&] {
        QList<QRect> r;
        for (QWidget* b : buttons) r << QRect(b->mapTo(&p, QPoint(0, 0)), b->size());
        return r;
    };
    const QList<QRect> before = places();
    const struct {
        const char* name;
        std::function<void()> show;
    } cases[] = {
        {"dates", [&] { p.DateTimePicker1->setDate(p.DateTimePicker2->date().addDays(1)); }},
        {"increment", [&] {
             p.DateTimePicker1->setDate(p.DateTimePicker2->date());
             PlannerSettings.PlanStepMinutes = 0;
             p.Calculate1Click();
             Finish(p);
         }},
    };
    for (const auto& c : cases) {
        c.show();
        // Pending layout events run before measuring, so a label that resized its panel would
        // already have moved the buttons.
        QApplication::processEvents();
        ASSERT_TRUE(p.Label6->isVisibleTo(&p)) << c.name;
        EXPECT_EQ(places(), before) << c.name;
        const QRect label(p.Label6->mapTo(&p, QPoint(0, 0)), p.Label6->size());
        // The label may lie over the panel but must not cover the Calculate or Save Data buttons.
        for (QWidget* b : {static_cast<QWidget*>(p.Calculate), static_cast<QWidget*>(p.SaveData)})
            EXPECT_FALSE(label.intersects(QRect(b->mapTo(&p, QPoint(0, 0)), b->size()))) << c.name;
    }
}

// Nearly two years at one-minute steps in the precise mode run on a worker thread:
// the window keeps its loop, shows the progress bar and "Cancel" after a
// moment, and Cancel leaves the titles and every button as before.
TEST_F(PlanWindows, LongListingShowsProgressAndCancels) {
    SelectDx("Toronto");
    TForm12& p = OpenPlanner();
    // Precise mode keeps the listing running past the progress delay. Ephemeris is a shared
    // setting, so it is put back at the end of the test.
    Ephemeris = EphemerisMode::Precise;
    PlannerSettings.MaxSpatialOffset = 90;
    PlannerSettings.PlanStepMinutes = 1;
    // 690 days inclusive at one-minute steps is 690 × 1440 = 993600 steps.
    p.DateTimePicker2->setDate(p.DateTimePicker1->date().addDays(689));  // just under MaxPlanSteps
    p.Calculate1Click();
    // Calculate1Click returns while the work is still under way, with Calculate and DxSelect
    // disabled so nothing can change the inputs mid-run.
    EXPECT_TRUE(p.Busy());
    EXPECT_FALSE(p.Calculate->isEnabled());
    EXPECT_FALSE(p.DxSelect->isEnabled());
    QElapsedTimer t;
    t.start();
    while (p.Busy() && !p.Progress->isVisibleTo(&p) && t.elapsed() < 60000) QTest::qWait(10);
    ASSERT_TRUE(p.Busy()) << "two years should take longer than the progress delay";
    EXPECT_TRUE(p.CancelWork->isVisibleTo(&p));
    EXPECT_EQ(p.CancelWork->text(), "Cancel");
    // The bar's maximum exceeds 360.
    EXPECT_GT(p.Progress->maximum(), 360);
    // Cancel by a real click. The window must come back with the bar hidden, Calculate enabled, no
    // warning shown, and only the four title rows with "UTC" at the top left.
    QTest::mouseClick(p.CancelWork, Qt::LeftButton);
    Finish(p);
    EXPECT_FALSE(p.Progress->isVisibleTo(&p));
    EXPECT_TRUE(p.Calculate->isEnabled());
    EXPECT_FALSE(p.Label6->isVisibleTo(&p));
    const PlanTableModel& m = *p.Table();
    EXPECT_EQ(m.rowCount(), 4);  // the title rows only
    EXPECT_EQ(m.cell(0, 0), "UTC");
    Ephemeris = EphemerisMode::Standard;
}

// Closing the window while a listing runs stops the worker before the main
// window takes the shared records back; the table's memory goes with it.
TEST_F(PlanWindows, ClosingDuringAListingStopsItAndFreesTheTable) {
    SelectDx("Toronto");
    TForm12& p = OpenPlanner();
    PlannerSettings.MaxSpatialOffset = 90;
    PlannerSettings.PlanStepMinutes = 1;
    p.DateTimePicker2->setDate(p.DateTimePicker1->date().addDays(200));
    p.Calculate1Click();
    ASSERT_TRUE(p.Busy());
    // A short wait lets the worker get under way before the window is closed.
    QTest::qWait(50);
    // CloseClick returns with Busy false, so the worker has stopped before the main window is
    // shown and its timer restarted.
    p.CloseClick();
    EXPECT_FALSE(p.Busy());
    EXPECT_FALSE(p.isVisible());
    EXPECT_TRUE(g->isVisible());
    EXPECT_TRUE(g->Timer1->isActive());
    EXPECT_TRUE(p.LastListing().Empty());

    // A finished listing is held compactly and let go on closing too.
    TForm12& again = OpenPlanner();
    // Seven days at the increment left from the earlier run.
    again.DateTimePicker2->setDate(again.DateTimePicker1->date().addDays(6));
    again.Calculate1Click();
    Finish(again);
    const TPlanStore& store = again.LastListing();
    // More than 1000 rows held, averaging under 200 bytes each, and closing empties the store down
    // to 0 bytes.
    ASSERT_GT(store.Size(), 1000u);
    EXPECT_LT(store.Bytes() / store.Size(), 200u) << "bytes a row";
    again.CloseClick();
    EXPECT_TRUE(again.LastListing().Empty());
    EXPECT_EQ(again.LastListing().Bytes(), 0u);
}

// A print of many pages shows its progress; Cancel stops it between pages
// and leaves no half-written file.
TEST_F(PlanWindows, LongPrintShowsProgressAndCancelLeavesNoFile) {
    // Seven days at one-minute steps is 7 × 1440 = 10080 steps, enough pages to show the print
    // progress.
    TForm12& p = PlanToToronto(7, 1);
    const QString pdf = QString::fromStdString((dir / "cancelled.pdf").string());
    PrintToPdf(p, pdf);
    // "Y" answers the question about the page count, so printing starts.
    messages.answers = "Y";
    int progressSeen = 0, maximum = 0;
    // A zero-interval timer fires whenever the event loop is idle. It gets to run during
    // BitBtn2Click only because the print loop runs events between pages. On the second time it
    // sees the bar, it clicks Cancel.
    QTimer clicker;
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        if (!p.Progress->isVisibleTo(&p)) return;
        maximum = p.Progress->maximum();
        if (++progressSeen == 2) QTest::mouseClick(p.CancelWork, Qt::LeftButton);
    });
    clicker.start(0);
    p.BitBtn2Click();
    clicker.stop();
    EXPECT_GE(progressSeen, 2);
    // The bar's maximum, taken while printing, is above TForm12::ProgressPages.
    EXPECT_GT(maximum, TForm12::ProgressPages);
    EXPECT_FALSE(p.Busy());
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_TRUE(p.BitBtn2->isEnabled());
    EXPECT_FALSE(p.Progress->isVisibleTo(&p));
}

// A long listing: the titles and the page number on every page, the dates,
// limits, band and stations above the first; more than 10 pages are asked for.
TEST_F(PlanWindows, PrintedPagesCarryTitlesAndNumbersAndLongPrintsAsk) {
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // Seven days at 2-minute steps is 5040 steps, more pages than MaxPagesWithoutAsking.
    TForm12& p = PlanToToronto(7, 2);
    const QString pdf = QString::fromStdString((dir / "long.pdf").string());
    PrintToPdf(p, pdf);
    // Answering "N" to the page-count question (kind 'C') prints nothing.
    messages.answers = "N";
    p.BitBtn2Click();
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].kind, 'C');
    EXPECT_TRUE(QRegularExpression(R"(^The planner table fills (\d+) pages)").match(Q(messages.log[0].text)).hasMatch())
        << messages.log[0].text;
    EXPECT_FALSE(QFileInfo::exists(pdf));

    messages.answers = "Y";
    p.BitBtn2Click();
    ASSERT_TRUE(QFileInfo::exists(pdf));
    QProcess run;
    run.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(run.waitForFinished(30000));
    // pdftotext separates pages with a form feed, and the text after the last one is empty, so
    // trailing blank pieces are dropped before the pages are counted.
    QStringList pages = QString::fromUtf8(run.readAllStandardOutput()).split(QLatin1Char('\f'));
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    ASSERT_GT(pages.size(), TForm12::MaxPagesWithoutAsking);
    for (int i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(pages[i].contains("HmAz")) << "page " << i + 1;
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages.size()))) << "page " << i + 1;
    }
    const QString first = pages[0];
    EXPECT_TRUE(first.contains(p.DateTimePicker1->text() + " to " + p.DateTimePicker2->text())) << first.left(500).toStdString();
    EXPECT_TRUE(first.contains("increment 2 min"));
    EXPECT_TRUE(first.contains("MHz"));
    EXPECT_TRUE(first.contains("VE3XQZ"));
    // The home station panel's first word appears on the first page.
    EXPECT_TRUE(first.contains(p.Panel4->text().simplified().section(' ', 0, 0)));
}

TEST_F(PlanWindows, SelectingADxStationFromThePlannerAndTheRiseSetListings) {
    TForm12& p = OpenPlanner();
    EXPECT_EQ(p.Panel7->text(), "Not selected");
    // The planner's DX button opens the data base window at (400, 150) but chooses nothing by
    // itself.
    QTest::mouseClick(p.DxSelect, Qt::LeftButton);
    TForm5& db = *windows->Form5;
    EXPECT_TRUE(db.isVisible());
    EXPECT_EQ(db.pos(), QPoint(400, 150));
    EXPECT_FALSE(DxStation.DxSelected);  // nothing is chosen until the data base's selection
    SelectDx("Toronto");
    EXPECT_FALSE(db.isVisible());
    // Back in the planner: the new station's panels and titles.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&p, &activate);
    EXPECT_EQ(p.Panel7->text(), "VE3XQZ  Toronto");
    EXPECT_EQ(p.Panel6->text(), Q(PlannerDxPositionText()));
    EXPECT_EQ(p.Table()->cell(7, 0), "DxLocal");

    p.DateTimePicker2->setDate(QDate(2026, 12, 13));
    const TPlannerInputs in = PlannerInputsFromShared({2026, 12, 12}, {2026, 12, 13}, true);
    p.BitBtn41Click();
    Finish(p);
    ExpectTableIs(*p.Table(), RunRiseSet(RiseSetBody::Moon, in).Table);
    EXPECT_EQ(p.Table()->cell(0, 2), "Moon");
    p.BitBtn51Click();
    Finish(p);
    ExpectTableIs(*p.Table(), RunRiseSet(RiseSetBody::Sun, in).Table);
    EXPECT_EQ(p.Table()->cell(0, 2), "Sun");
    // A returning focus (a message box, the print dialog) keeps the listing.
    QApplication::sendEvent(&p, &activate);
    EXPECT_EQ(p.Table()->cell(0, 2), "Sun");
}

TEST_F(PlanWindows, PlannerCommandsAndClosingReturnToTheOpener) {
    TForm12& p = OpenPlanner();
    // Clicking the UTC label shows the date-format information as an 'I' message and leaves the
    // label text unchanged.
    p.Label5Click();
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].kind, 'I');
    EXPECT_EQ(messages.log[0].text, DateFormatInfoText);
    EXPECT_EQ(p.Label5->text(), "U.T.C .  (Click here for date  info)");

    // Save as Home Data asks first, showing what it writes; No writes nothing.
    PlannerSettings.PlanStepMinutes = 25;
    messages.answers = "N";
    p.SaveDataClick();
    ASSERT_EQ(messages.log.back().kind, 'C');
    EXPECT_NE(messages.log.back().text.find("increment 25 min"), std::string::npos) << messages.log.back().text;
    PlannerSettings.PlanStepMinutes = 3;
    // Reloading the home data proves what was written: after "N" the increment is not 25, and
    // after "Y" it is.
    ASSERT_TRUE(LoadHomeData());
    EXPECT_NE(PlannerSettings.PlanStepMinutes, 25);
    PlannerSettings.PlanStepMinutes = 25;
    messages.answers = "Y";
    p.SaveDataClick();
    PlannerSettings.PlanStepMinutes = 3;
    ASSERT_TRUE(LoadHomeData());
    EXPECT_EQ(PlannerSettings.PlanStepMinutes, 25);

    QTest::mouseClick(p.BitBtn1, Qt::LeftButton);
    EXPECT_FALSE(p.isVisible());
    EXPECT_TRUE(g->isVisible());
    EXPECT_TRUE(g->Timer1->isActive());

    // Opened from the auto-track screen, closing goes back there.
    int restarted = 0;
    // The restart hook is kept and restored afterwards. With AutoTrackScreenActive set, closing a
    // planner opened through ShowPlanner calls RestartAutoTrack exactly once.
    auto keep = Screens().RestartAutoTrack;
    Screens().RestartAutoTrack = [&] { ++restarted; };
    AutoTrackScreenActive = true;
    Call(Screens().ShowPlanner);
    p.close();
    EXPECT_EQ(restarted, 1);
    Screens().RestartAutoTrack = keep;
    AutoTrackScreenActive = false;
    // The planner's menu item is enabled again after the window closes.
    EXPECT_TRUE(g->Planner1->isEnabled());
}

// ---- global spatial

TEST_F(PlanWindows, SpatialTableShowsPlacesBelowTheHorizonGreyWithDashes) {
    // Opening the spatial window sets SpatialComputing, stops and hides the main window, and
    // starts LoopTimer.
    g->Spatialoffset1Click();
    TForm2& s = *windows->Form2;
    EXPECT_TRUE(s.isVisible());
    EXPECT_TRUE(SpatialComputing);
    EXPECT_FALSE(g->Timer1->isActive());
    EXPECT_FALSE(g->isVisible());
    EXPECT_TRUE(s.LoopTimer->isActive());
    // Fifty passes are run by hand, so the table is filled without waiting for the timer.
    for (int i = 0; i < 50; ++i) s.Pass();
    const GridModel& m = *s.Table();
    const QColor grey(160, 160, 164), green(192, 220, 192);
    int below = 0, above = 0;
    // Each place keeps its name at (Col, Row), elevation at Col+2 and spatial offset at Col+3. A
    // place with negative elevation shows "---" and three grey cells; a place above the horizon
    // has a green azimuth cell.
    for (const TSpatialPlace& place : SpatialPlaces) {
        EXPECT_EQ(m.cell(place.Col, place.Row), QString::fromLatin1(place.Name));
        const double el = m.cell(place.Col + 2, place.Row).toDouble();
        const QString spatial = m.cell(place.Col + 3, place.Row);
        if (el < 0) {
            ++below;
            EXPECT_EQ(spatial, "---") << place.Name;
            for (int c = 1; c <= 3; ++c) EXPECT_EQ(m.backgroundColor(place.Col + c, place.Row), grey) << place.Name;
        } else {
            ++above;
            EXPECT_EQ(m.backgroundColor(place.Col + 1, place.Row), green) << place.Name;
        }
    }
    EXPECT_GT(below, 0);
    EXPECT_GT(above, 0);
    EXPECT_EQ(m.cell(1, 0), "Azimuth");
    EXPECT_EQ(m.cell(2, 0), "Elevation");
    EXPECT_EQ(m.cell(3, 0), "Spatial");
    EXPECT_EQ(s.Panel1->text(), "Dx Station not selected   ");
    EXPECT_TRUE(s.Panel20->text().startsWith("Az .. "));
    EXPECT_EQ(SpatialIndex, 50);  // the DX hand-over index

    // Closing clears SpatialComputing, brings the main window back with its timer, and resets
    // SpatialIndex to 1.
    s.CloseButtonClick();
    EXPECT_FALSE(SpatialComputing);
    EXPECT_FALSE(s.isVisible());
    EXPECT_TRUE(g->isVisible());
    EXPECT_TRUE(g->Timer1->isActive());
    EXPECT_EQ(SpatialIndex, 1);  // the main window took the hand-over
}

TEST_F(PlanWindows, SpatialOffsetToTheHomePlaceIsZero) {
    // Home in London, as the table has it.
    HomeLatitude = DmsToRadians(51, 28, 0, "N");
    HomeLongitude = DmsToRadians(0, 27, 0, "W");
    TForm2& s = *windows->Form2;
    s.Open();
    for (int i = 0; i < 50; ++i) s.Pass();
    const TSpatialPlace* london = nullptr;
    for (const TSpatialPlace& p : SpatialPlaces)
        if (std::string(p.Name) == "London") london = &p;
    ASSERT_NE(london, nullptr);
    ASSERT_GT(s.Table()->cell(london->Col + 2, london->Row).toDouble(), 0);  // the moon is up there
    // The offset to the home place itself shows as " 0", with the leading space.
    EXPECT_EQ(s.Table()->cell(london->Col + 3, london->Row), " 0");
    s.StopAndHide();
}

TEST_F(PlanWindows, SpatialHourShiftCarriesTheDateAndRestoreFollowsTheClock) {
    // Half an hour before midnight on the last day of the year, so a one-hour shift must carry
    // both the date and the year.
    clock.Set(ClockReading{2026, 12, 31, 23, 30, 15, 0});
    TForm2& s = *windows->Form2;
    s.Open();
    s.LoopTimerTimer();
    EXPECT_EQ(s.Panel11->text(), "31/12/2026");
    // 23:30:15 plus one hour gives 00:30:15 on the next day. The next timer tick keeps the shifted
    // time rather than returning to the clock.
    QTest::mouseClick(s.BitBtn5, Qt::LeftButton);  // + 1 Hour
    EXPECT_EQ(s.Panel11->text(), "01/01/2027");
    EXPECT_EQ(s.Panel13->text(), "UTC Time .. 00:30:15");
    s.LoopTimerTimer();  // a shifted time stays put
    EXPECT_EQ(s.Panel11->text(), "01/01/2027");
    // Minus one hour gives 23:30:15 again, and minus ten minutes gives 23:20:15 on the earlier
    // date.
    s.BitBtn6Click();  // - 1 Hour
    s.BitBtn4Click();  // - 10 mins
    EXPECT_EQ(s.Panel13->text(), "UTC Time .. 23:20:15");
    EXPECT_EQ(s.Panel11->text(), "31/12/2026");
    // Plus ten minutes and plus one hour bring 00:30:15 back, across the year again.
    s.BitBtn2Click();  // + 10 Mins
    s.BitBtn5Click();
    EXPECT_EQ(s.Panel11->text(), "01/01/2027");
    // Restore drops the shift; the next tick shows the clock's own date and time.
    s.BitBtn3Click();  // Restore
    s.LoopTimerTimer();
    EXPECT_EQ(s.Panel11->text(), "31/12/2026");
    EXPECT_EQ(s.Panel13->text(), "UTC Time .. 23:30:15");
    s.CloseButtonClick();
}

// The loop is paced by the event loop: the table refreshes many times a
// second and the buttons stay live between passes.
TEST_F(PlanWindows, SpatialLoopRunsFromTheEventLoop) {
    SelectDx("Toronto");
    g->Spatialoffset1Click();
    TForm2& s = *windows->Form2;
    // One full cycle takes about 60 ms; a busy machine gets a few seconds.
    for (int waited = 0; waited < 5000 && !s.Panel1->text().startsWith("Az .. "); waited += 20) QTest::qWait(20);
    EXPECT_TRUE(s.Panel1->text().startsWith("Az .. ")) << s.Panel1->text().toStdString();
    EXPECT_TRUE(s.Panel1->text().contains("Spatial .. "));
    EXPECT_TRUE(s.Panel13->text().startsWith("UTC Time .. 16:30"));
    // Another window's command takes over without a return to the main window.
    Call(Screens().CloseSpatial);
    EXPECT_FALSE(s.isVisible());
    EXPECT_FALSE(SpatialComputing);
    EXPECT_FALSE(s.LoopTimer->isActive());
}

// ---- distance calculator

TEST_F(PlanWindows, DistanceCalculatorGridSquareEntryPutsTheDxAtTheSubSquareCentre) {
    g->DistanceCalculator1Click();
    TForm11& d = *windows->Form11;
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.CalculatorOpen);
    EXPECT_EQ(Screens().DistCalcMode, 1);
    EXPECT_EQ(d.Panel18->text(), "Not selected");
    d.Edit20->setFocus();
    // Five characters are not yet a square, so DxStation.GridSquare stays empty while typing.
    QTest::keyClicks(d.Edit20, "qf22L");
    EXPECT_EQ(DxStation.GridSquare, "") << "a square is taken when it is finished";
    // The sixth character plus Return takes the square, written back with upper-case field and
    // square letters and lower-case sub-square letters.
    QTest::keyClicks(d.Edit20, "E");
    QTest::keyClick(d.Edit20, Qt::Key_Return);
    EXPECT_EQ(DxStation.GridSquare, "QF22le");
    EXPECT_EQ(d.Edit20->text(), "QF22le");
    // The sub-square centre, −37.8125°, −37.8125° and 144.958333° E, is shown as 37° 48' 45" S
    // (0.8125 × 60 = 48.75') and 144° 57' 30" E (0.958333 × 60 = 57.5').
    EXPECT_EQ(d.PBNumEdit1->intValue(), 37);
    EXPECT_EQ(d.PBNumEdit2->intValue(), 48);
    EXPECT_EQ(d.PBNumEdit3->intValue(), 45);
    EXPECT_EQ(d.Edit15->text(), "S");
    EXPECT_EQ(d.PBNumEdit4->intValue(), 144);
    EXPECT_EQ(d.PBNumEdit5->intValue(), 57);
    EXPECT_EQ(d.PBNumEdit6->intValue(), 30);
    EXPECT_EQ(d.Edit19->text(), "E");
    EXPECT_NEAR(static_cast<double>(DxStation.DxLatitude * DegPerRad), -37.8125, 1e-9);
    EXPECT_NEAR(static_cast<double>(DxStation.DxLongitude * DegPerRad), 144.958333, 1e-4);
    // Panel18 is emptied because the typed position names no data base station.
    EXPECT_EQ(d.Panel18->text(), "");
    EXPECT_EQ(d.Panel20->text(), Q(DistanceValueText(HomeToDxPath(), false)));
    EXPECT_FALSE(d.Panel22->text().isEmpty());

    // A bad square changes nothing and is said once.
    messages.log.clear();
    // An invalid square gives exactly one message, and the field returns to the square in use.
    d.Edit20->clear();
    QTest::keyClicks(d.Edit20, "ZZ99aa");
    QTest::keyClick(d.Edit20, Qt::Key_Return);
    EXPECT_EQ(DxStation.GridSquare, "QF22le");
    EXPECT_EQ(d.Edit20->text(), "QF22le");
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_NE(messages.log[0].text.find("\"ZZ99aa\" is not a grid square"), std::string::npos);
    // A letter that is not a hemisphere is refused; the position stays.
    d.Edit15->setFocus();
    d.Edit15->selectAll();
    QTest::keyClicks(d.Edit15, "x");
    QTest::keyClick(d.Edit15, Qt::Key_Return);
    EXPECT_EQ(d.Edit15->text(), "S");
    EXPECT_EQ(messages.log.size(), 2u);
    EXPECT_EQ(d.Edit20->text(), Q(StationGridSquare(DxStation)));
}

TEST_F(PlanWindows, DistanceCalculatorZeroPositionsAndTheSamePlace) {
    HomeStation.LatDeg = HomeStation.LatMin = HomeStation.LatSec = 0;
    HomeStation.LonDeg = HomeStation.LonMin = HomeStation.LonSec = 0;
    HomeStation.LatHemisphere = "S";
    HomeStation.LonHemisphere = "E";
    g->DistanceCalculator1Click();
    TForm11& d = *windows->Form11;
    // A home position of all zeros with S and E hemispheres shows as "IJ90xa".
    EXPECT_EQ(d.Edit11->text(), "IJ90xa");
    // The DX station typed at the home position.
    d.PBNumEdit7->setText("52");
    d.PBNumEdit7->finishEditing();
    // The calculator's own home field: the shared home station stays.
    EXPECT_EQ(d.Home.LatDeg, 52);
    EXPECT_EQ(HomeStation.LatDeg, 0);
    EXPECT_EQ(d.Edit11->text(), Q(StationGridSquare(d.Home)));
    DxStation.DxSelected = true;
    d.Edit15->setText("N");
    d.Edit15->finishEditing();
    // valueChanged is emitted explicitly after setValue, so the handler sees each value.
    for (auto [edit, v] : {std::pair{d.PBNumEdit1, 52}, std::pair{d.PBNumEdit4, 0}}) {
        edit->setValue(v);
        emit edit->valueChanged(v);
    }
    d.Edit19->setText("E");
    d.Edit19->finishEditing();
    // The typed DX position is the one every computation uses.
    EXPECT_NEAR(static_cast<double>(DxStation.DxLatitude * DegPerRad), 52.0, 1e-9);
    // With the calculator home set to 52 N as well, home and DX share the same place: the distance
    // shows "0.0" and the bearing panel is empty.
    HomeStation.LatHemisphere = "N";
    d.Edit6->setText("N");
    d.Edit6->finishEditing();
    EXPECT_EQ(d.Panel20->text(), "0.0");
    EXPECT_EQ(d.Panel22->text(), "");
}

// "Clear Dx" lets go of the station everywhere: the calculator keeps no
// square, position or figure of it.
TEST_F(PlanWindows, DistanceCalculatorForgetsAClearedDxStation) {
    g->DistanceCalculator1Click();
    TForm11& d = *windows->Form11;
    SelectDx("Toronto");
    ASSERT_FALSE(d.Edit20->text().isEmpty());
    // A square taken from a data base station is read-only in the calculator; clearing the DX
    // station makes the field editable again.
    EXPECT_TRUE(d.Edit20->isReadOnly()) << "a data base station's square is only shown";
    // Panel44 in the main window clears the DX station, and with it the calculator's square, name,
    // distance and position fields.
    g->Panel44Click();
    EXPECT_EQ(d.Edit20->text(), "");
    EXPECT_EQ(DxStation.GridSquare, "");
    EXPECT_EQ(d.Panel18->text(), "Not selected");
    EXPECT_EQ(d.Panel20->text(), "");
    EXPECT_EQ(d.PBNumEdit1->intValue(), 0);
    EXPECT_FALSE(d.Edit20->isReadOnly());
}

TEST_F(PlanWindows, DistanceCalculatorMilesAndReverseBearingForADataBaseStation) {
    g->DistanceCalculator1Click();
    TForm11& d = *windows->Form11;
    // A selection in the data base window brings the calculator up to date.
    SelectDx("Toronto");
    EXPECT_EQ(d.Panel18->text(), "VE3XQZ Toronto");
    EXPECT_EQ(d.Edit20->text(), Q(DxStation.GridSquare));
    const TPathResult path = HomeToDxPath();
    EXPECT_EQ(d.Label7->text(), "Distance in Kms");
    // The distance is the path's kilometres rounded to one decimal.
    EXPECT_EQ(d.Panel20->text(), Q(FixedText(Round1(path.DistanceKm), 1)));
    const ext direct = Round1(path.BearingRad * DegPerRad);
    EXPECT_EQ(d.Panel22->text(), Q(FixedText(direct, 1)));
    EXPECT_EQ(d.Label8->text(), "Direct Bearing");

    // Panel61 switches between kilometres and miles (km × 0.621371). Panel62 switches between
    // direct and reverse bearing.
    d.Panel61Click();
    EXPECT_EQ(d.Label7->text(), "Distance in Miles");
    EXPECT_EQ(d.Panel20->text(), Q(FixedText(Round1(path.DistanceKm * 0.621371L), 1)));
    d.Panel62Click();
    EXPECT_EQ(d.Label8->text(), "Reverse Bearing");
    // The reverse bearing is the direct one minus 180, or plus 180 when that would be negative:
    // 60.0 gives 240.0, and 300.0 gives 120.0.
    const ext reverse = direct - 180 < 0 ? direct + 180 : direct - 180;
    EXPECT_EQ(d.Panel22->text(), Q(FixedText(reverse, 1)));
    d.Panel61Click();
    EXPECT_EQ(d.Label7->text(), "Distance in Kms");

    // Without a DX station the toggles do nothing.
    DxStation.DxSelected = false;
    d.Panel62Click();
    EXPECT_EQ(d.Label8->text(), "Reverse Bearing");

    // Closing clears CalculatorOpen and restarts the main window's timer.
    d.CloseButtonClick();
    EXPECT_FALSE(d.CalculatorOpen);
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(g->Timer1->isActive());
}

}  // namespace
