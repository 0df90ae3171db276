// The station table as the operator meets it in the running program: the main
// window's grid and the data base window's grid over the shipped ZELPHAR.ini,
// driven with real mouse clicks and keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>

#include "../widgets/qapp_main.h"
#include "app/onscreen.h"
#include "core/planetdisplay.h"
#include "core/planets.h"
#include "core/skytable.h"
#include "core/stationfile.h"
#include "planning/panels.h"
#include "planning/stationdb.h"
#include "widgets/grid.h"
#include "widgets/numedit.h"
#include "widgets/screens.h"
#include "window_fixture.h"

using namespace korvo;

namespace {

class StationGrids : public test::WindowsTest {
protected:
    std::vector<std::string> DataFiles() const override { return {"ZELPHAR.ini", "EMEHome.DAT", "KORVOSkyData.dat"}; }
    void SetUp() override {
        test::WindowsTest::SetUp();
        g->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(g));
        g->MainUpdate();
    }
    GridView& PG2() { return *g->PG2(); }
    GridView& PG1() { return *windows->Form5->PG1; }
    int RowOf(const char* location) {
        const GridModel* m = PG2().gridModel();
        for (int r = 1; r < m->rowCount(); ++r)
            if (m->cell(0, r) == QString::fromUtf8(location)) return r;
        return -1;
    }
    // The widget that shows a cell (the frozen overlay for the location
    // column) and the point in it.
    std::pair<QWidget*, QPoint> Where(GridView& v, int col, int row) {
        v.scrollTo(v.gridModel()->index(row, col));
        const QRect cell = v.visualRect(v.gridModel()->index(row, col));
        const QPoint inGrid = v.viewport()->mapTo(&v, cell.center());
        QWidget* target = v.childAt(inGrid);
        return {target, target ? target->mapFrom(&v, inGrid) : QPoint()};
    }
    void Click(GridView& v, int col, int row, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        auto [w, at] = Where(v, col, row);
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, mods, at);
    }
    void DoubleClick(GridView& v, int col, int row) {
        auto [w, at] = Where(v, col, row);
        ASSERT_NE(w, nullptr);
        // A real double click starts with a click; QTest's double click alone does not.
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, at);
    }
    // Keys as a person types them: each to whatever has the keyboard then.
    static void Type(const QString& keys) {
        for (const QChar ch : keys) {
            QWidget* to = QApplication::focusWidget();
            ASSERT_NE(to, nullptr);
            if (ch == QLatin1Char('\t')) QTest::keyClick(to, Qt::Key_Tab);
            else if (ch == QLatin1Char('\n')) QTest::keyClick(to, Qt::Key_Return);
            else QTest::keyClicks(to, QString(ch));
        }
    }
    static QString Texts(const GridModel& m, const QRect& b) { return GridClipboardText(m.texts(b)); }
};

}  // namespace

// The data base window's own current row (Sydney) must not decide which
// station a double click in the main grid selects.
TEST_F(StationGrids, DoubleClickSelectsTheRowClicked) {
    ASSERT_EQ(PG1().currentRow(), 1);
    const struct {
        const char* location;
        int col;
    } cases[] = {{"Tokyo", 1}, {"Helsinki", 0}, {"Honolulu", 11}, {"Sydney", 5}};
    for (const auto& c : cases) {
        DxStation.DxSelected = false;
        DoubleClick(PG2(), c.col, RowOf(c.location));
        EXPECT_TRUE(DxStation.DxSelected) << c.location;
        EXPECT_EQ(DxStation.Location, c.location);
        EXPECT_EQ(g->SelectedRow, RowOf(c.location));
    }
    // The title row is no station.
    DxStation.Location = "kept";
    DoubleClick(PG2(), 2, 0);
    EXPECT_EQ(DxStation.Location, "kept");
}

// Shift+click extends from the cell last clicked, also when that click
// opened the cell for editing, in the frozen location column or the body.
TEST_F(StationGrids, ShiftClickExtendsFromTheCellLastClicked) {
    const struct {
        int anchorCol, anchorRow, toCol, toRow;
        bool editAnchor;
        QRect block;
    } cases[] = {
        {0, 5, 11, 5, true, QRect(0, 5, 12, 1)},   // A6 opened for editing, then L6
        {3, 7, 1, 2, true, QRect(1, 2, 3, 6)},     // D8 editing, then B3: the block runs backwards
        {2, 3, 6, 9, false, QRect(2, 3, 5, 7)},    // a plain click on C4, then G10
    };
    for (const auto& c : cases) {
        PG2().setFocus();
        Click(PG2(), 4, 1);  // an older cell, the anchor Qt would use
        Click(PG2(), c.anchorCol, c.anchorRow);
        if (c.editAnchor) {
            Click(PG2(), c.anchorCol, c.anchorRow);  // a click on the selected cell opens its editor
            QTest::qWait(QApplication::doubleClickInterval() + 100);
            ASSERT_NE(qobject_cast<QPlainTextEdit*>(QApplication::focusWidget()), nullptr) << "no editor open";
        }
        Click(PG2(), c.toCol, c.toRow, Qt::ShiftModifier);
        EXPECT_EQ(PG2().selectedBlock(), c.block) << c.anchorCol << "," << c.anchorRow;
        // A second Shift+click still extends from the same cell.
        Click(PG2(), c.anchorCol, c.toRow, Qt::ShiftModifier);
        EXPECT_EQ(PG2().selectedBlock().topLeft(),
                  QPoint(c.anchorCol, std::min(c.anchorRow, c.toRow)));
    }
}

// Delete, cut and paste over a block of stations are undone by Ctrl+Z, and
// the undo reaches the other window's view of the table too.
TEST_F(StationGrids, CtrlZUndoesDestructiveEdits) {
    const QRect block(1, 2, 11, 8);
    GridModel& m = *PG2().gridModel();
    const QString before = Texts(m, block);
    const struct {
        const char* name;
        std::function<void()> edit;
    } cases[] = {
        {"delete", [&] { QTest::keyClick(&PG2(), Qt::Key_Delete); }},
        {"cut", [&] { QTest::keyClick(&PG2(), Qt::Key_X, Qt::ControlModifier); }},
        {"paste", [&] {
             QApplication::clipboard()->setText(QStringLiteral("x"));
             QTest::keyClick(&PG2(), Qt::Key_V, Qt::ControlModifier);
         }},
        {"typing", [&] {
             PG2().setCurrentCell(1, 2);
             Type(QStringLiteral("ZZ9ZZ\n"));
         }},
    };
    for (const auto& c : cases) {
        PG2().setFocus();
        PG2().selectionModel()->select(
            QItemSelection(m.index(block.top(), block.left()), m.index(block.bottom(), block.right())),
            QItemSelectionModel::ClearAndSelect);
        PG2().selectionModel()->setCurrentIndex(m.index(block.top(), block.left()), QItemSelectionModel::NoUpdate);
        c.edit();
        ASSERT_NE(Texts(m, block), before) << c.name;
        EXPECT_EQ(Texts(*PG1().gridModel(), block), Texts(m, block)) << c.name << ": one table";
        PG2().setFocus();
        QTest::keyClick(&PG2(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Texts(m, block), before) << c.name;
    }
    // Two edits, two undos.
    m.setCell(0, 20, QStringLiteral("first"));
    PG2().setCurrentCell(0, 20);
    PG2().deleteSelection();
    PG2().setCurrentCell(0, 1);
    PG2().deleteSelection();
    PG2().undoEdit();
    PG2().undoEdit();
    EXPECT_EQ(m.cell(0, 20), QStringLiteral("first"));
    EXPECT_EQ(m.cell(0, 1), QStringLiteral("Sydney"));
}

// Both grids show one table: an edit in one is in the other, and a save from
// either writes it; a save from one never undoes an edit saved from the other.
TEST_F(StationGrids, BothWindowsEditOneTable) {
    ASSERT_EQ(PG1().gridModel(), PG2().gridModel());
    PG2().gridModel()->setData(PG2().gridModel()->index(3, 1), QStringLiteral("ZL1ABC"));
    EXPECT_EQ(PG1().gridModel()->cell(1, 3), QStringLiteral("ZL1ABC"));
    windows->Form5->Panel1Click();  // "Save changes" in the data base window
    PG1().gridModel()->setData(PG1().gridModel()->index(4, 1), QStringLiteral("JA1ABC"));
    g->Panel3Click();  // and in the main window
    EXPECT_TRUE(messages.log.empty());
    StationTable t;
    LoadStationTable("ZELPHAR.ini", t);
    EXPECT_EQ(t.Cell(1, 3), "ZL1ABC");
    EXPECT_EQ(t.Cell(1, 4), "JA1ABC");
}

// The calculator, once opened, never comes forward or takes the keyboard
// when the grid is clicked or a station selected; what is typed into the grid
// stays in the grid. Its figures follow the selection, and it shows no
// distance while no DX station is chosen.
TEST_F(StationGrids, DistanceCalculatorStaysInTheBackground) {
    g->DistanceCalculator1Click();
    TForm11& d = *windows->Form11;
    ASSERT_TRUE(d.isVisible());
    int broughtForward = 0;
    const auto show = Screens().ShowDistanceCalculator;
    Screens().ShowDistanceCalculator = [&] {
        ++broughtForward;
        show();
    };
    const int homeLat = d.PBNumEdit7->intValue();
    g->activateWindow();
    PG2().setFocus();
    Click(PG2(), 1, RowOf("Tokyo"));
    Type(QStringLiteral("JA1ABC\t6\t78\t57\n"));
    g->DXSelectClick();
    DoubleClick(PG2(), 1, RowOf("Toronto"));
    EXPECT_EQ(broughtForward, 0);
    EXPECT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_FALSE(d.isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(d.PBNumEdit7->intValue(), homeLat);
    const int tokyo = RowOf("Tokyo");
    EXPECT_EQ(PG2().gridModel()->cell(1, tokyo), QStringLiteral("JA1ABC"));
    EXPECT_EQ(PG2().gridModel()->cell(3, tokyo), QStringLiteral("78"));
    // The figures are Toronto's.
    EXPECT_EQ(d.Panel18->text(), QStringLiteral("VE3XQZ Toronto"));
    EXPECT_FALSE(d.Panel20->text().isEmpty());
    // Cleared in the main window: no distance is left standing.
    g->Panel44Click();
    EXPECT_EQ(d.Panel18->text(), QStringLiteral("Not selected"));
    EXPECT_EQ(d.Panel20->text(), QString());
    EXPECT_EQ(d.Panel22->text(), QString());
    Screens().ShowDistanceCalculator = show;
}

// The pointing panels and the sky figure belong to the followed planet, and
// its panels go when the moon is followed again.
TEST_F(StationGrids, PlanetPointingAndSkyFigure) {
    for (const int mount : {1, 2}) {
        HomeStation.MountType = mount;
        SourceIndex = 104;  // Jupiter, as the planet routine leaves it
        BodyPosition.GreenwichHourAngle = 335.5L * RadPerDeg;
        BodyPosition.RightAscension = 5.25L * 15 * RadPerDeg;
        BodyPosition.Declination = 22.5L * RadPerDeg;
        PlanetPos.DecDeg = 22.5L;
        PlanetTexts.Azimuth = "123.45";
        PlanetTexts.Elevation = "12.34";
        g->Panel10->show(QStringLiteral("RA  5.25   Dec 22.50"));
        g->MainUpdate();
        EXPECT_EQ(g->Panel19->text().trimmed(), mount == 2 ? QStringLiteral("335.50") : QStringLiteral("123.45"));
        EXPECT_EQ(g->Panel31->text().trimmed(), mount == 2 ? QStringLiteral("22.50") : QStringLiteral("12.34"));
        EXPECT_NEAR(double(SkyLookupRaHours), 5.25, 1e-9);
        EXPECT_NEAR(double(SkyLookupDecDeg), 22.5, 1e-9);
        EXPECT_TRUE(g->Panel10->isVisibleTo(g));

        SourceIndex = 1;
        g->MainUpdate();
        EXPECT_FALSE(g->Panel10->isVisibleTo(g));
        EXPECT_EQ(g->Panel10->text(), QString());
    }
}

// A window placed partly off the screen, or larger than it, is brought wholly onto it.
TEST_F(StationGrids, WindowsAreFittedOntoTheScreen) {
    const QRect avail = g->screen()->availableGeometry();
    const struct {
        QPoint at;
        QSize size;
    } cases[] = {
        {{-40, -60}, {300, 200}},
        {{avail.right() - 50, avail.bottom() - 20}, {300, 200}},
        {{10, 10}, {avail.width() + 300, avail.height() + 300}},
    };
    // The program's guard fits every window as it is shown, dialogs too.
    OnScreenGuard guard;
    for (const auto& c : cases)
        for (const Qt::WindowType type : {Qt::Window, Qt::Dialog}) {
            QWidget w(nullptr, type);
            w.resize(c.size);
            w.move(c.at);
            w.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
            QTest::qWait(300);
            EXPECT_TRUE(avail.contains(w.frameGeometry())) << c.at.x() << "," << c.at.y();
        }
}

// "Make DX selection" and "Make HOME selection" on a row that holds no
// station select nothing and say so, counting rows as the grid shows them.
TEST_F(StationGrids, SelectionsOfRowsWithoutAStationSayWhy) {
    PG2().gridModel()->setCell(2, RowOf("Tokyo"), QStringLiteral("99"));  // an impossible UTC zone
    const struct {
        int row;
        const char* said;
    } cases[] = {
        {0, "Row 1 is the title row, not a station: nothing was selected."},
        {300, "Row 301 holds no station: nothing was selected."},
        {RowOf("Tokyo"), nullptr},
    };
    const std::string tokyo = "(row " + std::to_string(RowOf("Tokyo") + 1) + ")";
    for (const auto& c : cases) {
        for (const bool dx : {true, false}) {
            SCOPED_TRACE(std::to_string(c.row) + (dx ? " DX" : " HOME"));
            DxStation.DxSelected = false;
            const std::string home = HomeStation.CallSign;
            messages.log.clear();
            PG2().setCurrentCell(1, c.row);
            dx ? g->DXSelectClick() : g->HOMESelectClick();
            EXPECT_FALSE(DxStation.DxSelected);
            EXPECT_EQ(HomeStation.CallSign, home);
            ASSERT_EQ(messages.log.size(), 1u);
            if (c.said) EXPECT_EQ(messages.log[0].text, c.said);
            else EXPECT_NE(messages.log[0].text.find(tokyo), std::string::npos) << messages.log[0].text;
        }
    }
}

// Quitting over unsaved changes of the station table: save, drop or stay.
TEST_F(StationGrids, ExitOverUnsavedChangesAsksToSaveThem) {
    const auto file = [] {
        StationTable t;
        LoadStationTable("ZELPHAR.ini", t);
        return t.Cell(1, 1);
    };
    const struct {
        const char* answer;
        bool quits;
        const char* saved;  // the call sign of row 2 in the file afterwards
    } cases[] = {{"C", false, "VK2ZQX"}, {"N", true, "VK2ZQX"}, {"Y", true, "EDITED"}};
    GridModel& m = *PG2().gridModel();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        m.setData(m.index(1, 1), QStringLiteral("EDITED"));  // as typing does
        messages.log.clear();
        messages.answers = c.answer;
        EXPECT_EQ(g->ExitClick(), c.quits);
        ASSERT_EQ(messages.log.size(), 1u);
        EXPECT_EQ(messages.log[0].kind, 'A');
        EXPECT_EQ(messages.log[0].text,
                  "The data base table has changes that are not saved.\rSave them to ZELPHAR.ini before quitting?");
        EXPECT_EQ(file(), c.saved);
        m.setData(m.index(1, 1), QStringLiteral("VK2ZQX"));
        if (std::string(c.answer) != "Y") ASSERT_TRUE(LoadStationGrid(QStringLiteral("ZELPHAR.ini"), PG2()));
    }
    // Saved: the usual question again.
    ASSERT_TRUE(SaveStationGrid(QStringLiteral("ZELPHAR.ini"), PG2()));
    messages.log.clear();
    EXPECT_FALSE(g->ExitClick());
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].text, "Are you sure you wish to Quit the Program?");
}
