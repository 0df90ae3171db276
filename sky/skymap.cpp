/*
 * Turns between sky positions and sky-map pixels, reads the temperature text for a map pixel,
 * carries stepped clock fields into the date, and traces the horizon mask across the map. Marker
 * positions and pointer positions use separate formulas. ReadSkyTemperature only reads colours
 * through the callback it is given, so it works on any picture source. NormaliseSkyTime uses
 * CarryClock on the UTC and the local clock fields separately, and only the UTC carry reaches the
 * date.
 */
#include "sky/skymap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/skyscale.h"
#include "core/skytable.h"
#include "core/timebase.h"

namespace korvo {

// Right ascension is turned from hours to degrees (×15) before the degree-based scale is applied.
int32_t MarkerX(ext raHours, int32_t previousX) { return SkyXFromRaDeg(raHours * 15, previousX); }

int32_t MarkerY(ext decDeg) { return SkyYFromDecDeg(decDeg); }

// For x from 0 to 799, a single subtraction keeps the result in [0, 360). Example: x = 399 gives
// 360 × 375.0001 / 750 + 180 = 360.00005, which becomes 0.00005.
ext PointerRaDeg(int32_t x) {
    ext a = 360.0L * (774.0001L - x) / 750.0L + 180.0L;
    if (a >= 360) a -= 360;
    return a;
}

// Example: y = 0 gives 90, y = 258 gives 0, y = 516 gives -90.
ext PointerDecDeg(int32_t y) { return 90.0L - y * 180.0L / 516.0L; }

TSkyReading ReadSkyTemperature(int32_t x, int32_t y, const std::function<uint32_t(int32_t, int32_t)>& pixel,
                               std::string& text) {
    TSkyReading r{x, y, -1};
    uint32_t colour = pixel(x, y);
    // On the grid-step colour, the pixel one left and one down is read instead, and that point is
    // also used for the hot-spot boxes.
    if (colour == SkyGridStepColour) {
        r.X = x - 1;
        r.Y = y + 1;
        colour = pixel(r.X, r.Y);
    }
    if (colour == SkyClearColour) {
        text.clear();
    } else if (const int band = SkyBandOfColour(colour); band >= 0) {
        text = SkyBands[std::size_t(band)].Text;
    }
    // The loop does not stop at the first match, so where boxes overlap, the last matching box
    // gives the text and the index.
    for (int i = 0; i < int(SkyHotSpots.size()); ++i) {
        const TSkyHotSpot& h = SkyHotSpots[std::size_t(i)];
        if (r.X >= h.XMin && r.X <= h.XMax && r.Y >= h.YMin && r.Y <= h.YMax) {
            text = h.Text;
            r.HotSpot = i;
        }
    }
    return r;
}

namespace {

// Example: minute 75 and hour 23 become minute 15 and hour 24, then hour 0 with dayCarry + 1. A
// large minute overflow can add several hours before the hour loop runs.
void CarryClock(int32_t& minute, int32_t& hour, int32_t& dayCarry) {
    while (minute > 59) {
        minute -= 60;
        ++hour;
    }
    while (minute < 0) {
        minute += 60;
        --hour;
    }
    while (hour < 0) {
        hour += 24;
        --dayCarry;
    }
    while (hour > 23) {
        hour -= 24;
        ++dayCarry;
    }
}

}  // namespace

void NormaliseSkyTime(TSkyTime& t) {
    int32_t days = 0;
    CarryClock(t.Minute, t.Hour, days);
    int32_t ignored = 0;
    // The local clock wraps within the day only; its day carry is thrown away.
    CarryClock(t.LocalMinute, t.LocalHour, ignored);
    // Month stepping can leave the month out of range before the day is looked at.
    while (t.Month > 12) {
        t.Month -= 12;
        ++t.Year;
    }
    while (t.Month < 1) {
        t.Month += 12;
        --t.Year;
    }
    // The UTC day carry is added only after the month is in range, so the borrow loop below uses a
    // valid month for DaysInMonth. Example: day 0 in March becomes the last day of February.
    t.Day += days;
    while (t.Day < 1) {
        if (--t.Month < 1) {
            t.Month = 12;
            --t.Year;
        }
        t.Day += DaysInMonth(t.Year, t.Month);
    }
    // A day past its month's end (a month step from the 31st, a day step from
    // the last day) becomes the first of the next month.
    if (t.Day > DaysInMonth(t.Year, t.Month)) {
        t.Day = 1;
        if (++t.Month > 12) {
            t.Month = 1;
            ++t.Year;
        }
    }
}

std::vector<TMapLine> MaskOnMap(const THorizonMask& mask, ext latitude, ext longitude, ext gstHours) {
    std::vector<TMapLine> lines;
    if (mask.Empty()) return lines;
    const ext sinPhi = std::sin(latitude), cosPhi = std::cos(latitude);
    TMapLine line;
    int32_t lastX = 0;
    // Azimuth runs from 0 to 360 inclusive, so 361 points close the ring.
    for (int az = 0; az <= 360; ++az) {
        const ext a = az * RadPerDeg, h = mask.At(az) * RadPerDeg;
        // The standard alt-azimuth to equatorial conversion: sin δ = sin φ sin h + cos φ cos h cos
        // A, clamped so rounding cannot push asin out of its domain.
        const ext sinDec = sinPhi * std::sin(h) + cosPhi * std::cos(h) * std::cos(a);
        const ext dec = std::asin(std::clamp(sinDec, ext(-1), ext(1)));
        // The local hour angle, west positive, as the ephemeris counts it.
        const ext hourAngle = std::atan2(-std::sin(a) * std::cos(h) * cosPhi, std::sin(h) - sinPhi * sinDec);
        // RA in hours = GST + (east longitude − hour angle) in degrees ÷ 15, wrapped into [0, 24).
        ext raHours = std::fmod(gstHours + (longitude - hourAngle) * DegPerRad / 15, ext(24));
        if (raHours < 0) raHours += 24;
        const int32_t x = MarkerX(raHours, lastX), y = MarkerY(dec * DegPerRad);
        // A jump of more than 300 pixels between neighbouring degrees means the trace crossed from
        // one side edge to the other, so the current line ends and a new one starts.
        if (!line.empty() && std::abs(x - lastX) > 300) {
            lines.push_back(std::move(line));
            line.clear();
        }
        line.emplace_back(x, y);
        lastX = x;
    }
    // A trailing line of a single point is dropped.
    if (line.size() > 1) lines.push_back(std::move(line));
    return lines;
}

}  // namespace korvo
