// Printing a table as a ruled grid: as many pages as needed in the printer's
// orientation, the header (lines split at "\n") above the first page, the
// table's fixed title rows at the top of every page and "Page n of N" at the
// foot of each. The cells come from a GridPrintCells: a GridModel through
// GridModelCells, or any table that answers the same questions.
#pragma once

#include <QColor>
#include <QFontMetrics>
#include <QRect>
#include <QString>
#include <functional>

class QPrinter;

namespace korvo {

class GridModel;

class GridPrintCells {
public:
    virtual ~GridPrintCells() = default;
    virtual int printCols() const = 0;
    virtual int printRows() const = 0;
    virtual int printFixedRows() const = 0;  // repeated at the top of every page
    virtual QString printText(int col, int row) const = 0;
    virtual QColor printFont(int col, int row) const = 0;        // invalid: black
    virtual QColor printBackground(int col, int row) const = 0;  // invalid: not filled
    virtual Qt::Alignment printAlignment(int col, int row) const = 0;  // 0: left, centred vertically
    // The width of the widest line in column `col`, rows top..bottom. The
    // default measures every line; a long table of repeating texts may
    // answer faster.
    virtual int printTextWidth(int col, int top, int bottom, const QFontMetrics& fm) const;
    // The number of lines of the tallest cell of `row`, columns left..right.
    virtual int printLines(int row, int left, int right) const;
};

// A GridModel's cells as they are shown.
class GridModelCells : public GridPrintCells {
public:
    explicit GridModelCells(const GridModel& model) : m_(model) {}
    int printCols() const override;
    int printRows() const override;
    int printFixedRows() const override;
    QString printText(int col, int row) const override;
    QColor printFont(int col, int row) const override;
    QColor printBackground(int col, int row) const override;
    Qt::Alignment printAlignment(int col, int row) const override;

private:
    const GridModel& m_;
};

// Told after each printed page; returning false stops the print there (the
// print job is aborted, so nothing half-printed is kept).
using GridPrintProgress = std::function<bool(int pagesDone, int pages)>;

// Prints a block of the cells (all of them by default). False when it was
// stopped or could not start.
bool PrintGrid(const GridPrintCells& cells, QPrinter& printer, const QString& header = QString(),
               QRect block = QRect(), const GridPrintProgress& progress = {});
// The number of pages PrintGrid would print.
int PrintGridPageCount(const GridPrintCells& cells, QPrinter& printer, const QString& header = QString(),
                       QRect block = QRect());

}  // namespace korvo
