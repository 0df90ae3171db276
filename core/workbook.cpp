/*
 * Imports the station table from the first worksheet of an .xls workbook through FreeXL. The steps
 * are: stat the path, open it, refuse a password-protected workbook, require at least one sheet,
 * select sheet 0, read its dimensions, then copy every non-empty cell into a cleared copy of the
 * table. The copy replaces the caller's table only after all cells were read, so any failure
 * leaves the table unchanged. FreeXL return codes become readable reasons through
 * DescribeFreeXlError.
 */
#include "core/workbook.h"

#include <freexl.h>
#include <sys/stat.h>

#include <charconv>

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

// Fifteen significant digits in general format drop binary noise: 0.1 gives "0.1", 2.5 gives
// "2.5", and 1e20 gives "1e+20". to_chars writes no terminator, so the text ends at res.ptr.
std::string WorkbookNumber(double v) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    return std::string(buf, res.ptr);
}

}  // namespace

WorkbookImportResult ImportStationWorkbook(const std::string& path, StationTable& table) {
    WorkbookImportResult res;
    struct stat st {};
    // A path that cannot be stat'ed returns with found false and no error text, and the table is
    // left untouched.
    if (::stat(path.c_str(), &st) != 0) return res;
    res.found = true;
    if (S_ISDIR(st.st_mode)) {
        res.error = "it is a folder";
        return res;
    }
    const void* h = nullptr;
    int rc = freexl_open(path.c_str(), &h);
    if (rc != FREEXL_OK) {
        // The handle is closed here because the Closer guard is only created after a successful
        // open.
        if (h) freexl_close(h);
        res.error = DescribeFreeXlError(rc);
        return res;
    }
    // From here on, every return closes the workbook through this guard's destructor.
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

    // Working on a copy is what keeps the caller's table intact when a cell read fails halfway.
    StationTable next = table;
    next.Clear();
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            // A single unreadable cell aborts the whole import.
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
                    // Date and time cells arrive as text; a null text pointer leaves the cell
                    // empty.
                    if (v.value.text_value) text = v.value.text_value;
                    break;
                default: break;
            }
            // Empty cells are neither written nor counted in leftOut, and the cleared copy already
            // holds nothing there.
            if (text.empty()) continue;
            // Cells keep their line breaks as "\n".
            for (size_t p = 0; (p = text.find('\r', p)) != std::string::npos;) {
                // CRLF becomes LF and a lone CR becomes LF: "a\r\nb" turns into "a\nb". After
                // either change the search restarts at p, which now holds '\n'.
                if (p + 1 < text.size() && text[p + 1] == '\n') text.erase(p, 1);
                else text[p] = '\n';
            }
            // Cells beyond the table's shape are dropped and counted rather than widening the
            // table.
            if (next.Contains(c, int(r))) next.SetCell(c, int(r), std::move(text));
            else ++res.leftOut;
        }
    }
    table = std::move(next);
    res.ok = true;
    return res;
}

}  // namespace korvo
