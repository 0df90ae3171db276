/*
 * Turns a rotator state into the antenna part of the station status, and keeps why auto tracking
 * last ended. Observe runs after each drive step and records a reason once, on the step where
 * tracking is seen off after being on. A reason given to Note takes priority over what the state
 * shows. Text reports the kept reason only while tracking is off.
 */
#include "tracking/stationparts.h"

namespace korvo {

TAntennaPart AntennaPartOf(const TRotatorState& s, bool known) {
    TAntennaPart a;
    a.Known = known;
    a.Az = s.AzIndicator;
    a.El = s.ElIndicator;
    a.AzMotor = s.AzRunCW ? 1 : s.AzRunCCW ? -1 : 0;
    a.ElMotor = s.ElRunUp ? 1 : s.ElRunDown ? -1 : 0;
    return a;
}

void TrackingReason::Observe(const TRotatorState& s, bool silent) {
    if (s.AutoTrackOn) {
        wasOn_ = true;
        last_.clear();
        pending_.clear();
        return;
    }
    // Nothing is recorded unless tracking was on at the last look or a reason is pending.
    if (!wasOn_ && pending_.empty()) return;
    wasOn_ = false;
    // The order of precedence is: a noted reason, then silence, then the end stops in the order
    // CW, CCW, Up, Down. A stop with CW and Up both red reads the CW text.
    if (!pending_.empty()) last_ = pending_;
    else if (silent) last_ = kSilentBoxText;
    else if (s.CWEndStopRed) last_ = "CW end stop reached: tracking off";
    else if (s.CCWEndStopRed) last_ = "CCW end stop reached: tracking off";
    else if (s.UpEndStopRed) last_ = "Up end stop reached: tracking off";
    else if (s.DownEndStopRed) last_ = "Down end stop reached: tracking off";
    else last_ = "Stopped at the station";
    pending_.clear();
}

std::string TrackingReason::Text(const TRotatorState& s) const {
    if (s.AutoTrackOn) return {};
    if (!last_.empty()) return last_;
    if (s.SourceEl < 0) return "Below the horizon";
    return {};
}

}  // namespace korvo
