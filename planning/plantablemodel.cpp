/*
 * Presents a TPlanStore as a Qt table model and also as a source of cells for printing. Every
 * accessor turns a table row into a store row through storeRow. That is the row itself, or, when
 * sorted, an entry of order_. For this reason setStore, setSorted and clear rebuild order_ inside
 * a model reset. Rows past the store's end, up to minRows_, read as empty. On screen the
 * foreground goes through ShownFontColor, while the print accessors take the stored colours as
 * they are.
 */
#include "planning/plantablemodel.h"

#include <QApplication>
#include <QPalette>
#include <string_view>
#include <unordered_set>

#include "planning/panels.h"
#include "widgets/palette.h"

namespace korvo {

PlanTableModel::PlanTableModel(QObject* parent) : QAbstractTableModel(parent) {}

// order_ is built from store_ after the move, so its indices refer to the held store and not the
// argument. The whole swap sits inside one reset, so views drop every cached row.
void PlanTableModel::setStore(TPlanStore store, bool sorted, int minRows) {
    beginResetModel();
    store_ = std::move(store);
    minRows_ = minRows;
    sorted_ = sorted;
    order_ = sorted ? store_.DgrdOrder() : std::vector<int32_t>();
    endResetModel();
}

// Returning early avoids a model reset when the order would not change.
void PlanTableModel::setSorted(bool sorted) {
    if (sorted == sorted_) return;
    beginResetModel();
    sorted_ = sorted;
    order_ = sorted ? store_.DgrdOrder() : std::vector<int32_t>();
    endResetModel();
}

// sorted_ and minRows_ are reset too, so rowCount is 0 afterwards rather than a column of empty
// padding rows.
void PlanTableModel::clear() {
    beginResetModel();
    store_.Clear();
    order_ = {};
    sorted_ = false;
    minRows_ = 0;
    endResetModel();
}

// Sorted with order_ = {0, 5, 3}: row 2 gives store row 3, and row 3 gives -1. Unsorted with
// Size() 10: row 12 gives -1, which is one of the empty rows that minRows_ adds.
int PlanTableModel::storeRow(int row) const {
    if (row < 0) return -1;
    if (sorted_) return row < static_cast<int>(order_.size()) ? order_[static_cast<std::size_t>(row)] : -1;
    return row < static_cast<int>(store_.Size()) ? row : -1;
}

// The pointer refers into store_ and is null for empty rows and out-of-range columns.
const TCellStyle* PlanTableModel::style(int col, int row) const {
    const int r = storeRow(row);
    if (r < 0 || col < 0 || col >= PlannerColumns) return nullptr;
    return &store_.Style(static_cast<std::size_t>(r), col);
}

QString PlanTableModel::cell(int col, int row) const {
    const int r = storeRow(row);
    if (r < 0 || col < 0 || col >= PlannerColumns) return QString();
    // The string_view is copied into a QString at once, so the result stays valid if the store
    // later changes.
    const std::string_view t = store_.Text(static_cast<std::size_t>(r), col);
    return QString::fromUtf8(t.data(), qsizetype(t.size()));
}

QColor PlanTableModel::fontColor(int col, int row) const {
    const TCellStyle* s = style(col, row);
    // Black counts as "no colour set" and comes back invalid, so callers fall back to their own
    // default text colour.
    return s && s->Font != RgbBlack ? ToQColor(s->Font) : QColor();
}

QColor PlanTableModel::backgroundColor(int col, int row) const {
    const TCellStyle* s = style(col, row);
    // White counts as the default. The button-face marker is resolved from the application palette
    // on every call, so it follows the current desktop theme.
    if (!s || s->Background == RgbWhite) return QColor();
    if (s->Background == RgbButtonFace) return QApplication::palette().color(QPalette::Button);
    return ToQColor(s->Background);
}

QVariant PlanTableModel::ShownFontColor(int col, int row) const {
    // On screen the text must read on its cell under the desktop's palette
    // (a print keeps the listing's own colours).
    const QColor font = fontColor(col, row), back = backgroundColor(col, row);
    // When neither colour is set, the view keeps its own foreground untouched.
    if (!font.isValid() && !back.isValid()) return QVariant();
    const QPalette pal = QApplication::palette();
    // A side that is unset is filled from the palette's Text or Base colour before the pair goes
    // to ReadableText.
    return ReadableText(font.isValid() ? font : pal.color(QPalette::Text),
                        back.isValid() ? back : pal.color(QPalette::Base));
}

Qt::Alignment PlanTableModel::alignment(int col, int row) const {
    const TCellStyle* s = style(col, row);
    if (!s) return Qt::AlignCenter;
    // Only Centre gives centred text; every other alignment reads as left. A row without a style,
    // such as a padding row, is centred.
    return s->Align == CellAlign::Centre ? Qt::Alignment(Qt::AlignCenter) : (Qt::AlignLeft | Qt::AlignVCenter);
}

int PlanTableModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    // With a 3-row store and minRows_ 20 this gives 20. When sorted, the count follows order_
    // rather than the store's size.
    const int rows = static_cast<int>(sorted_ ? order_.size() : store_.Size());
    return std::max(rows, minRows_);
}

int PlanTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : PlannerColumns; }

QVariant PlanTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return QVariant();
    const int col = index.column(), row = index.row();
    switch (role) {
        case Qt::DisplayRole: return cell(col, row);
        case Qt::ForegroundRole: return ShownFontColor(col, row);
        case Qt::BackgroundRole: {
            const QColor c = backgroundColor(col, row);
            return c.isValid() ? QVariant(c) : QVariant();
        }
        case Qt::TextAlignmentRole: return QVariant::fromValue(alignment(col, row));
        default: return QVariant();
    }
}

QVariant PlanTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only the horizontal header has content: it shows table row 0, the titles, with that row's
    // colours and alignment.
    if (orientation != Qt::Horizontal) return QVariant();
    switch (role) {
        case Qt::DisplayRole: return cell(section, 0);
        case Qt::ForegroundRole: return ShownFontColor(section, 0);
        case Qt::BackgroundRole: {
            const QColor c = backgroundColor(section, 0);
            return c.isValid() ? QVariant(c) : QVariant();
        }
        case Qt::TextAlignmentRole: return QVariant::fromValue(alignment(section, 0));
        default: return QVariant();
    }
}

// A listing repeats few texts per column (times, degrees to 0.01): each is
// measured once.
int PlanTableModel::printTextWidth(int col, int top, int bottom, const QFontMetrics& fm) const {
    // seen holds views into store_, which stays unchanged during the loop. Empty texts are
    // skipped, and the result is 0 when every row in top..bottom is empty or padding.
    std::unordered_set<std::string_view> seen;
    int w = 0;
    for (int row = top; row <= bottom; ++row) {
        const int r = storeRow(row);
        if (r < 0) continue;
        const std::string_view t = store_.Text(static_cast<std::size_t>(r), col);
        if (t.empty() || !seen.insert(t).second) continue;
        // For example, 1000 rows that all read "12:00" cost a single horizontalAdvance call.
        w = std::max(w, fm.horizontalAdvance(QString::fromUtf8(t.data(), qsizetype(t.size()))));
    }
    return w;
}

}  // namespace korvo
