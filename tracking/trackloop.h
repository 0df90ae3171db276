// The drive loop of auto tracking, one for the auto-track window and for
// korvo-cli track: the caller's poll timer and cycle timer call Poll and
// Cycle, and a box's reply is used the moment its last byte is in (not at
// the next poll), so the stop decisions work on a reading that is as fresh
// as the box allows. After every reading and every cycle the motor guards
// look at the motion, whatever drives the motors (an interface box or a
// Hamlib rotator). No window is needed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "tracking/autotracker.h"
#include "tracking/hamlibtracklink.h"
#include "tracking/motorguard.h"
#include "tracking/rotatordrive.h"

namespace korvo {

class TrackLoop {
public:
    TrackLoop(RotatorDrive& drive, AutoTracker& tracker, HamlibTrackLink& hamlib, TickSource tick = SteadyTickMs);
    ~TrackLoop();
    TrackLoop(const TrackLoop&) = delete;
    TrackLoop& operator=(const TrackLoop&) = delete;

    // The poll timer: a box's reply taken (if not yet) and the next request
    // sent, or the Hamlib rotator's newest reading; then the stop decisions
    // and the guards.
    void Poll();
    // The drive part of the cycle: end stops and decisions (a polled box is
    // driven only when `mayDrive`, that is once it has reported), then the
    // guards. `timeHeld`: another time than the clock's is shown.
    void Cycle(bool timeHeld, bool mayDrive);

    // The guard that tripped, until Acknowledge; the motors were stopped,
    // tracking ended and the operator told.
    const std::optional<GuardFault>& Tripped() const { return tripped_; }
    void Acknowledge() { tripped_.reset(); }
    // Runs before a guard's message (the window redraws first).
    void SetBeforeMessage(std::function<void()> hook) { beforeMessage_ = std::move(hook); }

private:
    void AfterReading();
    void Guards();

    RotatorDrive& drive_;
    AutoTracker& tracker_;
    HamlibTrackLink& hamlib_;
    TickSource tick_;
    MotorGuard guard_;
    std::optional<GuardFault> tripped_;
    std::function<void()> beforeMessage_;
    uint64_t seenReadings_ = 0, readingAt_ = 0;
    uint64_t seenOpens_ = 0;  // Hamlib link opens seen by the guards
};

}  // namespace korvo
