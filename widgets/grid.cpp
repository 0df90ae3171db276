/*
 * Implements a spreadsheet-like grid. GridModel keeps a row-major vector of cells (text, font
 * colour, background colour, alignment), along with span rectangles, counts of fixed title rows
 * and columns, and an undo stack of text blocks. GridView shows the model in a QTableView. Three
 * GridFrozenView overlays share its model and selection and stay over the fixed titles while the
 * rest scrolls beneath them. Edits pass from GridCellEditor through GridDelegate into setData,
 * which records undo and emits cellEdited. The clipboard actions turn blocks into tab-separated
 * text with quoted fields and back. Nested beginBulkUpdate/endBulkUpdate calls replace the
 * per-change notifications with one model reset.
 */
#include "widgets/grid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <algorithm>

#include "widgets/palette.h"

namespace korvo {

// ======================================================================= model

GridModel::GridModel(int cols, int rows, QObject* parent) : QAbstractTableModel(parent) {
    // Negative sizes are clamped to zero before the cell vector is built.
    reshape(std::max(cols, 0), std::max(rows, 0));
}

// A table model has no children, so any valid parent reports zero rows and columns.
int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
// As with rowCount, a valid parent has no columns.
int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : cols_; }

// Sends no model notifications; callers wrap it. When the column count is unchanged, the row-major
// layout keeps every surviving cell at its index, so a plain resize is enough. Otherwise the
// overlapping top-left block is moved into a new vector. For example, going from 3×2 to 2×2 moves
// cell (col 1, row 1) from old index 1*3+1=4 to new index 1*2+1=3.
void GridModel::reshape(int cols, int rows) {
    if (cols == cols_) {
        cells_.resize(size_t(cols) * rows);
    } else {
        std::vector<Cell> next(size_t(cols) * rows);
        for (int r = 0; r < std::min(rows, rows_); ++r)
            for (int c = 0; c < std::min(cols, cols_); ++c)
                next[size_t(r) * cols + c] = std::move(cells_[size_t(r) * cols_ + c]);
        cells_ = std::move(next);
    }
    cols_ = cols;
    rows_ = rows;
}

void GridModel::setSize(int cols, int rows) {
    cols = std::max(cols, 0);
    rows = std::max(rows, 0);
    // An unchanged size emits nothing at all.
    if (cols == cols_ && rows == rows_) return;
    if (cols != cols_) {
        // A column change moves every cell: a reset is the honest notification.
        if (!bulk_) beginResetModel();
        reshape(cols, rows);
        if (!bulk_) endResetModel();
    } else if (rows > rows_) {
        if (!bulk_) beginInsertRows(QModelIndex(), rows_, rows - 1);
        reshape(cols, rows);
        if (!bulk_) endInsertRows();
    } else {
        // Shrinking from 8 to 5 rows announces the removal of rows 5..7.
        if (!bulk_) beginRemoveRows(QModelIndex(), rows, rows_ - 1);
        reshape(cols, rows);
        if (!bulk_) endRemoveRows();
    }
    // Spans that no longer fit inside the new size are dropped; spansChanged fires only if at
    // least one was removed.
    const int n = spans_.size();
    spans_.removeIf([&](const QRect& s) { return s.right() >= cols_ || s.bottom() >= rows_; });
    if (spans_.size() != n) emit spansChanged();
}

void GridModel::setColCount(int cols) { setSize(cols, rows_); }
void GridModel::setRowCount(int rows) { setSize(cols_, rows); }

// Clamps both counts at zero. Because data() gives fixed cells the palette's button background,
// every cell's BackgroundRole is reported as changed.
void GridModel::setFixed(int cols, int rows) {
    cols = std::max(cols, 0);
    rows = std::max(rows, 0);
    if (cols == fixedCols_ && rows == fixedRows_) return;
    fixedCols_ = cols;
    fixedRows_ = rows;
    emit fixedChanged();
    if (!bulk_ && rows_ > 0 && cols_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1), {Qt::BackgroundRole});
}

// Toggling repaints both header bands because headerData returns blank text when headings are off.
void GridModel::setSpreadsheetHeadings(bool on) {
    if (on == headings_) return;
    headings_ = on;
    if (!bulk_) {
        if (cols_ > 0) emit headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
        if (rows_ > 0) emit headerDataChanged(Qt::Vertical, 0, rows_ - 1);
    }
}

// Bijective base 26. Column 0 gives "A", column 25 gives "Z", and column 26 gives n=27, so 26%26
// is 'A', then n=1 gives 'A', making "AA". Column 27 gives n=28, so 'B', then n=1 gives 'A',
// making "AB".
QString GridModel::columnLetters(int col) {
    QString s;
    for (int n = col + 1; n > 0; n = (n - 1) / 26) s.prepend(QChar('A' + (n - 1) % 26));
    return s;
}

// During a bulk update the final reset covers every change, so no per-cell signal is sent.
void GridModel::cellChanged(int col, int row, const QList<int>& roles) {
    if (bulk_) return;
    const QModelIndex i = index(row, col);
    emit dataChanged(i, i, roles);
}

// When at() yields no cell, the result is an empty string; the other getters likewise return an
// invalid colour or empty alignment.
QString GridModel::cell(int col, int row) const {
    const Cell* c = at(col, row);
    return c ? c->text : QString();
}

// Setting identical text emits nothing. ToolTipRole is included because the tooltip depends on
// whether the text has a newline.
void GridModel::setCell(int col, int row, const QString& text) {
    Cell* c = at(col, row);
    if (!c || c->text == text) return;
    c->text = text;
    cellChanged(col, row, {Qt::DisplayRole, Qt::EditRole, Qt::ToolTipRole});
}

QColor GridModel::fontColor(int col, int row) const {
    const Cell* c = at(col, row);
    return c ? c->font : QColor();
}

void GridModel::setFontColor(int col, int row, const QColor& color) {
    Cell* c = at(col, row);
    if (!c || c->font == color) return;
    c->font = color;
    cellChanged(col, row, {Qt::ForegroundRole});
}

QColor GridModel::backgroundColor(int col, int row) const {
    const Cell* c = at(col, row);
    return c ? c->background : QColor();
}

void GridModel::setBackgroundColor(int col, int row, const QColor& color) {
    Cell* c = at(col, row);
    if (!c || c->background == color) return;
    c->background = color;
    cellChanged(col, row, {Qt::BackgroundRole});
}

Qt::Alignment GridModel::alignment(int col, int row) const {
    const Cell* c = at(col, row);
    return c ? c->align : Qt::Alignment();
}

void GridModel::setAlignment(int col, int row, Qt::Alignment a) {
    Cell* c = at(col, row);
    if (!c || c->align == a) return;
    c->align = a;
    cellChanged(col, row, {Qt::TextAlignmentRole});
}

// A row out of range, or a grid with no columns, is ignored. One dataChanged covers the whole row.
void GridModel::setRowColors(int row, const QColor& font, const QColor& background) {
    if (row < 0 || row >= rows_ || cols_ == 0) return;
    for (int c = 0; c < cols_; ++c) {
        cells_[size_t(row) * cols_ + c].font = font;
        cells_[size_t(row) * cols_ + c].background = background;
    }
    if (!bulk_) emit dataChanged(index(row, 0), index(row, cols_ - 1), {Qt::ForegroundRole, Qt::BackgroundRole});
}

// Resets every cell to a default Cell and drops all spans. spansChanged is emitted only after the
// reset closes, and only if spans existed.
void GridModel::clear() {
    if (!bulk_) beginResetModel();
    for (Cell& c : cells_) c = Cell();
    const bool hadSpans = !spans_.isEmpty();
    spans_.clear();
    if (!bulk_) endResetModel();
    if (hadSpans) emit spansChanged();
}

// Colours, alignment and spans are kept; only the texts are emptied.
void GridModel::clearTexts() {
    if (!bulk_) beginResetModel();
    for (Cell& c : cells_) c.text.clear();
    if (!bulk_) endResetModel();
}

// An invalid block yields an empty list. Positions outside the grid come back as empty strings
// through cell().
QList<QStringList> GridModel::texts(const QRect& block) const {
    QList<QStringList> out;
    if (!block.isValid()) return out;
    out.reserve(block.height());
    for (int r = block.top(); r <= block.bottom(); ++r) {
        QStringList row;
        row.reserve(block.width());
        for (int c = block.left(); c <= block.right(); ++c) row << cell(c, r);
        out << row;
    }
    return out;
}

// Rows may differ in length, and positions that fall outside the grid are skipped. For example,
// col=-1 with block [["a","b"]] writes only "b" into (0,0).
void GridModel::setTexts(int col, int row, const QList<QStringList>& block) {
    int right = -1, bottom = -1;
    for (int i = 0; i < block.size(); ++i) {
        const int r = row + i;
        if (r < 0 || r >= rows_) continue;
        for (int j = 0; j < block[i].size(); ++j) {
            const int c = col + j;
            if (c < 0 || c >= cols_) continue;
            cells_[size_t(r) * cols_ + c].text = block[i][j];
            right = std::max(right, c);
            bottom = std::max(bottom, r);
        }
    }
    // right stays -1 when nothing was written, so no signal is sent. Otherwise the range runs from
    // the clamped origin to the furthest cell written.
    if (bulk_ || right < 0) return;
    emit dataChanged(index(std::max(row, 0), std::max(col, 0)), index(bottom, right),
                     {Qt::DisplayRole, Qt::EditRole, Qt::ToolTipRole});
}

void GridModel::clearTexts(const QRect& block) {
    // The block is clipped to the grid first, so partly outside rectangles are accepted.
    const QRect r = block.intersected(QRect(0, 0, cols_, rows_));
    if (r.isEmpty()) return;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) cells_[size_t(y) * cols_ + x].text.clear();
    if (!bulk_)
        emit dataChanged(index(r.top(), r.left()), index(r.bottom(), r.right()),
                         {Qt::DisplayRole, Qt::EditRole, Qt::ToolTipRole});
}

// Keeps only valid spans whose top-left and bottom-right corners lie in the grid, and signals only
// when the kept list differs from the current one.
void GridModel::setSpans(const QList<QRect>& spans) {
    QList<QRect> kept;
    for (const QRect& s : spans)
        if (s.isValid() && contains(s.left(), s.top()) && contains(s.right(), s.bottom())) kept << s;
    if (kept == spans_) return;
    spans_ = kept;
    emit spansChanged();
}

// Calls nest: only the first begin opens a reset, and bulk_ counts the depth.
void GridModel::beginBulkUpdate() {
    if (bulk_++ == 0) beginResetModel();
}

// An end call without a matching begin is ignored; only the outermost end closes the reset.
void GridModel::endBulkUpdate() {
    if (bulk_ > 0 && --bulk_ == 0) endResetModel();
}

// A valid index outside the cell storage yields an empty QVariant for every role.
QVariant GridModel::data(const QModelIndex& index, int role) const {
    const Cell* c = index.isValid() ? at(index.column(), index.row()) : nullptr;
    if (!c) return QVariant();
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return c->text;
        case Qt::ToolTipRole:
            // Only a multi-line cell hides part of its text.
            return c->text.contains(QLatin1Char('\n')) ? QVariant(c->text) : QVariant();
        case Qt::ForegroundRole: {
            // Readable on the cell under any desktop palette: a title cell in
            // the palette's button colours, a coloured cell's text in the
            // colour given unless it cannot be read there.
            const QPalette pal = QApplication::palette();
            // A cell counts as a title cell if it lies in a fixed column or a fixed row.
            const bool fixed = index.column() < fixedCols_ || index.row() < fixedRows_;
            // A title cell with no colours of its own gets the palette's ButtonText; a plain cell
            // gets the view's default.
            if (!c->font.isValid() && !c->background.isValid())
                return fixed ? QVariant(pal.color(QPalette::ButtonText)) : QVariant();
            // A missing background is taken as the palette colour actually painted under the cell
            // (Button for titles, Base otherwise), so the text colour can be judged against it.
            const QColor back = c->background.isValid() ? c->background
                                                        : pal.color(fixed ? QPalette::Button : QPalette::Base);
            const QColor text = c->font.isValid() ? c->font : pal.color(fixed ? QPalette::ButtonText : QPalette::Text);
            // The chosen text colour and background are passed to ReadableText for the final
            // colour.
            return ReadableText(text, back);
        }
        case Qt::BackgroundRole:
            // Setting a background on a title cell overrides the button colour.
            if (c->background.isValid()) return c->background;
            if (index.column() < fixedCols_ || index.row() < fixedRows_)
                return QApplication::palette().color(QPalette::Button);
            return QVariant();
        case Qt::TextAlignmentRole:
            // An empty alignment shows as left and vertically centred.
            return QVariant::fromValue(c->align ? c->align : (Qt::AlignLeft | Qt::AlignVCenter));
        default:
            return QVariant();
    }
}

// Only EditRole is accepted, and only while the model is editable. Unchanged text still returns
// true, but records no undo and emits no cellEdited.
bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || !editable_) return false;
    const QString text = value.toString();
    if (cell(index.column(), index.row()) != text) {
        // Undo is recorded before the change so that it holds the old text.
        recordUndo(QRect(index.column(), index.row(), 1, 1));
        setCell(index.column(), index.row(), text);
        emit cellEdited(index.column(), index.row());
    }
    return true;
}

// Stores texts only, so an undo does not bring back colours or alignment. The block is clipped to
// the grid, and an empty result records nothing.
void GridModel::recordUndo(const QRect& block) {
    const QRect b = block.intersected(QRect(0, 0, cols_, rows_));
    if (b.isEmpty()) return;
    constexpr size_t Depth = 100;
    // The stack holds at most 100 steps; the oldest is dropped to make room.
    if (undo_.size() >= Depth) undo_.erase(undo_.begin());
    undo_.push_back({b, texts(b)});
}

// Returns a null rectangle when there is nothing to undo. The restore writes through setTexts and
// pushes no step of its own.
QRect GridModel::undo() {
    if (undo_.empty()) return {};
    UndoStep step = std::move(undo_.back());
    undo_.pop_back();
    setTexts(step.block.left(), step.block.top(), step.texts);
    for (int y = step.block.top(); y <= step.block.bottom(); ++y)
        for (int x = step.block.left(); x <= step.block.right(); ++x) emit cellEdited(x, y);
    return step.block;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Every valid cell is enabled and selectable; editability follows the model-wide flag.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable_) f |= Qt::ItemIsEditable;
    return f;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    // Blank header text keeps header sections sized while hiding the labels.
    if (!headings_) return QString();
    // Rows are numbered from 1. Column labels come from columnLetters, for example section 0 is
    // "A".
    return orientation == Qt::Horizontal ? columnLetters(section) : QString::number(section + 1);
}

// ======================================================================= clipboard text

QString GridClipboardText(const QList<QStringList>& block) {
    // Rows are joined with '\n' without a trailing newline, and fields within a row with '\t'. A
    // field holding a tab, newline, CR or quote is wrapped in quotes with inner quotes doubled, so
    // a"b becomes "a""b".
    QString out;
    for (int i = 0; i < block.size(); ++i) {
        if (i > 0) out += QLatin1Char('\n');
        for (int j = 0; j < block[i].size(); ++j) {
            if (j > 0) out += QLatin1Char('\t');
            const QString& s = block[i][j];
            if (s.contains(QLatin1Char('\t')) || s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r')) ||
                s.contains(QLatin1Char('"'))) {
                QString q = s;
                q.replace(QLatin1String("\""), QLatin1String("\"\""));
                out += QLatin1Char('"') + q + QLatin1Char('"');
            } else {
                out += s;
            }
        }
    }
    return out;
}

QList<QStringList> ParseGridClipboardText(const QString& input) {
    QString text = input;
    // CRLF and lone CR both become '\n', so one separator test serves all line-ending styles.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);  // spreadsheets end the last row too
    QList<QStringList> rows;
    QStringList row;
    QString field;
    // i runs up to n inclusive; the step at i == n flushes the last field and row. For example,
    // "a\tb\nc" gives [["a","b"],["c"]], and empty input gives one row holding one empty field.
    int i = 0;
    const int n = text.size();
    bool fieldStart = true;
    while (i <= n) {
        if (fieldStart && i < n && text[i] == QLatin1Char('"')) {
            // A quoted field runs to the quote that is not doubled.
            int j = i + 1;
            QString q;
            bool closed = false;
            while (j < n) {
                if (text[j] == QLatin1Char('"')) {
                    // A doubled quote inside a quoted field stands for one literal quote.
                    if (j + 1 < n && text[j + 1] == QLatin1Char('"')) {
                        q += QLatin1Char('"');
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                q += text[j++];
            }
            // The closing quote must be followed by the end, a tab or a newline. Otherwise parsing
            // restarts at the opening quote, so "a"b is read as the literal text "a"b.
            if (closed && (j == n || text[j] == QLatin1Char('\t') || text[j] == QLatin1Char('\n'))) {
                field = q;
                i = j;
                fieldStart = false;
                continue;
            }
            // Not a well-formed quoted field: take it literally.
        }
        // Clearing fieldStart stops a malformed opening quote from being tried again at the same
        // position, which would loop for ever.
        fieldStart = false;
        if (i == n || text[i] == QLatin1Char('\t') || text[i] == QLatin1Char('\n')) {
            row << field;
            field.clear();
            fieldStart = true;
            if (i == n || text[i] == QLatin1Char('\n')) {
                rows << row;
                row.clear();
            }
            ++i;
            continue;
        }
        field += text[i++];
    }
    return rows;
}

// ======================================================================= delegate

namespace {

// A multi-line cell editor. Plain Enter commits and closes; Alt+Enter or Shift+Enter inserts a
// line break; Tab moves focus rather than inserting a tab.
class GridCellEditor : public QPlainTextEdit {
public:
    GridCellEditor(QWidget* parent, const GridDelegate* delegate) : QPlainTextEdit(parent), delegate_(delegate) {
        setFrameShape(QFrame::NoFrame);
        setLineWrapMode(QPlainTextEdit::NoWrap);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setTabChangesFocus(true);
        // A one-pixel margin fits the text inside the cell rectangle; growToFit counts it twice.
        document()->setDocumentMargin(1);
    }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            if (e->modifiers() & (Qt::AltModifier | Qt::ShiftModifier)) {
                insertPlainText(QStringLiteral("\n"));
                growToFit();
            } else {
                // The delegate is held const, so it is cast to emit its commitData and closeEditor
                // signals. NoHint leaves the current cell where it is.
                auto* d = const_cast<GridDelegate*>(delegate_);
                emit d->commitData(this);
                emit d->closeEditor(this, QAbstractItemDelegate::NoHint);
            }
            e->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(e);
    }

public:
    // The editor only grows and never shrinks. For example, 3 lines with a spacing of 16 and a
    // margin of 1 give 48+2+2=52 pixels.
    void growToFit() {
        const int lines = std::max(1, document()->blockCount());
        const int h = lines * fontMetrics().lineSpacing() + 2 * int(document()->documentMargin()) + 2;
        if (h > height()) resize(width(), h);
    }

private:
    const GridDelegate* delegate_;
};

}  // namespace

// Every cell, title or not, gets the same multi-line editor.
QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
    return new GridCellEditor(parent, this);
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* e = static_cast<GridCellEditor*>(editor);
    e->setPlainText(index.data(Qt::EditRole).toString());
    // Typing over a cell replaces it, as in a spreadsheet.
    e->selectAll();
}

// Writing goes through setData, so each committed edit records an undo step and emits cellEdited.
void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    model->setData(index, static_cast<GridCellEditor*>(editor)->toPlainText(), Qt::EditRole);
}

// The editor starts on the cell rectangle and then grows downwards to show multi-line text.
void GridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                        const QModelIndex&) const {
    auto* e = static_cast<GridCellEditor*>(editor);
    e->setGeometry(option.rect);
    e->growToFit();
}

// ======================================================================= frozen overlays

void GridTableView::closeOpenEditor() {
    // Does nothing unless an editor is open. The editor of the current cell is committed before it
    // is closed.
    if (state() != EditingState) return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        // Not the overlay's override: that hands the edit's end on to the main view.
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

// A view over the same model and selection that shows only the fixed title
// rows or columns; it lies over the main view and never takes the focus.
class GridFrozenView : public GridTableView {
public:
    // Column shows the fixed columns, Row the fixed rows, and Corner the cells where both meet.
    enum Kind { Column, Row, Corner };
    // Scrolling per pixel lets the overlay match the main view's pixel offset exactly. Each kind
    // shows only the header it lies against.
    GridFrozenView(GridView* main, Kind kind) : GridTableView(main), main_(main), kind_(kind) {
        setFocusPolicy(Qt::NoFocus);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollMode(ScrollPerPixel);
        setVerticalScrollMode(ScrollPerPixel);
        setAutoScroll(false);
        horizontalHeader()->setVisible(kind != Row);
        verticalHeader()->setVisible(kind != Column);
    }

    // Opens an editor directly through QTableView's edit; GridView::edit uses it for title cells.
    bool editFrom(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
        return QTableView::edit(index, trigger, event);
    }

    void scrollTo(const QModelIndex&, ScrollHint) override {}  // the main view scrolls the overlays

protected:
    // Shift+click is handed to the main view so that selection extension keeps a single anchor.
    void mousePressEvent(QMouseEvent* e) override {
        const QModelIndex index = indexAt(e->position().toPoint());
        if (e->button() == Qt::LeftButton && (e->modifiers() & Qt::ShiftModifier) && index.isValid()) {
            main_->extendSelectionTo(index);
            e->accept();
            return;
        }
        QTableView::mousePressEvent(e);
    }
    // Wheel scrolling is sent to the main viewport, whose scroll bars drive the overlays.
    void wheelEvent(QWheelEvent* e) override { QApplication::sendEvent(main_->viewport(), e); }
    void focusInEvent(QFocusEvent*) override { main_->setFocus(); }
    // Closes with NoHint so the overlay does not move its own cursor, then gives the real hint to
    // the main view.
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override {
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        main_->frozenEditClosed(hint);
    }

private:
    GridView* main_;
    Kind kind_;
};

// ======================================================================= view

GridView::GridView(QWidget* parent) : GridTableView(parent) {
    // Pixel scrolling matches the overlays, which are synchronised by scroll-bar value.
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    setSelectionMode(ExtendedSelection);
    setSelectionBehavior(SelectItems);
    // Typing, the edit key or a click on an already selected cell opens the editor.
    setEditTriggers(AnyKeyPressed | EditKeyPressed | SelectedClicked);
    setWordWrap(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The default row height is the font height plus 6 pixels; the overlays copy it below.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);

    delegate_ = new GridDelegate(this);
    setItemDelegate(delegate_);

    // The overlays are children of the view and are placed over it by layoutOverlays.
    colOverlay_ = new GridFrozenView(this, GridFrozenView::Column);
    rowOverlay_ = new GridFrozenView(this, GridFrozenView::Row);
    cornerOverlay_ = new GridFrozenView(this, GridFrozenView::Corner);
    for (GridFrozenView* o : {colOverlay_, rowOverlay_, cornerOverlay_}) {
        // One delegate per view: a delegate's commit and close reach every view it serves.
        o->setItemDelegate(new GridDelegate(o));
        o->setWordWrap(false);
        o->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        // The overlays take the main view's default section sizes so that rows and columns line up
        // before any resize.
        o->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
        o->horizontalHeader()->setDefaultSectionSize(horizontalHeader()->defaultSectionSize());
        // Clicks on overlay cells are re-emitted as the view's own cellClicked and
        // cellDoubleClicked, as column then row.
        connect(o, &QTableView::clicked, this, [this](const QModelIndex& i) { emit cellClicked(i.column(), i.row()); });
        connect(o, &QTableView::doubleClicked, this,
                [this](const QModelIndex& i) { emit cellDoubleClicked(i.column(), i.row()); });
        // A title resized on an overlay resizes it everywhere.
        connect(o->horizontalHeader(), &QHeaderView::sectionResized, this,
                [this](int s, int, int size) { setColumnWidth(s, size); });
        connect(o->verticalHeader(), &QHeaderView::sectionResized, this,
                [this](int s, int, int size) { setRowHeight(s, size); });
    }
    // The corner overlay overlaps both other overlays and must stay on top.
    cornerOverlay_->raise();
    connect(this, &QTableView::clicked, this, [this](const QModelIndex& i) { emit cellClicked(i.column(), i.row()); });
    connect(this, &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { emit cellDoubleClicked(i.column(), i.row()); });

    // The overlays follow the main view's scrolling in their free direction.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, colOverlay_->verticalScrollBar(), &QScrollBar::setValue);
    // Column and row overlays each follow only the direction in which they are not frozen.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, rowOverlay_->horizontalScrollBar(),
            &QScrollBar::setValue);
    // A resize in the main view is copied to all overlays. The layout is redone because the frozen
    // width or height may have changed.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int s, int, int size) {
        for (GridFrozenView* o : {colOverlay_, rowOverlay_, cornerOverlay_}) o->setColumnWidth(s, size);
        layoutOverlays();
    });
    connect(verticalHeader(), &QHeaderView::sectionResized, this, [this](int s, int, int size) {
        for (GridFrozenView* o : {colOverlay_, rowOverlay_, cornerOverlay_}) o->setRowHeight(s, size);
        layoutOverlays();
    });

    // WidgetShortcut limits the shortcuts to when the view itself has focus. The actions also form
    // the context menu through ActionsContextMenu.
    auto makeAction = [this](const QString& text, QKeySequence::StandardKey key, void (GridView::*slot)()) {
        auto* a = new QAction(text, this);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetShortcut);
        a->setShortcutVisibleInContextMenu(true);
        connect(a, &QAction::triggered, this, slot);
        addAction(a);
        return a;
    };
    cutAct_ = makeAction(tr("Cu&t"), QKeySequence::Cut, &GridView::cutSelection);
    copyAct_ = makeAction(tr("&Copy"), QKeySequence::Copy, &GridView::copySelection);
    pasteAct_ = makeAction(tr("&Paste"), QKeySequence::Paste, &GridView::pasteClipboard);
    deleteAct_ = makeAction(tr("&Delete"), QKeySequence::Delete, &GridView::deleteSelection);
    undoAct_ = makeAction(tr("&Undo"), QKeySequence::Undo, &GridView::undoEdit);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    // A default 5×5 model, owned by the view, is used until another is set.
    ownModel_ = new GridModel(5, 5, this);
    setGridModel(ownModel_);
}

GridView::~GridView() = default;

void GridView::setModel(QAbstractItemModel* model) { QTableView::setModel(model); }

// Disconnects only the old model's signals aimed at this view. QTableView::setModel runs first
// because it gives the view a new selection model, which the overlays must then share. A null
// model is accepted.
void GridView::setGridModel(GridModel* model) {
    if (model_) disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    QTableView::setModel(model);
    if (model) {
        connect(model, &GridModel::fixedChanged, this, &GridView::layoutOverlays);
        connect(model, &GridModel::spansChanged, this, &GridView::applySpans);
        connect(model, &QAbstractItemModel::modelReset, this, &GridView::applySpans);
        connect(model, &QAbstractItemModel::headerDataChanged, this, &GridView::applyHeadings);
    }
    attachOverlays();
    applySpans();
    applyHeadings();
}

// Sharing one selection model makes a selection show in the main view and every overlay at once.
void GridView::attachOverlays() {
    for (GridFrozenView* o : {colOverlay_, rowOverlay_, cornerOverlay_}) {
        o->setModel(model_);
        o->setSelectionModel(selectionModel());
        o->setEditTriggers(editTriggers());
    }
    layoutOverlays();
}

// Headings hidden in the model hide all headers. The column overlay keeps only its horizontal
// header and the row overlay only its vertical one.
void GridView::applyHeadings() {
    const bool on = model_ && model_->spreadsheetHeadings();
    horizontalHeader()->setVisible(on);
    verticalHeader()->setVisible(on);
    colOverlay_->horizontalHeader()->setVisible(on);
    rowOverlay_->verticalHeader()->setVisible(on);
    cornerOverlay_->horizontalHeader()->setVisible(on);
    cornerOverlay_->verticalHeader()->setVisible(on);
    layoutOverlays();
}

// All four views get the same spans. QTableView::setSpan takes row, column, row count and column
// count, so each rectangle is reordered.
void GridView::applySpans() {
    for (QTableView* v : {static_cast<QTableView*>(this), static_cast<QTableView*>(colOverlay_),
                          static_cast<QTableView*>(rowOverlay_), static_cast<QTableView*>(cornerOverlay_)}) {
        v->clearSpans();
        if (!model_) continue;
        for (const QRect& s : model_->spans()) v->setSpan(s.top(), s.left(), s.height(), s.width());
    }
}

// Sums the widths of the visible fixed columns, limited to the columns that exist.
int GridView::fixedWidth() const {
    int w = 0;
    if (model_)
        for (int c = 0; c < std::min(model_->fixedCols(), model_->colCount()); ++c)
            if (!isColumnHidden(c)) w += columnWidth(c);
    return w;
}

// Sums the heights of the visible fixed rows, limited to the rows that exist.
int GridView::fixedHeight() const {
    int h = 0;
    if (model_)
        for (int r = 0; r < std::min(model_->fixedRows(), model_->rowCount()); ++r)
            if (!isRowHidden(r)) h += rowHeight(r);
    return h;
}

// Returns until the overlays exist. Example: with frame 1, header sizes 40×24, fixed width 100 and
// a 300×200 viewport, the column overlay sits at (41,1) with size 100×224 and the corner at (1,1)
// with size 140×(24+fixed height).
void GridView::layoutOverlays() {
    if (!colOverlay_) return;
    const int fw = frameWidth();
    const bool headings = horizontalHeader()->isVisibleTo(this);
    const int vhW = headings ? verticalHeader()->width() : 0;
    const int hhH = headings ? horizontalHeader()->height() : 0;
    // The frozen area is capped at the viewport so overlays never extend past it.
    const int fixedW = std::min(fixedWidth(), viewport()->width());
    const int fixedH = std::min(fixedHeight(), viewport()->height());
    for (GridFrozenView* o : {colOverlay_, rowOverlay_, cornerOverlay_}) {
        o->horizontalHeader()->setFixedHeight(hhH);
        o->verticalHeader()->setFixedWidth(vhW);
    }
    colOverlay_->setVisible(fixedW > 0);
    colOverlay_->setGeometry(vhW + fw, fw, fixedW, hhH + viewport()->height());
    rowOverlay_->setVisible(fixedH > 0);
    rowOverlay_->setGeometry(fw, hhH + fw, vhW + viewport()->width(), fixedH);
    cornerOverlay_->setVisible(fixedW > 0 && fixedH > 0);
    cornerOverlay_->setGeometry(fw, fw, vhW + fixedW, hhH + fixedH);
    // Geometry changes can reset an overlay's scroll range, so the offsets are copied again.
    colOverlay_->verticalScrollBar()->setValue(verticalScrollBar()->value());
    rowOverlay_->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
    cornerOverlay_->raise();
}

// The overlays are re-placed after each base resize.
void GridView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    layoutOverlays();
}

// The overlays are re-placed after each base geometry update.
void GridView::updateGeometries() {
    QTableView::updateGeometries();
    layoutOverlays();
}

// The scroll hint is ignored, and fixed cells never cause scrolling.
void GridView::scrollTo(const QModelIndex& index, ScrollHint) {
    if (!index.isValid() || !model_) return;
    // Only the part of the viewport outside the frozen titles shows scrolled cells.
    if (index.column() >= model_->fixedCols()) {
        const int x = columnViewportPosition(index.column());
        const int w = columnWidth(index.column());
        const int left = fixedWidth(), right = viewport()->width();
        QScrollBar* sb = horizontalScrollBar();
        // Example: with a frozen width of 80 and a cell at x=50, the view scrolls back by 30 so
        // the cell starts at the frozen edge.
        if (x < left) sb->setValue(sb->value() - (left - x));
        else if (x + w > right) sb->setValue(sb->value() + std::min(x + w - right, x - left));
    }
    if (index.row() >= model_->fixedRows()) {
        const int y = rowViewportPosition(index.row());
        const int h = rowHeight(index.row());
        const int top = fixedHeight(), bottom = viewport()->height();
        QScrollBar* sb = verticalScrollBar();
        // Rows are handled as columns are, measuring from the bottom of the frozen title rows.
        if (y < top) sb->setValue(sb->value() - (top - y));
        else if (y + h > bottom) sb->setValue(sb->value() + std::min(y + h - bottom, y - top));
    }
}

// Picks the corner, column or row overlay from where the cell lies. A hidden overlay gives null so
// the cell is edited in the main view.
GridFrozenView* GridView::overlayFor(const QModelIndex& index) const {
    if (!model_ || !index.isValid()) return nullptr;
    const bool inCols = index.column() < model_->fixedCols();
    const bool inRows = index.row() < model_->fixedRows();
    GridFrozenView* o = inCols && inRows ? cornerOverlay_ : inCols ? colOverlay_ : inRows ? rowOverlay_ : nullptr;
    return o && o->isVisible() ? o : nullptr;
}

bool GridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // A title cell lies under an overlay: edit it there, where it can be seen.
    if (GridFrozenView* o = overlayFor(index)) {
        // The trigger must be enabled on the main view, or be AllEditTriggers, before the overlay
        // opens its editor.
        if (trigger == AllEditTriggers || (editTriggers() & trigger)) return o->editFrom(index, trigger, event);
        return false;
    }
    return QTableView::edit(index, trigger, event);
}

// Focus returns to the main view because overlays never keep it. Tab or Backtab moves to the next
// or previous cell and opens its editor, possibly in an overlay.
void GridView::frozenEditClosed(QAbstractItemDelegate::EndEditHint hint) {
    setFocus();
    if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem) {
        const QModelIndex next = moveCursor(hint == QAbstractItemDelegate::EditNextItem ? MoveNext : MovePrevious,
                                            Qt::NoModifier);
        if (next.isValid()) {
            setCurrentIndex(next);
            edit(next, AllEditTriggers, nullptr);
        }
    }
}

// -1 means there is no current cell.
int GridView::currentCol() const { return currentIndex().isValid() ? currentIndex().column() : -1; }
int GridView::currentRow() const { return currentIndex().isValid() ? currentIndex().row() : -1; }

// Coordinates outside the grid are ignored.
void GridView::setCurrentCell(int col, int row) {
    if (model_ && model_->contains(col, row)) setCurrentIndex(model_->index(row, col));
}

// Returns the bounding rectangle of all selected ranges, falling back to the current cell, or a
// null rectangle if neither exists. Selecting A1 and C3 gives the 3×3 block from (0,0).
QRect GridView::selectedBlock() const {
    QRect block;
    if (selectionModel())
        for (const QItemSelectionRange& r : selectionModel()->selection())
            block = block.united(QRect(QPoint(r.left(), r.top()), QPoint(r.right(), r.bottom())));
    if (block.isNull() && currentIndex().isValid())
        block = QRect(currentIndex().column(), currentIndex().row(), 1, 1);
    return block;
}

void GridView::copySelection() {
    const QRect block = selectedBlock();
    if (!model_ || block.isNull()) return;
    // The whole bounding block is copied, including unselected cells between separate ranges.
    QApplication::clipboard()->setText(GridClipboardText(model_->texts(block)));
}

void GridView::deleteSelection() {
    if (!model_ || !model_->isEditable()) return;
    // Only the selected cells, which need not fill their bounding block.
    QList<QRect> rects;
    for (const QItemSelectionRange& r : selectionModel()->selection())
        rects << QRect(QPoint(r.left(), r.top()), QPoint(r.right(), r.bottom()));
    if (rects.isEmpty() && currentIndex().isValid()) rects << QRect(currentIndex().column(), currentIndex().row(), 1, 1);
    QRect all;
    for (const QRect& rect : rects) all = all.united(rect);
    model_->recordUndo(all);
    for (const QRect& rect : rects) {
        model_->clearTexts(rect);
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x) emit model_->cellEdited(x, y);
    }
}

// The copy runs first, while the texts still exist; the cut is undone as one deletion.
void GridView::cutSelection() {
    if (!model_ || !model_->isEditable()) return;
    copySelection();
    deleteSelection();
}

void GridView::pasteClipboard() { pasteText(QApplication::clipboard()->text()); }

void GridView::pasteText(const QString& text) {
    if (!model_ || !model_->isEditable()) return;
    QList<QStringList> block = ParseGridClipboardText(text);
    const QRect target = selectedBlock();
    if (block.isEmpty() || target.isNull()) return;
    // For example, "x" pasted over a 3×2 selection writes "x" into all six cells.
    if (block.size() == 1 && block[0].size() == 1 && (target.width() > 1 || target.height() > 1)) {
        // One value pasted over a selection fills all of it.
        const QStringList row(QList<QString>(target.width(), block[0][0]));
        block = QList<QStringList>(target.height(), row);
    }
    int width = 0;
    for (const QStringList& r : block) width = std::max(width, int(r.size()));
    // The undo block spans the widest pasted row, starting at the selection's top-left corner;
    // recordUndo clips it to the grid.
    model_->recordUndo(QRect(target.left(), target.top(), width, int(block.size())));
    model_->setTexts(target.left(), target.top(), block);
    // Only cells that lie inside the grid report cellEdited.
    for (int i = 0; i < block.size(); ++i)
        for (int j = 0; j < block[i].size(); ++j)
            if (model_->contains(target.left() + j, target.top() + i))
                emit model_->cellEdited(target.left() + j, target.top() + i);
}

void GridView::undoEdit() {
    // Undo is refused while an editor is open, so the editor cannot later commit over the restored
    // text.
    if (!model_ || !model_->isEditable() || state() == EditingState) return;
    const QRect block = model_->undo();
    if (block.isEmpty()) return;
    // The restored block is selected and its top-left cell made current without changing that
    // selection.
    selectionModel()->select(QItemSelection(model_->index(block.top(), block.left()),
                                            model_->index(block.bottom(), block.right())),
                             QItemSelectionModel::ClearAndSelect);
    selectionModel()->setCurrentIndex(model_->index(block.top(), block.left()), QItemSelectionModel::NoUpdate);
}

void GridView::keyPressEvent(QKeyEvent* event) {
    // Clipboard, delete and undo keys are taken directly only when no editor is open; while
    // editing they reach the editor.
    if (state() != EditingState) {
        if (event == QKeySequence::Copy) return copySelection();
        if (event == QKeySequence::Cut) return cutSelection();
        if (event == QKeySequence::Paste) return pasteClipboard();
        if (event == QKeySequence::Delete) return deleteSelection();
        if (event == QKeySequence::Undo) return undoEdit();
    }
    QTableView::keyPressEvent(event);
}

void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // Holding Shift keeps the anchor, so Shift+arrow and Shift+click extend from the same starting
    // cell.
    if (current.isValid() && !(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier)) anchor_ = current;
}

void GridView::extendSelectionTo(const QModelIndex& index) {
    if (!model_ || !index.isValid()) return;
    // An open editor is committed first: its cell is where the block starts.
    closeOpenEditor();
    // Editors open in any overlay are committed as well, since title cells are edited there.
    for (GridFrozenView* o : {colOverlay_, rowOverlay_, cornerOverlay_}) o->closeOpenEditor();
    const QModelIndex from = anchor_.isValid() ? QModelIndex(anchor_) : currentIndex();
    if (!from.isValid()) return;
    // Example: extending from (row 2, col 1) to (row 0, col 3) selects from (0,1) to (2,3).
    const QModelIndex a = model_->index(std::min(from.row(), index.row()), std::min(from.column(), index.column()));
    const QModelIndex b = model_->index(std::max(from.row(), index.row()), std::max(from.column(), index.column()));
    selectionModel()->select(QItemSelection(a, b), QItemSelectionModel::ClearAndSelect);
    // The clicked cell becomes current without altering the selection just made.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    anchor_ = from;  // a second Shift+click extends from the same cell
}

void GridView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // Shift+click extends the block only in extended selection mode; otherwise the base class
    // handles it.
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier) && index.isValid() &&
        selectionMode() == ExtendedSelection) {
        extendSelectionTo(index);
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

}  // namespace korvo
