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

// Path of the unmodified fixture, built from KORVO_FIXTURES_DIR, which the build must define; the
// tests that read the real workbook all go through it.
const std::string Fixture = std::string(KORVO_FIXTURES_DIR) + "/dxlist.xls";

// Each test gets its own temporary folder, a recording message service whose log the tests
// inspect, and a station reader set to the built korvo-cli with a time limit of 20000.
class Workbook : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the folder name keeps test processes that run side by side from
        // sharing files.
        dir = fs::temp_directory_path() / ("korvo-workbook-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // Installed before any import so every message lands in messages.log; TearDown removes it
        // before `messages` is destroyed.
        SetMessageService(&messages);
        // ImportStationGrid reads workbooks through the program named here, as
        // ReaderCrashOrHangIsAMessage shows by swapping in shell scripts with a limit of 500.
        StationReader() = {QStringLiteral(KORVO_BINARY_DIR "/tools/cli/korvo-cli"), 20000};
    }
    void TearDown() override {
        // Reset so that a script installed by one test cannot be used by the next.
        StationReader() = {};
        SetMessageService(nullptr);
        fs::remove_all(dir);
    }
    // Writes the bytes in binary mode, so CR/LF pairs and a cut-off workbook reach the file
    // unchanged, and returns the full path; an existing file of that name is overwritten.
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string p = (dir / name).string();
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    fs::path dir;
    RecordingMessageService messages;
};

// Returns the fixture's first `limit` bytes, or the whole file by default, since substr with npos
// keeps the rest; ReadFixture(1500) gives a real workbook cut short.
std::string ReadFixture(size_t limit = std::string::npos) {
    std::ifstream in(Fixture, std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return s.substr(0, limit);
}

}  // namespace

TEST_F(Workbook, FirstWorksheetLandsInTheSameCells) {
    StationTable t;
    // (5,300) lies inside 12 x 450 but is empty in the fixture, so expecting "" afterwards shows
    // the import replaces the whole table rather than merging into it.
    t.SetCell(5, 300, "replaced by the import");
    const WorkbookImportResult res = ImportStationWorkbook(Fixture, t);
    ASSERT_TRUE(res.ok) << res.error;
    EXPECT_EQ(res.leftOut, 2);  // column M and row 461 lie outside 12 x 450
    EXPECT_EQ(t.Cols(), 12);
    EXPECT_EQ(t.Rows(), 450);

    // Cells are (column, row) from zero: whole numbers keep no ".0", 0.1 + 0.2 reads "0.3",
    // 1234567.0 reads "1234567", and the two-line cell keeps its newline.
    const struct {
        int col, row;
        const char* text;
    } cells[] = {
        {0, 0, "Location"}, {11, 0, "E/W"},   {0, 1, "Sydney"},     {2, 1, "10"},
        {3, 1, "QF56od"},   {8, 1, "151"},    {0, 2, "São Paulo"},  {2, 2, "-3"},
        {7, 2, "s"},        {11, 2, "w"},     {2, 3, "-3.5"},       {0, 4, "Adelaide\nSouth Australia"},
        {2, 4, "9.5"},      {2, 5, "0.3"},    {4, 5, "1234567"},    {5, 300, ""},
    };
    // Streaming column and row names the failing cell.
    for (const auto& c : cells) EXPECT_EQ(t.Cell(c.col, c.row), c.text) << c.col << " " << c.row;
}

TEST_F(Workbook, UnreadableWorkbookLeavesTheGridAndSaysWhy) {
    GridView view;
    SetupStationGrid(view);
    // "Sydney" in the grid lets each pass check that a failed import left the grid as it was.
    view.gridModel()->setCell(0, 1, QStringLiteral("Sydney"));

    // Plain text, and a real workbook cut short.
    for (const std::string& bytes : {std::string("Location,Call Sign\r\nSydney,VK2ZQX\r\n"), ReadFixture(1500)}) {
        // Cleared each pass so the one-message check counts only this pass.
        messages.log.clear();
        const std::string path = Write("DXList.xls", bytes);
        StationTable t;
        // "kept" must survive the failed import, so a failure never touches the table.
        t.SetCell(0, 1, "kept");
        const WorkbookImportResult res = ImportStationWorkbook(path, t);
        EXPECT_FALSE(res.ok);
        EXPECT_NE(res.error, "");
        EXPECT_EQ(t.Cell(0, 1), "kept");

        EXPECT_FALSE(ImportStationGrid(QString::fromStdString(path), view));
        ASSERT_EQ(messages.log.size(), 1u);
        EXPECT_EQ(messages.log[0].kind, 'E');
        // The grid's message carries the table import's error text verbatim, so both paths give
        // the same reason.
        EXPECT_EQ(messages.log[0].text,
                  "DXList.xls could not be imported: " + res.error + ".\rThe data base table is unchanged.");
        EXPECT_EQ(view.gridModel()->cell(0, 1), QStringLiteral("Sydney"));
    }

    // A missing workbook is reported by name.
    messages.log.clear();
    // rfind(prefix, 0) == 0 is a starts-with test; the folder text after the prefix is not
    // checked.
    EXPECT_FALSE(ImportStationGrid(QString::fromStdString((dir / "ZELPHAR.xls").string()), view));
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].text.rfind("ZELPHAR.xls was not found in ", 0), 0u) << messages.log[0].text;
}

// Workbooks a fuzzer made from dxlist.xls: one crashes the workbook library,
// one reads as a 461 x 13 sheet with every cell empty. Neither may take the
// program down or replace the operator's table; each is named in a message.
TEST_F(Workbook, DamagedWorkbooksNeverReplaceTheGrid) {
    const struct {
        const char* file;
        const char* why;
    } cases[] = {
        {"dxlist-crashes-reader.xls", "crashed the workbook library"},
        {"dxlist-empty-sheet.xls", "holds no station"},
    };
    for (const auto& c : cases) {
        GridView view;
        SetupStationGrid(view);
        view.gridModel()->setCell(0, 1, QStringLiteral("Sydney"));
        // A second, unsaved cell must survive too, not just the first.
        view.gridModel()->setCell(0, 2, QStringLiteral("unsaved edit"));
        messages.log.clear();
        // The damaged file is copied under the name ZELPHAR.xls, so the message must name the file
        // it was given.
        const std::string path = Write("ZELPHAR.xls", [&] {
            std::ifstream in(std::string(KORVO_FIXTURES_DIR) + "/" + c.file, std::ios::binary);
            return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        }());
        EXPECT_FALSE(ImportStationGrid(QString::fromStdString(path), view)) << c.file;
        ASSERT_EQ(messages.log.size(), 1u) << c.file;
        EXPECT_EQ(messages.log[0].kind, 'E');
        EXPECT_EQ(messages.log[0].text.rfind("ZELPHAR.xls could not be imported: ", 0), 0u) << messages.log[0].text;
        EXPECT_NE(messages.log[0].text.find(c.why), std::string::npos) << messages.log[0].text;
        EXPECT_EQ(view.gridModel()->cell(0, 1), QStringLiteral("Sydney"));
        EXPECT_EQ(view.gridModel()->cell(0, 2), QStringLiteral("unsaved edit"));
    }
}

// A reader that crashes itself or never ends is stopped and reported.
TEST_F(Workbook, ReaderCrashOrHangIsAMessage) {
    // Each script stands in for the reader: one kills itself with SEGV, one sleeps far past the
    // 500 limit, and one exits 0 having written nothing, which reads as no station.
    const struct {
        const char* script;
        const char* why;
    } cases[] = {
        {"#!/bin/sh\nkill -SEGV $$\n", "crashed the workbook library"},
        {"#!/bin/sh\nexec sleep 30\n", "took longer than"},
        {"#!/bin/sh\nexit 0\n", "holds no station"},
    };
    for (const auto& c : cases) {
        const std::string reader = Write("reader.sh", c.script);
        // owner_all makes the script executable, so it can be run as the reader.
        fs::permissions(reader, fs::perms::owner_all);
        StationReader() = {QString::fromStdString(reader), 500};
        GridView view;
        SetupStationGrid(view);
        view.gridModel()->setCell(0, 1, QStringLiteral("Sydney"));
        messages.log.clear();
        // The real fixture is used, so any failure comes from the reader alone.
        EXPECT_FALSE(ImportStationGrid(QString::fromStdString(Fixture), view));
        ASSERT_EQ(messages.log.size(), 1u) << c.script;
        EXPECT_NE(messages.log[0].text.find(c.why), std::string::npos) << messages.log[0].text;
        EXPECT_EQ(view.gridModel()->cell(0, 1), QStringLiteral("Sydney"));
    }
}

// A good import that drops cells still succeeds, and reports one warning ('W') counting the two
// cells beyond 12 columns and 450 rows.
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
