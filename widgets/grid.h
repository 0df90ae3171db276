// The grid control: a table of text cells with optional font and background
// colours and alignment, a frozen title row and title column that stay in view
// when the rest scrolls, editing in place (multi-line cells), and spreadsheet
// style cut, copy, paste and delete of a selection.
//
// Cells are addressed (column, row) with the fixed title cells included: row 0
// and column 0 are ordinary cells of the model. Nothing here creates a widget
// per cell, so tables of tens of thousands of rows stay quick; load them
// between beginBulkUpdate() and endBulkUpdate() (or with a BulkUpdate guard).
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTableView>
#include <vector>

class QAction;

namespace korvo {

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(int cols = 5, int rows = 5, QObject* parent = nullptr);

    // ---- shape
    int colCount() const { return cols_; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    void setColCount(int cols);  // keeps the cells that still fit
    void setRowCount(int rows);
    void setSize(int cols, int rows);
    bool contains(int col, int row) const { return col >= 0 && row >= 0 && col < cols_ && row < rows_; }

    // Leading rows and columns drawn as titles and kept in view (0 or more).
    int fixedCols() const { return fixedCols_; }
    int fixedRows() const { return fixedRows_; }
    void setFixed(int cols, int rows);

    // Column letters and row numbers (from 1) as headings.
    bool spreadsheetHeadings() const { return headings_; }
    void setSpreadsheetHeadings(bool on);
    static QString columnLetters(int col);  // 0 -> "A", 26 -> "AA"

    bool isEditable() const { return editable_; }
    void setEditable(bool on) { editable_ = on; }

    // ---- cells (reads outside the table give empty values, writes are dropped)
    QString cell(int col, int row) const;
    void setCell(int col, int row, const QString& text);
    QColor fontColor(int col, int row) const;  // invalid = default
    void setFontColor(int col, int row, const QColor& c);
    QColor backgroundColor(int col, int row) const;  // invalid = default
    void setBackgroundColor(int col, int row, const QColor& c);
    Qt::Alignment alignment(int col, int row) const;  // 0 = default (left, centred vertically)
    void setAlignment(int col, int row, Qt::Alignment a);
    // Colours and alignment of a whole row in one go.
    void setRowColors(int row, const QColor& font, const QColor& background);
    // Empties all texts, colours and alignments; the shape stays.
    void clear();
    void clearTexts();

    // The texts of a block, rows of columns; cells outside the table read empty.
    QList<QStringList> texts(const QRect& block) const;
    // Writes a block of texts with its first cell at (col,row), clipped to the table.
    void setTexts(int col, int row, const QList<QStringList>& block);
    void clearTexts(const QRect& block);

    // ---- undo of the operator's edits (typing, delete, cut, paste)
    // Keeps the block's texts so that undo() can put them back.
    void recordUndo(const QRect& block);
    // Puts back the texts of the last recorded edit; the block it restored,
    // or an empty one when there is nothing to undo.
    QRect undo();
    bool canUndo() const { return !undo_.empty(); }
    void clearUndo() { undo_.clear(); }

    // Merged blocks (cells given as col = x, row = y).
    QList<QRect> spans() const { return spans_; }
    void setSpans(const QList<QRect>& spans);

    // ---- bulk loads: no per-cell notifications, one model reset at the end
    void beginBulkUpdate();
    void endBulkUpdate();
    class BulkUpdate {
    public:
        explicit BulkUpdate(GridModel& m) : m_(m) { m_.beginBulkUpdate(); }
        ~BulkUpdate() { m_.endBulkUpdate(); }
        BulkUpdate(const BulkUpdate&) = delete;
        BulkUpdate& operator=(const BulkUpdate&) = delete;

    private:
        GridModel& m_;
    };

    // ---- Qt model
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void fixedChanged();
    void spansChanged();
    // A cell's text was changed through the view (typing, paste, delete).
    void cellEdited(int col, int row);

private:
    struct Cell {
        QString text;
        QColor font, background;
        Qt::Alignment align;
    };
    Cell* at(int col, int row) { return contains(col, row) ? &cells_[size_t(row) * cols_ + col] : nullptr; }
    const Cell* at(int col, int row) const {
        return contains(col, row) ? &cells_[size_t(row) * cols_ + col] : nullptr;
    }
    void cellChanged(int col, int row, const QList<int>& roles);
    void reshape(int cols, int rows);

    int cols_ = 0, rows_ = 0;
    int fixedCols_ = 1, fixedRows_ = 1;
    bool headings_ = true, editable_ = true;
    int bulk_ = 0;
    std::vector<Cell> cells_;
    QList<QRect> spans_;
    struct UndoStep {
        QRect block;
        QList<QStringList> texts;
    };
    std::vector<UndoStep> undo_;
};

// Spreadsheet clipboard text: tab between cells, newline between rows; cells
// with a tab, line break or quote are quoted with doubled quotes.
QString GridClipboardText(const QList<QStringList>& block);
QList<QStringList> ParseGridClipboardText(const QString& text);

// Multi-line cell editing: Enter commits, Alt+Enter or Shift+Enter breaks the line.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
};

class GridFrozenView;

// A table view that can commit and close the editor open in it (the grid and
// its frozen title overlays).
class GridTableView : public QTableView {
public:
    using QTableView::QTableView;
    void closeOpenEditor();
};

class GridView : public GridTableView {
    Q_OBJECT
public:
    // Comes with a GridModel of its own (5 x 5); setGridModel() swaps it.
    explicit GridView(QWidget* parent = nullptr);
    ~GridView() override;

    GridModel* gridModel() const { return model_; }
    void setGridModel(GridModel* model);  // the view does not take ownership

    int currentCol() const;
    int currentRow() const;  // -1 without a current cell
    void setCurrentCell(int col, int row);

    // The bounding block of the selection (or the current cell); empty without either.
    QRect selectedBlock() const;
    void copySelection();
    void cutSelection();
    void pasteClipboard();
    void deleteSelection();
    void pasteText(const QString& text);
    void undoEdit();  // Ctrl+Z: the last edit of the table, in whichever view it was made

    QAction* cutAction() const { return cutAct_; }
    QAction* copyAction() const { return copyAct_; }
    QAction* pasteAction() const { return pasteAct_; }
    QAction* deleteAction() const { return deleteAct_; }
    QAction* undoAction() const { return undoAct_; }

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

signals:
    void cellClicked(int col, int row);
    void cellDoubleClicked(int col, int row);

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;

private:
    friend class GridFrozenView;
    void setModel(QAbstractItemModel* model) override;  // use setGridModel
    void attachOverlays();
    void layoutOverlays();
    void applySpans();
    void applyHeadings();
    void frozenEditClosed(QAbstractItemDelegate::EndEditHint hint);
    GridFrozenView* overlayFor(const QModelIndex& index) const;
    int fixedWidth() const;
    int fixedHeight() const;

    GridModel* model_ = nullptr;
    GridModel* ownModel_ = nullptr;
    GridDelegate* delegate_ = nullptr;
    GridFrozenView* colOverlay_ = nullptr;
    GridFrozenView* rowOverlay_ = nullptr;
    GridFrozenView* cornerOverlay_ = nullptr;
    QAction *cutAct_ = nullptr, *copyAct_ = nullptr, *pasteAct_ = nullptr, *deleteAct_ = nullptr;
    QAction* undoAct_ = nullptr;
    // Where Shift+click extends from: the cell last clicked or moved to
    // without Shift, the one being edited included.
    QPersistentModelIndex anchor_;
    // Extends the selection from the anchor to index (Shift+click on a title overlay too).
    void extendSelectionTo(const QModelIndex& index);
};

// Printing a grid: widgets/gridprint.h.

}  // namespace korvo
