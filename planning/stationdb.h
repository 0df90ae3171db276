// The DX station data base in the windows: workbook import, and the load,
// save and import commands of the station grids (the data base window's PG1
// and the main window's PG2), which tell the operator through Messages().
#pragma once

#include <QString>
#include <string>

#include "core/stationfile.h"
#include "core/workbook.h"

namespace korvo {

class GridModel;
class GridView;


// Between the plain table and a grid (texts, fixed counts, merges, widths).
void ShowStationTable(const StationTable& table, GridView& view);
StationTable StationTableFromGrid(const GridView& view);
void SetupStationGrid(GridView& view);  // 12 x 450, one title row and column

// The grid commands. Each returns true when the grid or the file changed and
// reports problems (damaged lines, unreadable or unwritable files) in a message.
bool LoadStationGrid(const QString& path, GridView& view);    // missing file: false, no message
bool SaveStationGrid(const QString& path, const GridView& view);
bool ImportStationGrid(const QString& path, GridView& view);  // missing file: false, no message

// SelectDxFromRow / SelectHomeFromRow for the grid's current row; false
// (nothing changed) without a current cell.
bool SelectDxFromGrid(const GridView& view);
bool SelectHomeFromGrid(const GridView& view);

// Message texts.
std::string SkippedLinesMessage(const std::string& fileName, int count);

}  // namespace korvo
