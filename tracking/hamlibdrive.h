// Tracking through a Hamlib rotator: the same tracking window and
// Ahead/Exact/Behind aim as the box types, but the rotator is told where to
// go (set position) instead of which motor to run, and it stops by itself.
// Works on the tracker's records, so the auto-track window shows a Hamlib
// rotator exactly as it shows a Digital box; no widget is touched here.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/state.h"
#include "tracking/hamlibrotator.h"
#include "tracking/replywatchdog.h"
#include "tracking/rotatordrive.h"

namespace korvo {

// The reply watchdog's period for a Hamlib rotator: its calls have their own
// timeouts and retries, so it is given longer than a box.
inline constexpr uint64_t kHamlibWatchdogMs = 5000;
// A commanded axis is there when it reads this close to the command, or
// when it has come to rest within kHamlibArrivalDeg of it: rotators that
// report whole degrees stop up to half a degree short.
inline constexpr double kHamlibOnTargetDeg = 0.05;
inline constexpr double kHamlibArrivalDeg = 0.5;
inline constexpr const char* kHamlibSilentText =
    "No position from the Hamlib rotator for 5 seconds\rThe motors are stopped and auto tracking is off";
// The second line of the messages that end tracking (a refusal, an end stop).
inline constexpr const char* kHamlibStoppedText = "The motors are stopped and auto tracking is off";

struct AxisLimits {
    double Lo = 0, Hi = 0;
    bool Usable() const { return Lo <= Hi; }
};
struct DriveLimits {
    AxisLimits Az{0, 360}, El{0, 90};
};

// The tighter of the rotator's own limits and the operator's end stops. An
// operator's pair that gives no range (CCW not below CW, Down not below Up)
// is taken as not set.
DriveLimits TighterLimits(const HamlibReading& rotator, const TTrackerSettings& operatorStops);

// The rotator azimuth for a compass direction (0..360): of the turns of that
// direction that lie inside the range, the one nearest to where the rotator
// stands, so that a 450° or a -180..+180 rotator goes the shorter way that
// stays inside its range. A direction the range does not reach gives the
// nearer end of the range.
double CommandAzimuth(double compassDeg, double rotatorAz, AxisLimits range);
// -180 < result <= 180.
double WrapHalfTurn(double deg);

class HamlibDrive {
public:
    HamlibDrive(HamlibRotator& rotator, TRotatorState& state, TTrackerSettings& settings, TTrackerWork& work,
                TickSource tick = SteadyTickMs);

    // After (re)starting the link: no reading yet, the watchdog starts now.
    void Reset();
    // The poll: the newest reading into the positions and readouts, then the
    // watchdog, the end stops and the time hold. Nothing starts here.
    void Poll();
    // One cycle: the poll's checks, then park/move or tracking.
    void Cycle();
    // The drive's own move is forgotten (the operator takes over by hand).
    void ForgetMove();
    // While the sky map shows a time that is not the clock's, the aim is not
    // the antenna's: the rotator is held and no move is commanded.
    void SetTimeHeld(bool held) { timeHeld_ = held; }

    // A position has been read on the present link: until then nothing is
    // shown as the antenna's position and nothing is driven.
    bool HaveReading() const { return have_; }
    // The watchdog found no position for too long (until the next reading).
    bool Silent() const { return reported_; }
    // Refusals reported since the link was (re)started.
    uint64_t RefusalsReported() const { return refusalsReported_; }
    const HamlibReading& LastReading() const { return reading_; }
    bool Moving() const { return moving_; }
    const DriveLimits& Limits() const { return limits_; }
    // Where the rotator was last sent, in its own degrees.
    std::optional<std::pair<double, double>> LastCommand() const { return lastCommand_; }

private:
    void TakeReading();
    // The poll's checks; false when nothing may be driven now.
    bool Judge();
    void Watchdog(uint64_t now);
    void ReportRefusal();
    void CheckEndStops();
    void TrackStep();
    void ParkStep();
    // Sends the rotator towards an indicator direction; false if nothing new was sent.
    bool GoTo(double azDeg, double elDeg);
    // Clears the flags of the axes that have arrived; true when both have.
    bool Arrived();
    void StopAll();
    void StartInhibits(bool az, bool el);
    bool AnyFlag() const { return s_.AzRunCW || s_.AzRunCCW || s_.ElRunUp || s_.ElRunDown; }

    HamlibRotator& rotator_;
    TRotatorState& s_;
    TTrackerSettings& t_;
    TTrackerWork& w_;
    TickSource tick_;
    ReplyWatchdog watchdog_;
    HamlibReading reading_;
    DriveLimits limits_;
    uint64_t seen_ = 0, lastSent_ = 0;
    uint64_t opens_ = 0;  // the link's opens seen: each one told the rotator to stop
    uint64_t refusalsSeen_ = 0, refusalsReported_ = 0;
    bool have_ = false, reported_ = false, moving_ = false, timeHeld_ = false;
    std::optional<std::pair<double, double>> lastCommand_;
    double aimAz_ = 0, aimEl_ = 0;  // the indicator direction of the present move
    bool azStill_ = false, elStill_ = false;  // the last two readings agree
    double beforeAz_ = 0, beforeEl_ = 0;      // the reading before the last one
    bool fresh_ = false;                      // a reading not yet judged against the end stops
};

}  // namespace korvo
