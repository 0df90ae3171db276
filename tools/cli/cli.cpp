/*
 * Turns korvo-cli's command-line words into checked values and loads them into the core's shared
 * state. Args walks a word list with a cursor, and its helpers throw UsageError naming the
 * expected item when a word is missing or malformed. StationOptions gathers station, band, mount,
 * source and ephemeris options through TakeOption, then Apply resets the shared state and fills
 * the home and DX records in a fixed order. InstantClock installs one of three clocks for as long
 * as it lives, and each Register object adds a command to a static list that Commands returns.
 */
#include "tools/cli/cli.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "core/emefigures.h"
#include "core/catalogue.h"
#include "core/homedata.h"
#include "core/skytable.h"
#include "core/timebase.h"
#include "core/trackerranges.h"

namespace korvo::cli {

// Returns the word under the cursor and moves past it; an exhausted list throws "missing <what>"
// instead of reading past the end.
std::string Args::Next(const char* what) {
    if (Empty()) throw UsageError(std::string("missing ") + what);
    return words_[pos_++];
}

// The word is consumed before it is parsed, and a malformed word throws with that word quoted in
// the message.
long double Args::NextNumber(const char* what) { return ParseNumber(Next(what), what); }
int32_t Args::NextInt(const char* what) { return ParseInt(Next(what), what); }

// Matches the next word exactly and consumes it only on a match, so callers can try flags one
// after another in an if-else chain without losing the word; an empty list gives false.
bool Args::Take(const char* flag) {
    if (!Empty() && Peek() == flag) {
        ++pos_;
        return true;
    }
    return false;
}

// Called after the last expected argument, so a stray trailing word is an error instead of being
// ignored.
void Args::ExpectEnd() {
    if (!Empty()) throw UsageError("unexpected argument '" + Peek() + "'");
}

// The whole text must be one finite number: strtold must use every character, so "12abc" fails,
// and overflow (ERANGE, e.g. "1e5000") or "inf" and "nan" are refused.
long double ParseNumber(const std::string& text, const char* what) {
    char* end = nullptr;
    // strtold sets errno only on error, so it is cleared first; a stale ERANGE left by an earlier
    // call would otherwise reject a good number.
    errno = 0;
    const long double v = std::strtold(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(v))
        throw UsageError(std::string("bad ") + what + " '" + text + "'");
    return v;
}

// Same whole-word rule in base 10, plus an explicit bound because long may be 64 bits:
// "3000000000" then parses as a long but exceeds INT32_MAX and throws.
int32_t ParseInt(const std::string& text, const char* what) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
        throw UsageError(std::string("bad ") + what + " '" + text + "'");
    return static_cast<int32_t>(v);
}

namespace {
// Dates the calendar routines compute exactly; others are refused.
void CheckDateRange(int y, int m, int d, const std::string& text) {
    if (!InCalendarRange(y, m, d))
        throw UsageError("date '" + text + "' is outside " + std::to_string(FirstCalendarYear) + "-01-01.." +
                         std::to_string(LastCalendarYear) + "-12-31");
}
// std::chrono checks month lengths and leap years: 2024-02-29 is ok, 2025-02-29 is not. A negative
// month or day becomes a huge unsigned value and also fails.
bool ValidDate(int y, int m, int d) {
    using namespace std::chrono;
    return year_month_day{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}}.ok();
}
}  // namespace

// Format and field ranges are checked first, then the calendar window, so the message tells which
// rule failed.
ClockReading ParseInstant(const std::string& text) {
    int y, mo, d, h = 0, mi = 0, s = 0;
    char tail;
    // Exactly six fields must be filled; the trailing %c turns any extra character into a seventh
    // conversion, and a bare date gives 3, so only the full date-and-time form is accepted.
    const bool full = std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) == 6;
    // ValidDate covers only the date, so the time fields are bounded by hand; %2d accepts a sign,
    // hence the checks below zero.
    if (!full || !ValidDate(y, mo, d) || h > 23 || mi > 59 || s > 59 || h < 0 || mi < 0 || s < 0)
        throw UsageError("bad instant '" + text + "' (want YYYY-MM-DDTHH:MM:SS)");
    CheckDateRange(y, mo, d, text);
    ClockReading r;
    r.Year = static_cast<uint16_t>(y);
    r.Month = static_cast<uint16_t>(mo);
    r.Day = static_cast<uint16_t>(d);
    r.Hour = static_cast<uint16_t>(h);
    r.Minute = static_cast<uint16_t>(mi);
    r.Second = static_cast<uint16_t>(s);
    return r;
}

// The date-only form: exactly three fields, with %c rejecting anything after the day, so
// "2026-12-12T00" gives 4 and throws.
ClockReading ParseDate(const std::string& text) {
    int y, mo, d;
    char tail;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &mo, &d, &tail) != 3 || !ValidDate(y, mo, d))
        throw UsageError("bad date '" + text + "' (want YYYY-MM-DD)");
    CheckDateRange(y, mo, d, text);
    ClockReading r;
    r.Year = static_cast<uint16_t>(y);
    r.Month = static_cast<uint16_t>(mo);
    r.Day = static_cast<uint16_t>(d);
    return r;
}

// Each branch consumes its flag and its values; false leaves the word for the caller to try
// elsewhere or report as unknown. A repeated flag overwrites the earlier value.
bool StationOptions::TakeOption(Args& a) {
    if (a.Take("--home-file")) {
        HomeFile = a.Next("home data file");
    } else if (a.Take("--home")) {
        // HomeGiven records that a position was typed, since 0 is a valid latitude and cannot mark
        // absence.
        HomeGiven = true;
        HomeLat = a.NextNumber("home latitude");
        HomeLon = a.NextNumber("home longitude");
        HomeZone = a.NextNumber("home zone");
    } else if (a.Take("--dx")) {
        DxGiven = true;
        DxLat = a.NextNumber("DX latitude");
        DxLon = a.NextNumber("DX longitude");
        DxZone = a.NextNumber("DX zone");
    } else if (a.Take("--band")) {
        Band = ParseBand(a.Next("band"));
    } else if (a.Take("--mount")) {
        Mount = a.NextInt("mount");
        if (*Mount != 1 && *Mount != 2) throw UsageError("mount must be 1 or 2");
    } else if (a.Take("--source")) {
        Source = a.NextInt("source");
        // Accepts 1..UserPositionCode or FirstPlanetCode..LastPlanetCode; anything else throws
        // with both ranges in the message.
        if (!((*Source >= 1 && *Source <= UserPositionCode) || (*Source >= FirstPlanetCode && *Source <= LastPlanetCode)))
            throw UsageError("source must be 1.." + std::to_string(UserPositionCode) + " or " +
                             std::to_string(FirstPlanetCode) + ".." + std::to_string(LastPlanetCode));
    } else if (a.Take("--precise")) {
        // Precise is already the default, so only --ephemeris standard changes the mode.
        Ephem = EphemerisMode::Precise;
    } else if (a.Take("--ephemeris")) {
        const std::string word = a.Next("ephemeris");
        if (word != "standard" && word != "precise")
            throw UsageError("--ephemeris must be standard or precise, not '" + word + "'");
        Ephem = word == "precise" ? EphemerisMode::Precise : EphemerisMode::Standard;
    } else {
        // Not a station option: the cursor is left where it was.
        return false;
    }
    return true;
}

namespace {

// Signed decimal degrees into the station's degree, minute, second fields.
void SplitDegrees(long double v, int32_t& deg, int32_t& min, int32_t& sec, std::string& letter, const char* pos,
                  const char* neg) {
    // The sign goes into the hemisphere letter and the fields hold the magnitude. Example:
    // -52.8125 gives the negative letter, 52 degrees, 0.8125*60 = 48.75 so 48 minutes, and
    // lround(0.75*60) = 45 seconds.
    letter = v < 0 ? neg : pos;
    long double a = std::fabs(v);
    deg = static_cast<int32_t>(a);
    a = (a - deg) * 60;
    min = static_cast<int32_t>(a);
    // Seconds are rounded, not truncated, which makes the carries below necessary: 10.99999 gives
    // 59 minutes and lround(59.96) = 60 seconds, which becomes 0 seconds and 60 minutes, then 0
    // minutes and 11 degrees.
    sec = static_cast<int32_t>(std::lround((a - min) * 60));
    if (sec == 60) {
        sec = 0;
        ++min;
    }
    if (min == 60) {
        min = 0;
        ++deg;
    }
}

// Latitude, longitude and zone are checked in that order, so the first bad value is the one
// reported.
void CheckPosition(long double lat, long double lon, long double zone, const char* who) {
    if (!LatitudeRange.Holds(lat)) throw UsageError(std::string(who) + " latitude must be -90..90");
    if (!LongitudeRange.Holds(lon)) throw UsageError(std::string(who) + " longitude must be -180..180");
    if (!ValidZone(zone)) throw UsageError(std::string(who) + " zone must be -23.5..23.5");
}

}  // namespace

// Starts from a reset shared state so nothing from an earlier Apply in the same process carries
// over. Order: home record, then the band and mount overrides, then InitSharedState, then the
// source and the DX station.
void StationOptions::Apply() const {
    ResetSharedState();
    // The check runs after the reset, so even a refused combination leaves a freshly reset state.
    if (HomeFile && HomeGiven) throw UsageError("give either --home-file or --home, not both");
    if (HomeGiven) {
        CheckPosition(HomeLat, HomeLon, HomeZone, "home");
        THomeStation& h = HomeStation;
        SplitDegrees(HomeLat, h.LatDeg, h.LatMin, h.LatSec, h.LatHemisphere, "N", "S");
        SplitDegrees(HomeLon, h.LonDeg, h.LonMin, h.LonSec, h.LonHemisphere, "E", "W");
        h.UtcZone = HomeZone;
        // A typed position gets fixed values for the rest of the record (band index 2, mount 1,
        // UTC clock, location "Home"); --band and --mount can still change the first two below.
        h.BandIndex = 2;
        h.MountType = 1;
        h.TxPeriod = 1;
        h.TxSequence = 1;
        h.SequenceShown = "Y";
        h.ClockMode = "U";
        h.Location = "Home";
        // Keep the exact position rather than its rounding to whole seconds.
        HomeLatitude = HomeLat * RadPerDeg;
        HomeLongitude = HomeLon * RadPerDeg;
        WorkingZone = HomeZone;
        SetSeasonText();
        SelectBand();
    } else {
        // Without --home-file the default file of the working folder is used; a missing file is a
        // UsageError before any read is tried.
        const std::string path = HomeFile ? *HomeFile : std::string(HomeDataFileName);
        if (!std::filesystem::exists(path)) throw UsageError("home data file not found: " + path);
        const HomeDataReadResult r = ReadHomeDataRecord(path);
        if (r.Status != HomeDataReadStatus::Ok)
            throw UsageError("cannot read home data file " + path +
                             (r.Status == HomeDataReadStatus::BadSize
                                  ? ": size " + std::to_string(r.Size) + " is not a whole number of 464-byte records"
                                  : ": " + r.Error));
        // A non-empty answer names the bad field and stops the load, so RecordToShared sees only
        // records that passed.
        const std::string bad = ImpossibleHomeField(r.Record);
        if (!bad.empty()) throw UsageError("home data file " + path + " holds an impossible " + bad);
        RecordToShared(r.Record);
    }
    // --band overrides the band from either source, and SelectBand runs again so the band's values
    // follow.
    if (Band) {
        HomeStation.BandIndex = *Band;
        SelectBand();
    }
    if (Mount) HomeStation.MountType = *Mount;
    InitSharedState();
    // Source is written after InitSharedState, as are the DX fields below.
    if (Source) SourceIndex = *Source;
    if (DxGiven) {
        CheckPosition(DxLat, DxLon, DxZone, "DX");
        TDxStation& d = DxStation;
        SplitDegrees(DxLat, d.LatDeg, d.LatMin, d.LatSec, d.LatHemisphere, "N", "S");
        SplitDegrees(DxLon, d.LonDeg, d.LonMin, d.LonSec, d.LonHemisphere, "E", "W");
        d.UtcZone = DxZone;
        // Kept in radians at full precision, as for home, rather than rebuilt from the
        // whole-second fields.
        d.DxLatitude = DxLat * RadPerDeg;
        d.DxLongitude = DxLon * RadPerDeg;
        d.Location = "DX";
        d.DxSelected = true;
    }
    Ephemeris = Ephem;
}

namespace {
// Monotonic milliseconds, so elapsed time stays right if the wall clock is changed.
int64_t SteadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

// Builds each reading afresh: a FixedClock set to Start, advanced by the steady milliseconds since
// StartMs.
ClockReading InstantClock::RunningClock::Now() {
    FixedClock c(Start);
    c.Advance(SteadyMs() - StartMs);
    return c.Now();
}

// The instant is parsed before SetClock is reached, so a bad instant throws and leaves the earlier
// clock installed.
InstantClock::InstantClock(const std::optional<std::string>& at, bool runs) {
    if (at) {
        fixed_.Set(ParseInstant(*at));
        running_.Start = ParseInstant(*at);
        running_.StartMs = SteadyMs();
        // The instant given on the command line is UTC.
        HomeStation.ClockMode = "U";
    }
    // System clock when no instant is given, otherwise the running clock if runs is set, else the
    // fixed one. The destructor uninstalls it, so the object must outlive every use of the clock.
    SetClock(!at ? static_cast<IClock*>(&system_) : runs ? static_cast<IClock*>(&running_) : &fixed_);
}

InstantClock::~InstantClock() { SetClock(nullptr); }

bool ReadSkyOption(const std::optional<std::string>& skyFile) {
    const std::string path = skyFile ? *skyFile : std::string(SkyDataFileName);
    // Only the default file may be absent (false); a file named with --sky-file is always read,
    // and any problem with it throws.
    if (!skyFile && !std::filesystem::exists(path)) return false;
    const std::string problem = ReadWholeSkyTable(path);
    if (!problem.empty()) throw UsageError(problem);
    return true;
}

int32_t ParseBand(const std::string& text) {
    // The number is tried against each row's index, then against its frequency magnitude in MHz,
    // and the first match wins; "144" and "144.0" both match a row whose |Frequency| is 144e6.
    const long double v = ParseNumber(text, "band");
    for (const TBand& b : BandTable)
        if (v == b.Index || v == std::fabs(b.Frequency) / 1e6L) return b.Index;
    throw UsageError("band must be 1..9 or a band's frequency in MHz (" + BandHelp() + ")");
}

std::string BandHelp() {
    std::string text;
    for (const TBand& b : BandTable) {
        if (!text.empty()) text += ", ";
        // Each row as "index = MHz", with the frequency rounded to whole MHz and rows joined by
        // commas.
        text += std::to_string(b.Index) + " = " + Fixed(std::fabs(b.Frequency) / 1e6L, 0) + " MHz";
    }
    return text;
}

long double ReceiverNoiseOption(Args& a) {
    const long double v = a.NextNumber("receiver noise temperature");
    // Written as a negated range, so a NaN would fail too.
    if (!(v >= 0 && v <= MaxReceiverNoiseK)) throw UsageError("the receiver noise temperature must be 0 to 5000 K");
    return v;
}

// Formats with a runtime precision, then drops a negative-zero sign: -0.04 at one decimal prints
// "-0.0", which holds only '-', '0' and '.', so it becomes "0.0"; "-10.0" keeps its sign.
std::string Fixed(long double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*Lf", decimals, v);
    std::string s(buf);
    if (s.size() > 1 && s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

// Exact, case-sensitive words; any other word throws.
int32_t ParseInterface(const std::string& text) {
    if (text == "digital") return 0;
    if (text == "pulse") return 1;
    if (text == "analog") return 2;
    if (text == "demo") return 3;
    throw UsageError("interface must be digital, analog, pulse or demo, not '" + text + "'");
}

namespace {
// A function-local static exists before any Register object in another file uses it, whatever
// order the files' globals are initialised in.
std::vector<Command>& Registry() {
    static std::vector<Command> commands;
    return commands;
}
}  // namespace

// Runs during static initialisation of each command file; entries are never removed or
// deduplicated.
Register::Register(const Command& c) { Registry().push_back(c); }
const std::vector<Command>& Commands() { return Registry(); }

}  // namespace korvo::cli
