/*
 * Exercises the station table's file format. Saving writes INI-style text with CR LF lines that
 * loads back into an equal table. Hand-written and older files are read by section, kind and
 * format version. Damaged lines are skipped and counted, and a failed load or save leaves the
 * table or the old file as it was. TempDir gives each test its own folder under the system temp
 * directory, and SampleTable builds a table mixing headers, non-ASCII text, line breaks, '='
 * inside values, blanks, a far corner cell, column widths and a union. The last test loads the
 * shipped data file and checks each station's grid square against its coordinates.
 */
#include "core/stationfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace korvo;
namespace fs = std::filesystem;

namespace {

// Owns a fresh folder for one test and deletes it, with everything inside, when it goes out of
// scope, so tests never see each other's files.
class TempDir {
public:
    TempDir() {
        // The process id plus a per-process counter keeps names apart between parallel test runs
        // and between several TempDir objects in one run; for example, the third folder made by
        // process 4242 is korvo-stationfile-4242-2.
        path_ = fs::temp_directory_path() / ("korvo-stationfile-" + std::to_string(::getpid()) + "-" +
                                             std::to_string(counter_++));
        // Removes any leftover from an earlier run that had the same process id, so the folder
        // starts empty.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    // Lists the file names directly inside the folder, used to prove that a save leaves no
    // intermediate file beside its target.
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(path_)) out.push_back(e.path().filename().string());
        return out;
    }

private:
    fs::path path_;
    // Shared by all TempDir objects of the process and only ever increased.
    static inline int counter_ = 0;
};

// Reads in binary mode so CR LF pairs and any other bytes reach the checks unchanged.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Binary mode writes NUL bytes and line feeds exactly as given.
void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Row 0 holds the twelve column titles and row 1 a full station; later cells hold text the format
// must keep intact: non-ASCII letters, embedded and trailing line breaks, '=' inside a value,
// surrounding blanks, and a leading ';' or '[' that a line reader could take for a comment or a
// section.
StationTable SampleTable() {
    StationTable t;
    const char* titles[] = {"Location", "Call Sign", "UTC Zone", "Grid Square", "Lat Deg", "Lat Min",
                            "Lat Sec",  "N/S",       "Lon Deg",  "Lon Min",     "Lon Sec", "E/W"};
    for (int c = 0; c < 12; ++c) t.SetCell(c, 0, titles[c]);
    const std::vector<std::string> sydney = {"Sydney", "VK2ZQX", "10", "QF56od", "33", "52",
                                             "4",      "S",      "151", "12",    "26", "E"};
    for (int c = 0; c < 12; ++c) t.SetCell(c, 1, sydney[c]);
    t.SetCell(0, 2, "São Paulo");
    t.SetCell(1, 2, "東京");
    t.SetCell(0, 3, "Adelaide\nSouth Australia\n");  // line breaks, one at the end
    t.SetCell(2, 3, "-3.5");
    t.SetCell(5, 7, "a=b=c");                         // "=" inside a value
    t.SetCell(6, 7, "  leading and trailing  ");
    t.SetCell(7, 7, ";[not a section]");
    // Fills the last cell of the 12 by 450 grid, the counts the saved header must carry.
    t.SetCell(11, 449, "last cell");
    t.colWidths = {120, 0, 0, 70};
    // These four numbers come back in the file as the line '4 10=6 11' under [Unions].
    t.unions.push_back({4, 10, 6, 11});
    return t;
}

}  // namespace

TEST(StationFile, SaveThenLoadGivesTheSameTable) {
    TempDir dir;
    const std::string path = dir.File("ZELPHAR.ini");
    const StationTable saved = SampleTable();
    std::string error;
    ASSERT_TRUE(SaveStationTable(path, saved, &error)) << error;
    // The save must not leave its intermediate file beside the target.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"ZELPHAR.ini"}) << "no temporary file may be left";

    StationTable loaded;
    // The load must replace the whole table, so this cell, which the file does not fill, has to
    // end up empty for the equality below to hold.
    loaded.SetCell(3, 3, "stale text the load must clear");
    const StationLoadResult res = LoadStationTable(path, loaded);
    EXPECT_TRUE(res.found);
    EXPECT_EQ(res.error, "");
    EXPECT_EQ(res.skippedLines, 0);
    // The About value v3.4.3 maps to 34300.
    EXPECT_EQ(res.formatVersion, 34300);
    EXPECT_EQ(loaded, saved);

    // The stored form: CR LF lines, "Grid" first, a blank line after each section,
    // text cells of kind 100 in UTF-8, line breaks as the grid's tag.
    const std::string bytes = ReadAll(path);
    // rfind from position 0 can only match at the start, so this checks that the file begins with
    // exactly this header.
    EXPECT_EQ(bytes.rfind("[Grid]\r\nAbout=v3.4.3\r\nAbsoluteColCount=12\r\nAbsoluteRowCount=450\r\n", 0), 0u);
    EXPECT_NE(bytes.find("\r\n[Value]\r\n0 0=100Location\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("0 2=100S\xC3\xA3o Paulo\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("0 3=100AdelaideProfGridTagSouth AustraliaProfGridTag\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("5 7=100a=b=c\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("[Unions]\r\n4 10=6 11\r\n\r\n"), std::string::npos);
    // The file ends on the blank line that follows its last section.
    EXPECT_EQ(bytes.substr(bytes.size() - 4), "\r\n\r\n");
    // Every line feed must be preceded by a carriage return.
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n') {
            ASSERT_EQ(bytes[i - 1], '\r') << "bare line feed at " << i;
        }

    // Every kind of line break inside a cell comes back exactly as it was,
    // wherever it stands in the cell.
    for (const std::string text : {"one\r\ntwo\rthree\nfour", "\rlead", "trail\r", "trail\r\n", "\n\r\r\n"}) {
        // The samples put CR, LF or CR LF at the start, middle or end of a cell, so a reader that
        // folded one kind of break into another would fail here.
        StationTable breaks;
        breaks.SetCell(0, 1, text);
        ASSERT_TRUE(SaveStationTable(path, breaks));
        StationTable back;
        LoadStationTable(path, back);
        EXPECT_EQ(back.Cell(0, 1), text);
    }
}

// Any text an operator can type comes back as it was, the grid's own
// line-break tag and the escape that keeps it apart included.
TEST(StationFile, EveryCellTextRoundTrips) {
    TempDir dir;
    const std::string path = dir.File("ZELPHAR.ini");
    const std::string esc = "\x1B";
    // These texts contain the tag, pieces of it, or escape bytes, which a plain tag-for-line-break
    // substitution would turn into line breaks or lose.
    const std::string texts[] = {
        "ProfGridTag",
        "ProfGridTagProfGridTag",
        "ProfGridTag\nProfGridTag",
        "a\nProfGridTag\nb",
        "ProfProfGridTagGridTag",
        "ProfGridTa",
        "rofGridTag",
        esc,
        esc + esc + "P",
        esc + "ProfGridTag",
        "ProfGrid" + esc + "Tag",
        "trail" + esc,
        "\n",
        "x\r\nProfGridTag\ry",
    };
    StationTable saved;
    int row = 1;
    for (const std::string& text : texts) saved.SetCell(0, row++, text);
    // Column 12 lies past the last column, so this entry travels in outside and must be written
    // and read back as well.
    saved.outside.push_back({12, 3, "ProfGridTag beyond the table"});
    ASSERT_TRUE(SaveStationTable(path, saved));
    StationTable loaded;
    const StationLoadResult res = LoadStationTable(path, loaded);
    EXPECT_EQ(res.skippedLines, 0);
    row = 1;
    for (const std::string& text : texts) EXPECT_EQ(loaded.Cell(0, row++), text) << row - 1;
    EXPECT_EQ(loaded.outside, saved.outside);
    // A line break is still written as the tag, as other readers of the format expect.
    StationTable breaks;
    breaks.SetCell(0, 1, "a\nb");
    ASSERT_TRUE(SaveStationTable(path, breaks));
    EXPECT_NE(ReadAll(path).find("0 1=100aProfGridTagb\r\n"), std::string::npos);
}

// Files written before the escapes (and by other grids) hold no marker: there
// the tag is a line break and every other byte is text, as it always was.
TEST(StationFile, FilesWithoutEscapesReadAsBefore) {
    StationTable t;
    // The escape bytes here stay plain text because the file holds no escape marker.
    const StationLoadResult res = ParseStationTable(
        "[Grid]\r\nAbout=v3.4.3\r\n[Value]\r\n0 1=100AProfGridTagB\r\n0 2=100x\x1By\x1B\x1Bz\r\n", t);
    EXPECT_EQ(res.skippedLines, 0);
    EXPECT_EQ(t.Cell(0, 1), "A\nB");
    EXPECT_EQ(t.Cell(0, 2), "x\x1By\x1B\x1Bz");
}

TEST(StationFile, HandWrittenFileWithForeignSectionsAndKinds) {
    // As another grid or an editor may leave it: LF endings, comments, unknown
    // sections and keys, formulas, numbers of several kinds.
    const std::string file =
        "; station list\n"
        "[Grid]\n"
        "About=v3.4.3\n"
        "AbsoluteColCount=12\n"
        "AbsoluteRowCount=450\n"
        "Font.Name=Arial\n"
        "SomethingNew=1\n"
        "\n"
        "[Cell.Color]\n"
        "1 1=255\n"
        "whatever lines an unknown section holds\n"
        "[Formula]\n"
        "9 9==A1+B2\n"
        "[Value]\n"
        "3 2=100JO65ha\n"
        "0 2=008Copenhagen\n"
        "2 2=0031\n"
        "2 3=005-3.5\n"
        "2 4=00500005.50\n"
        "4 4=0020033\n"
        "7 4=00BTrue\n"
        "8 4=000\n"
        "10 449=100x\n";
    // The load must overwrite this value with the empty text of kind 000.
    StationTable t;
    t.SetCell(8, 4, "cleared by the empty kind");
    const StationLoadResult res = ParseStationTable(file, t);
    EXPECT_EQ(res.skippedLines, 0);
    EXPECT_EQ(t.Cell(3, 2), "JO65ha");
    EXPECT_EQ(t.Cell(0, 2), "Copenhagen");
    EXPECT_EQ(t.Cell(2, 2), "1");
    EXPECT_EQ(t.Cell(2, 3), "-3.5");
    // The real kind is normalized: '00005.50' comes back as '5.5'.
    EXPECT_EQ(t.Cell(2, 4), "5.5");
    EXPECT_EQ(t.Cell(4, 4), "33");
    EXPECT_EQ(t.Cell(7, 4), "True");
    EXPECT_EQ(t.Cell(8, 4), "");
    // From the [Formula] line '9 9==A1+B2', the cell keeps the text after the first '=', so the
    // formula's own '=' survives.
    EXPECT_EQ(t.Cell(9, 9), "=A1+B2");
    EXPECT_EQ(t.Cell(10, 449), "x");
    // The header counts set the table size.
    EXPECT_EQ(t.Rows(), 450);
    EXPECT_EQ(t.Cols(), 12);
}

TEST(StationFile, FormatVersionFromAbout) {
    // Text after the version is ignored, a missing last number counts as 0, and text without
    // version digits gives 0.
    const std::pair<const char*, int> cases[] = {
        {"v3.4.3", 34300}, {"v3.4.", 34000}, {"v3.40", 34000}, {"v2.2.0", 22000},
        {"v3.4.3 beta", 34300}, {"x", 0}, {"", 0}, {"vabc", 0},
    };
    for (const auto& [about, version] : cases) EXPECT_EQ(GridFormatVersion(about), version) << about;
}

TEST(StationFile, OlderFormats) {
    StationTable t;
    // Before 23000 the cells were not in these sections.
    ParseStationTable("[Grid]\r\nAbout=v2.2.0\r\n[Value]\r\n0 1=100Old\r\n", t);
    // v2.2.0 gives 22000, which is below 23000, so the [Value] line was ignored.
    EXPECT_EQ(t.Cell(0, 1), "");
    // Before 34000 the text is in the Windows code page.
    ParseStationTable("[Grid]\r\nAbout=v3.0.0\r\n[Value]\r\n0 1=100M\xFCnchen \x80\r\n", t);
    // v3.0.0 is below 34000, so the cell bytes are converted from the code page into UTF-8.
    EXPECT_EQ(t.Cell(0, 1), "M\xC3\xBCnchen \xE2\x82\xAC");
    // A UTF-8 file that an editor saved in the code page still reads.
    ParseStationTable("[Grid]\r\nAbout=v3.4.3\r\n[Value]\r\n0 1=100K\xF8" "benhavn\r\n0 2=100K\xC3\xB8" "benhavn\r\n", t);
    // Cell 1 holds bytes that are not valid UTF-8 and cell 2 valid UTF-8 for the same name; both
    // end up as the same UTF-8 text.
    EXPECT_EQ(t.Cell(0, 1), "K\xC3\xB8" "benhavn");
    EXPECT_EQ(t.Cell(0, 2), "K\xC3\xB8" "benhavn");
}

TEST(StationFile, DamagedLinesAreSkippedAndCounted) {
    const std::vector<std::string> damaged = {
        "0 5=999unknown kind",
        "0 6=10",                    // shorter than the kind digits
        "0 7=1x0bad kind digits",
        "1=100no row in the key",
        "a b=100letters in the key",
        "-1 3=100negative column",
        "no equals sign at all",
        "4 8=003thirty",             // integer kind that is no integer
        "4 9=005north",              // real kind that is no number
        std::string("0 10=100bin\0ary", 15),
    };
    // The binary line before any section and the garbage line after the damaged ones add two to
    // the skip count.
    std::string file = "binary \x01\x02\xFF before any section\r\n[Grid]\r\nAbout=v3.4.3\r\n[Value]\r\n";
    file += "0 1=100Sydney\r\n";
    for (const std::string& d : damaged) file += d + "\r\n";
    file += std::string("\x00\x01\x02\x03\xFE\xFF garbage\r\n", 16);
    file += "0 2=100Perth\r\n3 2=100OF78wb\r\n";
    // Well formed, but beyond the table: set aside, not damaged.
    file += "12 1=100column 12 is outside\r\n0 450=100row 450 is outside\r\n";

    StationTable t;
    const StationLoadResult res = ParseStationTable(file, t);
    EXPECT_EQ(res.error, "");
    // The ten damaged lines plus the two binary lines give twelve skips.
    EXPECT_EQ(res.skippedLines, int(damaged.size()) + 2);
    EXPECT_EQ(t.Cell(0, 1), "Sydney");
    EXPECT_EQ(t.Cell(0, 2), "Perth");
    EXPECT_EQ(t.Cell(3, 2), "OF78wb");
    EXPECT_EQ(t.Cell(0, 5), "");
    EXPECT_EQ(t.Cell(4, 8), "");
    // The two lines past column 11 or row 449 are kept in outside and counted apart from the
    // skips.
    EXPECT_EQ(res.outsideCells, 2);
    EXPECT_EQ(t.outside.size(), 2u);
}

TEST(StationFile, UnusableOrMissingFileLeavesTheTable) {
    TempDir dir;
    // The copy taken here lets each failed load prove that nothing in the table changed.
    StationTable t = SampleTable();
    const StationTable before = t;

    StationLoadResult res = LoadStationTable(dir.File("missing.ini"), t);
    EXPECT_FALSE(res.found);
    EXPECT_EQ(t, before);

    std::string garbage(4096, '\0');
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = char((i * 7919) % 251);
    WriteAll(dir.File("ZELPHAR.ini"), garbage);
    // The file exists, so found is true, yet an error must be reported and the table kept.
    res = LoadStationTable(dir.File("ZELPHAR.ini"), t);
    EXPECT_TRUE(res.found);
    EXPECT_NE(res.error, "");
    EXPECT_EQ(t, before);

    // An empty name resolves to the folder itself, which cannot be read as a station file.
    res = LoadStationTable(dir.File(""), t);  // the folder itself
    EXPECT_NE(res.error, "");
    EXPECT_EQ(t, before);
}

TEST(StationFile, FailedSaveKeepsTheOldFile) {
    TempDir dir;
    std::string error;
    // A missing parent folder makes the save fail with an error message.
    EXPECT_FALSE(SaveStationTable(dir.File("no-such-folder/ZELPHAR.ini"), SampleTable(), &error));
    EXPECT_NE(error, "");

    // A folder where the file should be: the rename fails, nothing is left behind.
    fs::create_directory(dir.File("ZELPHAR.ini"));
    WriteAll(dir.File("ZELPHAR.ini/keep"), "old");
    error.clear();
    // The save must fail, leave no intermediate file, and keep the folder and its contents as they
    // were.
    EXPECT_FALSE(SaveStationTable(dir.File("ZELPHAR.ini"), SampleTable(), &error));
    EXPECT_NE(error, "");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"ZELPHAR.ini"});
    EXPECT_EQ(ReadAll(dir.File("ZELPHAR.ini/keep")), "old");
}

TEST(StationFile, CsvHasOneQuotedLinePerFilledRow) {
    // Four columns by six rows; rows 1, 3 and 4 stay empty and produce no CSV line.
    StationTable t(4, 6);
    t.SetCell(0, 0, "Location");
    t.SetCell(3, 0, "Note");
    t.SetCell(0, 2, "St. John's");
    t.SetCell(1, 2, "-3.5");
    t.SetCell(3, 2, "say \"hi\", twice");
    t.SetCell(0, 5, "two\nlines");
    // Fields holding a comma, a quote or a line break are quoted, with inner quotes doubled; a
    // break inside a field stays a bare LF while rows end with CR LF.
    EXPECT_EQ(StationTableCsv(t),
              "Location,,,Note\r\n"
              "St. John's,-3.5,,\"say \"\"hi\"\", twice\"\r\n"
              "\"two\nlines\",,,\r\n");
}

TEST(StationFile, ShippedDataBaseLoadsCleanly) {
    StationTable t;
    // KORVO_DATA_DIR comes from the build and names the folder of the shipped data.
    const StationLoadResult res = LoadStationTable(std::string(KORVO_DATA_DIR) + "/ZELPHAR.ini", t);
    ASSERT_TRUE(res.found);
    EXPECT_EQ(res.error, "");
    EXPECT_EQ(res.skippedLines, 0);
    EXPECT_EQ(t.Cell(ColLocation, 0), "Location");
    int stations = 0;
    bool south = false, west = false;
    for (int r = 1; r < t.Rows(); ++r) {
        if (t.RowEmpty(r)) continue;
        ++stations;
        // The grid square agrees with the latitude and longitude.
        auto value = [&](int lat) {
            const int base = lat ? ColLatDeg : ColLonDeg;
            long double v = std::stold(t.Cell(base, r)) + std::stold(t.Cell(base + 1, r)) / 60 +
                            std::stold(t.Cell(base + 2, r)) / 3600;
            const std::string h = t.Cell(base + 3, r);
            return (h == "S" || h == "W") ? -v : v;
        };
        // Shifting longitude by 180 and latitude by 90 makes both non-negative for the Maidenhead
        // letters and digits built below.
        const long double lon = value(0) + 180, lat = value(1) + 90;
        std::string square;
        // For Sydney (33 52 4 S, 151 12 26 E), lon is about 331.207 and lat about 56.132, giving
        // 'Q', 'F', '5', '6', 'o', 'd', the stored QF56od.
        square += char('A' + int(lon / 20));
        square += char('A' + int(lat / 10));
        square += char('0' + int(std::fmod(lon, 20.0L) / 2));
        square += char('0' + int(std::fmod(lat, 10.0L)));
        square += char('a' + int(std::fmod(lon, 2.0L) * 12));
        square += char('a' + int(std::fmod(lat, 1.0L) * 24));
        EXPECT_EQ(t.Cell(ColGridSquare, r), square) << t.Cell(ColLocation, r);
        // Call signs in the shipped file stay within eight bytes.
        EXPECT_LE(t.Cell(ColCallSign, r).size(), 8u);
        south |= t.Cell(ColLatHemisphere, r) == "S";
        west |= t.Cell(ColLonHemisphere, r) == "W";
    }
    // At least twelve stations, with at least one south and one west, so both sign branches of
    // value are used.
    EXPECT_GE(stations, 12);
    EXPECT_TRUE(south && west);
}
