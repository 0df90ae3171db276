// The rotator's share of the remote station's status, for the window and for
// korvo-cli station alike: the antenna as last read, and why auto tracking
// last stopped (each way it can end says its own one thing). No window and
// no Qt here.
#pragma once

#include <string>

#include "core/stationstatus.h"
#include "tracking/rotatordrive.h"

namespace korvo {

// The antenna of the drive's state; `known` says a position has been read
// (Demo and Pulse keep their own from the start).
TAntennaPart AntennaPartOf(const TRotatorState& s, bool known);

// Follows auto tracking from look to look and keeps the reason it last
// stopped. A stop the program chose itself (an operator's command, the link
// watchdog) is noted with its words before it is carried out.
class TrackingReason {
public:
    // Looked at after each step of the drive: tracking that went off since
    // the last look is given the reason the state shows.
    void Observe(const TRotatorState& s, bool silent);
    // The reason of a stop the program is about to make.
    void Note(const std::string& why) { pending_ = why; }
    // The reason for the status: the last stop's while tracking is off; the
    // source below the horizon when nothing else was said; empty while on.
    std::string Text(const TRotatorState& s) const;

private:
    bool wasOn_ = false;
    std::string last_, pending_;
};

}  // namespace korvo
