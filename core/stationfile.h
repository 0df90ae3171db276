// The DX station data base as plain text cells, its "ZELPHAR.ini" file and a
// CSV export. No windows here, so that command-line tools can use it too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/state.h"

namespace korvo {

inline constexpr int StationColumns = 12;
inline constexpr int StationRows = 450;  // row 0 is the title row

// Column numbers of the station table.
enum StationColumn : int {
    ColLocation = 0,
    ColCallSign = 1,
    ColUtcZone = 2,
    ColGridSquare = 3,
    ColLatDeg = 4,
    ColLatMin = 5,
    ColLatSec = 6,
    ColLatHemisphere = 7,
    ColLonDeg = 8,
    ColLonMin = 9,
    ColLonSec = 10,
    ColLonHemisphere = 11,
};

// A rectangle of texts addressed by (column, row), fixed title row and column
// included. Line breaks inside a cell are held as "\n".
class StationTable {
public:
    struct Union {  // a block of merged cells
        int col = 0, row = 0, lastCol = 0, lastRow = 0;
        bool operator==(const Union&) const = default;
    };

    explicit StationTable(int cols = StationColumns, int rows = StationRows);

    int Cols() const { return cols_; }
    int Rows() const { return rows_; }
    // Keeps the cells that still fit.
    void Resize(int cols, int rows);
    void SetRowCount(int rows) { Resize(cols_, rows); }

    // Outside the table: an empty text, and writes are dropped.
    const std::string& Cell(int col, int row) const;
    void SetCell(int col, int row, std::string text);
    bool Contains(int col, int row) const { return col >= 0 && row >= 0 && col < cols_ && row < rows_; }
    bool RowEmpty(int row) const;
    // Empties every cell and drops merges and widths; the shape stays.
    void Clear();

    // Cells a file holds beyond the table's columns and rows: not shown, but
    // written back by the next save so that nothing is lost.
    struct OutsideCell {
        int col = 0, row = 0;
        std::string text;
        bool operator==(const OutsideCell&) const = default;
    };

    int fixedCols = 1, fixedRows = 1;
    std::vector<Union> unions;
    std::vector<OutsideCell> outside;
    std::vector<int> colWidths;  // pixels per column; 0 or missing = default width

    bool operator==(const StationTable&) const = default;

private:
    int cols_, rows_;
    std::vector<std::string> cells_;  // row-major
};

struct StationLoadResult {
    bool found = false;       // the file existed and could be read
    std::string error;        // why an existing file could not be read
    int skippedLines = 0;     // damaged lines left out
    int formatVersion = 0;    // from "About"
    int ignoredCells = 0;     // cell lines of a format that stores no cells
    int outsideCells = 0;     // well-formed cells beyond the table (kept in `outside`)
    // What was ignored or set aside and why, one sentence each.
    std::vector<std::string> messages;
};

// Replaces the table's cells with the file's (the table keeps its shape; cells
// outside it count as damaged lines). A missing file leaves the table as it is.
StationLoadResult LoadStationTable(const std::string& path, StationTable& table);
// Same, from the file's bytes.
StationLoadResult ParseStationTable(const std::string& bytes, StationTable& table);

// Writes the whole table through a temporary file in the same folder that is
// then renamed over the old one. false with a reason in *error on failure; the
// old file is then untouched.
bool SaveStationTable(const std::string& path, const StationTable& table, std::string* error = nullptr);
std::string StationTableText(const StationTable& table);

// Format version of an "About" text ("v3.4.3" gives 34300); 0 when unreadable.
int GridFormatVersion(const std::string& about);

// One RFC 4180 line (CR LF) per row that has any text, all columns. With
// keepRowNumbers every row up to the last one with text is written, empty
// ones as empty lines, so that line n is row n; ParseStationCsv reads that back.
std::string StationTableCsv(const StationTable& table, bool keepRowNumbers = false);
// Fills the table from such text; fields beyond the table are counted in
// *leftOut. false (table untouched) when the text is not well-formed CSV.
bool ParseStationCsv(const std::string& csv, StationTable& table, int* leftOut = nullptr);

// Station rows that hold any text (the title rows not counted).
int StationCount(const StationTable& table);

// Cell number reading of the selections: leading blanks skipped, then the
// longest number at the start; 0 when there is none.
int32_t CellWhole(const std::string& text);  // unsigned: a sign is ignored
// A number too large for a real ("1e99999") reads as an infinity of its sign,
// so that a range check refuses it; one too small to hold reads as 0.
ext CellDecimal(const std::string& text);

// Takes a station row into DxStation (and the hand-over cells) or HomeStation
// (with HomeLatitude/HomeLongitude). Rows outside the table read as empty.
// A row with an impossible UTC zone or position is reported with a warning and
// not used (false); nothing changes then.
bool SelectDxFromRow(const StationTable& table, int row);
bool SelectHomeFromRow(const StationTable& table, int row);

// The DX station's UTC zone is known, so DX local times can be shown.
extern bool DxZoneKnown;

}  // namespace korvo
