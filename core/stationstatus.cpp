/*
 * Gathers the remote station status for one UTC instant and writes it as JSON. TakeStationStatusAt
 * loads the instant into the shared ClockState within a TFiguresWorkGuard scope, runs
 * ComputeClockFields and ComputeSourceFigures, and for source index 1 also reads PathFigures and
 * EmeFigures. The transmit/receive half period is derived from the instant alone. The next mutual
 * window comes from a TNextWindowCache, which reruns FindNextMutualWindow only when its inputs or
 * the time call for it. StationStatusJson writes absent or non-finite figures as null, and
 * MessageTap keeps the last message for the status while passing each one on.
 */
#include "core/stationstatus.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/emefigures.h"
#include "core/ephemeris.h"
#include "core/planner.h"
#include "core/skytable.h"
#include "core/sourcefigures.h"
#include "core/timebase.h"
#include "core/worksave.h"

namespace korvo {

namespace {

constexpr int64_t MsPerMinute = 60000;
constexpr int64_t MsPerDay = 86400000;
constexpr int64_t WindowRecomputeMs = 15 * MsPerMinute;
// How far ahead a window is looked for: the rest of today and two more UTC days.
constexpr int32_t WindowDaysAhead = 2;
// The planner's arrows start from this increment when none was ever set.
constexpr int32_t DefaultStepMinutes = 5;

// PathFigures hold the DX azimuth and elevation in radians; the status gives degrees.
ext Deg(ext rad) { return rad * DegPerRad; }

// The instant of a planner row, ms since 1970, to the minute.
int64_t RowInstantMs(const TPlanRow& row) {
    // Days since 1970-01-01 in the planner's day numbering, times 1440 minutes per day, rounded to
    // whole minutes. Example: a row one day after 1970-01-01 at UtHours 12.5 gives 1.5208333 days,
    // 2190 minutes, 131400000 ms.
    const ext days = row.DayNumber - DayNumber(1970, 1, 1) + row.UtHours / 24;
    return std::llround(static_cast<double>(days * (MsPerDay / MsPerMinute))) * MsPerMinute;
}

TCalendarDate DateOfMs(int64_t ms) {
    const ClockReading r = ReadingAtMs(ms);
    return {r.Year, r.Month, r.Day};
}

// What the window found depends on.
std::string WindowKey() {
    // A change to any of these fields changes the key, and TNextWindowCache::At then searches
    // again instead of reusing its window.
    char key[256];
    std::snprintf(key, sizeof key, "%.9Lf %.9Lf %.9Lf %.9Lf %d %d %.3Lf %.3Lf %.3Lf %d", HomeLatitude, HomeLongitude,
                  DxStation.DxLatitude, DxStation.DxLongitude, DxStation.DxSelected ? 1 : 0,
                  PlannerSettings.PlanStepMinutes, PlannerSettings.MinHomeElevation, PlannerSettings.MinDxElevation,
                  PlannerSettings.MaxSpatialOffset, Ephemeris == EphemerisMode::Precise ? 1 : 0);
    return key;
}

void AppendNumber(std::string& out, ext v, int decimals) {
    // JSON has no NaN or infinity, so a non-finite figure is written as null.
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(v));
    // No "-0.00".
    if (text[0] == '-' && std::strtod(text, nullptr) == 0) {
        out += text + 1;
        return;
    }
    out += text;
}

void AppendOptional(std::string& out, const std::optional<ext>& v, int decimals) {
    if (v) AppendNumber(out, *v, decimals);
    else out += "null";
}

const char* AzMotorWord(int m) { return m > 0 ? "cw" : m < 0 ? "ccw" : "stopped"; }
const char* ElMotorWord(int m) { return m > 0 ? "up" : m < 0 ? "down" : "stopped"; }

}  // namespace

// Each Step row counts as an instant of a window. A row at most one increment after the current
// window's end extends it, and a larger gap starts a new window. A gap after a window ending no
// earlier than one increment before now makes that window the answer; older windows are simply
// replaced. Example with 5-minute steps at 12:00: rows 10:00–10:10 are dropped when 13:00 arrives,
// and 13:00–14:20 followed by a gap is returned.
std::optional<TMutualWindow> FindNextMutualWindow(int64_t utcMs) {
    if (!DxStation.DxSelected) return std::nullopt;
    const TCalendarDate today = DateOfMs(utcMs);
    // The last date is the UTC date two days on, so the listing covers the rest of today and the
    // two dates after it.
    const TCalendarDate last = DateOfMs(utcMs + WindowDaysAhead * MsPerDay);
    TPlannerInputs in = PlannerInputsFromShared(today, last, true);
    // With a zero or negative increment no two rows could join into one window.
    if (in.StepMinutes < 1) in.StepMinutes = DefaultStepMinutes;
    const int64_t stepMs = in.StepMinutes * MsPerMinute;
    std::optional<TMutualWindow> found;
    bool closed = false;
    // Set once the answer is known; `closed` also makes the callback ignore any row that still
    // arrives after that.
    std::atomic<bool> enough{false};  // the rest of the listing is not needed
    TPlanControl control;
    control.Cancel = &enough;
    RunPlanner(in, [&](const TPlanRow& row) {
        if (row.Kind != PlanRowKind::Step || closed) return;
        const int64_t at = RowInstantMs(row);
        if (found && at - found->EndMs <= stepMs) {
            found->EndMs = at;
            return;
        }
        // A window that ended before now is no longer of interest.
        if (found && found->EndMs >= utcMs - stepMs) {
            closed = true;
            enough = true;
            return;
        }
        found = TMutualWindow{at, at};
    }, control);
    // The listing ended while the only window held had already passed, so there is none.
    if (found && found->EndMs < utcMs - stepMs) return std::nullopt;
    return found;
}

// The last answer, even an empty one, is reused unless this is the first call, the key changed,
// the held window has ended, 15 minutes have passed, or the clock went back before the last
// search.
std::optional<TMutualWindow> TNextWindowCache::At(int64_t utcMs) {
    const std::string key = WindowKey();
    const bool passed = window_ && window_->EndMs < utcMs;
    if (!have_ || key != key_ || passed || utcMs - computedMs_ >= WindowRecomputeMs || utcMs < computedMs_) {
        window_ = FindNextMutualWindow(utcMs);
        key_ = key;
        computedMs_ = utcMs;
        have_ = true;
    }
    return window_;
}

TStationStatus TakeStationStatus(const TStationInputs& in, TNextWindowCache& windows) {
    // PeekHomeClock reads the clock without following the system summer time or warning about a
    // zone mismatch, so taking a status changes no clock settings.
    return TakeStationStatusAt(InstantMs(PeekHomeClock().Utc), in, windows);
}

TStationStatus TakeStationStatusAt(int64_t utcMs, const TStationInputs& in, TNextWindowCache& windows) {
    TStationStatus s;
    s.UtcMs = utcMs;
    s.Inputs = in;
    s.ObjectCode = SourceIndex;
    s.Object = TrackableName(SourceIndex);
    s.BandMHz = BandFrequencyMHz();
    {
        // The instant must be in ClockState before ComputeClockFields derives UT hours, day number
        // and sidereal time from it, and both must come before the source figures.
        const TFiguresWorkGuard keep;
        const ClockReading r = ReadingAtMs(utcMs);
        TClockState& c = ClockState;
        c.Year = r.Year;
        c.Month = r.Month;
        c.Day = r.Day;
        c.Hour = r.Hour;
        c.Minute = r.Minute;
        c.Second = r.Second;
        c.Millisecond = r.Millisecond;
        ComputeClockFields();
        TSourceFigures f;
        if (ComputeSourceFigures(SourceIndex, f)) {
            s.HomeAz = f.AzimuthDeg;
            s.HomeEl = f.ElevationDeg;
        }
        // Only source index 1 fills the echo, DX, sky and EME figures; for other objects they stay
        // absent.
        if (SourceIndex == 1) {
            const TPathFigures& p = PathFigures;
            s.EchoDopplerHz = p.HomeEchoDoppler;
            const bool dx = DxStation.DxSelected;
            if (dx) {
                s.DxAz = Deg(p.DxAzimuth);
                s.DxEl = Deg(p.DxElevation);
                s.DxDopplerHz = p.DxDoppler;
            }
            // The sky behind the moon, looked up as the main window stores its position.
            int32_t sky432 = 0;
            if (in.SkyTableRead) {
                StoreSkyLookupPosition(BodyPosition.RightAscension, p.DxDeclination);
                SkyTempLookup();
                sky432 = SkyTemperature;
            }
            const TEmeFigures e = EmeFigures(sky432, p.HomeMoonDistanceKm, p.SpatialOffsetDeg);
            if (in.SkyTableRead && std::isfinite(e.SkyBandK)) s.SkyK = e.SkyBandK;
            if (in.SkyTableRead && std::isfinite(e.Dgrd)) s.DgrdDb = e.Dgrd;
            if (dx && std::isfinite(e.Mnr)) s.MnrDb = e.Mnr;
        }
    }
    // The periods follow from the instant alone, as the clock stage steps them.
    const int64_t cycle = TxCycleSeconds(HomeStation.TxPeriod) * 1000;
    if (HomeStation.SequenceShown == "Y" && cycle > 0) {
        const int64_t half = cycle / 2;
        // C++ division truncates toward zero, so a negative instant with a remainder is moved down
        // one half: -1 ms gives index -1, not 0.
        const int64_t index = utcMs / half - (utcMs % half < 0 ? 1 : 0);
        s.PeriodKnown = true;
        s.Transmit = TxPhaseOfHalf(index, HomeStation.TxSequence) == 1;
        s.PeriodEndsMs = (index + 1) * half;
    }
    s.NextWindow = windows.At(utcMs);
    return s;
}

void MessageTap::Keep(const std::string& text) {
    // The time comes from PeekHomeClock, so keeping a message has no clock side effects.
    last_ = OneLine(text);
    lastMs_ = InstantMs(PeekHomeClock().Utc);
}

bool MessageTap::Confirm(const std::string& text) {
    Keep(text);
    return inner_.Confirm(text);
}

void MessageTap::Warning(const std::string& text) {
    Keep(text);
    inner_.Warning(text);
}

void MessageTap::Information(const std::string& text) {
    Keep(text);
    inner_.Information(text);
}

void MessageTap::Error(const std::string& text) {
    Keep(text);
    inner_.Error(text);
}

std::string IsoUtc(int64_t utcMs) {
    const ClockReading r = ReadingAtMs(utcMs);
    char text[48];
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02uZ", r.Year, r.Month, r.Day, r.Hour, r.Minute,
                  r.Second);
    return text;
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
            ++i;
        } else if (c < 0x20 || c == 0x7f) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
            ++i;
        } else if (c < 0x80) {
            out += char(c);
            ++i;
        } else {
            // A whole, shortest UTF-8 sequence passes; any other byte becomes U+FFFD.
            const int len = c >= 0xf0 && c <= 0xf4 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 && c < 0xe0 ? 2 : 0;
            bool ok = len > 0 && i + len <= n;
            for (int k = 1; ok && k < len; ++k) ok = (p[i + k] & 0xc0) == 0x80;
            // An E0 lead must be followed by 0xA0 or more, which refuses overlong forms. An ED
            // lead must be followed by less than 0xA0, which keeps out the surrogate range.
            if (ok && len == 3) ok = !(c == 0xe0 && p[i + 1] < 0xa0) && !(c == 0xed && p[i + 1] >= 0xa0);
            // An F0 lead needs 0x90 or more, which refuses overlong forms. An F4 lead needs less
            // than 0x90, which keeps the code point at U+10FFFF at most.
            if (ok && len == 4) ok = !(c == 0xf0 && p[i + 1] < 0x90) && !(c == 0xf4 && p[i + 1] >= 0x90);
            if (ok) {
                out.append(text, i, len);
                i += len;
            } else {
                out += "\\ufffd";
                // Only one byte is consumed, so the bytes after a bad lead are examined again on
                // their own. For example, E2 82 41 gives two replacements and then "A".
                ++i;
            }
        }
    }
    out += '"';
    return out;
}

// Keys come in a fixed order. The home angles are always numbers, while dx, antenna, period,
// next_window and message are null when absent.
std::string StationStatusJson(const TStationStatus& s) {
    const TStationInputs& in = s.Inputs;
    std::string o;
    o.reserve(900);
    o += "{\"utc\":" + JsonString(IsoUtc(s.UtcMs));
    o += ",\"object\":" + JsonString(s.Object);
    o += ",\"object_code\":" + std::to_string(s.ObjectCode);
    o += ",\"home\":{\"az\":";
    AppendNumber(o, s.HomeAz, 2);
    o += ",\"el\":";
    AppendNumber(o, s.HomeEl, 2);
    o += "},\"dx\":";
    if (s.DxAz && s.DxEl) {
        o += "{\"az\":";
        AppendNumber(o, *s.DxAz, 2);
        o += ",\"el\":";
        AppendNumber(o, *s.DxEl, 2);
        o += "}";
    } else {
        o += "null";
    }
    o += ",\"antenna\":";
    if (in.Antenna.Known) {
        o += "{\"az\":";
        AppendNumber(o, in.Antenna.Az, 2);
        o += ",\"el\":";
        AppendNumber(o, in.Antenna.El, 2);
        o += std::string(",\"az_motor\":\"") + AzMotorWord(in.Antenna.AzMotor) + "\",\"el_motor\":\"" +
             ElMotorWord(in.Antenna.ElMotor) + "\"}";
    } else {
        o += "null";
    }
    o += std::string(",\"tracking\":{\"on\":") + (in.Tracking.On ? "true" : "false");
    o += std::string(",\"parking\":") + (in.Tracking.Parking ? "true" : "false");
    o += std::string(",\"remote\":") + (in.Tracking.Remote ? "true" : "false");
    o += ",\"reason\":" + (in.Tracking.Reason.empty() ? std::string("null") : JsonString(in.Tracking.Reason)) + "}";
    // An empty mode means no radio link. In that case link is written as null too, while on and
    // the frequencies are still written.
    const bool rig = !in.Doppler.Mode.empty();
    o += ",\"doppler\":{\"mode\":" + (rig ? JsonString(in.Doppler.Mode) : std::string("null"));
    o += std::string(",\"on\":") + (in.Doppler.On ? "true" : "false");
    o += ",\"link\":" + (rig ? JsonString(in.Doppler.Link) : std::string("null"));
    o += ",\"dial_hz\":";
    AppendOptional(o, in.Doppler.DialHz, 0);
    o += ",\"rx_hz\":";
    AppendOptional(o, in.Doppler.RxHz, 0);
    o += ",\"tx_hz\":";
    AppendOptional(o, in.Doppler.TxHz, 0);
    o += ",\"echo_hz\":";
    AppendOptional(o, s.EchoDopplerHz, 1);
    o += ",\"dx_hz\":";
    AppendOptional(o, s.DxDopplerHz, 1);
    o += "},\"band_mhz\":";
    AppendNumber(o, s.BandMHz, 3);
    o += ",\"sky_k\":";
    AppendOptional(o, s.SkyK, 0);
    o += ",\"dgrd_db\":";
    AppendOptional(o, s.DgrdDb, 2);
    o += ",\"mnr_db\":";
    AppendOptional(o, s.MnrDb, 2);
    o += ",\"period\":";
    if (s.PeriodKnown) {
        o += std::string("{\"now\":\"") + (s.Transmit ? "transmit" : "receive") +
             "\",\"ends\":" + JsonString(IsoUtc(s.PeriodEndsMs)) + ",\"next\":\"" +
             (s.Transmit ? "receive" : "transmit") + "\"}";
    } else {
        o += "null";
    }
    o += ",\"next_window\":";
    if (s.NextWindow) {
        o += "{\"start\":" + JsonString(IsoUtc(s.NextWindow->StartMs)) +
             ",\"end\":" + JsonString(IsoUtc(s.NextWindow->EndMs)) +
             std::string(",\"open\":") + (s.NextWindow->StartMs <= s.UtcMs ? "true" : "false") + "}";
    } else {
        o += "null";
    }
    o += ",\"message\":";
    if (!in.LastMessage.empty())
        o += "{\"text\":" + JsonString(in.LastMessage) + ",\"utc\":" + JsonString(IsoUtc(in.LastMessageMs)) + "}";
    else
        o += "null";
    o += "}";
    return o;
}

}  // namespace korvo
