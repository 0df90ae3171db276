#include "core/skytable.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/services.h"

namespace korvo {

TSkyTable SkyTable{};
ext SkyLookupRaHours = 0;
ext SkyLookupDecDeg = 0;
std::string AutoTrackSkyText;

std::size_t ReadSkyTable() { return ReadSkyTable(SkyDataFileName); }

namespace {

// Reads up to the whole table into cells; done gets the count of values read.
// Empty when usable, else why not (an impossible value).
std::string ReadCells(std::ifstream& in, const std::string& path, std::vector<int32_t>& cells,
                      std::size_t& done) {
    constexpr std::size_t total = std::size_t(SkyColumns) * SkyRows;
    cells.assign(total, 0);
    // Decoded byte by byte so that the file reads the same on any host.
    constexpr std::size_t chunkValues = 4096;
    unsigned char buf[chunkValues * 4];
    done = 0;
    while (done < total) {
        const std::size_t want = std::min(chunkValues, total - done);
        in.read(reinterpret_cast<char*>(buf), std::streamsize(want * 4));
        const std::size_t got = std::size_t(in.gcount()) / 4;  // a torn last value is dropped
        for (std::size_t i = 0; i < got; ++i) {
            const unsigned char* b = buf + 4 * i;
            const uint32_t u = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                               uint32_t(b[3]) << 24;
            const int32_t v = static_cast<int32_t>(u);
            if (v < -MaxSkyTemperature || v > MaxSkyTemperature) {
                const std::size_t at = done + i;
                return "The sky temperature file " + path + " holds an impossible value (" + std::to_string(v) +
                       " K at column " + std::to_string(at / SkyRows) + ", row " + std::to_string(at % SkyRows) +
                       ")";
            }
            cells[done + i] = v;
        }
        done += got;
        if (got < want) break;
    }
    return {};
}

void Store(const std::vector<int32_t>& cells, std::size_t count) {
    std::copy(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(count), SkyTable[0].data());
}

}  // namespace

std::size_t ReadSkyTable(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    // Read into a copy first: a table with an impossible value is refused whole.
    std::vector<int32_t> cells;
    std::size_t done = 0;
    const std::string problem = ReadCells(in, path, cells, done);
    if (!problem.empty()) {
        Messages().Warning(problem + "\rIts sky temperatures are not used");
        return 0;
    }
    Store(cells, done);
    return done;
}

std::string ReadWholeSkyTable(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return "The sky temperature file " + path + " was not found";
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return "The sky temperature file " + path + " cannot be read: " + ec.message();
    if (size != SkyFileBytes)
        return "The sky temperature file " + path + " is " + std::to_string(size) + " bytes, not " +
               std::to_string(SkyFileBytes);
    std::ifstream in(path, std::ios::binary);
    if (!in) return "The sky temperature file " + path + " cannot be read: " + std::strerror(errno);
    std::vector<int32_t> cells;
    std::size_t done = 0;
    std::string problem = ReadCells(in, path, cells, done);
    if (problem.empty() && done != cells.size())
        problem = "The sky temperature file " + path + " ended early";
    if (problem.empty()) Store(cells, done);
    return problem;
}

ext RoundHalfEven(ext v) {
    const ext f = std::floor(v);
    const ext d = v - f;
    if (d > 0.5L) return f + 1;
    if (d < 0.5L) return f;
    return std::fmod(f, 2.0L) == 0 ? f : f + 1;
}

namespace {

// Keeps wild inputs (a corrupt position, infinities) inside int range.
int32_t ToPixel(ext v) {
    if (!(v >= -1.0e6L)) return -1000000;  // also NaN
    if (v > 1.0e6L) return 1000000;
    return static_cast<int32_t>(RoundHalfEven(v));
}

}  // namespace

int32_t SkyXFromRaDeg(ext raDeg, int32_t previousX) {
    if (raDeg >= 180) return ToPixel(774 - (raDeg - 180) * SkyXPerDeg);
    if (raDeg < 179.999L) return ToPixel(399 - raDeg * SkyXPerDeg);
    return previousX;  // the seam just short of 12 h (and NaN)
}

int32_t SkyYFromDecDeg(ext decDeg) {
    if (std::isnan(decDeg)) return 259;
    return ToPixel(259 - decDeg * SkyYPerDeg);
}

void StoreSkyLookupPosition(ext rightAscension, ext declination) {
    SkyLookupRaHours = std::trunc(RadToDeg2(rightAscension) / 15 * 100 + 0.5L) / 100;
    SkyLookupDecDeg = RadToDeg2(declination);
}

void SkyTempLookup() {
    const int32_t x = std::clamp(SkyXFromRaDeg(SkyLookupRaHours * 15, SkyX), SkyFirstX, SkyLastX);
    const int32_t y = std::clamp(SkyYFromDecDeg(SkyLookupDecDeg), SkyFirstY, SkyLastY);
    SkyX = x;
    SkyY = y;
    int32_t t = SkyTable[x - SkyFirstX][y - SkyFirstY];
    // Strong fixed sources have their own figures; the table smooths them away.
    switch (SourceIndex) {
        case 4: t = 4650; break;   // Sagittarius A
        case 7: t = 3391; break;   // Cassiopeia A
        case 8: t = 3850; break;   // Cygnus A
        case 11: t = 480; break;   // Virgo A
        case 12: t = 2211; break;  // Centaurus A
        case 13: t = 1160; break;  // Taurus A
        default: break;
    }
    SkyTemperature = t;

    // Built in a local buffer so that the string only reuses its capacity.
    static constexpr char unit[] = " \xC2\xB0k";  // " °k"
    char text[24] = "Sky ";
    char* p = std::to_chars(text + 4, text + 16, t).ptr;  // an int32 needs at most 11
    p = std::copy(unit, unit + sizeof unit - 1, p);
    AutoTrackSkyText.assign(text, std::size_t(p - text));
}

}  // namespace korvo
