// Grid squares (six-character Maidenhead locators) and the distance and
// bearing between two stations on the earth ellipsoid: the computations and
// texts of the distance calculator window, which only shows them.
//
// A window's order of calls:
//   a home or DX field changed:  StationGridSquare(HomeStation) / StationGridSquare(DxStation)
//   a hemisphere letter typed:   HemisphereLetter(text, latitude), then the grid square again
//   a grid square typed:         the distance first; then, with no DX selected,
//                                PositionFromGridSquare(text) and on success ApplyGridPositionToDx
//                                and the distance again
//   the distance:                HomeToDxPath(), then DistanceValueText, BearingValueText
//                                with the window's miles and direct/reverse choices
#pragma once

#include <optional>
#include <string>

#include "core/catalogue.h"
#include "core/state.h"

namespace korvo {

inline constexpr ext EquatorialRadiusKm = 6378.16L;
inline constexpr ext PolarRadiusKm = 6356.77L;
inline constexpr ext MilesPerKm = 0.621371L;

// Grid square of a position in signed degrees, north and east positive. A
// latitude or longitude of exactly 0 counts as 1e-11 degrees north or west
// (0, 0 gives "IJ90xa"). Positions off the map are kept on its edge.
std::string GridSquareFromDegrees(ext latDeg, ext lonDeg);

// The same from a station's fields: "S" (or "s") makes the latitude south,
// "W" (or "w") the longitude west; any other letter counts as north or east.
std::string StationGridSquare(const THomeStation& station);
std::string StationGridSquare(const TDxStation& station);

struct TGridPosition {
    std::string GridSquare;  // as stored: "QF22le"
    ext LatDeg = 0, LonDeg = 0;  // the centre of the sub-square, north and east positive
    int32_t LatD = 0, LatM = 0, LatS = 0;
    std::string LatLetter;  // "N" / "S"
    int32_t LonD = 0, LonM = 0, LonS = 0;
    std::string LonLetter;  // "E" / "W"
};

// A typed grid square: exactly 6 characters, letters of either case, the
// fields "A".."R", the squares "0".."9", the sub-squares "A".."X". Nothing for
// any other text.
std::optional<TGridPosition> PositionFromGridSquare(const std::string& text);
// Any locator operators exchange: a field ("JN", 2 characters), a square
// ("JN58", 4) or a sub-square ("JN58td", 6), letters of either case. The
// position is the centre of what the text names; GridSquare holds the text
// as stored ("JN", "JN58", "JN58td"). Nothing for any other text.
std::optional<TGridPosition> PositionFromLocator(const std::string& text);

// Writes the position into the DX station's fields, its grid square and its
// latitude and longitude in radians.
void ApplyGridPositionToDx(const TGridPosition& p);

// The first character of a typed hemisphere letter when it is "N"/"S"
// (latitude) or "E"/"W" (longitude), else "?".
std::string HemisphereLetter(const std::string& typed, bool latitude);

struct TPathResult {
    ext DistanceKm = 0;
    ext BearingRad = 0;  // direct bearing, [0, 2pi)
};

// Distance and direct bearing from station h to station d along the ellipse
// section through both points; positions in radians, north and east positive
// (an exact 0 counts as 1e-11).
TPathResult EllipsoidPath(ext latH, ext lonH, ext latD, ext lonD);
// From a home to a DX station's degree, minute and second fields.
TPathResult StationPath(const THomeStation& home, const TDxStation& dx);
// HomeStation to DxStation.
TPathResult HomeToDxPath();

// Round1 of the distance in kilometres or miles, one decimal.
std::string DistanceValueText(const TPathResult& p, bool miles);
// Round1 of the bearing in degrees, one decimal; the reverse bearing is 180
// degrees round. Empty when the distance is 0.0 km.
std::string BearingValueText(const TPathResult& p, bool direct);

const char* DistanceLabel(bool miles);   // "Distance in Kms" / "Distance in Miles"
const char* BearingLabel(bool direct);   // "Direct Bearing" / "Reverse Bearing"
// The toggle panels: green for miles, red for kilometres; red for the direct
// bearing, green for the reverse one.
TRgb DistanceToggleColour(bool miles);
TRgb BearingToggleColour(bool direct);

}  // namespace korvo
