#include "planning/stationdb.h"

#include <freexl.h>
#include <sys/stat.h>

#include <QFileInfo>
#include <QHeaderView>
#include <charconv>

#include "core/services.h"
#include "widgets/grid.h"

namespace korvo {

namespace {

std::string DescribeFreeXlError(int rc) {
    switch (rc) {
        case FREEXL_FILE_NOT_FOUND: return "the file cannot be opened";
        case FREEXL_INSUFFICIENT_MEMORY: return "there is not enough memory";
        case FREEXL_INVALID_CFBF_HEADER: return "it is not an Excel 97-2003 (.xls) workbook";
        case FREEXL_BIFF_WORKBOOK_NOT_FOUND: return "it holds no workbook";
        case FREEXL_BIFF_ILLEGAL_SHEET_INDEX: return "it holds no worksheet";
        case FREEXL_INVALID_CHARACTER:
        case FREEXL_UNSUPPORTED_CHARSET: return "its text is in a character set that cannot be read";
        default: return "the workbook is damaged (FreeXL error " + std::to_string(rc) + ")";
    }
}

std::string WorkbookNumber(double v) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    return std::string(buf, res.ptr);
}

std::string FileNameOf(const QString& path) { return QFileInfo(path).fileName().toStdString(); }

}  // namespace

WorkbookImportResult ImportStationWorkbook(const std::string& path, StationTable& table) {
    WorkbookImportResult res;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return res;
    res.found = true;
    if (S_ISDIR(st.st_mode)) {
        res.error = "it is a folder";
        return res;
    }
    const void* h = nullptr;
    int rc = freexl_open(path.c_str(), &h);
    if (rc != FREEXL_OK) {
        if (h) freexl_close(h);
        res.error = DescribeFreeXlError(rc);
        return res;
    }
    struct Closer {
        const void* h;
        ~Closer() { freexl_close(h); }
    } closer{h};

    unsigned int info = 0;
    if (freexl_get_info(h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
        res.error = "the workbook is protected by a password";
        return res;
    }
    if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK || info == 0) {
        res.error = "it holds no worksheet";
        return res;
    }
    if ((rc = freexl_select_active_worksheet(h, 0)) != FREEXL_OK) {
        res.error = DescribeFreeXlError(rc);
        return res;
    }
    unsigned int rows = 0;
    unsigned short cols = 0;
    if ((rc = freexl_worksheet_dimensions(h, &rows, &cols)) != FREEXL_OK) {
        res.error = DescribeFreeXlError(rc);
        return res;
    }

    StationTable next = table;
    next.Clear();
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            if ((rc = freexl_get_cell_value(h, r, c, &v)) != FREEXL_OK) {
                res.error = DescribeFreeXlError(rc);
                return res;
            }
            std::string text;
            switch (v.type) {
                case FREEXL_CELL_INT: text = std::to_string(v.value.int_value); break;
                case FREEXL_CELL_DOUBLE: text = WorkbookNumber(v.value.double_value); break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    if (v.value.text_value) text = v.value.text_value;
                    break;
                default: break;
            }
            if (text.empty()) continue;
            // Cells keep their line breaks as "\n".
            for (size_t p = 0; (p = text.find('\r', p)) != std::string::npos;) {
                if (p + 1 < text.size() && text[p + 1] == '\n') text.erase(p, 1);
                else text[p] = '\n';
            }
            if (next.Contains(c, int(r))) next.SetCell(c, int(r), std::move(text));
            else ++res.leftOut;
        }
    }
    table = std::move(next);
    res.ok = true;
    return res;
}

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
