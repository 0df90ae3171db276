/*
 * Follows each axis's motor run from the moment its commanded direction changes, summing how far
 * the reading has gone along the command. A run trips on a fall back from the furthest point
 * reached, on no progress by the guard's amount within the stall time, or on running past the
 * maximum time, tested in that order. Azimuth is checked first; when it trips, elevation is
 * neither checked nor updated on that call.
 */
#include "tracking/motorguard.h"

#include <algorithm>
#include <cmath>

#include "tracking/autotracker.h"

namespace korvo {

namespace {

// The change between two readings, degrees; azimuth readings that wrap at
// north are taken the shorter way.
ext Moved(ext from, ext to, bool azimuth) {
    ext d = to - from;
    if (azimuth) {
        // fmod keeps the sign of the difference: 350 to 10 gives -340, which becomes +20.
        d = std::fmod(d, ext(360));
        if (d > 180) d -= 360;
        if (d < -180) d += 360;
    }
    return d;
}

std::string Seconds(int32_t s) { return std::to_string(s) + " s"; }

}  // namespace

std::optional<GuardFault> MotorGuard::Check(uint64_t now, uint64_t readingAt, const GuardAxisView& az,
                                            const GuardAxisView& el, const TMotorGuardSettings& settings) {
    if (auto f = CheckAxis(az_, true, now, readingAt, az, settings)) return f;
    return CheckAxis(el_, false, now, readingAt, el, settings);
}

std::optional<GuardFault> MotorGuard::CheckAxis(Axis& a, bool azimuth, uint64_t now, uint64_t readingAt,
                                                const GuardAxisView& v, const TMotorGuardSettings& s) {
    if (v.Direction != a.dir) {
        // Any change of command, a stop included, starts a fresh run from this reading with the
        // counts at zero and trips nothing on that call.
        a = Axis{v.Direction, now, now, v.Position, 0, 0, 0};
        return std::nullopt;
    }
    if (a.dir == 0) return std::nullopt;
    const char* name = azimuth ? "azimuth" : "elevation";
    // A reading that jitters by a step must not look like motion either way.
    const ext amount = std::max(s.StallDegrees, 2 * v.Resolution);
    // Summed step by step, so that a long run through north adds up.
    a.along += Moved(a.last, v.Position, azimuth) * a.dir;
    a.last = v.Position;
    a.furthest = std::max(a.furthest, a.along);
    // With an amount of 2, an axis that reached 5 degrees along and then reads 3 has gone back 2
    // and trips.
    if (a.furthest - a.along >= amount) {
        GuardFault f{GuardTrip::WrongWay, azimuth,
                     std::string(name) + " moves the wrong way: check the " + (azimuth ? "CW/CCW" : "UP/DOWN") +
                         " wiring"};
        return f;
    }
    if (std::fabs(a.along - a.progress) >= amount) {
        a.progress = a.along;
        a.progressAt = readingAt;
    }
    // The first test keeps a reading older than the last progress, such as one taken before the
    // run began, from wrapping the unsigned difference.
    if (readingAt >= a.progressAt && readingAt - a.progressAt >= uint64_t(s.StallSeconds) * 1000) {
        GuardFault f{GuardTrip::Stall, azimuth,
                     std::string(name) + " stalled: its reading moved less than " + FormatDegrees(amount) + "° in " +
                         Seconds(s.StallSeconds) + " of running"};
        return f;
    }
    // Timed on now rather than on readings, so this trips even when no reading arrives.
    if (now - a.startAt >= uint64_t(s.MaxRunSeconds) * 1000) {
        GuardFault f{GuardTrip::RunTooLong, azimuth,
                     std::string(name) + " motor ran " + Seconds(s.MaxRunSeconds) +
                         " without a stop, the maximum run time"};
        return f;
    }
    return std::nullopt;
}

}  // namespace korvo
