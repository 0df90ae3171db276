// Checks the shipped sky data (data/KORVOSkyData.dat, data/KORVOSkyMap.bmp)
// against the survey it was made from and against each other.
#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/skyscale.h"
#include "core/skytable.h"

namespace korvo {
namespace {

namespace fs = std::filesystem;

// Checks the shipped sky table and sky picture against the survey, against each other, and against
// what the korvo-skygen tool makes now. The fixture reads both files once per suite: ReadSkyTable
// fills the global SkyTable that Cell and every check index, and the picture is decoded into map_,
// with mapOk_ recording whether decoding worked. Each picture test asserts mapOk_ first, so a bad
// picture fails those tests instead of reading garbage. The Skygen tests run the tool in a
// per-process temporary folder, on the real survey, on a uniform survey and on damaged surveys,
// and inspect what it writes.
const std::string DataDir = KORVO_DATA_DIR;
const std::string SurveyPath = std::string(KORVO_SHARED_DIR) + "/data/haslam408-galactic.ascii";
constexpr int MapW = 800, MapH = 600, MapLastY = 518;

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Reads a little-endian unsigned value by walking from the most significant byte down; bytes 36 00
// 00 00 at `at` give 54.
uint32_t Le(const std::string& b, std::size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | uint8_t(b[at + std::size_t(i)]);
    return v;
}

// A minimal reader for uncompressed 24-bit BMP files; pixels top row first.
struct Picture {
    int Width = 0, Height = 0;
    std::vector<uint32_t> Pixels;
    uint32_t At(int x, int y) const { return Pixels[std::size_t(y) * std::size_t(Width) + std::size_t(x)]; }
};

testing::AssertionResult ReadBmp24(const std::string& path, Picture& pic) {
    const std::string b = Slurp(path);
    // 54 bytes is the 14-byte file header plus the 40-byte info header that the fixed offsets
    // below read from.
    if (b.size() < 54 || b.compare(0, 2, "BM") != 0) return testing::AssertionFailure() << "not a BMP";
    // The pixel data offset is at byte 10, width and height at 18 and 22, bits per pixel at 28 and
    // compression at 30.
    const uint32_t offset = Le(b, 10, 4);
    const auto width = int32_t(Le(b, 18, 4)), height = int32_t(Le(b, 22, 4));
    if (Le(b, 28, 2) != 24 || Le(b, 30, 4) != 0)
        return testing::AssertionFailure() << "not uncompressed 24-bit";
    // A negative height marks a top-down file, so only its magnitude is the row count.
    const int h = std::abs(height);
    // Rows are padded to a multiple of 4 bytes: width 5 gives 15 bytes, padded to 16; width 800
    // gives 2400, already aligned.
    const std::size_t rowBytes = (std::size_t(width) * 3 + 3) & ~std::size_t(3);
    if (width <= 0 || offset + rowBytes * std::size_t(h) > b.size())
        return testing::AssertionFailure() << "truncated";
    pic.Width = width;
    pic.Height = h;
    pic.Pixels.assign(std::size_t(width) * std::size_t(h), 0);
    for (int y = 0; y < h; ++y) {
        // A positive height stores the bottom row first, so picture row y comes from file row
        // h-1-y.
        const std::size_t row = offset + rowBytes * std::size_t(height > 0 ? h - 1 - y : y);
        for (int x = 0; x < width; ++x) {
            const std::size_t p = row + 3 * std::size_t(x);
            // Each pixel is stored blue, green, red, so the bytes are reversed into SkyRgb's red,
            // green, blue order.
            pic.Pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
                SkyRgb(uint8_t(b[p + 2]), uint8_t(b[p + 1]), uint8_t(b[p]));
        }
    }
    return testing::AssertionSuccess();
}

bool IsBandPictureColour(uint32_t c) {
    for (const TSkyBand& b : SkyBands)
        if (b.Colour == c) return true;
    return false;
}

// Scales only the brightness above 2.7 K by a power law with index -2.55; 20 K from 408 to 432 MHz
// is 17.3 × 0.864 + 2.7 ≈ 17.65 K.
double Scale(double kelvin, double fromMhz, double toMhz) {
    return (kelvin - 2.7) * std::pow(toMhz / fromMhz, -2.55) + 2.7;
}

class ShippedSkyData : public testing::Test {
protected:
    static void SetUpTestSuite() {
        table_ = ReadSkyTable(DataDir + "/" + SkyDataFileName);
        mapOk_ = ReadBmp24(DataDir + "/KORVOSkyMap.bmp", map_);
    }
    // Turns sky coordinates into map pixels, then offsets them by the table's first column and row
    // to index SkyTable.
    static int32_t Cell(double raDeg, double decDeg) {
        const int32_t x = SkyXFromRaDeg(raDeg, 0), y = SkyYFromDecDeg(decDeg);
        return SkyTable[std::size_t(x - SkyFirstX)][std::size_t(y - SkyFirstY)];
    }
    // The number of values ReadSkyTable reported; a complete table has SkyColumns × SkyRows.
    static inline std::size_t table_ = 0;
    static inline Picture map_;
    static inline bool mapOk_ = false;
};

TEST_F(ShippedSkyData, TableIsCompleteAndHotterAlongTheGalaxy) {
    EXPECT_EQ(fs::file_size(DataDir + "/" + SkyDataFileName), SkyFileBytes);
    ASSERT_EQ(table_, std::size_t(SkyColumns) * SkyRows);

    int32_t lo = SkyTable[0][0], hi = lo;
    for (const auto& column : SkyTable)
        for (int32_t v : column) lo = std::min(lo, v), hi = std::max(hi, v);
    EXPECT_GE(lo, 10);   // the survey's coldest sky is 12.6 K at 408 MHz
    EXPECT_LE(hi, 800);  // and its hottest 887.5 K

    const int32_t centre = Cell(266.40, -28.94);            // Sagittarius A
    const int32_t north = Cell(192.85948, 27.12825);        // galactic poles
    const int32_t south = Cell(12.85948, -27.12825);
    EXPECT_GT(centre, 400);
    EXPECT_LT(north, 25);
    EXPECT_LT(south, 25);
    // The galactic centre must outshine the brighter of the two poles twentyfold, not just exceed
    // a threshold.
    EXPECT_GT(centre, 20 * std::max(north, south));
}

// The survey read afresh with its own layout rules and looked up at the grid
// node nearest to a cell, with the library's galactic conversion.
TEST_F(ShippedSkyData, CellsAgreeWithTheSurvey) {
    const std::string text = Slurp(SurveyPath);
    if (text.empty()) GTEST_SKIP() << "no survey at " << SurveyPath;
    std::vector<double> survey;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        for (std::size_t p = 0; p + 5 <= line.size(); p += 5) survey.push_back(std::stod(line.substr(p, 5)));
    // 16200 values are 90 longitude columns of 180 latitude rows, as node indexes them.
    ASSERT_EQ(survey.size(), 16200u);
    auto node = [&](double l, double b) {
        // Longitude columns are 4 degrees wide starting at 0.5, and l below 0.5 wraps to column
        // 89: l = 122.5 gives (122)/4 → 30, l = 0 gives 89.
        const int i = l < 0.5 ? 89 : int((l - 0.5) / 4);
        // b = -60 gives int(31.5) - 1 = 30, b = 0 gives 90, and b = 90 would give 180, clamped to
        // 179.
        const int j = std::min(int(b + 91.5) - 1, 179);
        return survey[std::size_t(i) * 180 + std::size_t(j)];
    };
    EXPECT_DOUBLE_EQ(node(0, 0), 887.5);  // the reader against the README's spot checks
    EXPECT_DOUBLE_EQ(node(180, -60), 17.4);

    // Cells in smooth sky at grid nodes (l = 4i + 2.5, whole b) and one on the plane.
    struct Case {
        double l, b, tolerance;  // fraction
    };
    const Case cases[] = {{122.5, 30, 0.03}, {2.5, -60, 0.03}, {182.5, 20, 0.03},
                          {242.5, -40, 0.03}, {86.5, 0, 0.05}};
    for (const Case& c : cases) {
        double ra = 0, dec = 0;
        eraG2icrs(c.l * ERFA_DD2R, c.b * ERFA_DD2R, &ra, &dec);
        const int32_t got = Cell(ra * ERFA_DR2D, dec * ERFA_DR2D);
        const double want = Scale(node(c.l, c.b), 408, 432);
        // The extra 0.5 K allows for the table holding whole kelvins.
        EXPECT_NEAR(got, want, c.tolerance * want + 0.5) << "l " << c.l << " b " << c.b;
    }
}

TEST_F(ShippedSkyData, PictureHasExactlyTheScaleColoursAndSixOthers) {
    ASSERT_TRUE(mapOk_);
    ASSERT_EQ(map_.Width, MapW);
    ASSERT_EQ(map_.Height, MapH);
    // The set holds each distinct colour once, so the counts below are of colours, not pixels.
    std::set<uint32_t> colours(map_.Pixels.begin(), map_.Pixels.end());
    std::set<uint32_t> others;
    int bands = 0;
    for (uint32_t c : colours) {
        if (IsBandPictureColour(c))
            ++bands;
        else if (c != 0 && c != SkyGridColour)
            others.insert(c);
    }
    EXPECT_EQ(bands, 19);
    EXPECT_TRUE(colours.count(0) && colours.count(SkyGridColour));
    EXPECT_EQ(others.size(), 6u);
    // 19 band colours, black, the grid colour and 6 others make 27, so no other colour may appear.
    EXPECT_EQ(colours.size(), 27u);
    // Labels and marks must not read as a band, clear the text or step the lookup.
    for (uint32_t c : others) {
        EXPECT_EQ(SkyBandOfColour(c), -1) << std::hex << c;
        EXPECT_NE(c, SkyClearColour);
        EXPECT_NE(c, SkyGridStepColour);
    }
}

TEST_F(ShippedSkyData, MapAreaIsFilledAndMarginsCarryNoBands) {
    ASSERT_TRUE(mapOk_);
    for (int y = 0; y < MapH; ++y)
        for (int x = 0; x < MapW; ++x) {
            const uint32_t c = map_.At(x, y);
            // The map area spans the table's columns and every row from the top down to MapLastY;
            // everything else is margin.
            const bool inMap = x >= SkyFirstX && x <= SkyLastX && y <= MapLastY;
            if (inMap)
                ASSERT_NE(c, 0u) << "black inside the map at " << x << "," << y;
            else
                ASSERT_FALSE(IsBandPictureColour(c)) << "band colour in the margin at " << x << "," << y;
        }
}

TEST_F(ShippedSkyData, HotSpotBoxesHoldOneDotColour) {
    ASSERT_TRUE(mapOk_);
    // The first hot spot's top-left pixel sets the colour every pixel of every box must match.
    const uint32_t dot = map_.At(SkyHotSpots[0].XMin, SkyHotSpots[0].YMin);
    EXPECT_FALSE(IsBandPictureColour(dot));
    EXPECT_NE(dot, SkyGridColour);
    for (const TSkyHotSpot& s : SkyHotSpots)
        for (int y = s.YMin; y <= s.YMax; ++y)
            for (int x = s.XMin; x <= s.XMax; ++x) EXPECT_EQ(map_.At(x, y), dot) << s.Name;
}

// The picture is drawn at 400 MHz and the table holds rounded 432 MHz values
// of the same sky points, so each band pixel must lie in the band range that
// the cell's value allows.
TEST_F(ShippedSkyData, PictureBandsAgreeWithTheTable) {
    ASSERT_TRUE(mapOk_);
    ASSERT_EQ(table_, std::size_t(SkyColumns) * SkyRows);
    long checked = 0;
    for (int y = SkyFirstY; y <= SkyLastY; ++y)
        for (int x = SkyFirstX; x <= SkyLastX; ++x) {
            const uint32_t c = map_.At(x, y);
            if (!IsBandPictureColour(c)) continue;
            const int band = SkyBandOfColour(c);
            const double v = SkyTable[std::size_t(x - SkyFirstX)][std::size_t(y - SkyFirstY)];
            // A stored value v stands for anything in [v-0.5, v+0.5] at 432 MHz; both ends are
            // scaled to 400 MHz, and the pixel's band must lie between their bands.
            const int lo = SkyBandOfKelvin(Scale(v - 0.5, 432, 400));
            const int hi = SkyBandOfKelvin(Scale(v + 0.5, 432, 400));
            ASSERT_TRUE(band >= lo && band <= hi)
                << "at " << x << "," << y << ": " << SkyBands[std::size_t(band)].Text << " K band, table "
                << v << " K";
            ++checked;
        }
    // Requiring over 90% of cells to be band-coloured keeps the check from passing by skipping
    // non-band pixels.
    EXPECT_GT(checked, long(0.9 * SkyColumns * SkyRows));
}

const std::string SkygenPath = std::string(KORVO_BINARY_DIR) + "/tools/skygen/korvo-skygen";

// A fresh output folder for one run of the tool, removed afterwards.
class SkygenRun {
public:
    // The folder is named after the process id and cleared first, so leftovers from an earlier run
    // cannot count as output.
    SkygenRun() : dir_(fs::temp_directory_path() / ("korvo-skygen-" + std::to_string(::getpid()))) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~SkygenRun() { fs::remove_all(dir_); }
    int Run(const std::string& survey) const {
        // Both paths are single-quoted for the shell and all output is discarded; std::system
        // returns the tool's status, with 0 meaning success.
        const std::string cmd =
            "'" + SkygenPath + "' '" + survey + "' '" + dir_.string() + "' > /dev/null 2>&1";
        return std::system(cmd.c_str());
    }
    std::string Output(const std::string& name) const { return (dir_ / name).string(); }
    const fs::path& Dir() const { return dir_; }

private:
    fs::path dir_;
};

// The shipped files are what the tool makes now (the labels' pixels depend on
// the fonts at hand, so the picture is compared on its band pixels only).
TEST_F(ShippedSkyData, RegeneratingGivesTheShippedFiles) {
    if (!fs::exists(SurveyPath)) GTEST_SKIP() << "no survey at " << SurveyPath;
    if (!fs::exists(SkygenPath)) GTEST_SKIP() << "korvo-skygen not built";
    SkygenRun run;
    ASSERT_EQ(run.Run(SurveyPath), 0);
    // The table must match the shipped one byte for byte.
    EXPECT_TRUE(Slurp(run.Output(SkyDataFileName)) == Slurp(DataDir + "/" + SkyDataFileName));
    Picture fresh;
    ASSERT_TRUE(ReadBmp24(run.Output("KORVOSkyMap.bmp"), fresh));
    ASSERT_TRUE(mapOk_);
    long differing = 0;
    // Only pixels that are band-coloured in both pictures are compared, over the shorter of the
    // two pixel arrays.
    for (std::size_t i = 0; i < fresh.Pixels.size() && i < map_.Pixels.size(); ++i)
        if (IsBandPictureColour(fresh.Pixels[i]) && IsBandPictureColour(map_.Pixels[i]) &&
            fresh.Pixels[i] != map_.Pixels[i])
            ++differing;
    EXPECT_EQ(differing, 0);
}

// Survey texts in the published layout: 16 values of 5 characters a line.
std::string SurveyText(int values, const std::string& field) {
    std::string text;
    // Each value is followed by a newline when it ends a 16-value line or is the last value, so a
    // short final line still ends in a newline.
    for (int n = 0; n < values; ++n) text += field + ((n % 16 == 15 || n == values - 1) ? "\n" : "");
    return text;
}

TEST(Skygen, UniformSurveyGivesAUniformTableAndBand) {
    if (!fs::exists(SkygenPath)) GTEST_SKIP() << "korvo-skygen not built";
    SkygenRun run;
    const std::string survey = run.Output("uniform.ascii");
    std::ofstream(survey) << SurveyText(16200, " 20.0");
    ASSERT_EQ(run.Run(survey), 0);
    ASSERT_EQ(ReadSkyTable(run.Output(SkyDataFileName)), std::size_t(SkyColumns) * SkyRows);
    // 20 K scaled to 432 MHz is about 17.65 K, which rounds to 18.
    const int32_t want = int32_t(std::lround(Scale(20, 408, 432)));  // 18 K
    for (const auto& column : SkyTable)
        for (int32_t v : column) ASSERT_EQ(v, want);
    Picture pic;
    ASSERT_TRUE(ReadBmp24(run.Output("KORVOSkyMap.bmp"), pic));
    // Pixel 410,300 lies inside the map and must carry the band of 20 K scaled to 400 MHz.
    EXPECT_EQ(pic.At(410, 300), SkyBands[std::size_t(SkyBandOfKelvin(Scale(20, 408, 400)))].Colour);
}

TEST(Skygen, DamagedSurveyIsRefusedAndNothingIsWritten) {
    if (!fs::exists(SkygenPath)) GTEST_SKIP() << "korvo-skygen not built";
    const std::string good = SurveyText(16200, " 20.0");
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"one value short", SurveyText(16199, " 20.0")},
        {"one value too many", SurveyText(16201, " 20.0")},
        {"not a number", "abcde" + good.substr(5)},
        {"zero kelvin", "  0.0" + good.substr(5)},
        {"ragged line", " 20.0 20" + good.substr(5)},
    };
    for (const auto& [name, text] : cases) {
        // A fresh folder per case, so a file written by one case cannot be found in the next.
        SkygenRun run;
        const std::string survey = run.Output("bad.ascii");
        std::ofstream(survey) << text;
        EXPECT_NE(run.Run(survey), 0) << name;
        EXPECT_FALSE(fs::exists(run.Output(SkyDataFileName))) << name;
        EXPECT_FALSE(fs::exists(run.Output("KORVOSkyMap.bmp"))) << name;
    }
    SkygenRun run;
    // A survey path that does not exist must also make the tool fail.
    EXPECT_NE(run.Run((run.Dir() / "absent.ascii").string()), 0);
}

}  // namespace
}  // namespace korvo
