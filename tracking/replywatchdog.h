// Notices a rotator interface that has stopped giving good position
// readings. It knows nothing of bytes or interface types: whatever decides
// that a reading is good tells it so, and whoever drives the motors asks it
// whether to stop. A box that sets positions itself (rather than running
// motors) can use it the same way.
#pragma once

#include <cstdint>

namespace korvo {

class ReplyWatchdog {
public:
    // The longest silence allowed: three poll intervals, at least 1.5 s.
    static uint64_t PeriodFor(int32_t pollMs);

    // A complete, plausible reading arrived at `now`.
    void Good(uint64_t now) { lastGood_ = now; }
    // Whether the interface has been silent for longer than `periodMs` while
    // `watching` (a motor runs or auto tracking is on). Watching starts the
    // count from its first moment, so a motor switched on after a quiet spell
    // gets the full period to see a reading.
    bool Expired(uint64_t now, uint64_t periodMs, bool watching);
    // Forget the history (a port opened again, another interface chosen).
    void Reset(uint64_t now);

private:
    uint64_t lastGood_ = 0;
    bool watching_ = false;
};

}  // namespace korvo
