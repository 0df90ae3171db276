// When the antenna may move: any time, only in the home station's own
// transmit periods, or only in seconds A to B of each minute (UTC). A relay or
// motor near the receiver adds noise; outside the chosen moments auto tracking
// holds the motors stopped and makes a pending correction at the start of the
// next allowed moment. Stops are never held back.
#pragma once

#include <cstdint>
#include <string>

#include "core/state.h"

namespace korvo {

struct TMoveMoments {
    enum class Kind { Any, Transmit, Seconds };
    Kind When = Kind::Any;
    int32_t From = 0, To = 59;  // Seconds: UTC seconds From..To of each minute, both included
    bool operator==(const TMoveMoments&) const = default;
};

// The choice in use (kept in KORVOSettings.ini as MoveAntenna=Any, Transmit
// or A-B).
extern TMoveMoments MoveMoments;

// "any", "tx" or "A-B" (seconds 0..59; A after B runs over the full minute,
// "55-5"); the settings file's "Any" and "Transmit" too. An empty text when
// the choice was read, else why not.
std::string ParseMoveMoments(const std::string& text, TMoveMoments& out);
// The settings file's text: "Any", "Transmit" or "A-B".
std::string MoveMomentsText(const TMoveMoments& m);

// Whether the antenna may move at a UTC instant, ms since 1970 (the
// transmit periods are the home station's TxPeriod and TxSequence).
bool MoveAllowedAt(const TMoveMoments& m, int64_t utcMs, const THomeStation& home);
// The same for the instant in ClockState (the last clock reading).
bool MoveAllowedNow(const TMoveMoments& m);

inline constexpr const char* WaitingToMoveText = "waiting to move";

}  // namespace korvo
