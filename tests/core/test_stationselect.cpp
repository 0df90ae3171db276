/*
 * Checks how a station table row becomes the selected DX or home station. The cells are parsed
 * into the shared DxStation, HomeStation and DxHandOver records and into the latitude and
 * longitude in radians. Hemisphere letters set the signs, texts are cut by characters, and a row
 * with an impossible zone or position is refused with a message. All of this works on shared
 * state, so the fixture resets it before and after each test. CellDecimal and CellWhole are
 * checked directly on sample cell texts.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/services.h"
#include "core/stationfile.h"

using namespace korvo;

namespace {

// Builds a default table with only the given row filled, starting at column 0; a short list leaves
// the later columns empty.
StationTable Row(int row, const std::vector<std::string>& cells) {
    StationTable t;
    for (size_t c = 0; c < cells.size(); ++c) t.SetCell(int(c), row, cells[c]);
    return t;
}

// Tolerance for latitude in radians; the longitude checks use a looser 1e-12.
constexpr long double Tol = 1e-15L;

class StationSelect : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSharedState();
        // Cleared here so that a test can see a selection set it.
        DxZoneKnown = false;
    }
    void TearDown() override { ResetSharedState(); }
};

}  // namespace

TEST_F(StationSelect, HemisphereLettersSignTheAngles) {
    const struct {
        const char *latLetter, *lonLetter;
        long double lat, lon;  // degrees
    } cases[] = {
        {"s", "w", -33.5L, -(145.0L + 36.0L / 3600)},
        {"S", "W", -33.5L, -145.01L},
        {"N", "E", 33.5L, 145.01L},
        {"n", "e", 33.5L, 145.01L},
        {"", "", 33.5L, 145.01L},     // an empty letter counts as north and east
        {" S", "West", -33.5L, -145.01L},  // the first character after blanks
        {"X", "?", 33.5L, 145.01L},
    };
    // Every row holds 33 30 0 for latitude (33.5 degrees) and 145 0 36 for longitude (145.01
    // degrees); only the letters vary.
    for (const auto& c : cases) {
        const StationTable t =
            Row(7, {"Place", "CALL", "0", "AA00aa", "33", "30", "0", c.latLetter, "145", "0", "36", c.lonLetter});
        // Both selections read the same row and must apply the letters the same way.
        SelectDxFromRow(t, 7);
        EXPECT_NEAR(double(DxStation.DxLatitude), double(c.lat * RadPerDeg), double(Tol)) << c.latLetter;
        EXPECT_NEAR(double(DxStation.DxLongitude), double(c.lon * RadPerDeg), 1e-12) << c.lonLetter;

        SelectHomeFromRow(t, 7);
        EXPECT_NEAR(double(HomeLatitude), double(c.lat * RadPerDeg), double(Tol)) << c.latLetter;
        EXPECT_NEAR(double(HomeLongitude), double(c.lon * RadPerDeg), 1e-12) << c.lonLetter;
    }
}

TEST_F(StationSelect, DxSelectionFillsTheRecordFlagsAndHandOver) {
    HomeStation.LatHemisphere = "N";
    HomeStation.LonHemisphere = "E";
    // The long texts exceed the record's limits, and the zone has a leading blank.
    const StationTable t = Row(3, {"Much Wenlock on the Hill", "VK5XQZ/P1", " -3.5", "PF95hbxx", "34", "55", "44",
                                   "S", "138", "36", "3", "E"});
    SelectDxFromRow(t, 3);
    EXPECT_EQ(DxStation.Location, "Much Wenlock on");  // 15 characters
    EXPECT_EQ(DxStation.CallSign, "VK5XQZ/P");         // 8
    EXPECT_EQ(DxStation.GridSquare, "PF95hb");         // 6
    EXPECT_EQ(DxStation.UtcZone, -3.5L);
    EXPECT_EQ(DxStation.LatDeg, 34);
    EXPECT_EQ(DxStation.LatMin, 55);
    EXPECT_EQ(DxStation.LatSec, 44);
    EXPECT_EQ(DxStation.LatHemisphere, "S");
    EXPECT_EQ(DxStation.LonDeg, 138);
    EXPECT_EQ(DxStation.LonHemisphere, "E");
    EXPECT_TRUE(DxStation.DxSelected);
    EXPECT_TRUE(DxZoneKnown);
    // The hand-over copies the DX position and zone, and takes the hemisphere letters from the
    // home station set above.
    EXPECT_EQ(DxHandOver.Latitude, DxStation.DxLatitude);
    EXPECT_EQ(DxHandOver.Longitude, DxStation.DxLongitude);
    EXPECT_EQ(DxHandOver.UtcZone, -3.5L);
    EXPECT_EQ(DxHandOver.Location, "Much Wenlock on");
    EXPECT_EQ(DxHandOver.HomeLatLetter, "N");
    EXPECT_EQ(DxHandOver.HomeLonLetter, "E");
    EXPECT_TRUE(DxHandOver.NewDxForPlanner);
    // Unchanged by a DX selection.
    EXPECT_EQ(HomeStation.Location, "");
    EXPECT_EQ(HomeLatitude, 0);

    // Multi-byte characters are cut by characters, not bytes.
    SelectDxFromRow(Row(1, {"Reykjavík-Hafnarfjörður", "TF3ÞÆÖX9"}), 1);
    // Each accented letter takes several bytes in UTF-8; the call sign is exactly eight characters
    // but more than eight bytes, so it must be kept whole.
    EXPECT_EQ(DxStation.Location, "Reykjavík-Hafna");
    EXPECT_EQ(DxStation.CallSign, "TF3ÞÆÖX9");
}

// Decimal parsing takes the leading number and accepts a leading blank or sign and a comma as the
// decimal point. It gives 0 for no number and for the word inf, but a real overflow stays infinite
// so that range checks can refuse it.
TEST_F(StationSelect, CellNumbers) {
    const std::pair<const char*, long double> decimals[] = {
        {"-3.5", -3.5L}, {"  9.5", 9.5L}, {"+10", 10.0L}, {"5,75", 5.75L}, {"12abc", 12.0L},
        {"abc", 0.0L},   {"", 0.0L},      {"-", 0.0L},    {".5", 0.5L},    {"1e1", 10.0L},
        {"7.", 7.0L},    {"inf", 0.0L},
        // Beyond a real: an infinity that no range holds, not a zone of 0.
        {"1e99999", std::numeric_limits<long double>::infinity()},
        {"-1e99999", -std::numeric_limits<long double>::infinity()},
        {"1e-99999", 0.0L},
    };
    for (const auto& [text, v] : decimals) EXPECT_EQ(CellDecimal(text), v) << text;
    // Whole numbers drop any fraction and the minus sign, and an overflowing value is clamped to
    // the largest int32.
    const std::pair<const char*, int32_t> wholes[] = {
        {"33", 33}, {" 33", 33}, {"33.7", 33}, {"12abc", 12}, {"abc", 0}, {"", 0}, {"-33", 33},
        {"99999999999", 2147483647},
    };
    for (const auto& [text, v] : wholes) EXPECT_EQ(CellWhole(text), v) << text;
}

TEST_F(StationSelect, HomeSelectionLeavesTheDxStationAlone) {
    SelectDxFromRow(Row(1, {"Sydney", "VK2ZQX", "10", "QF56od", "33", "52", "4", "S", "151", "12", "26", "E"}), 1);
    const TDxStation dx = DxStation;
    const TDxHandOver handOver = DxHandOver;
    // Cleared so that a home selection raising the flag again would show below.
    DxHandOver.NewDxForPlanner = false;

    SelectHomeFromRow(Row(2, {"Toronto", "VE3XQZ", "-5", "FN03hp", "43", "39", "11", "N", "79", "23", "0", "W"}), 2);
    EXPECT_EQ(HomeStation.Location, "Toronto");
    EXPECT_EQ(HomeStation.CallSign, "VE3XQZ");
    EXPECT_EQ(HomeStation.UtcZone, -5.0L);
    EXPECT_EQ(HomeStation.LatDeg, 43);
    EXPECT_EQ(HomeStation.LonSec, 0);
    EXPECT_EQ(HomeStation.LonHemisphere, "W");
    EXPECT_LT(HomeLongitude, 0);
    EXPECT_GT(HomeLatitude, 0);

    EXPECT_EQ(DxStation.Location, dx.Location);
    EXPECT_EQ(DxStation.GridSquare, "QF56od");
    EXPECT_EQ(DxStation.DxLatitude, dx.DxLatitude);
    EXPECT_EQ(DxStation.DxSelected, dx.DxSelected);
    EXPECT_EQ(DxHandOver.Latitude, handOver.Latitude);
    EXPECT_FALSE(DxHandOver.NewDxForPlanner);

    // An empty row is not refused: zeros and empty texts.
    SelectHomeFromRow(StationTable(), 5);
    // Row 5 of an empty table is selected without refusal and leaves zeros and empty texts.
    EXPECT_EQ(HomeStation.Location, "");
    EXPECT_EQ(HomeLatitude, 0);
    EXPECT_EQ(HomeStation.UtcZone, 0);
}

// A row whose zone or position is impossible is reported and not used.
TEST_F(StationSelect, ImpossibleZoneOrPositionIsRefused) {
    // Captures the refusal messages; it is unset with nullptr at the end of the test.
    RecordingMessageService messages;
    SetMessageService(&messages);
    // A row within every range; each case alters one cell of it.
    const std::vector<std::string> good = {"Place", "CALL", "1", "JO22", "52", "5", "0", "N", "5", "7", "0", "E"};
    struct Case { int col; const char* text; const char* named; } cases[] = {
        {2, "1e10", "UTC zone"}, {2, "-24", "UTC zone"},  {2, "1e99999", "UTC zone"},
        {2, "-1e99999", "UTC zone"}, {4, "91", "latitude degrees"},
        {5, "60", "latitude minutes"}, {6, "99999999999", "latitude seconds"},
        {8, "181", "longitude degrees"}, {9, "75", "longitude minutes"}, {10, "60", "longitude seconds"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> cells = good;
        cells[c.col] = c.text;
        const StationTable t = Row(2, cells);
        // Reset for each case so that no earlier accepted selection leaves values behind for the
        // checks below.
        ResetSharedState();
        messages.log.clear();
        EXPECT_FALSE(SelectDxFromRow(t, 2)) << c.text;
        EXPECT_FALSE(DxStation.DxSelected) << c.text;
        EXPECT_EQ(DxStation.UtcZone, 0) << c.text;
        EXPECT_FALSE(SelectHomeFromRow(t, 2)) << c.text;
        EXPECT_EQ(HomeStation.Location, "") << c.text;
        // One message per refused call, DX first and then home; the first must name the field and
        // quote the bad text.
        ASSERT_EQ(messages.log.size(), 2u) << c.text;
        EXPECT_NE(messages.log[0].text.find(c.named), std::string::npos) << messages.log[0].text;
        EXPECT_NE(messages.log[0].text.find(c.text), std::string::npos) << messages.log[0].text;
    }
    // The unaltered row is accepted, so each refusal came from the single changed cell.
    EXPECT_TRUE(SelectDxFromRow(Row(2, good), 2));

    // Positions whole: every field in range and the angle still beyond the
    // pole or the date line. The message counts rows as the grid shows them.
    struct Whole { int degCol; std::vector<std::string> dms; bool usable; const char* named; } wholes[] = {
        {4, {"90", "59", "59"}, false, "latitude '90 59 59' (beyond 90 degrees)"},
        {4, {"90", "0", "1"}, false, "latitude '90 0 1'"},
        {8, {"180", "0", "1"}, false, "longitude '180 0 1' (beyond 180 degrees)"},
        {4, {"90", "0", "0"}, true, ""},
        {8, {"180", "0", "0"}, true, ""},
        {4, {"89", "59", "59"}, true, ""},
    };
    // Each field alone is in range but the total passes the limit: 90 0 1 is about 90.0003 degrees
    // and is refused, while exactly 90 0 0 and 180 0 0 are accepted.
    for (const Whole& w : wholes) {
        std::vector<std::string> cells = good;
        for (int i = 0; i < 3; ++i) cells[w.degCol + i] = w.dms[i];
        ResetSharedState();
        messages.log.clear();
        EXPECT_EQ(SelectDxFromRow(Row(7, cells), 7), w.usable) << w.dms[0];
        EXPECT_EQ(SelectHomeFromRow(Row(7, cells), 7), w.usable) << w.dms[0];
        if (w.usable) continue;
        ASSERT_EQ(messages.log.size(), 2u);
        EXPECT_NE(messages.log[0].text.find(w.named), std::string::npos) << messages.log[0].text;
        // Table row 7 is reported as row 8 because the grid counts rows from one.
        EXPECT_NE(messages.log[0].text.find("(row 8)"), std::string::npos) << messages.log[0].text;
    }
    SetMessageService(nullptr);
}
