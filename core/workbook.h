// Reading the station table from the first worksheet of an .xls workbook.
#pragma once

#include <string>

#include "core/stationfile.h"

namespace korvo {

struct WorkbookImportResult {
    bool found = false;   // the file exists
    bool ok = false;      // the table was replaced
    std::string error;    // why the workbook could not be read
    int leftOut = 0;      // non-empty worksheet cells outside the table
};

// Replaces the table's cells with the used range of the workbook's first
// worksheet: worksheet row 1 is title row 0, column A is column 0. Numbers
// become the text a spreadsheet shows. The table keeps its shape; on any
// failure it is left unchanged.
WorkbookImportResult ImportStationWorkbook(const std::string& path, StationTable& table);

}  // namespace korvo
