/*
 * Tests the station data base window (TForm5) by driving its grid PG1 and its buttons against a
 * copy of ZELPHAR.ini in a per-process temporary folder. They check that selecting a row fills
 * DxStation or HomeStation, that saving, reloading and workbook import write or replace the table,
 * and that each problem reaches the recording message service with the expected kind and text. The
 * fixture swaps the window's distance and update hooks, the workbook dialog and the station reader
 * for test versions, and TearDown restores them. Each test calls Open first; questions are
 * answered from messages.answers.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <algorithm>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>

#include "../widgets/qapp_main.h"
#include "core/services.h"
#include "core/stationfile.h"
#include "planning/stationdbwindow.h"
#include "planning/stationdb.h"
#include "widgets/screens.h"

using namespace korvo;
namespace fs = std::filesystem;

namespace {

// Shared setup: a private copy of the data file, a clean global station state and a window whose
// outside calls are only counted.
class DataBaseWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel test processes apart, and removing first clears what an
        // aborted earlier run left behind.
        dir = fs::temp_directory_path() / ("korvo-stationdb-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Saves in the tests write to this copy, so the source data file is never changed.
        fs::copy_file(std::string(KORVO_DATA_DIR) + "/ZELPHAR.ini", dir / "ZELPHAR.ini");
        SetMessageService(&messages);
        ResetSharedState();
        // Cleared here as well as by ResetSharedState, since the selection tests expect it to
        // start false.
        DxZoneKnown = false;
        // Points the station reader at the built command-line tool, which the workbook import
        // runs.
        StationReader() = {QStringLiteral(KORVO_BINARY_DIR "/tools/cli/korvo-cli"), 20000};
        // "Import *.xls" takes what the dialog offers first.
        keptDialog = WorkbookDialog();
        // No dialog is shown: the name offered is recorded and returned inside the offered folder,
        // so the import looks for exactly that file in the working folder.
        WorkbookDialog() = [this](QWidget*, const QString& folder, const QString& name) {
            dialogAsked = name;
            return QDir(folder).filePath(name);
        };
    }
    void TearDown() override {
        WorkbookDialog() = keptDialog;
        StationReader() = {};
        // The window is destroyed while the recording message service is still set, before it is
        // unset on the next line.
        form.reset();
        SetMessageService(nullptr);
        ResetSharedState();
        fs::remove_all(dir);
    }
    // Creates the window with hooks that count what they are asked to do.
    TForm5& Open() {
        // The temporary folder is the window's working folder, so it loads and saves the copied
        // ZELPHAR.ini.
        form = std::make_unique<TForm5>(nullptr, QString::fromStdString(dir.string()));
        // Each hook only counts or answers from the fixture fields below, so a test can check how
        // often the window asked for each action.
        form->ComputeDistance = [this] { ++computed; };
        form->DistanceCalcOpen = [this] { return calcOpen; };
        form->ShowDistanceCalc = [this] { ++calcShown; };
        form->RunUpdateNow = [this] { ++updates; };
        form->show();
        // Mouse events only reach widgets once the window is on screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return *form;
    }
    // Starts at row 1 because row 0 is the header row. cell() takes the column first. Returns -1
    // when no row matches, which the tests assert against.
    int RowOf(const char* location) {
        for (int r = 1; r < form->PG1->gridModel()->rowCount(); ++r)
            if (form->PG1->gridModel()->cell(0, r) == QString::fromUtf8(location)) return r;
        return -1;
    }
    void DoubleClick(int col, int row) {
        GridView* g = form->PG1;
        // Scrolls first so the cell's visualRect lies inside the viewport, where the mouse can
        // reach it.
        g->scrollTo(g->gridModel()->index(row, col));
        const QRect cell = g->visualRect(g->gridModel()->index(row, col));
        // visualRect is in viewport coordinates, so it is mapped into the grid's own coordinates
        // before childAt can find the topmost widget there.
        const QPoint inGrid = g->viewport()->mapTo(g, cell.center());
        // The location column is drawn by the frozen overlay on top of the table.
        QWidget* target = g->childAt(inGrid);
        ASSERT_NE(target, nullptr);
        // A real double click starts with a click; QTest's double click alone does not.
        const QPoint at = target->mapFrom(g, inGrid);
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(target, Qt::LeftButton, Qt::NoModifier, at);
    }

    fs::path dir;
    std::function<QString(QWidget*, const QString&, const QString&)> keptDialog;
    QString dialogAsked;
    RecordingMessageService messages;
    std::unique_ptr<TForm5> form;
    // What DistanceCalcOpen reports, so a test can pretend the distance calculator is open.
    bool calcOpen = false;
    int computed = 0, calcShown = 0, updates = 0;
};

}  // namespace

TEST_F(DataBaseWindow, CreationLoadsTheDataBase) {
    TForm5& f = Open();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("KORVO Data Base"));
    // Sized by its font, not fixed: it can be made smaller on a small screen.
    EXPECT_NE(f.minimumSize(), f.maximumSize());
    // The table always has 450 rows, though this file holds only 15 stations.
    EXPECT_EQ(f.PG1->gridModel()->rowCount(), 450);
    EXPECT_EQ(f.PG1->gridModel()->colCount(), 12);
    EXPECT_EQ(f.PG1->currentCol(), 0);
    // The cursor starts on the first data row, below the header.
    EXPECT_EQ(f.PG1->currentRow(), 1);
    EXPECT_EQ(f.PG1->gridModel()->cell(0, 0), QStringLiteral("Location"));
    EXPECT_GT(RowOf("São Paulo"), 0);
    EXPECT_FALSE(f.Button1->isVisibleTo(&f));
    EXPECT_FALSE(f.Button2->isVisibleTo(&f));
    EXPECT_FALSE(f.BitBtn1->isVisibleTo(&f));
    // A clean load reports nothing.
    EXPECT_TRUE(messages.log.empty());
}

// Selecting as DX fills every DxStation field from the row, hides the window, computes the
// distance once and asks for one update.
TEST_F(DataBaseWindow, DoubleClickSelectsTheDxStationAndHides) {
    TForm5& f = Open();
    const int row = RowOf("São Paulo");
    ASSERT_GT(row, 0);
    DoubleClick(0, row);  // on the frozen location column
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(DxStation.Location, "São Paulo");
    EXPECT_EQ(DxStation.CallSign, "PY2QXZ");
    EXPECT_EQ(DxStation.GridSquare, "GG66qk");
    // Time zones are compared as long double values.
    EXPECT_EQ(DxStation.UtcZone, -3.0L);
    // São Paulo is south and west, so both coordinates are negative.
    EXPECT_LT(DxStation.DxLatitude, 0);
    EXPECT_LT(DxStation.DxLongitude, 0);
    EXPECT_TRUE(DxStation.DxSelected);
    EXPECT_TRUE(DxZoneKnown);
    EXPECT_EQ(computed, 1);
    EXPECT_EQ(updates, 1);  // no distance calculator open: one update for the new station
    EXPECT_EQ(calcShown, 0);

    // With the distance calculator open it comes forward instead, also on a single click.
    calcOpen = true;
    // The first selection hid the window, so it is shown again before the second.
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    const int tokyo = RowOf("Tokyo");
    DoubleClick(5, tokyo);  // an ordinary cell of the row
    EXPECT_EQ(DxStation.Location, "Tokyo");
    EXPECT_GT(DxStation.DxLatitude, 0);
    // Still 1: with the calculator open, the window brings the calculator forward instead of
    // asking for an update.
    EXPECT_EQ(updates, 1);
    // At least one, because the click before the double click also brings it forward.
    EXPECT_GE(calcShown, 1);
    EXPECT_EQ(DxStation.UtcZone, 9.0L);
}

TEST_F(DataBaseWindow, HomeSelectionLeavesTheDxStation) {
    TForm5& f = Open();
    DxStation.Location = "Earlier DX";
    DxStation.DxSelected = true;
    // The current column is 3, not the location column: the selection follows the row.
    f.PG1->setCurrentCell(3, RowOf("Toronto"));
    f.HOMESelect->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(HomeStation.Location, "Toronto");
    EXPECT_EQ(HomeStation.CallSign, "VE3XQZ");
    EXPECT_EQ(HomeStation.UtcZone, -5.0L);
    EXPECT_LT(HomeLongitude, 0);
    EXPECT_EQ(DxStation.Location, "Earlier DX");
    // The home selection leaves every DxStation field as it was, including the empty grid square.
    EXPECT_EQ(DxStation.GridSquare, "");
    EXPECT_FALSE(DxZoneKnown);
    // No distance is computed for a home selection, but the main view is still updated once.
    EXPECT_EQ(computed, 0);
    EXPECT_EQ(updates, 1);
}

TEST_F(DataBaseWindow, SaveChangesWritesTheFile) {
    TForm5& f = Open();
    // A location holding a line break must survive the round trip through the file.
    f.PG1->gridModel()->setCell(0, 40, QStringLiteral("Ushuaia\nTierra del Fuego"));
    f.PG1->gridModel()->setCell(1, 40, QStringLiteral("LU8YQX"));
    f.Panel1->click();
    EXPECT_TRUE(messages.log.empty());
    StationTable t;
    const StationLoadResult res = LoadStationTable((dir / "ZELPHAR.ini").string(), t);
    EXPECT_EQ(res.skippedLines, 0);
    // The file is read back with the library loader, not through the window.
    EXPECT_EQ(t.Cell(0, 40), "Ushuaia\nTierra del Fuego");
    EXPECT_EQ(t.Cell(0, 1), "Sydney");

    // "Import *.ins" reads it back over unsaved edits.
    f.PG1->gridModel()->setCell(1, 40, QStringLiteral("typed, not saved"));
    f.Button2->click();
    EXPECT_EQ(f.PG1->gridModel()->cell(1, 40), QStringLiteral("LU8YQX"));

    // A file changed on disk since it was loaded is not overwritten unasked.
    std::ofstream(dir / "ZELPHAR.ini", std::ios::app) << "0 41=100Added by another program\r\n";
    f.Panel1->click();
    // Only the question is logged. With no answer given, the file is not overwritten, as the next
    // lines check.
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].kind, 'C');
    EXPECT_NE(messages.log[0].text.find("changed on disk"), std::string::npos);
    StationTable onDisk;
    LoadStationTable((dir / "ZELPHAR.ini").string(), onDisk);
    EXPECT_EQ(onDisk.Cell(0, 41), "Added by another program");
    messages.log.clear();
    messages.answers = "Y";
    f.Panel1->click();
    LoadStationTable((dir / "ZELPHAR.ini").string(), onDisk);
    // Answered Y: the table as shown replaces the file, and the appended cell is gone.
    EXPECT_EQ(onDisk.Cell(0, 41), "");
    f.Panel1->click();  // saved just now: no question
    // Still the one question from the save before, so a file the window has just written is taken
    // as unchanged.
    EXPECT_EQ(messages.log.size(), 1u);

    // A save that cannot replace the file says so and keeps it.
    messages.log.clear();
    messages.answers = "Y";
    fs::remove(dir / "ZELPHAR.ini");
    // A folder under the file's name makes the write fail.
    fs::create_directory(dir / "ZELPHAR.ini");
    f.Panel1->click();
    // The first entry is the question, answered Y; the error follows it.
    ASSERT_EQ(messages.log.size(), 2u);
    EXPECT_EQ(messages.log[1].kind, 'E');
    EXPECT_EQ(messages.log[1].text.rfind("ZELPHAR.ini could not be saved: ", 0), 0u);
}

TEST_F(DataBaseWindow, DamagedDataBaseTellsHowManyLinesWereSkipped) {
    // One good header cell, two good station cells, a line with an unknown kind, a line of control
    // bytes, and a cell in column 99, beyond the 12 columns.
    std::ofstream(dir / "ZELPHAR.ini", std::ios::binary | std::ios::trunc)
        << "[Grid]\r\nAbout=v3.4.3\r\n\r\n[Value]\r\n0 0=100Location\r\n0 1=100Perth\r\n"
           "0 2=ZZZbroken kind\r\n\x01\x02\x03\r\n99 1=100outside\r\n3 1=100OF78wb\r\n";
    TForm5& f = Open();
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].kind, 'W');
    EXPECT_EQ(messages.log[0].text,
              "ZELPHAR.ini:\r1 cell lies beyond the table's 12 columns and 450 rows: not shown, kept for the next "
              "save.\r2 damaged lines were skipped.");
    EXPECT_EQ(f.PG1->gridModel()->cell(0, 1), QStringLiteral("Perth"));
    EXPECT_EQ(f.PG1->gridModel()->cell(3, 1), QStringLiteral("OF78wb"));
    EXPECT_EQ(f.PG1->gridModel()->rowCount(), 450);
    // The cell beyond the table survives the next save.
    f.Panel1->click();
    StationTable t;
    LoadStationTable((dir / "ZELPHAR.ini").string(), t);
    ASSERT_EQ(t.outside.size(), 1u);
    // The cell beyond the table is written back with its column, row and text.
    EXPECT_EQ(t.outside[0], (StationTable::OutsideCell{99, 1, "outside"}));
}

TEST_F(DataBaseWindow, FileWithoutAStationLeavesTheTableAndSaysWhy) {
    const struct {
        const char* bytes;
        const char* message;
    } cases[] = {
        // A format before cells were stored: the cells are named, not called damaged.
        {"[Grid]\r\nAbout=v0.43\r\n[Value]\r\n0 0=100Location\r\n0 1=100Perth\r\n",
         "ZELPHAR.ini holds no station\rformat 4300 stores no cells: 2 cells ignored.\rThe data base table is unchanged."},
        {"[Grid]\r\nAbout=v3.4.3\r\n[Value]\r\n0 0=100Location\r\n",
         "ZELPHAR.ini holds no station\rThe data base table is unchanged."},
    };
    for (const auto& c : cases) {
        // Each pass makes a new window, which destroys the one from the pass before.
        TForm5& f = Open();
        f.PG1->gridModel()->setCell(0, 1, QStringLiteral("unsaved"));
        // Drops what opening the good file logged. The damaged bytes are written only after the
        // window has loaded.
        messages.log.clear();
        std::ofstream(dir / "ZELPHAR.ini", std::ios::binary | std::ios::trunc) << c.bytes;
        f.Button2->click();
        ASSERT_EQ(messages.log.size(), 1u);
        EXPECT_EQ(messages.log[0].kind, 'E');
        EXPECT_EQ(messages.log[0].text, c.message);
        // Nothing is loaded, so the unsaved text is still in the grid.
        EXPECT_EQ(f.PG1->gridModel()->cell(0, 1), QStringLiteral("unsaved"));
    }
}

TEST_F(DataBaseWindow, WorkbookImportFromTheWorkingFolder) {
    TForm5& f = Open();
    // The dialog replacement returns a path even though the file does not exist; the import itself
    // finds it missing.
    f.Button1->click();  // no DXList.xls: said, and nothing else happens
    EXPECT_EQ(dialogAsked, QStringLiteral("DXList.xls"));
    EXPECT_EQ(f.PG1->gridModel()->cell(0, 1), QStringLiteral("Sydney"));
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].text.rfind("DXList.xls was not found in ", 0), 0u);
    messages.log.clear();

    // A file that is not a workbook gives an error and leaves the table as it was.
    std::ofstream(dir / "DXList.xls", std::ios::binary) << "this is no workbook";
    f.Button1->click();
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].kind, 'E');
    EXPECT_NE(messages.log[0].text.find("DXList.xls"), std::string::npos);
    EXPECT_EQ(f.PG1->gridModel()->cell(0, 1), QStringLiteral("Sydney"));

    fs::copy_file(std::string(KORVO_FIXTURES_DIR) + "/dxlist.xls", dir / "DXList.xls",
                  fs::copy_options::overwrite_existing);
    f.Button1->click();
    // The workbook replaces the whole table, with its own rows.
    EXPECT_EQ(f.PG1->gridModel()->cell(0, 3), QStringLiteral("St. John's"));
    EXPECT_EQ(f.PG1->gridModel()->cell(2, 3), QStringLiteral("-3.5"));
    EXPECT_EQ(f.PG1->gridModel()->cell(0, 6), QString());  // the old rows are gone
}

TEST_F(DataBaseWindow, MainWindowReachesTheSelectionThroughItsHook) {
    TForm5& f = Open();
    f.PG1->setCurrentCell(0, RowOf("Helsinki"));
    // The window publishes its selection through Screens() for as long as it exists.
    Call(Screens().DataBaseSelect, -1);
    EXPECT_EQ(DxStation.Location, "Helsinki");
    form.reset();
    // Destroying the window clears the hook.
    EXPECT_FALSE(Screens().DataBaseSelect);
}

// An emptied table is not saved over a file of stations without a question.
TEST_F(DataBaseWindow, EmptyTableIsNotSavedOverStationsUnasked) {
    TForm5& f = Open();
    GridModel& m = *f.PG1->gridModel();
    // Empties every cell, the header included.
    m.clearTexts(QRect(0, 0, m.colCount(), m.rowCount()));
    messages.answers = "N";
    // The window asks first, because the file still holds stations and the table holds none; N
    // keeps the file.
    f.Panel1->click();
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].kind, 'C');
    EXPECT_EQ(messages.log[0].text,
              "The data base table holds no station.\rOverwrite the 15 stations in ZELPHAR.ini with an empty table?");
    StationTable t;
    LoadStationTable((dir / "ZELPHAR.ini").string(), t);
    EXPECT_EQ(StationCount(t), 15);
    messages.answers = "Y";
    f.Panel1->click();
    LoadStationTable((dir / "ZELPHAR.ini").string(), t);
    EXPECT_EQ(StationCount(t), 0);
}

// "Import *.ini" and "Import *.xls" replace the whole table: over unsaved
// changes they ask first, and Ctrl+Z brings back the table they replaced.
TEST_F(DataBaseWindow, ImportsOverUnsavedChangesAskFirstAndCanBeUndone) {
    TForm5& f = Open();
    fs::copy_file(std::string(KORVO_FIXTURES_DIR) + "/dxlist.xls", dir / "DXList.xls");
    GridModel& m = *f.PG1->gridModel();
    const struct {
        const char* name;
        QPushButton* button;
        bool edited;
        const char* answer;  // "" when nothing is asked
        QString row1Call;    // the call sign in row 2 of the grid after the import
    } cases[] = {
        {"ini", f.Button2, false, "", QStringLiteral("VK2ZQX")},
        {"ini", f.Button2, true, "N", QStringLiteral("EDITED")},
        {"ini", f.Button2, true, "Y", QStringLiteral("VK2ZQX")},
        {"xls", f.Button1, false, "", QStringLiteral("VK2ZQX")},
        {"xls", f.Button1, true, "N", QStringLiteral("EDITED")},
        {"xls", f.Button1, true, "Y", QStringLiteral("VK2ZQX")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.edited ? " over an edit, answered " + std::string(c.answer) : ""));
        // Each case starts from a freshly loaded, unedited table, so a case does not depend on the
        // ones before it.
        ASSERT_TRUE(LoadStationGrid(QString::fromStdString((dir / "ZELPHAR.ini").string()), *f.PG1));
        ASSERT_EQ(m.cell(0, 6), QStringLiteral("Nairobi"));
        // setData takes the row first, unlike cell(), and it marks the table as edited the way
        // typing does, so the import asks first.
        if (c.edited) m.setData(m.index(1, 1), QStringLiteral("EDITED"));  // as typing does
        messages.log.clear();
        messages.answers = c.answer;
        c.button->click();
        // The workbook's cells beyond the table are reported after the import.
        ASSERT_EQ(std::count_if(messages.log.begin(), messages.log.end(), [](const auto& e) { return e.kind == 'C'; }),
                  c.edited ? 1 : 0);
        if (c.edited)
            EXPECT_EQ(messages.log[0].text.rfind("The data base table has changes that are not saved.", 0), 0u);
        const bool replaced = !c.edited || std::string(c.answer) == "Y";
        EXPECT_EQ(m.cell(1, 1), c.row1Call);
        // The workbook has fewer rows than the file, so for xls row 6 is empty exactly when the
        // import replaced the table.
        if (std::string(c.name) == "xls") EXPECT_EQ(m.cell(0, 6).isEmpty(), replaced);
        if (!replaced) {
            EXPECT_EQ(m.cell(0, 6), QStringLiteral("Nairobi"));
            continue;
        }
        // Ctrl+Z: the table as it was before the import, the edit included.
        f.PG1->setFocus();
        QTest::keyClick(f.PG1, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(m.cell(0, 6), QStringLiteral("Nairobi"));
        // Undo brings back the table as it was just before the import, including an edit made
        // before it.
        EXPECT_EQ(m.cell(1, 1), c.edited ? QStringLiteral("EDITED") : QStringLiteral("VK2ZQX"));
    }
}
