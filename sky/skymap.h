// The sky map's geometry and colour reading, apart from any window: where an
// object's marker goes, which sky position lies under the mouse pointer, what
// temperature text a picture colour stands for, and the calendar carry of the
// sky window's stepped date and time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/horizonmask.h"
#include "core/state.h"

namespace korvo {

inline constexpr int SkyMapWidth = 800;
inline constexpr int SkyMapHeight = 600;
inline constexpr const char* SkyMapFileName = "KORVOSkyMap.bmp";

// Marker pixel of a map position (right ascension in hours, declination in
// degrees); for 179.999 <= RA° < 180 the previous x stays.
int32_t MarkerX(ext raHours, int32_t previousX);
int32_t MarkerY(ext decDeg);

// The sky position under a picture pixel (the inverse uses 750 and 516
// pixels for the full and the half circle).
ext PointerRaDeg(int32_t x);
ext PointerDecDeg(int32_t y);

// The result of reading the temperature at one pixel.
struct TSkyReading {
    int32_t X = 0, Y = 0;  // the point used for the hot-spot boxes (moved one
                           // pixel left and down on the grid-step colour)
    int HotSpot = -1;      // index into SkyHotSpots of the box the point is in
};

// Reads the colour at (x, y) through `pixel` (0xRRGGBB) and updates `text`:
// emptied by the clear colour, the band text for a scale colour, the hot-spot
// text inside a box, unchanged for any other colour.
TSkyReading ReadSkyTemperature(int32_t x, int32_t y, const std::function<uint32_t(int32_t, int32_t)>& pixel,
                               std::string& text);

// The home horizon mask drawn on the map for one sidereal time: each line a
// run of marker pixels, the mask turned from azimuth and elevation into R.A.
// and declination at the station (latitude and east longitude in radians),
// a degree of azimuth apart, broken where it runs off one edge of the map
// onto the other. Empty for an empty mask.
using TMapLine = std::vector<std::pair<int32_t, int32_t>>;
std::vector<TMapLine> MaskOnMap(const THorizonMask& mask, ext latitude, ext longitude, ext gstHours);

// The sky window's own date and time (UTC, and the home local clock).
struct TSkyTime {
    int32_t Year = 2000, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0;
    int32_t LocalHour = 0, LocalMinute = 0, LocalSecond = 0;
};

// Brings minutes, hours and the day back into range after a step: the UTC
// fields carry into the date; the local ones only among themselves.
void NormaliseSkyTime(TSkyTime& t);

}  // namespace korvo
