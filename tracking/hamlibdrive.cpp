#include "tracking/hamlibdrive.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/services.h"
#include "tracking/autotracker.h"
#include "tracking/hamlibvalues.h"

namespace korvo {

namespace {

// A command this close to the last one sent is not sent again.
constexpr double kSameCommandDeg = 0.05;
// While a move runs, a new aim is sent when the old one is this far off (or
// the window, if wider), and not more often than this.
constexpr double kFollowDeg = 0.1;
constexpr uint64_t kFollowMs = 1000;
// How far past a limit a rotator at rest may be found (it coasts on after a
// stop) before it counts as running on by itself.
constexpr double kRestSlackDeg = 2.0;

}  // namespace

double WrapHalfTurn(double deg) {
    double d = std::fmod(deg, 360.0);
    if (d <= -180) d += 360;
    if (d > 180) d -= 360;
    return d;
}

DriveLimits TighterLimits(const HamlibReading& rotator, const TTrackerSettings& op) {
    DriveLimits l;
    // Each axis of the rotator's own range counts where it gave one that can be true.
    if (rotator.AzLimitsKnown) l.Az = {rotator.MinAz, rotator.MaxAz};
    if (rotator.ElLimitsKnown) l.El = {rotator.MinEl, rotator.MaxEl};
    if (op.CCWStop < op.CWStop) {
        l.Az.Lo = std::max(l.Az.Lo, double(op.CCWStop));
        l.Az.Hi = std::min(l.Az.Hi, double(op.CWStop));
    }
    if (op.ElDownEndStop < op.ElUpEndstop) {
        l.El.Lo = std::max(l.El.Lo, double(op.ElDownEndStop));
        l.El.Hi = std::min(l.El.Hi, double(op.ElUpEndstop));
    }
    return l;
}

double CommandAzimuth(double compassDeg, double rotatorAz, AxisLimits range) {
    double compass = std::fmod(compassDeg, 360.0);
    if (compass < 0) compass += 360;
    constexpr double slack = 1e-9;
    bool found = false;
    double best = 0;
    for (int turn = -3; turn <= 3; ++turn) {
        const double c = compass + 360.0 * turn;
        if (c < range.Lo - slack || c > range.Hi + slack) continue;
        if (!found || std::fabs(c - rotatorAz) < std::fabs(best - rotatorAz)) best = c;
        found = true;
    }
    if (found) return std::clamp(best, range.Lo, range.Hi);
    const double toLo = std::fabs(WrapHalfTurn(compass - range.Lo));
    const double toHi = std::fabs(WrapHalfTurn(compass - range.Hi));
    return toLo <= toHi ? range.Lo : range.Hi;
}

HamlibDrive::HamlibDrive(HamlibRotator& rotator, TRotatorState& state, TTrackerSettings& settings,
                         TTrackerWork& work, TickSource tick)
    : rotator_(rotator), s_(state), t_(settings), w_(work), tick_(std::move(tick)) {
    Reset();
}

void HamlibDrive::Reset() {
    seen_ = opens_ = refusalsSeen_ = refusalsReported_ = 0;
    have_ = reported_ = moving_ = false;
    lastCommand_.reset();
    watchdog_.Reset(tick_());
}

void HamlibDrive::TakeReading() {
    reading_ = rotator_.Reading();
    limits_ = TighterLimits(reading_, t_);
    // A link opened again told the rotator to stop: the drive's move is over
    // and is commanded afresh, from a position read on the new link.
    if (reading_.Opens != opens_) {
        if (opens_ != 0) {
            ForgetMove();
            have_ = false;
        }
        opens_ = reading_.Opens;
        lastCommand_.reset();
    }
    if (reading_.Readings != seen_) {
        const bool first = !have_;
        seen_ = reading_.Readings;
        have_ = true;
        reported_ = false;
        s_.ReadingsStale = false;
        watchdog_.Good(tick_());
        const double lastAz = double(w_.AzPosition) / 100, lastEl = double(w_.ElPosition) / 100;
        azStill_ = std::fabs(reading_.Az - lastAz) < 0.01;
        elStill_ = std::fabs(reading_.El - lastEl) < 0.01;
        // The first reading on a link has no reading before it: itself.
        beforeAz_ = first ? reading_.Az : lastAz;
        beforeEl_ = first ? reading_.El : lastEl;
        fresh_ = true;
        w_.AzPosition = ext(reading_.Az) * 100;
        w_.ElPosition = ext(reading_.El) * 100;
    }
    RefreshReadouts(s_, t_, w_);
}

void HamlibDrive::Poll() {
    TakeReading();
    Judge();
}

bool HamlibDrive::Judge() {
    const uint64_t now = tick_();
    Watchdog(now);
    ReportRefusal();
    if (reported_ || !have_) return false;
    EndInhibits(s_, now);
    // A stop action cleared the flags: the move is over.
    if (moving_ && !AnyFlag()) {
        moving_ = false;
        lastCommand_.reset();
    }
    CheckEndStops();
    // While another time than the clock's is shown, nothing turns, as for the
    // box types: a held arrow too.
    if (timeHeld_) {
        if (moving_ || AnyFlag()) StopAll();
        return false;
    }
    return true;
}

void HamlibDrive::Cycle() {
    TakeReading();
    if (!Judge()) return;
    if (s_.ParkMoveActive) ParkStep();
    else if (s_.AutoTrackOn) TrackStep();
    else if (moving_) StopAll();  // nothing asks for this move any more
}

void HamlibDrive::ForgetMove() {
    moving_ = false;
    lastCommand_.reset();
    s_.AzRunCW = s_.AzRunCCW = s_.ElRunUp = s_.ElRunDown = false;
    s_.AzMoving = s_.ElMoving = false;
}

// The box types' watchdog, with the longer period: watched while a motor
// runs, a move is under way or auto tracking is on.
void HamlibDrive::Watchdog(uint64_t now) {
    const bool watching = moving_ || AnyFlag() || s_.AutoTrackOn || s_.ParkMoveActive;
    if (reported_ || !watchdog_.Expired(now, kHamlibWatchdogMs, watching)) return;
    reported_ = true;
    s_.ReadingsStale = true;
    StopAll();
    EndTrackingMoves(s_);
    std::string text = kHamlibSilentText;
    if (!reading_.LastError.empty()) text += "\r" + reading_.LastError;
    Messages().Error(text);
}

// A target, move or park the rotator refused (or one that could not be true
// and was not sent): nothing it was asked to do is going on, so everything
// stops and the operator is told what and why.
void HamlibDrive::ReportRefusal() {
    if (reading_.MoveRefusals == refusalsSeen_) return;
    refusalsSeen_ = reading_.MoveRefusals;
    ++refusalsReported_;
    StopAll();
    EndTrackingMoves(s_);
    Messages().Error(reading_.LastRefusal + "\r" + kHamlibStoppedText);
}

void HamlibDrive::StopAll() {
    rotator_.Stop();
    ForgetMove();
}

void HamlibDrive::CheckEndStops() {
    // The rotator's own degrees against the tighter limits.
    const double az = double(w_.AzPosition) / 100, el = double(w_.ElPosition) / 100;
    const DriveLimits& l = limits_;
    s_.CWEndStopRed = az >= l.Az.Hi;
    s_.CCWEndStopRed = az <= l.Az.Lo;
    s_.UpEndStopRed = el >= l.El.Hi;
    s_.DownEndStopRed = el <= l.El.Lo;
    // Beyond a limit by more than the slack, or arrived at one from inside it.
    auto beyond = [](double v, AxisLimits r, double slack = kHamlibOnTargetDeg) {
        return v > r.Hi + slack || v < r.Lo - slack;
    };
    auto reachesHi = [](double v, double before, AxisLimits r) { return v >= r.Hi && before < r.Hi; };
    auto reachesLo = [](double v, double before, AxisLimits r) { return v <= r.Lo && before > r.Lo; };
    // Each reading is judged once: a stop made on it is not made again.
    const bool fresh = fresh_;
    fresh_ = false;
    bool azAtStop = false, elAtStop = false;
    if (moving_ && lastCommand_) {
        // A commanded move is sent inside the limits, but the rotator is
        // watched all the same: one going further out past a limit, or
        // arriving at a limit it was not sent to (gone the wrong way, or on
        // past its target), is stopped there.
        auto strays = [&](double v, double before, double sent, AxisLimits r) {
            const bool outwards = (v > r.Hi && v > before) || (v < r.Lo && v < before);
            return (beyond(v, r) && outwards) || (reachesHi(v, before, r) && sent < r.Hi - kHamlibArrivalDeg) ||
                   (reachesLo(v, before, r) && sent > r.Lo + kHamlibArrivalDeg);
        };
        azAtStop = fresh && l.Az.Usable() && strays(az, beforeAz_, lastCommand_->first, l.Az);
        elAtStop = fresh && l.El.Usable() && strays(el, beforeEl_, lastCommand_->second, l.El);
    } else if (AnyFlag()) {
        // A held move is stopped at the limit it runs into.
        azAtStop = (s_.AzRunCW && az >= l.Az.Hi) || (s_.AzRunCCW && az <= l.Az.Lo);
        elAtStop = (s_.ElRunUp && el >= l.El.Hi) || (s_.ElRunDown && el <= l.El.Lo);
    } else if (fresh) {
        // At rest nothing should turn: a rotator that runs on over a limit
        // by itself (further than a stopped one coasts) is told to stop.
        azAtStop = l.Az.Usable() && beyond(az, l.Az, kRestSlackDeg) && !beyond(beforeAz_, l.Az, kRestSlackDeg);
        elAtStop = l.El.Usable() && beyond(el, l.El, kRestSlackDeg) && !beyond(beforeEl_, l.El, kRestSlackDeg);
    }
    if (!azAtStop && !elAtStop) return;
    const bool tracking = s_.AutoTrackOn || s_.ParkMoveActive;
    StopAll();
    EndTrackingMoves(s_);
    StartInhibits(azAtStop, elAtStop);
    // Tracking never ends unexplained; a held arrow's stop is the operator's own.
    if (!tracking) return;
    const char* which = azAtStop ? (az >= l.Az.Hi ? "CW" : "CCW") : (el >= l.El.Hi ? "Up" : "Down");
    const double at = azAtStop ? (az >= l.Az.Hi ? l.Az.Hi : l.Az.Lo) : (el >= l.El.Hi ? l.El.Hi : l.El.Lo);
    char text[160];
    std::snprintf(text, sizeof text, "The rotator reached the %s end stop (%.0f°) at %s", which, at,
                  PositionText(az, el).c_str());
    Messages().Warning(std::string(text) + "\r" + kHamlibStoppedText);
}

void HamlibDrive::StartInhibits(bool az, bool el) {
    const uint64_t now = tick_();
    if (az) StartInhibit(s_, t_, TrackAxis::Az, now);
    if (el) StartInhibit(s_, t_, TrackAxis::El, now);
}

bool HamlibDrive::GoTo(double azDeg, double elDeg) {
    const DriveLimits& l = limits_;
    const double rotAz =
        l.Az.Usable() ? CommandAzimuth(azDeg - double(t_.AzIndicatorSet), reading_.Az, l.Az) : reading_.Az;
    const double rotEl =
        l.El.Usable() ? std::clamp(elDeg - double(t_.ElIndicatorSet), l.El.Lo, l.El.Hi) : reading_.El;
    aimAz_ = azDeg;
    aimEl_ = elDeg;
    // The same command again is not sent while it is being carried out, nor
    // once the rotator stands there; a rotator found elsewhere (turned by
    // another program, or stopped) is sent it again.
    if (lastCommand_ && std::fabs(rotAz - lastCommand_->first) < kSameCommandDeg &&
        std::fabs(rotEl - lastCommand_->second) < kSameCommandDeg) {
        const bool there = std::fabs(reading_.Az - lastCommand_->first) <= kHamlibArrivalDeg &&
                           std::fabs(reading_.El - lastCommand_->second) <= kHamlibArrivalDeg;
        if (moving_ || there) return false;
    }
    rotator_.SetPosition(rotAz, rotEl);
    lastCommand_ = {rotAz, rotEl};
    lastSent_ = tick_();
    // The flags say which way each axis goes, so the readouts and arrows show
    // a running axis as they do for a box.
    const double tol = kHamlibArrivalDeg;
    s_.AzRunCW = rotAz > reading_.Az + tol;
    s_.AzRunCCW = rotAz < reading_.Az - tol;
    s_.ElRunUp = rotEl > reading_.El + tol;
    s_.ElRunDown = rotEl < reading_.El - tol;
    s_.AzMoving = s_.AzRunCW || s_.AzRunCCW;
    s_.ElMoving = s_.ElRunUp || s_.ElRunDown;
    if (s_.AzMoving) s_.AzDeadBand = 0;
    if (s_.ElMoving) s_.ElDeadBand = 0;
    moving_ = s_.AzMoving || s_.ElMoving;
    return true;
}

bool HamlibDrive::Arrived() {
    if (!lastCommand_) return true;
    auto there = [](double off, bool still) {
        return off <= kHamlibOnTargetDeg || (still && off <= kHamlibArrivalDeg);
    };
    const bool az = there(std::fabs(reading_.Az - lastCommand_->first), azStill_);
    const bool el = there(std::fabs(reading_.El - lastCommand_->second), elStill_);
    if (az) s_.AzRunCW = s_.AzRunCCW = s_.AzMoving = false;
    if (el) s_.ElRunUp = s_.ElRunDown = s_.ElMoving = false;
    return az && el;
}

void HamlibDrive::TrackStep() {
    const double W = double(w_.WindowWidth);
    AimWithLead(s_, t_.TrackMode, w_.WindowWidth);
    s_.AzMargin = s_.ElMargin = 0;
    if (!s_.WindowsArmed) {
        s_.AzDeadBand = s_.ElDeadBand = W;
        s_.WindowsArmed = true;
    }
    const double targetAz = double(s_.TargetAz), targetEl = double(s_.TargetEl);
    if (moving_) {
        if (Arrived()) {
            moving_ = false;
            s_.AzDeadBand = s_.ElDeadBand = W;
            StartInhibits(true, true);  // the motor inhibit after a stop on target
            return;
        }
        // The source moves on during a long move: follow it.
        const double follow = std::max(W, kFollowDeg);
        if ((std::fabs(WrapHalfTurn(targetAz - aimAz_)) > follow || std::fabs(targetEl - aimEl_) > follow) &&
            tick_() - lastSent_ >= kFollowMs)
            GoTo(targetAz, targetEl);
        return;
    }
    if (s_.AzInhibitActive || s_.ElInhibitActive) return;
    const double dAz = WrapHalfTurn(targetAz - double(s_.AzIndicator));
    const double dEl = targetEl - double(s_.ElIndicator);
    if (std::fabs(dAz) > W || std::fabs(dEl) > W) GoTo(targetAz, targetEl);
}

void HamlibDrive::ParkStep() {
    GoTo(t_.ParkAz, t_.ParkEl);
    if (!Arrived()) return;
    moving_ = false;
    EndTrackingMoves(s_);
}

}  // namespace korvo
