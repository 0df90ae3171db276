#include "tracking/autotracker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include "core/horizonmask.h"
#include "core/movemoments.h"
#include "core/sourceat.h"
#include "core/services.h"
#include "core/trackerranges.h"

namespace korvo {

ext WindowWidthFor(int32_t trackingWindow) {
    static constexpr ext widths[6] = {0.0L, 0.1L, 0.2L, 0.5L, 1.0L, 5.0L};
    return trackingWindow >= 0 && trackingWindow <= 5 ? widths[trackingWindow] : 0.0L;
}

ext MarginFor(ext pulsesPerDegree) {
    if (pulsesPerDegree >= 100) return 0;
    if (pulsesPerDegree >= 10) return 0.05L;
    return 0.1L;
}

ext AzimuthToGo(ext from, ext to, bool southern) {
    // Position along the travel, 0..360 from the cut.
    auto travel = [southern](ext az) {
        ext t = std::fmod(az + (southern ? 180 : 0), ext(360));
        if (t < 0) t += 360;
        // Hundredths decide, so that the offsets' binary fractions do not.
        return std::round(t * 100) / 100;
    };
    ext a = travel(from), b = travel(to);
    if (a == 0 && b > 180) a = 360;
    if (b == 0 && a > 180) b = 360;
    return b - a;
}

int AxisDemand(ext toGo, int running, ext window, ext margin) {
    if (running != 0) return toGo * running > margin ? running : 0;
    if (std::fabs(toGo) > window + margin) return toGo > 0 ? 1 : -1;
    return 0;
}

void AimWithLead(TRotatorState& s, int32_t trackMode, ext window) {
    const ext lead = trackMode == 0 ? window : trackMode == 2 ? -window : 0;
    s.TargetAz = s.SourceAz + lead;
    s.TargetEl = s.SourceEl + lead;
}

void StartInhibit(TRotatorState& s, const TTrackerSettings& t, TrackAxis axis, uint64_t now) {
    const int32_t seconds = axis == TrackAxis::Az ? t.Az_Delay : t.El_Delay;
    if (seconds <= 0) return;
    const uint64_t until = now + uint64_t(seconds) * 1000;
    if (axis == TrackAxis::Az) {
        s.AzInhibitActive = true;
        s.AzInhibitUntil = until;
    } else {
        s.ElInhibitActive = true;
        s.ElInhibitUntil = until;
    }
}

void EndInhibits(TRotatorState& s, uint64_t now) {
    if (s.AzInhibitActive && now >= s.AzInhibitUntil) s.AzInhibitActive = false;
    if (s.ElInhibitActive && now >= s.ElInhibitUntil) s.ElInhibitActive = false;
}

bool AzimuthInRange(ext degrees) { return AzimuthTargetRange.Holds(degrees); }
bool ElevationInRange(ext degrees) { return ElevationTargetRange.Holds(degrees); }

std::string FormatDegrees(ext v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.10Lg", v);
    return text;
}

namespace {

// An end stop in hundredths, met when a reading reaches it or the travel
// between two readings crosses it, also through north. `from` and `to` are
// the two readings, `dir` the way the motor runs.
bool EndStopMet(ext from, ext to, ext stop, int dir) {
    auto norm = [](ext v) {
        ext t = std::fmod(std::round(v), ext(36000));
        return t < 0 ? t + 36000 : t;
    };
    // Standing on it: the reading as it is (0 is not a CW stop of 360).
    if (std::round(to) == std::round(stop)) return true;
    // A stop beyond the circle (an overlapping rotator's 450) is never crossed
    // by readings of 0..360.
    if (stop < 0 || stop > 36000) return false;
    const ext p = norm(from), n = norm(to), s = norm(stop);
    if (dir > 0) {
        if (n >= p) return p < s && s <= n;
        return p - n > 18000 && (s > p || s <= n);  // wrapped through north
    }
    if (n <= p) return n <= s && s < p;
    return n - p > 18000 && (s < p || s >= n);
}

// A terrestrial position as a whole number, as the park target needs it.
std::optional<int32_t> WholeDegrees(ext value, std::string& error) {
    if (std::isfinite(static_cast<double>(value)) && value == std::trunc(value) &&
        value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max())
        return static_cast<int32_t>(value);
    char text[64];
    std::snprintf(text, sizeof text, "%.15Lg", value);
    error = "'" + std::string(text) + "' is not a valid integer value";
    return std::nullopt;
}

// A move target outside the rotator's range would run a motor for ever.
bool TargetInRange(ext az, ext el, const char* what) {
    if (AzimuthInRange(az) && ElevationInRange(el)) return true;
    Messages().Error(std::string("The ") + what + " position " + FormatDegrees(az) + "° / " + FormatDegrees(el) +
                     "° is out of range: azimuth must be 0 to 360°, elevation 0 to 90°.");
    return false;
}

}  // namespace

AutoTracker::AutoTracker(RotatorDrive& drive, TickSource tick)
    : drive_(drive), s_(drive.State()), t_(drive.Settings()), work_(drive.Work()), tick_(std::move(tick)) {}

// ---------------------------------------------------------------- the cycle

void AutoTracker::StartFromPark() {
    const InterfaceKind k = drive_.Kind();
    // The antenna was left pointing at the park position: the reading is the
    // park direction less the pointing offsets.
    if (k == InterfaceKind::Pulse || k == InterfaceKind::Demo) {
        work_.AzPosition = std::round((ext(t_.ParkAz) - t_.AzIndicatorSet) * 100);
        work_.ElPosition = std::round((ext(t_.ParkEl) - t_.ElIndicatorSet) * 100);
        if (work_.AzPosition < 0) work_.AzPosition += 36000;
        if (work_.AzPosition >= 36000) work_.AzPosition -= 36000;
    }
    drive_.RefreshReadouts();
}

void AutoTracker::SetSource(ext az, ext el) {
    s_.SourceAz = az;
    s_.SourceEl = el;
}

void AutoTracker::AimAtFollowedSource() {
    const TPathFigures& p = PathFigures;
    if (SourceIndex == 1 && !DxStation.DxSelected) SetSource(RadToDeg2(p.HomeAzimuth), RadToDeg2(p.HomeElevation));
    else SetSource(p.PointAxis1Deg, p.PointAxis2Deg);
    prePositioned_ = false;
    if (!PrePositionAtRise || VisibilityAt(HomeHorizon.Mask, s_.SourceAz, s_.SourceEl) == SkyVisibility::Clear) return;
    const TClockState& c = ClockState;
    const ext minute = c.DayNumber * 1440 + c.Hour * 60 + c.Minute;
    if (!riseKnown_ || riseSource_ != SourceIndex || riseMinute_ != minute) {
        const TMaskRise rise = NextMaskRise(HomeHorizon.Mask, SourceIndex);
        riseKnown_ = true;
        riseSource_ = SourceIndex;
        riseMinute_ = minute;
        riseFound_ = rise.Found;
        riseAz_ = rise.AzDeg;
        riseEl_ = rise.ElDeg;
    }
    if (!riseFound_) return;
    SetSource(riseAz_, riseEl_);
    prePositioned_ = true;
}

void AutoTracker::UpdateAutoPanel() {
    if (s_.SourceEl < 0) s_.AutoPanel = AutoPanelLook::BelowHoriz;
    else if (s_.SourceEl > 0) s_.AutoPanel = s_.AutoTrackOn ? AutoPanelLook::On : AutoPanelLook::Off;
}

void AutoTracker::UpdateMoveHold() { moveHeld_ = !MoveAllowedNow(MoveMoments); }

void AutoTracker::DriveCycle() {
    UpdateMoveHold();
    UpdateInhibits();
    UpdateMargins();
    drive_.CheckWatchdog();
    CheckEndStops();
    s_.Demo = drive_.Kind() == InterfaceKind::Demo;
    if (!s_.Demo) {
        TrackStep();
        return;
    }
    if (s_.ParkMoveActive && !timeHeld_) ParkMoveStep();
    DemoStep();
    if (s_.AutoTrackOn) TrackStep();
}

void AutoTracker::UpdateInhibits() { EndInhibits(s_, tick_()); }

void AutoTracker::StartInhibit(TrackAxis axis) { korvo::StartInhibit(s_, t_, axis, tick_()); }

bool AutoTracker::Held(TrackAxis axis) {
    UpdateInhibits();
    return axis == TrackAxis::Az ? s_.AzInhibitActive : s_.ElInhibitActive;
}

void AutoTracker::CheckEndStops() {
    const ext up = ext(t_.ElUpEndstop) * 100, down = ext(t_.ElDownEndStop) * 100;
    s_.UpEndStopRed = work_.ElPosition >= up;
    s_.DownEndStopRed = !(work_.ElPosition > down);
    const bool elHit = (work_.ElPosition >= up && s_.ElRunUp) || (work_.ElPosition <= down && s_.ElRunDown);

    const ext az = work_.AzPosition;
    const ext from = haveLastAz_ ? lastAz_ : az;
    lastAz_ = az;
    haveLastAz_ = true;
    const bool atCW = s_.AzRunCW && EndStopMet(from, az, ext(t_.CWStop) * 100, +1);
    const bool atCCW = s_.AzRunCCW && EndStopMet(from, az, ext(t_.CCWStop) * 100, -1);
    // A label stays red until the antenna is driven back from its stop.
    if (s_.AzRunCCW) s_.CWEndStopRed = false;
    if (s_.AzRunCW) s_.CCWEndStopRed = false;
    if (!atCW && !atCCW && !elHit) return;
    // The other axis was driven by the same decision that went wrong (a false
    // reading, a runaway track): both stop.
    drive_.StopAllCommand();
    if (atCW || atCCW) {
        s_.CWEndStopRed = atCW;
        s_.CCWEndStopRed = atCCW;
        StartInhibit(TrackAxis::Az);
    }
    if (elHit) StartInhibit(TrackAxis::El);
    EndTrackingMoves(s_);
}

void AutoTracker::DemoStep() {
    if (s_.AzRunCW && s_.AzRunCCW) {
        s_.AzRunCW = s_.AzRunCCW = false;
    } else if (s_.ElRunUp && s_.ElRunDown) {
        s_.ElRunUp = s_.ElRunDown = false;
    } else {
        const ext az = StepHundredths(t_.PulseAz), el = StepHundredths(t_.PulseEl);
        if (s_.AzRunCW) work_.AzPosition += az;
        if (s_.AzRunCCW) work_.AzPosition -= az;
        if (s_.ElRunUp) work_.ElPosition += el;
        if (s_.ElRunDown) work_.ElPosition -= el;
    }
    CheckEndStops();
    work_.AzPosition = WrapDemoAzimuth(work_.AzPosition);
    drive_.RefreshReadouts();
}

void AutoTracker::UpdateMargins() {
    s_.AzMargin = MarginFor(t_.PulseAz);
    s_.ElMargin = MarginFor(t_.PulseEl);
    // A box that reports the position cannot be judged closer than half its
    // smallest step: 0.1 degree for Digital, one of 255 readings for Analog.
    switch (drive_.Kind()) {
        case InterfaceKind::Digital:
            s_.AzMargin = std::max(s_.AzMargin, ext(0.05L));
            s_.ElMargin = std::max(s_.ElMargin, ext(0.05L));
            break;
        case InterfaceKind::Analog:
            s_.AzMargin = std::max(s_.AzMargin, std::fabs(t_.Az5 - t_.Az0Set) / 255 / 2);
            s_.ElMargin = std::max(s_.ElMargin, std::fabs(t_.El5 - t_.El0Set) / 255 / 2);
            break;
        default: break;
    }
}

void AutoTracker::TrackStep() {
    UpdateInhibits();
    UpdateMargins();

    // Coarse pulse systems need a wider window than they can resolve. The
    // rules only ever raise the operator's choice.
    const int32_t before = t_.TrackingWindow;
    const ext coarsest = std::min(t_.PulseAz, t_.PulseEl);
    int32_t wanted = before;
    if (coarsest < 100 && before < 1) wanted = std::max(wanted, 1);
    if (coarsest < 10 && before < 2) wanted = std::max(wanted, 2);
    if (coarsest <= 2 && before < 3) wanted = std::max(wanted, 3);
    if (coarsest <= 1 && before < 4) wanted = std::max(wanted, 4);
    if (wanted != before) ChooseTrackingWindow(wanted);

    if (!s_.WindowsArmed) {
        s_.AzDeadBand = s_.ElDeadBand = work_.WindowWidth;
        s_.WindowsArmed = true;
        s_.AzMoving = s_.ElMoving = false;
    }
    if (timeHeld_) {
        if (drive_.AnyMotorOn()) drive_.StopAllCommand();
        s_.AzMoving = s_.ElMoving = false;
        return;
    }
    if (s_.ParkMoveActive) {
        ParkMoveStep();
        return;
    }
    if (!s_.AutoTrackOn) {
        s_.AzMoving = s_.ElMoving = false;
        return;
    }
    Decide(true);
}

void AutoTracker::Decide(bool mayStart) {
    const ext w = work_.WindowWidth;
    AimWithLead(s_, t_.TrackMode, w);
    if (moveHeld_) {
        // Not a moment to move: a running axis stops, nothing starts.
        ApplyAz(0, false, false);
        ApplyEl(0, false, false);
        s_.AzDeadBand = s_.ElDeadBand = w;
        return;
    }
    const bool southern = IsSouthern(drive_.Home().LatHemisphere);
    const ext azToGo = AzimuthToGo(s_.AzIndicator, s_.TargetAz, southern) - AzRunning() * drive_.CoastDegrees(true);
    const ext elToGo = s_.TargetEl - s_.ElIndicator - ElRunning() * drive_.CoastDegrees(false);
    ApplyAz(AxisDemand(azToGo, AzRunning(), w, s_.AzMargin), mayStart, true);
    ApplyEl(AxisDemand(elToGo, ElRunning(), w, s_.ElMargin), mayStart, true);
    // The dead bands shown: the window at rest, none while running.
    s_.AzDeadBand = AzRunning() ? 0 : w;
    s_.ElDeadBand = ElRunning() ? 0 : w;
}

void AutoTracker::ApplyAz(int demand, bool mayStart, bool demoStep) {
    const int running = AzRunning();
    if (running != 0 && demand != running) {
        drive_.AzStopCommand();
        s_.AzMoving = false;
        StartInhibit(TrackAxis::Az);
        return;
    }
    if (demand == 0 || (running == 0 && (!mayStart || Held(TrackAxis::Az)))) return;
    RunAz(demand > 0, demoStep);
}

void AutoTracker::ApplyEl(int demand, bool mayStart, bool demoStep) {
    const int running = ElRunning();
    if (running != 0 && demand != running) {
        drive_.ElStopCommand();
        s_.ElMoving = false;
        StartInhibit(TrackAxis::El);
        return;
    }
    if (demand == 0 || (running == 0 && (!mayStart || Held(TrackAxis::El)))) return;
    RunEl(demand > 0, demoStep);
}

void AutoTracker::RunAz(bool clockwise, bool demoStep) {
    s_.AzMoving = true;
    if (demoStep && s_.Demo) work_.AzPosition += (clockwise ? 1 : -1) * StepHundredths(t_.PulseAz);
    if (clockwise && !s_.AzRunCW) drive_.AzRunCWCommand();
    if (!clockwise && !s_.AzRunCCW) drive_.AzRunCCWCommand();
}

void AutoTracker::RunEl(bool up, bool demoStep) {
    s_.ElMoving = true;
    if (demoStep && s_.Demo) work_.ElPosition += (up ? 1 : -1) * StepHundredths(t_.PulseEl);
    if (up && !s_.ElRunUp) drive_.ElRunUpCommand();
    if (!up && !s_.ElRunDown) drive_.ElRunDownCommand();
}

void AutoTracker::ParkMoveStep() { ParkDecide(true); }

// Each axis runs to its target and is done once it arrives (or passes it);
// an axis that is done is not driven back, so a park always finishes.
void AutoTracker::ParkDecide(bool mayStart) {
    const bool southern = IsSouthern(drive_.Home().LatHemisphere);
    if (!s_.ParkAzArrived) {
        const int running = AzRunning();
        const ext toGo = AzimuthToGo(s_.AzIndicator, ext(t_.ParkAz), southern) - running * drive_.CoastDegrees(true);
        const int demand = AxisDemand(toGo, running, 0, s_.AzMargin);
        if (demand == 0) {
            if (running != 0 || mayStart) s_.ParkAzArrived = true;
        }
        ApplyAz(demand, mayStart, true);
    }
    if (!s_.ParkElArrived) {
        const int running = ElRunning();
        const ext toGo = ext(t_.ParkEl) - s_.ElIndicator - running * drive_.CoastDegrees(false);
        const int demand = AxisDemand(toGo, running, 0, s_.ElMargin);
        if (demand == 0) {
            if (running != 0 || mayStart) s_.ParkElArrived = true;
        }
        ApplyEl(demand, mayStart, true);
    }
    if (s_.ParkAzArrived && s_.ParkElArrived) {
        drive_.StopAllCommand();
        EndTrackingMoves(s_);
    }
}

void AutoTracker::AfterPoll() {
    if (drive_.Kind() == InterfaceKind::Demo) return;
    CheckEndStops();
    if (timeHeld_) {
        if (drive_.AnyMotorOn()) drive_.StopAllCommand();
        return;
    }
    if (s_.ParkMoveActive) ParkDecide(false);
    else if (s_.AutoTrackOn) Decide(false);
}

// ---------------------------------------------------------- operator actions

void AutoTracker::SetAutoTrack(bool on) {
    if (s_.AutoTrackOn != on) s_.WindowsArmed = false;
    s_.AutoTrackOn = on;
}

void AutoTracker::SetParkMove(bool on) {
    if (s_.ParkMoveActive != on) s_.WindowsArmed = false;
    if (on && !s_.ParkMoveActive) s_.ParkAzArrived = s_.ParkElArrived = false;
    s_.ParkMoveActive = on;
}

void AutoTracker::ChooseTrackingWindow(int32_t index) {
    t_.TrackingWindow = index;
    work_.WindowWidth = WindowWidthFor(index);
    s_.WindowsArmed = false;
}

void AutoTracker::ChooseTrackMode(int32_t index) {
    t_.TrackMode = index;
    s_.WindowsArmed = false;
}

void AutoTracker::AutoClick() {
    if (s_.SourceEl < 0) {
        SetAutoTrack(false);
        s_.AutoPanel = AutoPanelLook::BelowHoriz;
        StopMotorsClick();
        s_.WindowsArmed = false;
    } else if (!s_.AutoTrackOn) {
        // A silent box gives no position to track by.
        if (drive_.Silent()) {
            Messages().Error(kStillSilentText);
            return;
        }
        SetAutoTrack(true);
        s_.AutoPanel = AutoPanelLook::On;
    } else {
        SetAutoTrack(false);
        s_.AutoPanel = AutoPanelLook::Off;
        drive_.AzStopCommand();
        drive_.ElStopCommand();
    }
}

void AutoTracker::StopMotorsClick() {
    drive_.StopAllCommand();
    EndTrackingMoves(s_);
}

void AutoTracker::KeyStop() {
    drive_.StopAllCommand();
    SetAutoTrack(false);
}

void AutoTracker::CWClick() {
    SetAutoTrack(false);
    // Pressed against the running direction it only stops: a motor is never
    // reversed without a stop between.
    if (s_.AzRunCW || s_.AzRunCCW) drive_.AzStopCommand();
    else drive_.AzRunCWCommand();
}

void AutoTracker::CCWClick() {
    SetAutoTrack(false);
    // Pressed against the running direction it only stops: a motor is never
    // reversed without a stop between.
    if (s_.AzRunCCW || s_.AzRunCW) drive_.AzStopCommand();
    else drive_.AzRunCCWCommand();
}

void AutoTracker::UpArrowClick() {
    SetAutoTrack(false);
    // Pressed against the running direction it only stops: a motor is never
    // reversed without a stop between.
    if (s_.ElRunUp || s_.ElRunDown) drive_.ElStopCommand();
    else drive_.ElRunUpCommand();
}

void AutoTracker::DownArrowClick() {
    SetAutoTrack(false);
    // Pressed against the running direction it only stops: a motor is never
    // reversed without a stop between.
    if (s_.ElRunDown || s_.ElRunUp) drive_.ElStopCommand();
    else drive_.ElRunDownCommand();
}

void AutoTracker::ParkingClick() {
    SetAutoTrack(false);
    t_.ParkAz = s_.SavedParkAz;
    t_.ParkEl = s_.SavedParkEl;
    if (!s_.ParkMoveActive) {
        if (!TargetInRange(t_.ParkAz, t_.ParkEl, "park")) return;
        SetParkMove(true);
        s_.ParkingLit = true;
        s_.WindowsArmed = false;
    } else {
        SetParkMove(false);
        StopMotorsClick();
    }
}

void AutoTracker::MoveClick() {
    SetAutoTrack(false);
    std::string error;
    const auto az = WholeDegrees(t_.TerAz, error);
    const auto el = az ? WholeDegrees(t_.TerEl, error) : std::nullopt;
    if (!az || !el) Messages().Error(error);
    const bool starting = !s_.ParkMoveActive;
    const bool usable = az && el && (!starting || TargetInRange(*az, *el, "terrestrial"));
    if (usable) {
        t_.ParkAz = *az;
        t_.ParkEl = *el;
    }
    if (starting) {
        // A target that could not be read, or lies out of range, starts no move.
        if (!usable) return;
        SetParkMove(true);
        s_.MoveLit = true;
        s_.WindowsArmed = false;
    } else {
        SetParkMove(false);
        StopMotorsClick();
    }
}

AutoTracker::IndResult AutoTracker::IndEqualSourceClick() {
    if (s_.SourceEl < 0) return IndResult::Beep;
    if (s_.SourceEl == 0) return IndResult::Nothing;
    // The direction shown (reading + pointing offset) becomes the source's.
    work_.AzPosition = std::round((s_.SourceAz - t_.AzIndicatorSet) * 100);
    work_.ElPosition = std::round((s_.SourceEl - t_.ElIndicatorSet) * 100);
    SetAutoTrack(false);
    s_.WindowsArmed = false;
    drive_.RefreshReadouts();
    return IndResult::Done;
}

// --------------------------------------------------------- pulse calibration

void AutoTracker::CalibrationStart(TrackAxis axis) {
    if (axis == TrackAxis::Az) s_.CalStartAz = s_.AzIndicator;
    else s_.CalStartEl = s_.ElIndicator;
}

void AutoTracker::CalibrationReset(TrackAxis selected) {
    s_.CalStartAz = s_.CalStartEl = 0;
    s_.AzPulseCount = s_.ElPulseCount = 0;
    CalibrationStart(selected);
}

CalibrationFigure AutoTracker::PulsesPerDegree(TrackAxis axis, ext endPosition) const {
    CalibrationFigure f;
    if (endPosition == 0) return f;
    const ext start = axis == TrackAxis::Az ? s_.CalStartAz : s_.CalStartEl;
    const ext count = axis == TrackAxis::Az ? s_.AzPulseCount : s_.ElPulseCount;
    if (endPosition == start) {
        f.kind = CalibrationFigure::DivisionByZero;
        return f;
    }
    f.kind = CalibrationFigure::Value;
    f.value = std::fabs(count / (endPosition - start));
    return f;
}

}  // namespace korvo
