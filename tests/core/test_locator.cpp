/*
 * Tests six-character grid squares made from station latitude and longitude fields or from
 * degrees, and turned back into the centre position of a square. It also tests ellipsoid distance
 * and bearing between two stations, with their display texts, labels and toggle colours. Two tests
 * write to the shared HomeStation and DxStation, so they call ResetSharedState first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/gridcell.h"
#include "core/locator.h"
#include "planning_fixture.h"

using namespace korvo;

namespace {

// Each row is checked through both THomeStation and TDxStation, so the two overloads of
// StationGridSquare must agree.
TEST(GridSquare, FromStationFields) {
    struct Case {
        int32_t latD, latM, latS;
        const char* latL;
        int32_t lonD, lonM, lonS;
        const char* lonL;
        const char* grid;
    } cases[] = {
        {37, 49, 0, "S", 144, 58, 0, "E", "QF22le"},
        {0, 0, 0, "N", 0, 0, 0, "E", "IJ90xa"},   // exact zeros count as a hair north and west
        {0, 0, 0, "S", 0, 0, 0, "W", "IJ90xa"},
        {51, 30, 27, "N", 0, 7, 40, "W", "IO91wm"},
        {40, 42, 46, "N", 74, 0, 22, "W", "FN20xr"},
        {35, 41, 22, "N", 139, 41, 30, "E", "PM95uq"},
        {37, 47, 30, "N", 122, 25, 0, "W", "CM87tt"},  // 37 47 30 lies on a sub-square edge
        {33, 56, 0, "S", 18, 28, 0, "E", "JF96fb"},
        {37, 49, 0, "?", 144, 58, 0, "?", "QM27lt"},   // "?" counts as north and east
    };
    // A generic lambda works here because both station types have the same field names.
    auto fill = [](auto& st, const Case& c) {
        st.LatDeg = c.latD;
        st.LatMin = c.latM;
        st.LatSec = c.latS;
        st.LatHemisphere = c.latL;
        st.LonDeg = c.lonD;
        st.LonMin = c.lonM;
        st.LonSec = c.lonS;
        st.LonHemisphere = c.lonL;
    };
    for (const Case& c : cases) {
        THomeStation h;
        fill(h, c);
        EXPECT_EQ(StationGridSquare(h), c.grid) << c.grid;
        TDxStation d;
        fill(d, c);
        EXPECT_EQ(StationGridSquare(d), c.grid) << c.grid;
    }
}

// The corners give the first and last valid squares, so the letters never pass R or x. A longitude
// of 540 wraps to the same square as 180. The sweep checks that every generated square parses
// back.
TEST(GridSquare, EdgesOfTheMapStayOnIt) {
    EXPECT_EQ(GridSquareFromDegrees(90, 180), "AR09ax");
    EXPECT_EQ(GridSquareFromDegrees(-90, -180), "AA00aa");
    EXPECT_EQ(GridSquareFromDegrees(-37.816667L, 144.966667L), "QF22le");
    EXPECT_EQ(GridSquareFromDegrees(10, 540), GridSquareFromDegrees(10, 180));
    for (ext lat = -89.9L; lat < 90; lat += 7.3L)
        for (ext lon = -179.9L; lon < 180; lon += 11.1L) {
            const std::string g = GridSquareFromDegrees(lat, lon);
            ASSERT_TRUE(PositionFromGridSquare(g)) << g;
        }
}

// Parsing ignores case and stores the square as upper-case field letters and lower-case sub-square
// letters. For QF22le: Q, F and 22 give 144 E and 38 S. Sub-square l adds 11 × 5′ of longitude,
// and e adds 4 × 2.5′ of latitude. The centre adds half a sub-square, giving 144.958333 (57′30″)
// and -37.8125 (48′45″).
TEST(GridSquare, ToTheCentreOfTheSubSquare) {
    const std::optional<TGridPosition> p = PositionFromGridSquare("qf22LE");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GridSquare, "QF22le");
    EXPECT_NEAR((double)p->LatDeg, -37.8125, 1e-12);
    EXPECT_NEAR((double)p->LonDeg, 144.958333333333, 1e-9);
    EXPECT_EQ(p->LatD, 37);
    EXPECT_EQ(p->LatM, 48);
    EXPECT_EQ(p->LatS, 45);
    EXPECT_EQ(p->LatLetter, "S");
    EXPECT_EQ(p->LonD, 144);
    EXPECT_EQ(p->LonM, 57);
    EXPECT_EQ(p->LonS, 30);
    EXPECT_EQ(p->LonLetter, "E");

    // Every sub-square's centre gives that sub-square back.
    for (const char* g : {"AA00aa", "RR99xx", "IJ90xa", "JJ00aa", "IO91wm", "FN20xr", "QF22le", "BL11bh"}) {
        const std::optional<TGridPosition> c = PositionFromGridSquare(g);
        ASSERT_TRUE(c) << g;
        EXPECT_EQ(GridSquareFromDegrees(c->LatDeg, c->LonDeg), g);
        EXPECT_EQ(c->LatLetter, c->LatDeg < 0 ? "S" : "N");
    }
    // Refused inputs are wrong lengths, a field letter past R, a letter where a digit belongs, a
    // sub-square letter past x, and the empty string.
    for (const char* bad : {"QF22l", "QF22lee", "SF22le", "QS22le", "QFA2le", "QF2Ale", "QF22ye", "QF22ly", ""})
        EXPECT_FALSE(PositionFromGridSquare(bad)) << bad;
}

// The squares and fields operators exchange give the centre of what they
// name; the centre lies in that square and field. The calculator's typed
// entry still waits for all six characters.
TEST(GridSquare, SquaresAndFieldsToTheirCentre) {
    // PositionFromLocator also accepts two or four characters and gives the centre of that field
    // or square. JN58: J and N give 0 E, 40 N; 5 and 8 add 10 and 8 degrees; the centre adds 1 and
    // 0.5, giving 11 and 48.5.
    const struct {
        const char* text;
        const char* stored;
        double lat, lon;
    } cases[] = {
        {"JN58", "JN58", 48.5, 11}, {"jn58", "JN58", 48.5, 11}, {"FN20", "FN20", 40.5, -75},
        {"QF22", "QF22", -37.5, 145}, {"AA00", "AA00", -89.5, -179}, {"RR99", "RR99", 89.5, 179},
        {"JN", "JN", 45, 10}, {"aa", "AA", -85, -170}, {"RR", "RR", 85, 170},
    };
    for (const auto& c : cases) {
        const std::optional<TGridPosition> p = PositionFromLocator(c.text);
        ASSERT_TRUE(p) << c.text;
        EXPECT_EQ(p->GridSquare, c.stored);
        EXPECT_NEAR((double)p->LatDeg, c.lat, 1e-12) << c.text;
        EXPECT_NEAR((double)p->LonDeg, c.lon, 1e-12) << c.text;
        EXPECT_EQ(GridSquareFromDegrees(p->LatDeg, p->LonDeg).substr(0, p->GridSquare.size()), c.stored) << c.text;
        // PositionFromGridSquare takes only full six-character squares.
        EXPECT_FALSE(PositionFromGridSquare(c.text)) << c.text;
    }
    // Six characters give what the calculator gives.
    EXPECT_EQ(PositionFromLocator("qf22LE")->LatDeg, PositionFromGridSquare("qf22LE")->LatDeg);
    EXPECT_EQ(PositionFromLocator("qf22LE")->LonDeg, PositionFromGridSquare("qf22LE")->LonDeg);
    // Odd lengths and eight characters are refused by PositionFromLocator.
    for (const char* bad : {"J", "JN5", "JN58t", "SN58", "JS58", "JNA8", "JN5A", "JN58yd", "", "JN58td00"})
        EXPECT_FALSE(PositionFromLocator(bad)) << bad;
}

// ApplyGridPositionToDx fills the shared DxStation with the grid text, whole degrees, hemisphere
// letters and radian coordinates. Building the square again from those fields gives QF22le back.
TEST(GridSquare, TypedPositionGoesToTheDxStation) {
    ResetSharedState();
    ApplyGridPositionToDx(*PositionFromGridSquare("QF22le"));
    const TDxStation& d = DxStation;
    EXPECT_EQ(d.GridSquare, "QF22le");
    EXPECT_EQ(d.LatDeg, 37);
    EXPECT_EQ(d.LatHemisphere, "S");
    EXPECT_EQ(d.LonHemisphere, "E");
    EXPECT_NEAR((double)(d.DxLatitude * DegPerRad), -37.8125, 1e-9);
    EXPECT_NEAR((double)(d.DxLongitude * DegPerRad), 144.958333, 1e-6);
    EXPECT_EQ(StationGridSquare(d), "QF22le");
}

// Only an upper-case letter of the right axis is kept, and only the first character is read, so
// "Sx" shows S. Anything else, including the other axis's letters, shows "?".
TEST(GridSquare, HemisphereLetters) {
    struct Case {
        const char* typed;
        bool latitude;
        const char* shown;
    } cases[] = {{"N", true, "N"}, {"S", true, "S"}, {"Sx", true, "S"}, {"n", true, "?"}, {"E", true, "?"},
                 {"", true, "?"},  {"E", false, "E"}, {"W", false, "W"}, {"w", false, "?"}, {"N", false, "?"}};
    for (const Case& c : cases) EXPECT_EQ(HemisphereLetter(c.typed, c.latitude), c.shown) << c.typed;
}

// When the two positions are the same, both distance texts read 0.0 and both bearing texts are
// empty.
TEST(Distance, SamePositionGivesZeroAndNoBearing) {
    for (ext lat : {-37.8L, 0.0L, 51.5L})
        for (ext lon : {-120.0L, 0.0L, 144.9L}) {
            const TPathResult p = EllipsoidPath(lat * RadPerDeg, lon * RadPerDeg, lat * RadPerDeg, lon * RadPerDeg);
            EXPECT_EQ(DistanceValueText(p, false), "0.0");
            EXPECT_EQ(DistanceValueText(p, true), "0.0");
            EXPECT_EQ(BearingValueText(p, true), "");
            EXPECT_EQ(BearingValueText(p, false), "");
        }
}

// The tolerances are 0.5 km and 0.3 degree against the listed geodesic figures.
TEST(Distance, AgreesWithTheGeodesicOnTheSameEllipsoid) {
    // Geodesic distances on a = 6378.16 km, b = 6356.77 km (Vincenty's method).
    struct Case {
        ext lat1, lon1, lat2, lon2, km, bearing;
    } cases[] = {
        {-37.8167L, 144.9667L, 51.5L, -0.1167L, 16898.53L, 310.6L},
        {40.7128L, -74.006L, 35.6895L, 139.6917L, 10872.84L, 333.0L},
        {52, 0, 52, 10, 686.24L, 86.1L},
    };
    for (const Case& c : cases) {
        const TPathResult p =
            EllipsoidPath(c.lat1 * RadPerDeg, c.lon1 * RadPerDeg, c.lat2 * RadPerDeg, c.lon2 * RadPerDeg);
        EXPECT_NEAR((double)p.DistanceKm, (double)c.km, 0.5);
        EXPECT_NEAR((double)(p.BearingRad * DegPerRad), (double)c.bearing, 0.3);
        // Miles and the reverse bearing are made from the same figures.
        EXPECT_EQ(DistanceValueText(p, true), FixedText(Round1(p.DistanceKm * 0.621371L), 1));
        const ext direct = std::stold(BearingValueText(p, true));
        const ext reverse = std::stold(BearingValueText(p, false));
        // The reverse bearing text is the direct one turned by 180 degrees, modulo 360.
        EXPECT_NEAR((double)std::fmod(direct + 180, 360), (double)reverse, 1e-9);
    }
    // Antipodes stay finite.
    const TPathResult far = EllipsoidPath(0, 0, 0, Pi);
    EXPECT_TRUE(std::isfinite(far.DistanceKm));
    // Two points on the equator half a turn apart are about half a meridian apart, near 20004 km.
    EXPECT_NEAR((double)far.DistanceKm, 20004, 40);
}

TEST(Distance, HomeToDxFromTheFieldsAndTheTexts) {
    ResetSharedState();
    // HomeToDxPath reads the shared stations, so these fields decide its result.
    planning_test::SetFields(HomeStation, -37.8167L, 144.9667L);
    planning_test::SetFields(DxStation, 51.5L, -0.1167L);
    const TPathResult p = HomeToDxPath();
    EXPECT_NEAR((double)p.DistanceKm, 16898.5, 1);
    // The text is rounded on its own, so 16898.6 may be shown while DistanceKm is only checked to
    // within 1 km of 16898.5.
    EXPECT_EQ(DistanceValueText(p, false), "16898.6");
    EXPECT_EQ(DistanceValueText(p, true), "10500.3");
    EXPECT_EQ(BearingValueText(p, true), "310.5");
    EXPECT_EQ(BearingValueText(p, false), "130.5");
    EXPECT_STREQ(DistanceLabel(false), "Distance in Kms");
    EXPECT_STREQ(DistanceLabel(true), "Distance in Miles");
    EXPECT_STREQ(BearingLabel(true), "Direct Bearing");
    EXPECT_STREQ(BearingLabel(false), "Reverse Bearing");
    // With miles shown the distance toggle is green; with the direct bearing shown the bearing
    // toggle is red.
    EXPECT_EQ(DistanceToggleColour(true), RgbGreen);
    EXPECT_EQ(DistanceToggleColour(false), RgbRed);
    EXPECT_EQ(BearingToggleColour(true), RgbRed);
    EXPECT_EQ(BearingToggleColour(false), RgbGreen);
}

// Just below a 2-degree (or 1-degree) edge every letter and digit of the
// square comes from the same side of it.
TEST(GridSquare, JustBelowAnEdgeIsAValidSquare) {
    // A value within about 1e-13 of an edge gives the square above the edge as a whole:
    // 1.9999999999999 gives JJ15aa. 1.99999 stays below the edge with sub-square x.
    // 179.99999999999999 wraps to field A. Either way the letters and digits never mix sides.
    struct Case { ext lat, lon; const char* grid; } cases[] = {
        {5, 1.9999999999999L, "JJ15aa"},
        {5, 179.99999999999999L, "AJ05aa"},
        {0.9999999999999L, 5, "JJ21ma"},
        {5, 1.99999L, "JJ05xa"},
        {5, -0.0000001L, "IJ95xa"},
    };
    for (const Case& c : cases) {
        const std::string g = GridSquareFromDegrees(c.lat, c.lon);
        EXPECT_EQ(g, c.grid) << (double)c.lat << " " << (double)c.lon;
        EXPECT_TRUE(PositionFromGridSquare(g)) << g;
    }
    // Fine steps across edges never give an impossible square.
    for (ext lon = -180; lon <= 180; lon += 2)
        for (ext d : {-1e-13L, -1e-9L, 0.0L, 1e-13L})
            for (ext lat : {-89.0L + d, 0.0L + d, 44.9999999999999L, 89.9999999999999L}) {
                const std::string g = GridSquareFromDegrees(lat, lon + d);
                ASSERT_TRUE(PositionFromGridSquare(g)) << g << " " << (double)lat << " " << (double)(lon + d);
            }
}

}  // namespace
