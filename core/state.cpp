/*
 * Defines the shared records and globals that every window reads and writes. It also holds numeric
 * helpers that reproduce the program's rounding and angle arithmetic, plus band, season and reset
 * routines. SelectBand ties HomeStation.BandIndex to Frequency and rescales SkyTemperature in
 * place; SkyTempLookup is what writes a fresh table value. InitSharedState sets the start-up
 * selection and tracking window, while ResetSharedState zeroes everything.
 */
#include "core/state.h"

#include <algorithm>
#include <cmath>

#include "core/exttrig.h"

namespace korvo {

THomeStation HomeStation;
ext HomeLatitude = 0, HomeLongitude = 0;
TDxStation DxStation;
TDxHandOver DxHandOver;
TClockState ClockState;
TBodyPosition BodyPosition;
TPathFigures PathFigures;
TTrackerSettings Tracker;
TTrackerWork TrackerWork;
TSerialSettings SerialSettings;
TPlannerSettings PlannerSettings;
TUserPosition UserPosition;
TStartupFlags StartupFlags;

ext StationLatitude = 0, StationLongitude = 0;
ext WorkingZone = 0;
int32_t SourceIndex = 0;
std::string SourceName;
ext Frequency = 0;
int32_t SkyTemperature = 0;
int32_t SkyX = 0, SkyY = 0;
int32_t ClockFrozen = 0;
bool PeriodSynced = false;
bool HomeDataMissing = false;
int32_t SpatialIndex = 0;
bool SpatialComputing = false;
bool AutoTrackScreenActive = false;
bool PlanetChosen = false;
bool SexagesimalDisplay = false;
bool DistanceInKm = true;
EphemerisMode Ephemeris = EphemerisMode::Precise;

const TBand BandTable[9] = {
    {1, -50000000.0L},   {2, -144000000.0L},  {3, -432000000.0L},
    {4, -1296000000.0L}, {5, -2304000000.0L}, {6, -3300000000.0L},
    {7, -5600000000.0L}, {8, -10000000000.0L}, {9, -24000000000.0L},
};

// Int() of the original arithmetic: truncation toward zero.
static inline ext Int(ext x) { return std::trunc(x); }

// The constant is DegPerRad times 100, and 0.5 is added before truncation. So 1 rad gives 5730.08,
// which truncates to 5730, or 57.30. For -1 rad the sum -5729.08 truncates toward zero to -5729,
// giving -57.29.
ext RadToDeg2(ext x) { return Int(x * 5729.5779513082320875L + 0.5L) / 100.0L; }

// Same scheme at tenths: 2.46 gives 25.1, which truncates to 25, or 2.5.
ext Round1(ext x) { return Int(x * 10.0L + 0.5L) / 10.0L; }

// The fractional part is measured up from the floor. So 2.3 gives 0.3, -2.3 gives -2.3 - (-3) =
// 0.7, and whole numbers give 0.
ext FracFloor(ext x) {
    if (x > 0 || x == Int(x)) return x - Int(x);
    return x - Int(x - 1.0L);
}

// Whole turns are removed using floor, so negative angles wrap upward: -π/2 gives 3π/2.
ext WrapTwoPi(ext x) { return x - TwoPi * std::floor(x / TwoPi); }

ext TanOf(ext x) { return SinExt(x) / CosExt(x); }

// The atan argument is the smaller magnitude over the larger, so x = 0 never divides. The origin
// is nudged to y = 1e-5 and gives π/2. Signs then pick the quadrant: y = -1, x = -1 gives π/4,
// then 3π/4, then -3π/4.
ext Atan2Safe(ext y, ext x) {
    if (y == 0 && x == 0) y = 1e-5L;
    const ext ax = std::fabs(x), ay = std::fabs(y);
    ext r = (ax >= ay) ? std::atan(ay / ax) : HalfPi - std::atan(ax / ay);
    if (x < 0) r = Pi - r;
    if (y < 0) r = -r;
    return r;
}

// Only the letter sets the sign; any other letter, including an empty one, leaves it positive. For
// example, 10 30 0 "W" gives -10.5 degrees in radians.
ext DmsToRadians(int32_t deg, int32_t min, int32_t sec, const std::string& letter) {
    ext v = (static_cast<ext>(deg) + static_cast<ext>(min) / 60.0L + static_cast<ext>(sec) / 3600.0L) * RadPerDeg;
    if (letter == "S" || letter == "s" || letter == "W" || letter == "w") v = -v;
    return v;
}

// Characters are counted by UTF-8 lead byte: 0xF0 and up spans four bytes, 0xE0 three, 0xC0 two,
// anything else one. The cut falls on a boundary, so "°C" cut to 1 gives the two-byte "°". Texts
// of n characters or fewer come back whole.
std::string CutTo(const std::string& s, std::size_t n) {
    std::size_t chars = 0, i = 0;
    while (i < s.size()) {
        if (chars == n) return s.substr(0, i);
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t len = 1;
        if (c >= 0xF0) len = 4;
        else if (c >= 0xE0) len = 3;
        else if (c >= 0xC0) len = 2;
        i += len;
        ++chars;
    }
    return s;
}

namespace {
// A repeated scaling without a new lookup may leave the int32 range; it stops at its edge.
int32_t ScaledSky(int32_t t, int64_t factor) {
    // The product is formed in 64 bits, so 8165337 × 263 = 2147483631 still fits.
    return static_cast<int32_t>(std::clamp<int64_t>(t * factor, INT32_MIN, INT32_MAX));
}
}  // namespace

// An index outside 1..9 changes nothing. Bands 1 and 2 multiply by 263 and 17, and band 3 keeps
// the value. Bands 4 to 9 take the magnitude over ten rounded to nearest, so -47 becomes 5. Each
// call rescales the current value again.
void SelectBand() {
    const int32_t b = HomeStation.BandIndex;
    if (b < 1 || b > 9) return;
    Frequency = BandTable[b - 1].Frequency;
    switch (b) {
        case 1: SkyTemperature = ScaledSky(SkyTemperature, 263); break;
        case 2: SkyTemperature = ScaledSky(SkyTemperature, 17); break;
        case 3: break;
        default:
            // |T|/10 to the nearest integer
            SkyTemperature = static_cast<int32_t>(std::nearbyint(std::fabs(static_cast<double>(SkyTemperature)) / 10.0));
            break;
    }
}

void StepBand(bool up) {
    const int32_t b = HomeStation.BandIndex;
    // Up from 9 wraps to 1 and down from 1 wraps to 9.
    HomeStation.BandIndex = up ? (b >= 9 ? 1 : b + 1) : (b <= 1 ? 9 : b - 1);
    SelectBand();
}

// A SummerTime other than 0 or 1 keeps the previous text.
void SetSeasonText() {
    if (HomeStation.SummerTime == 0) ClockState.SeasonText = "Winter";
    else if (HomeStation.SummerTime == 1) ClockState.SeasonText = "Summer";
}

void InitSharedState() {
    SourceIndex = 1;
    SourceName = "Moon";
    DxStation.DxSelected = false;
    DxStation.Location.clear();
    // Widths are in degrees, indexed by TrackingWindow. An index outside 0..5 gives 0, and all
    // four working cells start at that width.
    static const ext widths[6] = {0.0L, 0.1L, 0.2L, 0.5L, 1.0L, 5.0L};
    const int32_t w = Tracker.TrackingWindow;
    TrackerWork.WindowWidth = (w >= 0 && w <= 5) ? widths[w] : 0.0L;
    TrackerWork.AzWindow = TrackerWork.ElWindow = TrackerWork.WindowWidth;
    TrackerWork.AzWindowSet = TrackerWork.ElWindowSet = TrackerWork.WindowWidth;
    StartupFlags = TStartupFlags{};
}

// Unlike InitSharedState, this also clears the settings records and sets SourceIndex to 0 rather
// than the moon. DistanceInKm and Ephemeris return to their start values, true and Precise.
void ResetSharedState() {
    HomeStation = THomeStation{};
    HomeLatitude = HomeLongitude = 0;
    DxStation = TDxStation{};
    DxHandOver = TDxHandOver{};
    ClockState = TClockState{};
    BodyPosition = TBodyPosition{};
    PathFigures = TPathFigures{};
    Tracker = TTrackerSettings{};
    TrackerWork = TTrackerWork{};
    SerialSettings = TSerialSettings{};
    PlannerSettings = TPlannerSettings{};
    UserPosition = TUserPosition{};
    StartupFlags = TStartupFlags{};
    StationLatitude = StationLongitude = 0;
    WorkingZone = 0;
    SourceIndex = 0;
    SourceName.clear();
    Frequency = 0;
    SkyTemperature = 0;
    SkyX = SkyY = 0;
    ClockFrozen = 0;
    PeriodSynced = false;
    HomeDataMissing = false;
    SpatialIndex = 0;
    SpatialComputing = false;
    AutoTrackScreenActive = false;
    PlanetChosen = false;
    SexagesimalDisplay = false;
    DistanceInKm = true;
    Ephemeris = EphemerisMode::Precise;
}

}  // namespace korvo
