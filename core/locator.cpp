#include "core/locator.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/gridcell.h"

namespace korvo {

namespace {

// Absorbs the rounding of positions that lie exactly on a square's edge, in
// degrees. It must stay below the 1e-11 degree that an exact 0 is moved by, or
// that move would be undone (0, 0 must give IJ90xa, not JJ00ya).
constexpr ext GridEpsilon = 2e-12L;

inline ext Int(ext x) { return std::trunc(x); }

ext FromFields(int32_t deg, int32_t min, int32_t sec) {
    return static_cast<ext>(deg) + static_cast<ext>(min) / 60.0L + static_cast<ext>(sec) / 3600.0L;
}

bool IsSouth(const std::string& l) { return l == "S" || l == "s"; }
bool IsWest(const std::string& l) { return l == "W" || l == "w"; }

template <typename Station>
std::string GridOf(const Station& s) {
    ext lat = FromFields(s.LatDeg, s.LatMin, s.LatSec);
    ext lon = FromFields(s.LonDeg, s.LonMin, s.LonSec);
    if (IsSouth(s.LatHemisphere)) lat = -lat;
    if (IsWest(s.LonHemisphere)) lon = -lon;
    return GridSquareFromDegrees(lat, lon);
}

// Degrees to whole degrees, minutes and seconds (seconds to the nearest).
void SplitDms(ext v, int32_t& d, int32_t& m, int32_t& s) {
    v = std::fabs(v);
    d = static_cast<int32_t>(Int(v));
    const ext minutes = (v - d) * 60;
    m = static_cast<int32_t>(Int(minutes));
    s = static_cast<int32_t>(std::lround(static_cast<double>((minutes - m) * 60)));
    if (s == 60) {
        s = 0;
        ++m;
    }
    if (m == 60) {
        m = 0;
        ++d;
    }
}

}  // namespace

std::string GridSquareFromDegrees(ext latDeg, ext lonDeg) {
    // This computation counts west positive.
    ext lon = -lonDeg;
    if (lon == 0) lon = 1e-11L;
    ext lat = latDeg;
    if (lat == 0) lat = 1e-11L;
    if (lon < 0) lon += 360;
    ext x = 180 - lon;  // east longitude + 180
    x -= 360 * std::floor(x / 360);
    ext y = lat + 90;
    if (!(y >= 0)) y = 0;
    if (y >= 180) y = 180 - 1e-9L;
    if (!(x >= 0 && x < 360)) x = 0;

    // Every letter and digit from one count of sub-squares, so that a position
    // nudged onto an edge moves all of them together (1.9999999999999 E must not
    // give the square of 0..2 with the sub-square of 2..4).
    const int64_t sx = static_cast<int64_t>(std::floor((x + GridEpsilon) * 12)) % (360 * 12);
    const int64_t sy = std::min<int64_t>(static_cast<int64_t>(std::floor((y + GridEpsilon) * 24)), 180 * 24 - 1);
    std::string out(6, ' ');
    out[0] = static_cast<char>('A' + sx / 240);
    out[1] = static_cast<char>('A' + sy / 240);
    out[2] = static_cast<char>('0' + sx % 240 / 24);
    out[3] = static_cast<char>('0' + sy % 240 / 24);
    out[4] = static_cast<char>('a' + sx % 24);
    out[5] = static_cast<char>('a' + sy % 24);
    return out;
}

std::string StationGridSquare(const THomeStation& station) { return GridOf(station); }
std::string StationGridSquare(const TDxStation& station) { return GridOf(station); }

std::optional<TGridPosition> PositionFromLocator(const std::string& text) {
    const std::size_t n = text.size();
    if (n != 2 && n != 4 && n != 6) return std::nullopt;
    std::string g = text;
    for (std::size_t i = 0; i < n; ++i)
        if (i != 2 && i != 3) g[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(g[i])));
    auto in = [](char c, char lo, char hi) { return c >= lo && c <= hi; };
    if (!in(g[0], 'A', 'R') || !in(g[1], 'A', 'R')) return std::nullopt;
    if (n >= 4 && (!in(g[2], '0', '9') || !in(g[3], '0', '9'))) return std::nullopt;
    if (n == 6 && (!in(g[4], 'A', 'X') || !in(g[5], 'A', 'X'))) return std::nullopt;

    TGridPosition p;
    p.GridSquare = g.substr(0, std::min<std::size_t>(n, 4));
    // The south-west corner of the given precision, counted west positive as
    // the grid squares are, then its centre: half a field (20° by 10°), half a
    // square (2° by 1°) or half a sub-square (5' by 2.5').
    ext west = 180 - 20.0L * (g[0] - 'A');
    ext lat = 10.0L * (g[1] - 'A') - 90;
    ext halfWidth = 10, halfHeight = 5;
    if (n >= 4) {
        west -= 2.0L * (g[2] - '0');
        lat += g[3] - '0';
        halfWidth = 1;
        halfHeight = 0.5L;
    }
    if (n == 6) {
        p.GridSquare += static_cast<char>(std::tolower(static_cast<unsigned char>(g[4])));
        p.GridSquare += static_cast<char>(std::tolower(static_cast<unsigned char>(g[5])));
        west -= (g[4] - 'A') / 12.0L;
        lat += (g[5] - 'A') / 24.0L;
        halfWidth = 1 / 24.0L;
        halfHeight = 1 / 48.0L;
    }
    west -= halfWidth;
    if (west > 180) west -= 360;
    if (west <= -180) west += 360;
    p.LonDeg = -west;
    p.LatDeg = lat + halfHeight;
    SplitDms(p.LatDeg, p.LatD, p.LatM, p.LatS);
    SplitDms(p.LonDeg, p.LonD, p.LonM, p.LonS);
    p.LatLetter = p.LatDeg < 0 ? "S" : "N";
    p.LonLetter = p.LonDeg < 0 ? "W" : "E";
    return p;
}

std::optional<TGridPosition> PositionFromGridSquare(const std::string& text) {
    if (text.size() != 6) return std::nullopt;
    return PositionFromLocator(text);
}

void ApplyGridPositionToDx(const TGridPosition& p) {
    TDxStation& d = DxStation;
    d.GridSquare = p.GridSquare;
    d.LatDeg = p.LatD;
    d.LatMin = p.LatM;
    d.LatSec = p.LatS;
    d.LatHemisphere = p.LatLetter;
    d.LonDeg = p.LonD;
    d.LonMin = p.LonM;
    d.LonSec = p.LonS;
    d.LonHemisphere = p.LonLetter;
    d.DxLatitude = DmsToRadians(d.LatDeg, d.LatMin, d.LatSec, d.LatHemisphere);
    d.DxLongitude = DmsToRadians(d.LonDeg, d.LonMin, d.LonSec, d.LonHemisphere);
}

std::string HemisphereLetter(const std::string& typed, bool latitude) {
    const char c = typed.empty() ? '\0' : typed[0];
    const bool ok = latitude ? (c == 'N' || c == 'S') : (c == 'E' || c == 'W');
    return ok ? std::string(1, c) : std::string("?");
}

TPathResult EllipsoidPath(ext latH, ext lonH, ext latD, ext lonD) {
    auto nonZero = [](ext v) { return v == 0 ? 1e-11L : v; };
    latH = nonZero(latH);
    lonH = nonZero(lonH);
    latD = nonZero(latD);
    lonD = nonZero(lonD);
    constexpr ext a = EquatorialRadiusKm, ratio = PolarRadiusKm / EquatorialRadiusKm;
    constexpr ext k = ratio * ratio;

    // Geocentric latitudes and the central angle.
    const ext psiH = Atan2Safe(k * std::sin(latH), std::cos(latH));
    const ext psiD = Atan2Safe(k * std::sin(latD), std::cos(latD));
    const ext c = std::cos(lonH - lonD) * std::cos(psiH) * std::cos(psiD) + std::sin(psiH) * std::sin(psiD);
    const ext sigma = Atan2Safe(std::sqrt(std::fmax(0.0L, 1 - c * c)), c);

    TPathResult r;
    ext beta = Atan2Safe(std::sin(lonD - lonH) * std::cos(psiD) * std::cos(psiH),
                         std::sin(psiD) - std::sin(psiH) * std::cos(sigma));
    if (beta < 0) beta += TwoPi;
    r.BearingRad = beta;

    // The ellipse section through both points and the centre: b0 is the arc
    // from its node to the lower point, m the sine of its inclination.
    const ext psi1 = std::fmin(psiH, psiD), psi2 = std::fmax(psiH, psiD);
    const ext b0 = Atan2Safe(std::sin(psi1) * std::sin(sigma), std::sin(psi2) - std::sin(psi1) * std::cos(sigma));
    const ext u = std::sin(b0), v = std::sin(b0 + sigma);
    ext m = std::fabs(u) > std::fabs(v) ? std::sin(psi1) / u : std::sin(psi2) / v;
    if (!std::isfinite(m)) m = 1;  // both on a meridian's end: the section is polar
    const ext eps = Atan2Safe(m, ratio * std::sqrt(std::fabs(1 - m * m)));
    const ext e = (1 - k) * std::sin(eps) * std::sin(eps);
    const ext k2 = 1 / std::sqrt(1 - e);
    const ext th1 = Atan2Safe(k2 * std::sin(b0), std::cos(b0));
    const ext th2 = Atan2Safe(k2 * std::sin(b0 + sigma), std::cos(b0 + sigma));
    r.DistanceKm = std::fabs(a * ((1 - e / 4) * (th2 - th1) - (e / 8) * (std::sin(2 * th2) - std::sin(2 * th1))));
    if (!std::isfinite(r.DistanceKm)) r.DistanceKm = a * sigma;
    return r;
}

TPathResult HomeToDxPath() { return StationPath(HomeStation, DxStation); }

TPathResult StationPath(const THomeStation& h, const TDxStation& d) {
    return EllipsoidPath(DmsToRadians(h.LatDeg, h.LatMin, h.LatSec, h.LatHemisphere),
                         DmsToRadians(h.LonDeg, h.LonMin, h.LonSec, h.LonHemisphere),
                         DmsToRadians(d.LatDeg, d.LatMin, d.LatSec, d.LatHemisphere),
                         DmsToRadians(d.LonDeg, d.LonMin, d.LonSec, d.LonHemisphere));
}

std::string DistanceValueText(const TPathResult& p, bool miles) {
    return FixedText(Round1(miles ? p.DistanceKm * MilesPerKm : p.DistanceKm), 1);
}

std::string BearingValueText(const TPathResult& p, bool direct) {
    if (Round1(p.DistanceKm) == 0) return {};
    ext deg = Round1(p.BearingRad * DegPerRad);
    if (!direct) {
        deg -= 180;
        if (deg < 0) deg += 360;
    }
    return FixedText(deg, 1);
}

const char* DistanceLabel(bool miles) { return miles ? "Distance in Miles" : "Distance in Kms"; }
const char* BearingLabel(bool direct) { return direct ? "Direct Bearing" : "Reverse Bearing"; }
TRgb DistanceToggleColour(bool miles) { return miles ? RgbGreen : RgbRed; }
TRgb BearingToggleColour(bool direct) { return direct ? RgbRed : RgbGreen; }

}  // namespace korvo
