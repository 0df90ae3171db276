/*
 * Exercises the grid in three layers: the model alone (cell text and colours addressed by column
 * then row, headings, resizing, bulk loading), the tab-separated clipboard text format, and the
 * view's cut, copy, paste and delete. The last fixture shows a real window with one frozen title
 * row and column to check editing and scrolling around them. Note the argument order: the model's
 * own calls (setCell, cell, fontColor, setCurrentCell) take column first, while Qt's index() takes
 * row first, so setCell(3, 4) and index(4, 3) name the same cell.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "qapp_main.h"
#include "widgets/grid.h"

using korvo::GridModel;
using korvo::GridView;

namespace {

// QRect bounds are inclusive, so QRect(1, 1, 2, 2) fills columns 1 and 2 of rows 1 and 2 with
// texts such as "2,1" for column 2, row 1.
void Fill(GridModel& m, const QRect& block) {
    for (int r = block.top(); r <= block.bottom(); ++r)
        for (int c = block.left(); c <= block.right(); ++c) m.setCell(c, r, QStringLiteral("%1,%2").arg(c).arg(r));
}

// The current cell is set first so that paste and typing anchor at the block's top-left, then the
// selection is replaced by the whole block; x is the column and y the row, swapped for index().
void Select(GridView& v, const QRect& block) {
    auto* m = v.gridModel();
    v.setCurrentCell(block.left(), block.top());
    v.selectionModel()->select(QItemSelection(m->index(block.top(), block.left()), m->index(block.bottom(), block.right())),
                               QItemSelectionModel::ClearAndSelect);
}

// Types into whatever editor the view opened for the key press.
void TypeIntoCell(GridView& v, const QString& first, const QString& rest) {
    // The first keys go to the view, which is expected to open an editor and hand it focus; the
    // remaining keys are then sent to that editor.
    QTest::keyClicks(&v, first);
    QWidget* editor = QApplication::focusWidget();
    // Focus still on the view means the key press opened nothing.
    ASSERT_NE(editor, &v) << "no editor opened";
    // The editor must be on top, not hidden under the frozen titles.
    QWidget* top = v.childAt(v.mapFromGlobal(editor->mapToGlobal(editor->rect().center())));
    // The widget under the editor's centre must be the editor itself or one of its children,
    // otherwise a frozen title overlay would swallow the typing.
    ASSERT_TRUE(top == editor || editor->isAncestorOf(top)) << "editor is covered";
    QTest::keyClicks(editor, rest);
    QTest::keyClick(editor, Qt::Key_Return);
}

}  // namespace

TEST(GridModel, CellsAddressedByColumnAndRowIncludingTitles) {
    // 12 columns by 450 rows, so (11, 449) is the last cell and column 12 or row 450 lie outside.
    GridModel m(12, 450);
    m.setCell(0, 0, QStringLiteral("Location"));
    m.setCell(11, 449, QStringLiteral("E"));
    // Writes outside the table are expected to be dropped, and reads outside, including a negative
    // column, give an empty string.
    m.setCell(12, 0, QStringLiteral("outside"));
    m.setCell(0, 450, QStringLiteral("outside"));
    EXPECT_EQ(m.cell(0, 0), QStringLiteral("Location"));
    EXPECT_EQ(m.cell(11, 449), QStringLiteral("E"));
    EXPECT_EQ(m.cell(12, 0), QString());
    EXPECT_EQ(m.cell(-1, 3), QString());
    EXPECT_EQ(m.data(m.index(0, 0)).toString(), QStringLiteral("Location"));

    m.setFontColor(3, 4, Qt::red);
    m.setBackgroundColor(3, 4, Qt::green);
    m.setAlignment(3, 4, Qt::AlignRight);
    // index(4, 3) is row 4, column 3, the same cell that setFontColor(3, 4) coloured.
    EXPECT_EQ(m.data(m.index(4, 3), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(m.data(m.index(4, 3), Qt::BackgroundRole).value<QColor>(), QColor(Qt::green));
    EXPECT_EQ(m.alignment(3, 4), Qt::AlignRight);
    // Title cells are shaded unless they have a colour of their own.
    EXPECT_TRUE(m.data(m.index(0, 5), Qt::BackgroundRole).isValid());
    // Row 5, column 5 is neither a title nor coloured, so it has no background at all.
    EXPECT_FALSE(m.data(m.index(5, 5), Qt::BackgroundRole).isValid());

    // Shrinking and growing keeps what fits.
    m.setSize(4, 5);
    EXPECT_EQ(m.fontColor(3, 4), QColor(Qt::red));
    EXPECT_EQ(m.cell(0, 0), QStringLiteral("Location"));
    m.setSize(12, 450);
    EXPECT_EQ(m.cell(0, 0), QStringLiteral("Location"));
    EXPECT_EQ(m.cell(11, 449), QString());

    // clear() empties texts and colours but keeps the size.
    m.clear();
    EXPECT_EQ(m.cell(0, 0), QString());
    EXPECT_FALSE(m.fontColor(3, 4).isValid());
    EXPECT_EQ(m.rowCount(), 450);
}

TEST(GridModel, SpreadsheetHeadings) {
    // Zero-based letters: 0 to 25 are one letter, 26 is "AA", 26 + 26 * 26 - 1 = 701 is the last
    // two-letter "ZZ", and 702 starts "AAA".
    const std::pair<int, const char*> cases[] = {{0, "A"}, {11, "L"}, {25, "Z"}, {26, "AA"}, {701, "ZZ"}, {702, "AAA"}};
    for (const auto& [col, letters] : cases) EXPECT_EQ(GridModel::columnLetters(col), QLatin1String(letters)) << col;
    GridModel m(3, 3);
    // Row headings are one-based numbers, so row 0 is headed "1".
    EXPECT_EQ(m.headerData(0, Qt::Vertical).toString(), QStringLiteral("1"));
    m.setSpreadsheetHeadings(false);
    EXPECT_EQ(m.headerData(2, Qt::Horizontal).toString(), QString());
}

TEST(GridModel, BulkLoadOfManyRowsIsOneReset) {
    GridModel m(12, 0);
    GridView view;
    view.setGridModel(&m);
    QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&m, &QAbstractItemModel::dataChanged);
    {
        // While the BulkUpdate lives, row count and cell changes are collected; its destruction at
        // the brace is expected to announce them as a single modelReset and no dataChanged.
        GridModel::BulkUpdate bulk(m);
        m.setRowCount(20000);
        for (int r = 0; r < 20000; ++r) {
            m.setCell(0, r, QString::number(r));
            // Odd rows get a cyan background, so row 1 reads back cyan in column 5.
            m.setRowColors(r, Qt::black, r % 2 ? Qt::cyan : Qt::white);
        }
    }
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(view.model()->rowCount(), 20000);
    EXPECT_EQ(m.cell(0, 19999), QStringLiteral("19999"));
    EXPECT_EQ(m.backgroundColor(5, 1), QColor(Qt::cyan));
}

TEST(GridClipboard, TextRoundTrip) {
    const QList<QList<QStringList>> blocks = {
        {{"a", "b"}, {"c", "d"}},
        {{"tab\there", "line\nbreak"}, {"say \"hi\"", ""}},
        {{"", "", ""}},
        {{"Zürich", "東京"}},
    };
    // Each block must survive formatting then parsing unchanged, including tabs, line breaks and
    // quotes inside fields, empty fields and non-ASCII text.
    for (const auto& block : blocks) EXPECT_EQ(korvo::ParseGridClipboardText(korvo::GridClipboardText(block)), block);
    // What spreadsheets put on the clipboard: CR LF rows and a closing line end.
    const QList<QStringList> fromSheet = {{"VK2ZQX", "10"}, {"multi\nline", "-3.5"}};
    // The quoted field keeps its embedded line break, and the closing CR LF adds no empty row.
    EXPECT_EQ(korvo::ParseGridClipboardText(QStringLiteral("VK2ZQX\t10\r\n\"multi\nline\"\t-3.5\r\n")), fromSheet);
    // A stray quote inside a field is text.
    EXPECT_EQ(korvo::ParseGridClipboardText(QStringLiteral("5\" dish\tx")), (QList<QStringList>{{"5\" dish", "x"}}));
}

TEST(GridView, CutCopyPasteDeleteRoundTrip) {
    GridView v;
    GridModel& m = *v.gridModel();
    m.setSize(12, 450);
    Fill(m, QRect(1, 1, 2, 2));
    m.setCell(2, 2, QStringLiteral("two\nlines"));

    Select(v, QRect(1, 1, 2, 2));
    QTest::keySequence(&v, QKeySequence::Copy);
    // Copy joins columns with tabs and rows with a bare line feed, adds no closing line end, and
    // quotes the field that holds a line break.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("1,1\t2,1\n1,2\t\"two\nlines\""));

    Select(v, QRect(5, 10, 1, 1));
    // Pasting with one cell selected spreads the copied 2 by 2 block right and down from that
    // cell.
    QTest::keySequence(&v, QKeySequence::Paste);
    EXPECT_EQ(m.texts(QRect(5, 10, 2, 2)), (QList<QStringList>{{"1,1", "2,1"}, {"1,2", "two\nlines"}}));

    // Cut empties the source; pasting it back restores it.
    Select(v, QRect(5, 10, 2, 2));
    QTest::keySequence(&v, QKeySequence::Cut);
    EXPECT_EQ(m.texts(QRect(5, 10, 2, 2)), (QList<QStringList>{{"", ""}, {"", ""}}));
    Select(v, QRect(7, 20, 1, 1));
    // Calling pasteClipboard directly is expected to act as the Paste key does.
    v.pasteClipboard();
    EXPECT_EQ(m.texts(QRect(7, 20, 2, 2)), (QList<QStringList>{{"1,1", "2,1"}, {"1,2", "two\nlines"}}));

    // Delete clears only the selected cells, not the rest of their bounding block.
    v.setCurrentCell(7, 20);
    v.selectionModel()->select(m.index(20, 7), QItemSelectionModel::ClearAndSelect);
    // Two diagonal cells are selected; their bounding block also holds (8, 20) and (7, 21), which
    // must keep their text.
    v.selectionModel()->select(m.index(21, 8), QItemSelectionModel::Select);
    QTest::keyClick(&v, Qt::Key_Delete);
    EXPECT_EQ(m.texts(QRect(7, 20, 2, 2)), (QList<QStringList>{{"", "2,1"}, {"1,2", ""}}));
}

TEST(GridView, PasteIsClippedAtTheTableEdgeAndOneValueFillsASelection) {
    GridView v;
    GridModel& m = *v.gridModel();
    m.setSize(12, 450);
    Select(v, QRect(11, 449, 1, 1));
    // Only "a" fits at the last cell; the rest of the block is dropped and the table does not
    // grow.
    v.pasteText(QStringLiteral("a\tb\nc\td"));
    EXPECT_EQ(m.cell(11, 449), QStringLiteral("a"));
    EXPECT_EQ(m.colCount(), 12);
    EXPECT_EQ(m.rowCount(), 450);

    Select(v, QRect(2, 3, 3, 2));
    QSignalSpy edited(&m, &GridModel::cellEdited);
    // One value, even with a closing line end, fills every selected cell: 3 by 2 gives six cells
    // and six cellEdited signals.
    v.pasteText(QStringLiteral("N\n"));
    EXPECT_EQ(m.texts(QRect(2, 3, 3, 2)), (QList<QStringList>{{"N", "N", "N"}, {"N", "N", "N"}}));
    EXPECT_EQ(edited.count(), 6);

    // A read-only grid refuses changes from the clipboard.
    m.setEditable(false);
    v.pasteText(QStringLiteral("x"));
    v.deleteSelection();
    EXPECT_EQ(m.cell(2, 3), QStringLiteral("N"));
}

// A shown, active 320 by 240 window, small enough that the 12 by 450 table scrolls both ways, with
// one frozen row and one frozen column; key events and focusWidget need the window to be active,
// hence the wait.
class ShownGrid : public ::testing::Test {
protected:
    void SetUp() override {
        v.gridModel()->setSize(12, 450);
        v.gridModel()->setFixed(1, 1);
        v.resize(320, 240);
        v.show();
        v.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
        v.setFocus();
    }
    GridView v;
};

TEST_F(ShownGrid, TitleCellsAreEditableWhileTheTableIsScrolled) {
    GridModel& m = *v.gridModel();
    // Scrolled fully right first, so the frozen column is drawn over a scrolled table.
    v.horizontalScrollBar()->setValue(v.horizontalScrollBar()->maximum());
    v.setCurrentCell(0, 200);  // location column, far down
    TypeIntoCell(v, QStringLiteral("P"), QStringLiteral("erth"));
    EXPECT_EQ(m.cell(0, 200), QStringLiteral("Perth"));
    EXPECT_GT(v.horizontalScrollBar()->value(), 0) << "editing the frozen column must not scroll the table";

    v.setCurrentCell(5, 0);  // title row
    TypeIntoCell(v, QStringLiteral("L"), QStringLiteral("at Min"));
    EXPECT_EQ(m.cell(5, 0), QStringLiteral("Lat Min"));

    v.setCurrentCell(4, 30);  // an ordinary cell, with a line break typed as Alt+Enter
    QTest::keyClicks(&v, QStringLiteral("a"));
    QWidget* editor = QApplication::focusWidget();
    // Ordinary cells edit in a QPlainTextEdit, where Alt+Return adds a line break and plain Return
    // commits and gives focus back to the view.
    ASSERT_TRUE(qobject_cast<QPlainTextEdit*>(editor));
    QTest::keyClick(editor, Qt::Key_Return, Qt::AltModifier);
    QTest::keyClicks(editor, QStringLiteral("b"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(m.cell(4, 30), QStringLiteral("a\nb"));
    EXPECT_EQ(QApplication::focusWidget(), &v);
}

TEST_F(ShownGrid, ScrolledCellsAreNeverHiddenUnderTheTitles) {
    // Jumping far down and back makes the view scroll, after which row 1 must sit wholly below the
    // frozen title row.
    v.setCurrentCell(6, 400);
    v.setCurrentCell(6, 1);
    const QModelIndex i = v.gridModel()->index(1, 6);
    EXPECT_GE(v.visualRect(i).top(), v.rowHeight(0));
    v.setCurrentCell(1, 1);
    EXPECT_GE(v.visualRect(v.gridModel()->index(1, 1)).left(), v.columnWidth(0));
    v.setCurrentCell(11, 449);
    const QRect last = v.visualRect(v.gridModel()->index(449, 11));
    // The last cell must be scrolled fully into the viewport, not left cut off at the edge.
    EXPECT_LE(last.bottom(), v.viewport()->height());
    EXPECT_LE(last.right(), v.viewport()->width());
}
