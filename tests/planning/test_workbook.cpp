// The fixture tests/fixtures/dxlist.xls was written once with Debian's
// python3-xlwt: a first worksheet "Stations" with a title row, four stations
// (texts, whole and decimal numbers, "São Paulo", a two-line cell), 0.1 + 0.2
// and 1234567.0 in row 6, one text in column M and one in row 461; and a
// second worksheet "Other" that the import must not read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../widgets/qapp_main.h"
#include "core/services.h"
#include "planning/stationdb.h"
#include "widgets/grid.h"

using namespace korvo;
namespace fs = std::filesystem;

namespace {

const std::string Fixture = std::string(KORVO_FIXTURES_DIR) + "/dxlist.xls";

class Workbook : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("korvo-workbook-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        SetMessageService(&messages);
    }
    void TearDown() override {
        SetMessageService(nullptr);
        fs::remove_all(dir);
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string p = (dir / name).string();
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    fs::path dir;
    RecordingMessageService messages;
};

std::string ReadFixture(size_t limit = std::string::npos) {
    std::ifstream in(Fixture, std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return s.substr(0, limit);
}

}  // namespace

TEST_F(Workbook, FirstWorksheetLandsInTheSameCells) {
    StationTable t;
    t.SetCell(5, 300, "replaced by the import");
    const WorkbookImportResult res = ImportStationWorkbook(Fixture, t);
    ASSERT_TRUE(res.ok) << res.error;
    EXPECT_EQ(res.leftOut, 2);  // column M and row 461 lie outside 12 x 450
    EXPECT_EQ(t.Cols(), 12);
    EXPECT_EQ(t.Rows(), 450);

    const struct {
        int col, row;
        const char* text;
    } cells[] = {
        {0, 0, "Location"}, {11, 0, "E/W"},   {0, 1, "Sydney"},     {2, 1, "10"},
        {3, 1, "QF56od"},   {8, 1, "151"},    {0, 2, "São Paulo"},  {2, 2, "-3"},
        {7, 2, "s"},        {11, 2, "w"},     {2, 3, "-3.5"},       {0, 4, "Adelaide\nSouth Australia"},
        {2, 4, "9.5"},      {2, 5, "0.3"},    {4, 5, "1234567"},    {5, 300, ""},
    };
    for (const auto& c : cells) EXPECT_EQ(t.Cell(c.col, c.row), c.text) << c.col << " " << c.row;
}

TEST_F(Workbook, UnreadableWorkbookLeavesTheGridAndSaysWhy) {
    GridView view;
    SetupStationGrid(view);
    view.gridModel()->setCell(0, 1, QStringLiteral("Sydney"));

    // Plain text, and a real workbook cut short.
    for (const std::string& bytes : {std::string("Location,Call Sign\r\nSydney,VK2ZQX\r\n"), ReadFixture(1500)}) {
        messages.log.clear();
        const std::string path = Write("DXList.xls", bytes);
        StationTable t;
        t.SetCell(0, 1, "kept");
        const WorkbookImportResult res = ImportStationWorkbook(path, t);
        EXPECT_FALSE(res.ok);
        EXPECT_NE(res.error, "");
        EXPECT_EQ(t.Cell(0, 1), "kept");

        EXPECT_FALSE(ImportStationGrid(QString::fromStdString(path), view));
        ASSERT_EQ(messages.log.size(), 1u);
        EXPECT_EQ(messages.log[0].kind, 'E');
        EXPECT_EQ(messages.log[0].text, "DXList.xls could not be imported: " + res.error + ".");
        EXPECT_EQ(view.gridModel()->cell(0, 1), QStringLiteral("Sydney"));
    }

    // A missing workbook does nothing and says nothing.
    messages.log.clear();
    EXPECT_FALSE(ImportStationGrid(QString::fromStdString((dir / "ZELPHAR.xls").string()), view));
    EXPECT_TRUE(messages.log.empty());
}

TEST_F(Workbook, GridImportReportsCellsLeftOut) {
    GridView view;
    SetupStationGrid(view);
    ASSERT_TRUE(ImportStationGrid(QString::fromStdString(Fixture), view));
    EXPECT_EQ(view.gridModel()->cell(0, 2), QStringLiteral("São Paulo"));
    EXPECT_EQ(view.gridModel()->rowCount(), 450);
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].kind, 'W');
    EXPECT_EQ(messages.log[0].text, "dxlist.xls: 2 cells outside the table's 12 columns and 450 rows were left out.");
}
