/*
 * Lays out and prints a block of grid cells across printer pages. LayoutGridPrint measures each
 * column and row once with the printer's font metrics, scales the column widths down to the page
 * width and splits the rows below the fixed title rows into pages. PrintGridPageCount and
 * PrintGrid build that layout from the same inputs, so the count matches the pages printed.
 * PrintGrid then draws each page in turn: the header on the first page only, the title rows, that
 * page's rows and a page number at the foot, and it asks the progress callback after each page.
 */
#include "widgets/gridprint.h"

#include <QFont>
#include <QList>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

#include "widgets/grid.h"

namespace korvo {

// Each cell is split at "\n", so a multi-line cell counts only by its longest line; an empty range
// (bottom below top) gives 0.
int GridPrintCells::printTextWidth(int col, int top, int bottom, const QFontMetrics& fm) const {
    int w = 0;
    for (int r = top; r <= bottom; ++r)
        for (const QString& line : printText(col, r).split(QLatin1Char('\n'))) w = std::max(w, fm.horizontalAdvance(line));
    return w;
}

// Starts at 1 so a row of empty cells still takes one line; for example, cells "a" and "b\nc\nd"
// give 3.
int GridPrintCells::printLines(int row, int left, int right) const {
    int lines = 1;
    for (int c = left; c <= right; ++c) lines = std::max(lines, int(printText(c, row).count(QLatin1Char('\n'))) + 1);
    return lines;
}

int GridModelCells::printCols() const { return m_.colCount(); }
int GridModelCells::printRows() const { return m_.rowCount(); }
int GridModelCells::printFixedRows() const { return m_.fixedRows(); }
QString GridModelCells::printText(int col, int row) const { return m_.cell(col, row); }
QColor GridModelCells::printFont(int col, int row) const { return m_.fontColor(col, row); }
QColor GridModelCells::printBackground(int col, int row) const { return m_.backgroundColor(col, row); }
Qt::Alignment GridModelCells::printAlignment(int col, int row) const { return m_.alignment(col, row); }

namespace {

// Where every printed row goes: the column widths, and for each page the rows
// below the repeated title rows.
struct GridPrintLayout {
    QRect block;
    QList<int> widths;
    double scale = 1;
    int pad = 0, rowH = 0, lineH = 0, headerH = 0, footerH = 0;
    QList<int> titleRows;     // the fixed rows, at the top of every page
    QList<int> pageStarts;    // the first row of each page below the titles
    QList<int> heights;       // per row of the block
    // Rows are given as table rows, while heights is indexed from the block's top row.
    int height(int row) const { return heights[row - block.top()]; }
    int pageEnd(int page) const {
        // A page ends one row before the next page starts; the last page runs to the block's
        // bottom.
        return page + 1 < pageStarts.size() ? pageStarts[page + 1] - 1 : block.bottom();
    }
};

GridPrintLayout LayoutGridPrint(const GridPrintCells& cells, const QRect& area, const QFontMetrics& fm,
                                const QString& header, QRect block) {
    GridPrintLayout l;
    const QRect all(0, 0, cells.printCols(), cells.printRows());
    // A null block means the whole table, and any block is clipped to the table, so a block partly
    // outside prints only the cells inside it.
    if (block.isNull()) block = all;
    block = block.intersected(all);
    l.block = block;
    // An empty layout has no pageStarts, so both callers check block.isEmpty() before using the
    // pages.
    if (block.isEmpty()) return l;
    // The padding, half an average character plus one pixel, goes on each side of a cell.
    l.pad = fm.averageCharWidth() / 2 + 1;
    l.lineH = fm.lineSpacing();
    l.rowH = l.lineH + 2 * l.pad;
    // Column widths from the longest line of each column, scaled down to fit the page.
    int total = 0;
    for (int c = block.left(); c <= block.right(); ++c) {
        // A column is at least four digits wide, so an empty column still shows.
        const int w = std::max(fm.horizontalAdvance(QStringLiteral("0000")),
                               cells.printTextWidth(c, block.top(), block.bottom(), fm));
        l.widths << w + 2 * l.pad;
        total += w + 2 * l.pad;
    }
    // For example, columns totalling 2000 on a 1500 wide area give 0.75; only the widths are
    // scaled when drawn, while the heights are not.
    l.scale = total > area.width() ? double(area.width()) / total : 1.0;
    l.heights.reserve(block.height());
    for (int r = block.top(); r <= block.bottom(); ++r)
        l.heights << std::max(l.rowH, cells.printLines(r, block.left(), block.right()) * l.lineH + 2 * l.pad);
    // The header takes its lines plus half a row as a gap; two lines with lineH 20 and rowH 30
    // give 55.
    if (!header.isEmpty()) l.headerH = (int(header.count(QLatin1Char('\n'))) + 1) * l.lineH + l.rowH / 2;
    l.footerH = l.rowH;
    int titlesH = 0;
    // Only the fixed rows that fall inside the block become titles, so a block starting below them
    // repeats none.
    for (int r = block.top(); r <= block.bottom() && r < cells.printFixedRows(); ++r) {
        l.titleRows << r;
        titlesH += l.height(r);
    }
    // The foot of the page is kept free for the page number.
    const int bottom = area.height() - l.footerH;
    // The first page starts below the header and the titles; later pages reset y to start below
    // the titles alone.
    int y = l.headerH + titlesH;
    const int first = block.top() + int(l.titleRows.size());
    l.pageStarts << first;  // one page at least, for the titles
    for (int r = first; r <= block.bottom(); ++r) {
        const int h = l.height(r);
        // The second test keeps at least one row on each page, so a row taller than a page gets a
        // page of its own rather than starting empty pages.
        if (y + h > bottom && r > l.pageStarts.last()) {
            l.pageStarts << r;
            y = titlesH;
        }
        y += h;
    }
    return l;
}

QRect PrintArea(QPrinter& printer) {
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    // Only the size of the printable rectangle is kept, and the drawing coordinates start at 0,0.
    return QRect(0, 0, page.width(), page.height());
}

}  // namespace

int PrintGridPageCount(const GridPrintCells& cells, QPrinter& printer, const QString& header, QRect block) {
    // Uses the same area, font and metrics as PrintGrid, so the page count agrees with what is
    // printed.
    const GridPrintLayout l = LayoutGridPrint(cells, PrintArea(printer), QFontMetrics(QFont(), &printer), header, block);
    return l.block.isEmpty() ? 0 : int(l.pageStarts.size());
}

bool PrintGrid(const GridPrintCells& cells, QPrinter& printer, const QString& header, QRect block,
               const GridPrintProgress& progress) {
    const QRect area = PrintArea(printer);
    const GridPrintLayout l = LayoutGridPrint(cells, area, QFontMetrics(QFont(), &printer), header, block);
    QPainter p;
    // Nothing is printed when the block is empty or the painter cannot start on the printer.
    if (l.block.isEmpty() || !p.begin(&printer)) return false;
    p.setFont(QFont());
    // Draws one row at y across the scaled column widths and returns its height so the caller can
    // move down.
    auto drawRow = [&](int r, int y) {
        const int h = l.height(r);
        int x = 0;
        for (int c = l.block.left(); c <= l.block.right(); ++c) {
            // The width is truncated after scaling, so the row can fall a few pixels short of the
            // area's width.
            const int w = int(l.widths[c - l.block.left()] * l.scale);
            const QRect cellRect(x, y, w, h);
            const QColor background = cells.printBackground(c, r);
            if (background.isValid()) p.fillRect(cellRect, background);
            const QColor font = cells.printFont(c, r);
            p.setPen(font.isValid() ? font : QColor(Qt::black));
            const Qt::Alignment a = cells.printAlignment(c, r);
            // The text is inset by the padding; an alignment of 0 falls back to left and
            // vertically centred.
            p.drawText(cellRect.adjusted(l.pad, l.pad, -l.pad, -l.pad), int(a ? a : (Qt::AlignLeft | Qt::AlignVCenter)),
                       cells.printText(c, r));
            // The grey ruling is drawn last, over the cell's edge.
            p.setPen(Qt::gray);
            p.drawRect(cellRect);
            x += w;
        }
        return h;
    };
    const int pages = int(l.pageStarts.size());
    for (int n = 0; n < pages; ++n) {
        // Every page but the first needs a new printer page before drawing.
        if (n > 0) printer.newPage();
        int y = 0;
        if (n == 0 && !header.isEmpty()) {
            p.setPen(Qt::black);
            p.drawText(QRect(0, 0, area.width(), l.headerH), Qt::AlignLeft | Qt::AlignTop, header);
            y = l.headerH;
        }
        // The title rows repeat on every page, under the header on the first page.
        for (int r : l.titleRows) y += drawRow(r, y);
        for (int r = l.pageStarts[n]; r <= l.pageEnd(n); ++r) y += drawRow(r, y);
        p.setPen(Qt::black);
        p.drawText(QRect(0, area.height() - l.footerH, area.width(), l.footerH), Qt::AlignRight | Qt::AlignBottom,
                   QStringLiteral("Page %1 of %2").arg(n + 1).arg(pages));
        // A false answer aborts the job and ends the painter, so the pages already drawn are not
        // kept.
        if (progress && !progress(n + 1, pages)) {
            printer.abort();
            p.end();
            return false;
        }
    }
    // The result of ending the painter tells whether the job finished.
    return p.end();
}

}  // namespace korvo
