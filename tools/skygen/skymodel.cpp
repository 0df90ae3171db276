/*
 * Loads the 408 MHz survey, answers temperature queries on it, and supplies the coordinate helpers
 * the generator samples with. Load reads the whole file and hands the text to Parse, which accepts
 * exactly Strips * Latitudes positive values in 5-character fields, stored strip by strip in file
 * order. Kelvin408 interpolates between those stored nodes. EquatorialToGalactic, ScaleFrom408 and
 * the sky x/y inverses let a sky table cell reach a survey lookup.
 */
#include "tools/skygen/skymodel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "core/skytable.h"

namespace korvo::skygen {

namespace {

constexpr double DegToRad = 3.14159265358979323846 / 180.0;
constexpr int FieldWidth = 5;

}  // namespace

// Binary mode keeps any carriage returns, which Parse strips line by line.
std::optional<Survey> Survey::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), error);
}

std::optional<Survey> Survey::Parse(const std::string& text, std::string& error) {
    Survey s;
    constexpr std::size_t expected = std::size_t(Strips) * Latitudes;
    s.values_.reserve(expected);
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(lines, line)) {
        ++lineNo;
        // Carriage returns are stripped, and lines of spaces only (or empty lines) are skipped
        // without counting toward the values.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(' ') == std::string::npos) continue;
        // Fields run together when a value fills all five columns, so split by width.
        if (line.size() % FieldWidth != 0) {
            error = "line " + std::to_string(lineNo) + ": not a whole number of 5-character fields";
            return std::nullopt;
        }
        // After skipping leading spaces, from_chars must consume exactly to the field end, so "1
        // 2" or trailing spaces fail. Zero, negative, NaN and infinite values are refused.
        for (std::size_t p = 0; p < line.size(); p += FieldWidth) {
            const char* first = line.data() + p;
            const char* last = first + FieldWidth;
            while (first < last && *first == ' ') ++first;
            double v = 0;
            const auto r = std::from_chars(first, last, v);
            if (r.ec != std::errc() || r.ptr != last || !std::isfinite(v) || v <= 0) {
                error = "line " + std::to_string(lineNo) + ": bad value \"" +
                        line.substr(p, FieldWidth) + "\"";
                return std::nullopt;
            }
            // Checked before each push, so the error comes at the first surplus value rather than
            // after reading everything.
            if (s.values_.size() == expected) {
                error = "more than " + std::to_string(expected) + " values";
                return std::nullopt;
            }
            s.values_.push_back(v);
        }
    }
    // Too few values is an error too; together with the check above, a result always holds exactly
    // `expected` values.
    if (s.values_.size() != expected) {
        error = std::to_string(s.values_.size()) + " values instead of " + std::to_string(expected);
        return std::nullopt;
    }
    return s;
}

double Survey::Kelvin408(double lDeg, double bDeg) const {
    // Example: l = 10.5 gives u = 2, so i0 = 2 with fu = 0: strip 2's centre. l = 1 gives u =
    // -0.375, floor -1, which wraps to i0 = 89 and i1 = 0 with fu = 0.625, interpolating across
    // 360 degrees.
    double u = (lDeg - 2.5) / 4.0;
    const double fu = u - std::floor(u);
    int i0 = int(std::floor(u)) % Strips;
    if (i0 < 0) i0 += Strips;
    const int i1 = (i0 + 1) % Strips;

    // b is clamped to index range 0..179. At b = +90, v = 179 but j0 is capped at 178 with fv = 1,
    // so the top row is used in full without reading past it.
    double v = std::clamp(bDeg + 90.0, 0.0, double(Latitudes - 1));
    const int j0 = std::min(int(std::floor(v)), Latitudes - 2);
    const double fv = v - j0;
    const int j1 = j0 + 1;

    const double low = Node(i0, j0) * (1 - fu) + Node(i1, j0) * fu;
    const double high = Node(i0, j1) * (1 - fu) + Node(i1, j1) * fu;
    return low * (1 - fv) + high * fv;
}

void EquatorialToGalactic(double raDeg, double decDeg, double& lDeg, double& bDeg) {
    // The galactic north pole's RA and Dec, and the galactic longitude of the celestial north
    // pole. The clamp on sinb keeps rounding just past ±1 from making asin return NaN.
    constexpr double poleRa = 192.85948, poleDec = 27.12825, ncpLon = 122.93192;
    const double d = decDeg * DegToRad, pd = poleDec * DegToRad;
    const double da = (raDeg - poleRa) * DegToRad;
    const double sinb = std::sin(d) * std::sin(pd) + std::cos(d) * std::cos(pd) * std::cos(da);
    bDeg = std::asin(std::clamp(sinb, -1.0, 1.0)) / DegToRad;
    const double y = std::cos(d) * std::sin(da);
    const double x = std::sin(d) * std::cos(pd) - std::cos(d) * std::sin(pd) * std::cos(da);
    lDeg = std::fmod(ncpLon - std::atan2(y, x) / DegToRad, 360.0);
    if (lDeg < 0) lDeg += 360.0;
}

// Example: 102.7 K at 408 MHz to 432 MHz gives 100 * (432/408)^-2.55 + 2.7, about 89.1 K.
double ScaleFrom408(double kelvin408, double mhz) {
    constexpr double background = 2.7, index = -2.55;
    return (kelvin408 - background) * std::pow(mhz / 408.0, index) + background;
}

double RaDegOfSkyX(int x) {
    // x 399 is RA 0; smaller x gives larger RA, up to 375/k at x 24. From x 400 the formula is 180
    // + (774 - x)/k, so x 774 is exactly 180.
    const double k = double(SkyXPerDeg);
    return x <= 399 ? (399 - x) / k : 180 + (774 - x) / k;
}

// y 259 is Dec 0, with Dec falling as y grows.
double DecDegOfSkyY(int y) { return (259 - y) / double(SkyYPerDeg); }

}  // namespace korvo::skygen
