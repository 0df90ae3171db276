// The motor guards, judged on the readings whatever drives the motors (an
// interface box or a Hamlib rotator): a motor commanded for the stall time
// without its reading moving by the guard's amount has stalled (a jammed
// mast, a blown fuse, a stuck sensor), a reading that moves that amount
// against the command belongs to a motor wired the wrong way round, and no
// motor runs longer than the maximum run time in one go. Whoever runs the
// guard stops both axes when it trips.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/appsettings.h"
#include "core/state.h"

namespace korvo {

enum class GuardTrip { Stall, WrongWay, RunTooLong };

struct GuardFault {
    GuardTrip Trip = GuardTrip::Stall;
    bool Azimuth = true;
    std::string Text;  // what the operator is told
};

// What one axis shows the guard.
struct GuardAxisView {
    int Direction = 0;     // +1 clockwise/up, -1, 0 no motor commanded
    ext Position = 0;      // the reading, degrees (unwrapped or not)
    ext Resolution = 0.1;  // the smallest step the reading can show, degrees
};

class MotorGuard {
public:
    // `readingAt`: when the newest reading was taken (a stall is judged only
    // on a reading taken the stall time after the last progress, so that a
    // silent rotator is left to the reply watchdog).
    std::optional<GuardFault> Check(uint64_t now, uint64_t readingAt, const GuardAxisView& az,
                                    const GuardAxisView& el, const TMotorGuardSettings& settings);
    // Forget the runs (another interface, a port opened again).
    void Reset() { az_ = el_ = Axis{}; }

private:
    struct Axis {
        int dir = 0;
        uint64_t startAt = 0, progressAt = 0;
        ext last = 0;                        // the reading last seen
        ext along = 0, furthest = 0;         // degrees along the command since the start, now and at most
        ext progress = 0;                    // `along` at the last progress
    };
    static std::optional<GuardFault> CheckAxis(Axis& a, bool azimuth, uint64_t now, uint64_t readingAt,
                                               const GuardAxisView& v, const TMotorGuardSettings& s);
    Axis az_, el_;
};

}  // namespace korvo
