// korvo-cli stations FILE: the station data base ("ZELPHAR.ini" or an .xls
// workbook) as CSV, one line per non-empty row, the title row first.
#include <cstdio>
#include <filesystem>

#include "core/stationfile.h"
#include "core/workbook.h"
#include "tools/cli/cli.h"

namespace korvo::cli {
namespace {

bool IsWorkbook(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".xls";
}

int RunStations(Args& a) {
    const std::string path = a.Next("station file");
    a.ExpectEnd();
    if (!std::filesystem::exists(path)) throw UsageError("station file not found: " + path);
    StationTable table;
    if (IsWorkbook(path)) {
        const WorkbookImportResult r = ImportStationWorkbook(path, table);
        if (!r.ok) {
            std::fprintf(stderr, "korvo-cli stations: %s could not be read: %s\n", path.c_str(), r.error.c_str());
            return 1;
        }
        if (r.leftOut > 0)
            std::fprintf(stderr, "korvo-cli stations: %d cells outside the 12 x 450 table were left out\n", r.leftOut);
    } else {
        const StationLoadResult r = LoadStationTable(path, table);
        if (!r.found) {
            std::fprintf(stderr, "korvo-cli stations: %s could not be read: %s\n", path.c_str(), r.error.c_str());
            return 1;
        }
        if (r.skippedLines > 0)
            std::fprintf(stderr, "korvo-cli stations: %d damaged lines were skipped\n", r.skippedLines);
    }
    std::fputs(StationTableCsv(table).c_str(), stdout);
    return 0;
}

const Register reg({"stations", "stations FILE   (ZELPHAR.ini or an .xls workbook)", RunStations});

}  // namespace
}  // namespace korvo::cli
