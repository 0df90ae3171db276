/*
 * Tests the sky temperature table: mapping right ascension and declination to picture x and y,
 * looking up the cell under the moon, reading the table file, and the colour scale of its picture.
 * The lookup works through globals: LookAt sets SkyLookupRaHours and SkyLookupDecDeg, and
 * SkyTempLookup then writes SkyX, SkyY, SkyTemperature and AutoTrackSkyText. A cell sits at column
 * x minus SkyFirstX and row y minus one. ReadSkyTable fills SkyTable from a little-endian,
 * column-major file and returns the number of values taken.
 */
#include "core/skytable.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "core/services.h"
#include "core/skyscale.h"
#include "core/state.h"

// Counts heap allocations so that the per-tick lookup can be held to none.
static std::atomic<long> g_allocations{0};
// Every allocation in the binary passes through here; a zero-size request asks malloc for one
// byte, so a distinct block still comes back.
void* operator new(std::size_t n) {
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// The blocks come from malloc, so both delete forms must free them.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace korvo {
namespace {

namespace fs = std::filesystem;

// ---- the x/y mapping ----

TEST(SkyMapping, PositionsOfTheTable) {
    struct Case {
        ext raHours, decDeg;
        int32_t x, y;
    };
    // Right ascension grows leftwards from x 399 at 0 h, so 6 h lands at 211 and 18 h at 586;
    // declination grows upwards from y 259, reaching 0 at +90 and 518 at -90.
    const Case cases[] = {
        {0, 0, 399, 259},
        {11.99L, 0, 24, 259},    // 179.85 degrees, the left end of column 0
        {12, 0, 774, 259},       // 12 h jumps to the right edge
        {18, 0, 586, 259},
        {6, 0, 211, 259},
        {24, 0, 399, 259},       // 24 h comes back to the centre
        {0, 29, 399, 176},
        {0, -29, 399, 342},
        {0, 90, 399, 0},
        {0, -90, 399, 518},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "RA " << double(c.raHours) << " h, dec " << double(c.decDeg));
        // The mapping takes degrees; the previous x of -1 never comes back here, since no case
        // lies at the seam.
        EXPECT_EQ(SkyXFromRaDeg(c.raHours * 15, -1), c.x);
        EXPECT_EQ(SkyYFromDecDeg(c.decDeg), c.y);
    }
}

// Within about a thousandth of a degree short of 180, the previous x is handed back unchanged;
// 179.998 is already far enough to give column 0's x of 24.
TEST(SkyMapping, JustShortOf12hKeepsThePreviousX) {
    EXPECT_EQ(SkyXFromRaDeg(179.999L, 123), 123);
    EXPECT_EQ(SkyXFromRaDeg(179.9999L, 456), 456);
    EXPECT_EQ(SkyXFromRaDeg(179.998L, 123), 24);
    EXPECT_EQ(SkyXFromRaDeg(180, 123), 774);
}

// A not-a-number right ascension keeps the previous x, and a not-a-number declination gives the
// centre row 259; infinite and huge inputs land far off the table but still as int32 values.
TEST(SkyMapping, WildInputsStayInIntRange) {
    EXPECT_EQ(SkyXFromRaDeg(std::numeric_limits<ext>::quiet_NaN(), 321), 321);
    EXPECT_LE(SkyXFromRaDeg(std::numeric_limits<ext>::infinity(), 0), -1000);
    EXPECT_GE(SkyXFromRaDeg(-1e30L, 0), 1000);
    EXPECT_LE(SkyYFromDecDeg(1e30L), -1000);
    EXPECT_EQ(SkyYFromDecDeg(std::numeric_limits<ext>::quiet_NaN()), 259);
}

TEST(SkyMapping, RoundsHalvesToEven) {
    const std::pair<ext, ext> cases[] = {{0.5L, 0},   {1.5L, 2},   {2.5L, 2},   {-0.5L, 0},
                                         {-1.5L, -2}, {-2.5L, -2}, {23.81L, 24}, {2.4999L, 2},
                                         {-2.51L, -3}};
    for (const auto& [v, want] : cases) EXPECT_EQ(RoundHalfEven(v), want) << double(v);
}

// ---- the lookup ----

class SkyLookup : public testing::Test {
protected:
    // SkyTemperature starts at -1, which no cell here holds, so a lookup that fails to write it
    // shows up.
    void SetUp() override {
        SkyTable = {};
        SourceIndex = 1;
        SkyX = SkyY = 0;
        SkyTemperature = -1;
    }
    static void LookAt(ext raHours, ext decDeg) {
        SkyLookupRaHours = raHours;
        SkyLookupDecDeg = decDeg;
        SkyTempLookup();
    }
};

TEST_F(SkyLookup, ReadsTheCellUnderTheMoon) {
    // x 399 and y 259 give column 375 and row 258, one row and SkyFirstX columns below the picture
    // position.
    SkyTable[375][258] = 77;  // x 399, y 259
    SkyTable[0][175] = 21;    // x 24, y 176
    SkyTable[750][341] = 250; // x 774, y 342

    LookAt(0, 0);
    EXPECT_EQ(SkyTemperature, 77);
    EXPECT_EQ(SkyX, 399);
    EXPECT_EQ(SkyY, 259);
    EXPECT_EQ(AutoTrackSkyText, "Sky 77 \xC2\xB0k");

    LookAt(11.99L, 29);
    EXPECT_EQ(SkyTemperature, 21);
    // At 12 h the x wraps to the right edge, 774 or column 750, and -29 degrees gives y 342.
    LookAt(12, -29);
    EXPECT_EQ(SkyTemperature, 250);
    EXPECT_EQ(AutoTrackSkyText, "Sky 250 \xC2\xB0k");
}

TEST_F(SkyLookup, StrongSourcesOverrideTheTable) {
    SkyTable[375][258] = 77;
    // Sources 4, 7, 8, 11, 12 and 13 replace the cell with their own fixed temperature; the other
    // listed indices read the table's 77.
    const std::pair<int32_t, int32_t> cases[] = {{4, 4650}, {7, 3391}, {8, 3850}, {11, 480},
                                                 {12, 2211}, {13, 1160}, {1, 77}, {2, 77},
                                                 {3, 77},   {5, 77},    {19, 77}, {100, 77}};
    for (const auto& [source, want] : cases) {
        SourceIndex = source;
        LookAt(0, 0);
        EXPECT_EQ(SkyTemperature, want) << "source " << source;
        EXPECT_EQ(AutoTrackSkyText, "Sky " + std::to_string(want) + " \xC2\xB0k");
    }
}

TEST_F(SkyLookup, SeamJustShortOf12hKeepsTheLastColumn) {
    SkyTable[500 - SkyFirstX][258] = 33;
    SkyX = 500;
    // 179.9995 degrees lies in the seam's band, so the previous x of 500 stays and column 476 is
    // read.
    LookAt(179.9995L / 15, 0);
    EXPECT_EQ(SkyX, 500);
    EXPECT_EQ(SkyTemperature, 33);
}

TEST_F(SkyLookup, PositionsOutsideTheTableClampToItsEdge) {
    SkyTable[375][0] = 1;               // top row
    SkyTable[375][SkyRows - 1] = 2;     // bottom row
    SkyTable[0][258] = 3;               // left column
    SkyTable[SkyColumns - 1][258] = 4;  // right column
    struct Case {
        ext ra, dec;
        int32_t previousX, x, y, value;
    };
    // y is held within 1 to 516 and x within 24 to 774, so the edge rows and columns are read: dec
    // -89.9 maps to y 518 but reads row 515.
    const Case cases[] = {
        {0, 89.9L, 0, 399, 1, 1},          // y 0
        {0, -89.9L, 0, 399, 516, 2},       // y 518
        {0, 1e30L, 0, 399, 1, 1},
        {0, -400, 0, 399, 516, 2},
        {1e30L, 0, 0, 24, 259, 3},         // far past 24 h
        {-1e30L, 0, 0, 774, 259, 4},
        {std::numeric_limits<ext>::quiet_NaN(), 0, 5000, 774, 259, 4},  // keeps a bad previous x
    };
    for (const Case& c : cases) {
        SkyX = c.previousX;
        LookAt(c.ra, c.dec);
        EXPECT_EQ(SkyX, c.x) << double(c.ra) << " " << double(c.dec);
        EXPECT_EQ(SkyY, c.y) << double(c.ra) << " " << double(c.dec);
        EXPECT_EQ(SkyTemperature, c.value) << double(c.ra) << " " << double(c.dec);
    }
}

// The int32 minimum, which has no positive counterpart, must print with its sign and all its
// digits.
TEST_F(SkyLookup, ExtremeValuesFormatWhole) {
    SkyTable[375][258] = std::numeric_limits<int32_t>::min();
    LookAt(0, 0);
    EXPECT_EQ(AutoTrackSkyText, "Sky -2147483648 \xC2\xB0k");
}

// After the first lookup sizes the text, a thousand more lookups must allocate nothing while they
// alternate an overriding source with the table and move across the sky.
TEST_F(SkyLookup, SteadyStateDoesNotAllocate) {
    SkyTable[375][258] = 4321;
    LookAt(0, 0);  // gives the text its capacity
    const long before = g_allocations.load();
    for (int i = 0; i < 1000; ++i) {
        SourceIndex = i % 2 ? 8 : 1;
        LookAt(ext(i % 24), ext(i % 90) - 45);
    }
    EXPECT_EQ(g_allocations.load() - before, 0);
}

// ---- reading the file ----

class SkyFile : public testing::Test {
protected:
    void SetUp() override {
        SkyTable = {};
        // The folder name carries the process id, so test processes running at the same time do
        // not share files.
        dir_ = fs::temp_directory_path() / ("korvo-skytable-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Writes four bytes, least significant first; going through uint32_t gives negative values
    // their two's complement bytes.
    static void PutLe(std::string& out, int32_t v) {
        const auto u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) out.push_back(char((u >> (8 * i)) & 0xFF));
    }
    std::string Write(const std::string& name, const std::string& bytes) const {
        const fs::path p = dir_ / name;
        // The temporary stream is destroyed at the end of this statement, so the bytes are flushed
        // and the file closed before it is read.
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    // The value is distinct for every cell because r stays below 1000; (0, 0) gives -300000, a
    // negative test value.
    static int32_t Pattern(int c, int r) { return c * 1000 + r - 300000; }

    fs::path dir_;
};

TEST_F(SkyFile, ReadsColumnMajorLittleEndian) {
    std::string bytes;
    for (int c = 0; c < SkyColumns; ++c)
        for (int r = 0; r < SkyRows; ++r) PutLe(bytes, Pattern(c, r));
    ASSERT_EQ(bytes.size(), SkyFileBytes);
    EXPECT_EQ(ReadSkyTable(Write("full.dat", bytes)), std::size_t(SkyColumns) * SkyRows);
    for (const auto& [c, r] : {std::pair{0, 0}, {0, 515}, {1, 0}, {375, 258}, {750, 515}})
        EXPECT_EQ(SkyTable[c][r], Pattern(c, r)) << c << "," << r;
    EXPECT_LT(SkyTable[0][0], 0);  // sign survives
}

TEST_F(SkyFile, ShortFileFillsWhatItHasAndLeavesTheRestZero) {
    std::string bytes;
    PutLe(bytes, 7);
    PutLe(bytes, -8);
    PutLe(bytes, 9);
    // The two trailing bytes do not form a value, so only three values are counted.
    bytes += "\x01\x02";  // a torn fourth value is not taken
    EXPECT_EQ(ReadSkyTable(Write("short.dat", bytes)), 3u);
    EXPECT_EQ(SkyTable[0][0], 7);
    EXPECT_EQ(SkyTable[0][1], -8);
    EXPECT_EQ(SkyTable[0][2], 9);
    EXPECT_EQ(SkyTable[0][3], 0);
    EXPECT_EQ(SkyTable[750][515], 0);
}

TEST_F(SkyFile, MissingFileIsSilentAndLeavesZeros) {
    EXPECT_EQ(ReadSkyTable((dir_ / "absent.dat").string()), 0u);
    for (const auto& column : SkyTable)
        for (int32_t v : column) ASSERT_EQ(v, 0);
}

TEST_F(SkyFile, DefaultReadTakesTheFileFromTheWorkingFolder) {
    std::string bytes;
    PutLe(bytes, 1234);
    Write(SkyDataFileName, bytes);
    const fs::path old = fs::current_path();
    fs::current_path(dir_);
    const std::size_t n = ReadSkyTable();
    fs::current_path(old);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(SkyTable[0][0], 1234);
}

// ---- the picture's colour scale ----

TEST(SkyScale, EveryAcceptedColourReadsAsItsBand) {
    for (std::size_t i = 0; i < SkyBands.size(); ++i) {
        // Both the band's own colour and each accepted variant must map back to the band's index.
        EXPECT_EQ(SkyBandOfColour(SkyBands[i].Colour), int(i)) << SkyBands[i].Text;
        for (int k = 0; k < SkyBands[i].AcceptedCount; ++k)
            EXPECT_EQ(SkyBandOfColour(SkyBands[i].Accepted[k]), int(i)) << SkyBands[i].Text;
        EXPECT_EQ(std::to_string(SkyBands[i].Kelvin), SkyBands[i].Text);
    }
    for (uint32_t other : {SkyGridColour, SkyClearColour, SkyGridStepColour, SkyRgb(0, 0, 0)})
        EXPECT_EQ(SkyBandOfColour(other), -1);
}

TEST(SkyScale, BandOfATemperatureIsTheHighestNotAboveIt) {
    const std::pair<double, const char*> cases[] = {
        {3, "15"},    {14.9, "15"}, {15, "15"},   {19.99, "15"}, {20, "20"},   {49.9, "45"},
        {50, "50"},   {99, "80"},   {100, "100"}, {239.5, "200"}, {240, "240"}, {260, "260"},
        {5000, "260"}};
    for (const auto& [kelvin, text] : cases)
        EXPECT_STREQ(SkyBands[std::size_t(SkyBandOfKelvin(kelvin))].Text, text) << kelvin;
}

// A value whose band scaling (x 263) would leave the int32 range makes the
// whole file refused: the table keeps what it had and the operator is told.
TEST_F(SkyFile, AnImpossibleValueRefusesTheFile) {
    RecordingMessageService messages;
    SetMessageService(&messages);
    SkyTable[0][0] = 42;
    for (int32_t bad : {MaxSkyTemperature + 1, -MaxSkyTemperature - 1, std::numeric_limits<int32_t>::max()}) {
        std::string bytes;
        PutLe(bytes, 1);
        // The bad value comes second, after a good one, yet cell [0][0] must still hold 42, so no
        // part of the file is kept.
        PutLe(bytes, bad);
        messages.log.clear();
        EXPECT_EQ(ReadSkyTable(Write("bad.dat", bytes)), 0u) << bad;
        EXPECT_EQ(SkyTable[0][0], 42) << bad;
        ASSERT_EQ(messages.log.size(), 1u) << bad;
        EXPECT_NE(messages.log[0].text.find(std::to_string(bad)), std::string::npos) << messages.log[0].text;
    }
    // The largest value allowed scales without overflow.
    std::string bytes;
    PutLe(bytes, MaxSkyTemperature);
    EXPECT_EQ(ReadSkyTable(Write("edge.dat", bytes)), 1u);
    SkyTemperature = SkyTable[0][0];
    HomeStation.BandIndex = 1;
    // For band index 1, SelectBand scales SkyTemperature by 263; the result must equal the exact
    // int64 product.
    SelectBand();
    EXPECT_EQ(SkyTemperature, int64_t(MaxSkyTemperature) * 263);
    SetMessageService(nullptr);
}

}  // namespace
}  // namespace korvo
