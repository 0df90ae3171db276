// The background sky temperature table: 751 x 516 brightness temperatures
// (kelvin at 432 MHz) over the whole celestial sphere, read from
// "KORVOSkyData.dat", and the lookup that turns the moon's right ascension and
// declination into a table cell every main tick.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/state.h"

namespace korvo {

inline constexpr int32_t SkyColumns = 751;
inline constexpr int32_t SkyRows = 516;
inline constexpr int32_t SkyFirstX = 24;   // sky x of column 0
inline constexpr int32_t SkyLastX = SkyFirstX + SkyColumns - 1;  // 774
inline constexpr int32_t SkyFirstY = 1;    // sky y of row 0
inline constexpr int32_t SkyLastY = SkyFirstY + SkyRows - 1;     // 516
inline constexpr std::size_t SkyFileBytes = std::size_t(SkyColumns) * SkyRows * 4;

// Cells per degree of right ascension (751 / 360) and of declination (259 / 90),
// written as the decimal constants the table was made with.
inline constexpr ext SkyXPerDeg = 2.0861111111111111L;
inline constexpr ext SkyYPerDeg = 2.8777777777777778L;

inline constexpr const char* SkyDataFileName = "KORVOSkyData.dat";

// SkyTable[column][row]; the file holds the same layout (column-major).
using TSkyTable = std::array<std::array<int32_t, SkyRows>, SkyColumns>;
extern TSkyTable SkyTable;

// The moon position the main window stores each tick for the lookup:
// right ascension in hours and declination in degrees, both to 0.01.
extern ext SkyLookupRaHours;
extern ext SkyLookupDecDeg;

// The auto track window's sky panel text, "Sky <K> °k" (UTF-8).
extern std::string AutoTrackSkyText;

// The largest magnitude a table value may have: the band scaling (x 263) keeps it in an int32.
inline constexpr int32_t MaxSkyTemperature = 8165337;

// Reads "KORVOSkyData.dat" from the current working folder into SkyTable.
// Little-endian 32-bit integers, column 0 row 0..515 first. A missing or short
// file is not reported: the cells it does not reach keep their values (0 until
// a file has been read). A file holding a value beyond +-MaxSkyTemperature
// is refused with a warning and the table is left as it was (returns 0).
// Returns the number of cells read.
std::size_t ReadSkyTable();
std::size_t ReadSkyTable(const std::string& path);
// For tools that must not go on with a partial table: the whole table
// (exactly SkyFileBytes, every value possible) or nothing. Empty when read;
// else why the file was refused, one line naming it, and SkyTable unchanged.
std::string ReadWholeSkyTable(const std::string& path);

// Nearest integer, halves going to the even one (independent of the FPU mode).
ext RoundHalfEven(ext v);

// Sky x for a right ascension in degrees: 399 at 0 h, falling to 24 just short
// of 12 h, 774 at 12 h, back to 399 at 24 h. For 179.999 <= a < 180 the
// previous x is kept. Not clamped to the table (the sky map uses 0..799), but
// limited to a range that fits an int.
int32_t SkyXFromRaDeg(ext raDeg, int32_t previousX);
// Sky y for a declination in degrees: 0 at +90, 259 at 0, 518 at -90.
int32_t SkyYFromDecDeg(ext decDeg);

// Keeps a right ascension and declination (radians) for the lookup as the
// main window stores them each tick: hours and degrees to two decimals.
void StoreSkyLookupPosition(ext rightAscension, ext declination);

// The lookup of the main tick: reads SkyLookupRaHours, SkyLookupDecDeg and
// SourceIndex; writes SkyX, SkyY, SkyTemperature and AutoTrackSkyText.
// Positions outside the table are clamped to its edge. Allocation-free once
// AutoTrackSkyText has its (short) capacity.
void SkyTempLookup();

}  // namespace korvo
