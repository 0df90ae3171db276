#include "tracking/hamlibdrive.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/services.h"

namespace korvo {

namespace {

// A command this close to the last one sent is not sent again.
constexpr double kSameCommandDeg = 0.05;
// While a move runs, a new aim is sent when the old one is this far off (or
// the window, if wider), and not more often than this.
constexpr double kFollowDeg = 0.1;
constexpr uint64_t kFollowMs = 1000;

}  // namespace

uint64_t HamlibSteadyMs() {
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

double WrapHalfTurn(double deg) {
    double d = std::fmod(deg, 360.0);
    if (d <= -180) d += 360;
    if (d > 180) d -= 360;
    return d;
}

DriveLimits TighterLimits(const HamlibReading& rotator, const TTrackerSettings& op) {
    DriveLimits l;
    if (rotator.LimitsKnown) {
        l.Az = {rotator.MinAz, rotator.MaxAz};
        l.El = {rotator.MinEl, rotator.MaxEl};
    }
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
                         TTrackerWork& work, HamlibTick tick)
    : rotator_(rotator), s_(state), t_(settings), w_(work), tick_(std::move(tick)) {
    Reset();
}

void HamlibDrive::Reset() {
    seen_ = 0;
    have_ = reported_ = moving_ = false;
    lastCommand_.reset();
    lastGood_ = tick_();
}

void HamlibDrive::TakeReading() {
    reading_ = rotator_.Reading();
    limits_ = TighterLimits(reading_, t_);
    if (reading_.Readings != seen_) {
        seen_ = reading_.Readings;
        have_ = true;
        reported_ = false;
        lastGood_ = tick_();
        const double lastAz = double(w_.AzPosition) / 100, lastEl = double(w_.ElPosition) / 100;
        azStill_ = std::fabs(reading_.Az - lastAz) < 0.01;
        elStill_ = std::fabs(reading_.El - lastEl) < 0.01;
        w_.AzPosition = ext(reading_.Az) * 100;
        w_.ElPosition = ext(reading_.El) * 100;
    }
    s_.AzIndicator = w_.AzPosition / 100 + t_.AzIndicatorSet;
    s_.ElIndicator = w_.ElPosition / 100 + t_.ElIndicatorSet;
}

void HamlibDrive::Cycle() {
    TakeReading();
    const uint64_t now = tick_();
    Watchdog(now);
    if (reported_ || !have_) return;
    UpdateInhibits(now);
    // A stop action cleared the flags: the move is over.
    if (moving_ && !(s_.AzRunCW || s_.AzRunCCW || s_.ElRunUp || s_.ElRunDown)) {
        moving_ = false;
        lastCommand_.reset();
    }
    CheckEndStops();
    if (timeHeld_) {
        if (moving_) StopAll();
    } else if (s_.ParkMoveActive) ParkStep();
    else if (s_.AutoTrackOn) TrackStep();
    else if (moving_) StopAll();  // nothing asks for this move any more
}

void HamlibDrive::ForgetMove() {
    moving_ = false;
    lastCommand_.reset();
    s_.AzRunCW = s_.AzRunCCW = s_.ElRunUp = s_.ElRunDown = false;
    s_.AzMoving = s_.ElMoving = false;
}

void HamlibDrive::Watchdog(uint64_t now) {
    if (reported_ || now - lastGood_ < kHamlibWatchdogMs) return;
    reported_ = true;
    StopAll();
    if (s_.AutoTrackOn || s_.ParkMoveActive) s_.WindowsArmed = false;
    s_.AutoTrackOn = false;
    s_.ParkMoveActive = false;
    s_.ParkingLit = s_.MoveLit = false;
    std::string text = kHamlibSilentText;
    if (!reading_.LastError.empty()) text += "\r" + reading_.LastError;
    Messages().Error(text);
}

void HamlibDrive::StopAll() {
    rotator_.Stop();
    ForgetMove();
}

void HamlibDrive::UpdateInhibits(uint64_t now) {
    if (s_.AzInhibitActive && now >= s_.AzInhibitUntil) s_.AzInhibitActive = false;
    if (s_.ElInhibitActive && now >= s_.ElInhibitUntil) s_.ElInhibitActive = false;
}

void HamlibDrive::CheckEndStops() {
    // The rotator's own degrees against the tighter limits.
    const double az = double(w_.AzPosition) / 100, el = double(w_.ElPosition) / 100;
    const DriveLimits& l = limits_;
    s_.CWEndStopRed = az >= l.Az.Hi;
    s_.CCWEndStopRed = az <= l.Az.Lo;
    s_.UpEndStopRed = el >= l.El.Hi;
    s_.DownEndStopRed = el <= l.El.Lo;
    // A commanded move stays inside the limits by itself; a held one is stopped there.
    if (moving_) return;
    const bool azAtStop = (s_.AzRunCW && az >= l.Az.Hi) || (s_.AzRunCCW && az <= l.Az.Lo);
    const bool elAtStop = (s_.ElRunUp && el >= l.El.Hi) || (s_.ElRunDown && el <= l.El.Lo);
    if (!azAtStop && !elAtStop) return;
    StopAll();
    if (s_.AutoTrackOn) s_.WindowsArmed = false;
    s_.AutoTrackOn = false;
    StartInhibits(azAtStop, elAtStop);
}

void HamlibDrive::StartInhibits(bool az, bool el) {
    const uint64_t now = tick_();
    if (az && t_.Az_Delay > 0) {
        s_.AzInhibitActive = true;
        s_.AzInhibitUntil = now + uint64_t(t_.Az_Delay) * 1000;
    }
    if (el && t_.El_Delay > 0) {
        s_.ElInhibitActive = true;
        s_.ElInhibitUntil = now + uint64_t(t_.El_Delay) * 1000;
    }
}

bool HamlibDrive::GoTo(double azDeg, double elDeg) {
    const DriveLimits& l = limits_;
    const double rotAz =
        l.Az.Usable() ? CommandAzimuth(azDeg - double(t_.AzIndicatorSet), reading_.Az, l.Az) : reading_.Az;
    const double rotEl =
        l.El.Usable() ? std::clamp(elDeg - double(t_.ElIndicatorSet), l.El.Lo, l.El.Hi) : reading_.El;
    aimAz_ = azDeg;
    aimEl_ = elDeg;
    if (lastCommand_ && std::fabs(rotAz - lastCommand_->first) < kSameCommandDeg &&
        std::fabs(rotEl - lastCommand_->second) < kSameCommandDeg)
        return false;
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
    const double lead = t_.TrackMode == 0 ? W : t_.TrackMode == 2 ? -W : 0;
    s_.TargetAz = s_.SourceAz + lead;
    s_.TargetEl = s_.SourceEl + lead;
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
    if (s_.AutoTrackOn || s_.ParkMoveActive) s_.WindowsArmed = false;
    s_.AutoTrackOn = false;
    s_.ParkMoveActive = false;
    s_.ParkingLit = s_.MoveLit = false;
}

}  // namespace korvo
