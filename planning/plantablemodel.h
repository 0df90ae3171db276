// The planner window's table: a model over a compact TPlanStore, so that a
// year of one-minute rows costs tens of megabytes and the view asks only for
// the rows it shows. Row 0 is the title row, which the view shows as its
// header; printing repeats it at the top of every page.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <vector>

#include "core/planstore.h"
#include "widgets/gridprint.h"

namespace korvo {

class PlanTableModel : public QAbstractTableModel, public GridPrintCells {
    Q_OBJECT
public:
    explicit PlanTableModel(QObject* parent = nullptr);

    // Shows `store` (taken over), at least minRows rows (empty ones below it);
    // with sorted set, each day's steps ordered by Dgrd.
    void setStore(TPlanStore store, bool sorted = false, int minRows = 0);
    void setSorted(bool sorted);
    const TPlanStore& store() const { return store_; }
    // Empties the table and gives its memory back.
    void clear();

    // ---- cells in table coordinates (row 0 the titles); outside reads empty
    QString cell(int col, int row) const;
    QColor fontColor(int col, int row) const;        // invalid: the default (black)
    QVariant ShownFontColor(int col, int row) const;  // the text colour on screen, readable on its cell
    QColor backgroundColor(int col, int row) const;  // invalid: the default
    Qt::Alignment alignment(int col, int row) const;
    int fixedRows() const { return 1; }

    // ---- Qt model
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // ---- printing
    int printCols() const override { return PlannerColumns; }
    int printRows() const override { return rowCount(); }
    int printFixedRows() const override { return fixedRows(); }
    QString printText(int col, int row) const override { return cell(col, row); }
    QColor printFont(int col, int row) const override { return fontColor(col, row); }
    QColor printBackground(int col, int row) const override { return backgroundColor(col, row); }
    Qt::Alignment printAlignment(int col, int row) const override { return alignment(col, row); }
    int printTextWidth(int col, int top, int bottom, const QFontMetrics& fm) const override;
    int printLines(int, int, int) const override { return 1; }  // no line breaks in a listing

private:
    // The store row shown at table row `row`; -1 for an empty row.
    int storeRow(int row) const;
    const TCellStyle* style(int col, int row) const;

    TPlanStore store_;
    std::vector<int32_t> order_;  // the sorted order, when sorted
    bool sorted_ = false;
    int minRows_ = 0;
};

}  // namespace korvo
