/*
 * Tests reading a horizon mask: a text list of azimuth and elevation pairs is parsed into a
 * THorizonMask, `At` interpolates elevation by azimuth around the full circle, and `VisibilityAt`
 * places a sky position against the mask. A file that fails to parse must give a message naming
 * the file and the line, and must leave the caller's mask unchanged. `ReadHorizonMask` adds the
 * file checks before parsing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/horizonmask.h"

using namespace korvo;
namespace fs = std::filesystem;

namespace {

// Fails the test on any parse error but still returns the mask, so the calling test carries on.
THorizonMask Parse(const std::string& text) {
    THorizonMask m;
    const std::string error = ParseHorizonMask(text, "mask.txt", m);
    EXPECT_EQ(error, "");
    return m;
}

struct BadLine {
    const char* text;
    const char* expected;  // a part of the message
};

class BadMaskLines : public ::testing::TestWithParam<BadLine> {};

TEST_P(BadMaskLines, AreRefusedWithTheLineNumberAndTheMaskKept) {
    // The mask holds 5 at 0 and 10 at 180, so an unchanged mask gives 5 + 5*90/180 = 7.5 at 90.
    THorizonMask m = Parse("0 5\n180 10\n");
    const std::string error = ParseHorizonMask(GetParam().text, "mask.txt", m);
    EXPECT_NE(error.find("mask.txt"), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
    // The mask in use is not touched by a file it could not use.
    ASSERT_EQ(m.Points().size(), 2u);
    EXPECT_EQ(m.At(90), 7.5L);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadMaskLines,
    ::testing::Values(BadLine{"0 5\n# trees\n\n90 12 7\n", "line 4: want two numbers"},
                      BadLine{"0 5\n45\n", "line 2: want two numbers"},
                      BadLine{"0 5\r\n90 1O\r\n", "line 2: the elevation '1O' is not a number"},
                      BadLine{"12,5 3,0\n", "line 1: the azimuth '12,5' is not a number"},  // decimal commas are not guessed at
                      BadLine{"0 5\n361 3\n", "line 2: the azimuth 361 is not within 0 to 360"},
                      BadLine{"-1 3\n", "line 1: the azimuth -1 is not within"},
                      BadLine{"10 91\n", "line 1: the elevation 91 is not within -90 to 90"},
                      BadLine{"10 nan\n", "line 1: the elevation 'nan' is not a number"},
                      BadLine{"10 inf\n", "line 1: the elevation 'inf' is not a number"},
                      BadLine{"0 5\n90 4\n90 9\n", "line 3: azimuth 90 was given before"},
                      BadLine{"0 5\n360 6\n", "line 2: azimuth 360 was given before"},
                      BadLine{"# only a comment\n\n", "holds no points"}));

// The length 6 is given so the string keeps the NUL byte; built from the literal alone, the string
// would end before it.
TEST(HorizonMask, ABinaryFileIsNotTakenForAMask) {
    THorizonMask m;
    EXPECT_NE(ParseHorizonMask(std::string("0 5\n\0\n", 6), "mask.bin", m).find("not a text file"),
              std::string::npos);
    EXPECT_TRUE(m.Empty());
}

TEST(HorizonMask, InterpolatesStraightBetweenPointsAndAcrossNorth) {
    // Points out of order, a comment after a pair, CR LF lines.
    const THorizonMask m = Parse("# a test mask\r\n90 10\r\n350 4 # the barn\r\n10 8\r\n270 2\r\n");
    struct Case {
        ext az, el;
    } cases[] = {
        {10, 8}, {50, 9}, {90, 10}, {180, 6}, {270, 2}, {310, 3}, {350, 4},
        // Across north: from 4 at 350 to 8 at 10, 20 degrees apart.
        {355, 5}, {0, 6}, {360, 6}, {5, 7}, {-5, 5}, {725, 7},
    };
    // Azimuths outside 0 to 360 wrap: -5 reads as 355 (5) and 725 as 5 (7).
    for (const Case& c : cases) EXPECT_NEAR(double(m.At(c.az)), double(c.el), 1e-12) << "azimuth " << double(c.az);
}

// A single point makes a level mask. A 360 point with the same elevation as the 0 point becomes
// one point with it. At 270 the mask is midway between 5 at 180 and 3 at 360: 4.
TEST(HorizonMask, OnePointIsLevelAndZeroAndThreeSixtyAreOnePoint) {
    EXPECT_EQ(Parse("123 4.5\n").At(300), 4.5L);
    const THorizonMask m = Parse("0 3\n180 5\n360 3\n");
    ASSERT_EQ(m.Points().size(), 2u);
    EXPECT_EQ(m.At(270), 4);
    EXPECT_EQ(m.At(359.999L) > 3, true);
}

// At azimuth 100 the mask is 10. An elevation equal to the mask counts as behind it. A negative
// elevation is reported as BelowHorizon even though it also lies under the mask. An empty mask
// hides nothing above the horizon.
TEST(HorizonMask, VisibilityTellsBehindTheMaskFromBelowTheHorizon) {
    const THorizonMask m = Parse("0 10\n180 10\n");
    EXPECT_EQ(VisibilityAt(m, 100, 12), SkyVisibility::Clear);
    EXPECT_EQ(VisibilityAt(m, 100, 10), SkyVisibility::BehindMask);
    EXPECT_EQ(VisibilityAt(m, 100, 3), SkyVisibility::BehindMask);
    EXPECT_EQ(VisibilityAt(m, 100, -0.5L), SkyVisibility::BelowHorizon);
    EXPECT_EQ(VisibilityAt(THorizonMask(), 100, 0.1L), SkyVisibility::Clear);
}

TEST(HorizonMask, FileReadingNamesTheFile) {
    // The directory is removed before use so files left by an earlier run cannot change the
    // result.
    const fs::path dir = fs::path(KORVO_BINARY_DIR) / "horizonmask-test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    THorizonMask m;
    EXPECT_NE(ReadHorizonMask((dir / "none.txt").string(), m).find("none.txt was not found"), std::string::npos);
    EXPECT_NE(ReadHorizonMask(dir.string(), m).find("is not a file"), std::string::npos);
    std::ofstream(dir / "mask.txt") << "0 2\n120 6\n240 4\n";
    EXPECT_EQ(ReadHorizonMask((dir / "mask.txt").string(), m), "");
    // Between 2 at 0 and 6 at 120: 2 + 4*60/120 = 4.
    EXPECT_EQ(m.At(60), 4);
    fs::remove_all(dir);
}

}  // namespace
