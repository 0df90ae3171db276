#include "planning/stationdb.h"

#include <QFileInfo>
#include <QHeaderView>

#include "core/services.h"
#include "widgets/grid.h"

namespace korvo {

namespace {

std::string FileNameOf(const QString& path) { return QFileInfo(path).fileName().toStdString(); }

}  // namespace

// ---------------------------------------------------------------- grid <-> table

void SetupStationGrid(GridView& view) {
    GridModel& m = *view.gridModel();
    m.setSize(StationColumns, StationRows);
    m.setFixed(1, 1);
    m.setSpreadsheetHeadings(true);
    m.setEditable(true);
}

void ShowStationTable(const StationTable& t, GridView& view) {
    GridModel& m = *view.gridModel();
    {
        GridModel::BulkUpdate bulk(m);
        m.clear();
        m.setSize(t.Cols(), t.Rows());
        for (int r = 0; r < t.Rows(); ++r)
            for (int c = 0; c < t.Cols(); ++c)
                if (!t.Cell(c, r).empty()) m.setCell(c, r, QString::fromStdString(t.Cell(c, r)));
    }
    m.setFixed(t.fixedCols, t.fixedRows);
    QList<QRect> spans;
    for (const auto& u : t.unions) spans << QRect(QPoint(u.col, u.row), QPoint(u.lastCol, u.lastRow));
    m.setSpans(spans);
    const int defaultWidth = view.horizontalHeader()->defaultSectionSize();
    for (int c = 0; c < t.Cols(); ++c)
        view.setColumnWidth(c, c < int(t.colWidths.size()) && t.colWidths[c] > 0 ? t.colWidths[c] : defaultWidth);
}

StationTable StationTableFromGrid(const GridView& view) {
    const GridModel& m = *view.gridModel();
    StationTable t(m.colCount(), m.rowCount());
    for (int r = 0; r < m.rowCount(); ++r)
        for (int c = 0; c < m.colCount(); ++c) {
            const QString s = m.cell(c, r);
            if (!s.isEmpty()) t.SetCell(c, r, s.toStdString());
        }
    t.fixedCols = m.fixedCols();
    t.fixedRows = m.fixedRows();
    for (const QRect& s : m.spans()) t.unions.push_back({s.left(), s.top(), s.right(), s.bottom()});
    // Only widths the operator changed are worth keeping.
    const int defaultWidth = view.horizontalHeader()->defaultSectionSize();
    for (int c = 0; c < m.colCount(); ++c)
        if (view.columnWidth(c) != defaultWidth && view.columnWidth(c) > 0) {
            t.colWidths.resize(m.colCount(), 0);
            t.colWidths[c] = view.columnWidth(c);
        }
    return t;
}

// ---------------------------------------------------------------- selections

namespace {

// The one row the selections read, as a table of its own.
StationTable RowOf(const GridView& view, int row) {
    const GridModel& m = *view.gridModel();
    StationTable t(m.colCount(), row + 1);
    for (int c = 0; c < m.colCount(); ++c) t.SetCell(c, row, m.cell(c, row).toStdString());
    return t;
}

}  // namespace

bool SelectDxFromGrid(const GridView& view) {
    const int row = view.currentRow();
    if (row < 0) return false;
    SelectDxFromRow(RowOf(view, row), row);
    return true;
}

bool SelectHomeFromGrid(const GridView& view) {
    const int row = view.currentRow();
    if (row < 0) return false;
    SelectHomeFromRow(RowOf(view, row), row);
    return true;
}

// ---------------------------------------------------------------- commands

std::string SkippedLinesMessage(const std::string& fileName, int count) {
    return fileName + ": " + std::to_string(count) +
           (count == 1 ? " damaged line was skipped." : " damaged lines were skipped.");
}

bool LoadStationGrid(const QString& path, GridView& view) {
    StationTable t = StationTableFromGrid(view);
    const StationLoadResult res = LoadStationTable(path.toStdString(), t);
    const std::string name = FileNameOf(path);
    if (!res.found) return false;
    if (!res.error.empty()) {
        Messages().Error(name + " could not be read: " + res.error + ".");
        return false;
    }
    ShowStationTable(t, view);
    if (res.skippedLines > 0) Messages().Warning(SkippedLinesMessage(name, res.skippedLines));
    return true;
}

bool SaveStationGrid(const QString& path, const GridView& view) {
    std::string error;
    if (SaveStationTable(path.toStdString(), StationTableFromGrid(view), &error)) return true;
    Messages().Error(FileNameOf(path) + " could not be saved: " + error + ".\rThe file on disk is unchanged.");
    return false;
}

bool ImportStationGrid(const QString& path, GridView& view) {
    StationTable t = StationTableFromGrid(view);
    const WorkbookImportResult res = ImportStationWorkbook(path.toStdString(), t);
    const std::string name = FileNameOf(path);
    if (!res.found) return false;
    if (!res.ok) {
        Messages().Error(name + " could not be imported: " + res.error + ".");
        return false;
    }
    ShowStationTable(t, view);
    if (res.leftOut > 0)
        Messages().Warning(name + ": " + std::to_string(res.leftOut) + " cells outside the table's " +
                           std::to_string(t.Cols()) + " columns and " + std::to_string(t.Rows()) +
                           " rows were left out.");
    return true;
}

}  // namespace korvo
