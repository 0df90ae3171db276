/*
 * Builds and writes the azel.dat figures. ComputeAzelFigures takes the instant from ClockState and
 * moves the shared clock a minute back and a minute forward to get Doppler rates. It then returns
 * the clock to that instant and reads the moon, sun and followed-source positions from
 * PathFigures, or from BodyPosition for planets. AzelFileText turns the figures into the file's
 * lines. TAzelWriter::Tick calls both and passes the text to WriteFileAtomically at most once per
 * UTC second.
 */
#include "core/azelfile.h"

#include <cmath>
#include <cstdio>

#include "core/atomicfile.h"
#include "core/catalogue.h"
#include "core/emefigures.h"
#include "core/ephemeris.h"
#include "core/planets.h"
#include "core/services.h"
#include "core/timebase.h"
#include "core/updatenow.h"
#include "core/worksave.h"

namespace korvo {

bool AzelFileEnabled = false;

namespace {

// Sets the clock fields to `base` moved by whole minutes, with the date carry.
void ClockAtMinutes(const TClockState& base, int32_t minutes) {
    // AddMinutes works on int32 values, so the uint16 clock fields are copied out and cast back; a
    // negative move carries back across midnight into the previous date.
    int32_t year = base.Year, month = base.Month, day = base.Day, hour = base.Hour, minute = base.Minute;
    AddMinutes(year, month, day, hour, minute, minutes);
    ClockState.Year = static_cast<uint16_t>(year);
    ClockState.Month = static_cast<uint16_t>(month);
    ClockState.Day = static_cast<uint16_t>(day);
    ClockState.Hour = static_cast<uint16_t>(hour);
    ClockState.Minute = static_cast<uint16_t>(minute);
    ClockState.Second = base.Second;
    ClockState.Millisecond = base.Millisecond;
    ComputeClockFields();
}

// The followed source (or the moon, or the sun) at home for the clock fields.
void ComputeFor(int32_t source) {
    // This overwrites the shared SourceIndex, so callers must keep the followed code beforehand,
    // as ComputeAzelFigures does.
    SourceIndex = source;
    ComputeSourceAndPath();
}

ext Deg(ext rad) { return rad * DegPerRad; }

bool SourceLineShown(int32_t source) {
    return (source >= 3 && source <= UserPositionCode) || (source >= FirstPlanetCode && source <= LastPlanetCode);
}

// One decimal; an azimuth that rounds to 360.0 is written as 0.0.
void AppendAngle(std::string& out, ext deg, bool azimuth) {
    // Rounding to one decimal would print 359.95 and above as 360.0, so such an azimuth becomes
    // 0.0; non-finite angles also print as 0.0, and elevations are never wrapped.
    if (!std::isfinite(deg) || (azimuth && deg >= 359.95L)) deg = 0;
    out += FigureText(deg, 1);
}

// Whole hertz, truncated as the main window shows them.
void AppendWholeHz(std::string& out, ext hz) { out += FigureText(std::isfinite(hz) ? std::trunc(hz) : 0, 0); }

void AppendRate(std::string& out, ext hzPerMinute) {
    out += FigureText(std::isfinite(hzPerMinute) ? hzPerMinute : 0, 2);
}

}  // namespace

TAzelFigures ComputeAzelFigures() {
    TAzelFigures f;
    // ClockState and SourceIndex are overwritten by the steps below, so the instant and the
    // followed code are copied first.
    const TClockState now = ClockState;
    const int32_t followed = SourceIndex;
    f.Hour = now.Hour;
    f.Minute = now.Minute;
    f.Second = now.Second;
    f.FrequencyMHz = std::fabs(Frequency) / 1e6L;
    f.DxSelected = DxStation.DxSelected;
    // All three conditions must hold for T; otherwise the line ends in R.
    f.Transmit = HomeStation.SequenceShown == "Y" && PeriodSynced && now.TxPhase == 1;

    const TFiguresWorkGuard keep;
    // Rates from the Dopplers a minute either side.
    ClockAtMinutes(now, -1);
    ComputeFor(1);
    const ext echoBefore = PathFigures.HomeEchoDoppler, dxBefore = PathFigures.DxDoppler;
    ClockAtMinutes(now, 1);
    ComputeFor(1);
    // The two Dopplers are two minutes apart, so halving gives hertz per minute: -120 Hz before
    // and -100 Hz after gives a rate of 10.
    f.EchoRate = (PathFigures.HomeEchoDoppler - echoBefore) / 2;
    f.DxRate = (PathFigures.DxDoppler - dxBefore) / 2;

    // The clock was left a minute ahead, so it is moved back to the saved instant before the
    // current figures are taken.
    ClockAtMinutes(now, 0);
    ComputeFor(1);
    f.MoonAz = Deg(PathFigures.HomeAzimuth);
    f.MoonEl = Deg(PathFigures.HomeElevation);
    f.EchoDoppler = PathFigures.HomeEchoDoppler;
    f.DxDoppler = PathFigures.DxDoppler;
    if (!f.DxSelected) f.DxDoppler = f.DxRate = 0;

    ComputeFor(2);
    f.SunAz = Deg(PathFigures.HomeAzimuth);
    f.SunEl = Deg(PathFigures.HomeElevation);

    f.SourceShown = SourceLineShown(followed);
    // Planets are computed through their elements into BodyPosition; the other shown sources go
    // through the path computation.
    if (f.SourceShown && followed >= FirstPlanetCode) {
        LoadPlanetElements(followed);
        ComputePlanetForHome();
        f.SourceAz = Deg(BodyPosition.Azimuth);
        f.SourceEl = Deg(BodyPosition.Elevation);
    } else if (f.SourceShown) {
        ComputeFor(followed);
        f.SourceAz = Deg(PathFigures.HomeAzimuth);
        f.SourceEl = Deg(PathFigures.HomeElevation);
    }
    return f;
}

std::string AzelFileText(const TAzelFigures& f) {
    char time[16];
    // The modulo keeps each non-negative field to two digits, so the text fits in time[16].
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", f.Hour % 100, f.Minute % 100, f.Second % 100);
    std::string out;
    out.reserve(160);
    auto line = [&](ext az, ext el, const char* name) {
        out += time;
        out += ',';
        AppendAngle(out, az, true);
        out += ',';
        AppendAngle(out, el, false);
        out += ',';
        out += name;
        out += '\n';
    };
    line(f.MoonAz, f.MoonEl, "Moon");
    line(f.SunAz, f.SunEl, "Sun");
    line(f.SourceShown ? f.SourceAz : 0, f.SourceShown ? f.SourceEl : 0, "Source");

    out += PlainNumberText(f.FrequencyMHz);
    out += ',';
    AppendWholeHz(out, f.DxDoppler);
    out += ',';
    AppendRate(out, f.DxRate);
    out += ',';
    AppendWholeHz(out, f.EchoDoppler);
    out += ',';
    AppendRate(out, f.EchoRate);
    out += ',';
    AppendWholeHz(out, f.DxSelected ? f.DxDoppler : f.EchoDoppler);
    out += ',';
    out += f.Transmit ? 'T' : 'R';
    out += '\n';
    return out;
}

bool TAzelWriter::Tick() {
    if (!AzelFileEnabled) {
        // Resetting the remembered second means that switching the setting back on writes the file
        // at once, even within the same second.
        lastSecond_ = -1;
        return false;
    }
    const TClockState& c = ClockState;
    // Each UTC second gets its own number, for example day 10 at 12:00:05 gives 864000 + 43205 =
    // 907205.
    const int64_t second = static_cast<int64_t>(std::llround(static_cast<double>(c.DayNumber))) * 86400 +
                           c.Hour * 3600 + c.Minute * 60 + c.Second;
    if (second == lastSecond_) return false;
    // The second is recorded before the write, so a failed write is not retried until the next
    // second.
    lastSecond_ = second;
    std::string error;
    if (WriteFileAtomically(path_, AzelFileText(ComputeAzelFigures()), error)) {
        warned_ = false;
        return true;
    }
    if (!warned_) {
        warned_ = true;
        Messages().Warning("The file " + path_ + " could not be written\r" + error);
    }
    return false;
}

}  // namespace korvo
