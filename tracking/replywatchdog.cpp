/*
 * Counts silence from the last good reading, but only while the caller is watching.
 */
#include "tracking/replywatchdog.h"

#include <algorithm>

namespace korvo {

uint64_t ReplyWatchdog::PeriodFor(int32_t pollMs) {
    // A 300 ms poll gives 900, raised to 1500; a 1000 ms poll gives 3000.
    return std::max<uint64_t>(1500, 3 * uint64_t(std::max<int32_t>(pollMs, 0)));
}

bool ReplyWatchdog::Expired(uint64_t now, uint64_t periodMs, bool watching) {
    if (!watching) {
        watching_ = false;
        return false;
    }
    if (!watching_) {
        watching_ = true;
        lastGood_ = std::max(lastGood_, now);
    }
    return now - std::min(lastGood_, now) > periodMs;
}

void ReplyWatchdog::Reset(uint64_t now) {
    lastGood_ = now;
    watching_ = false;
}

}  // namespace korvo
