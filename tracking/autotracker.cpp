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

bool StartWanted(ext toGo, ext window, ext margin, ext minTravel, int sourceWay) {
    const ext need = window + margin, off = std::fabs(toGo);
    if (off <= need) return false;
    if (off < minTravel - need) return false;
    const int way = toGo > 0 ? 1 : -1;
    return !(sourceWay == -way && off <= need + minTravel);
}

ext TravelInRange(ext from, ext to, ext lo, ext hi) {
    ext compass = std::fmod(to, ext(360));
    if (compass < 0) compass += 360;
    bool found = false;
    ext best = 0;
    for (int turn = -2; turn <= 2; ++turn) {
        const ext c = compass + 360 * turn;
        if (c < lo || c > hi) continue;
        if (!found || std::fabs(c - from) < std::fabs(best - from)) best = c;
        found = true;
    }
    if (!found) {
        // The nearer stop, judged round the circle.
        auto apart = [compass](ext stop) {
            ext d = std::fmod(std::fabs(compass - stop), ext(360));
            return std::min(d, 360 - d);
        };
        best = apart(lo) <= apart(hi) ? lo : hi;
    }
    return best - from;
}

void AimWithLead(TRotatorState& s, int32_t trackMode, ext window) {
    const ext lead = trackMode == 0 ? window : trackMode == 2 ? -window : 0;
    s.TargetAz = s.SourceAz + lead;
    s.TargetEl = s.SourceEl + lead;
}

bool AzimuthInRange(ext degrees) { return AzimuthTargetRange.Holds(degrees); }
bool ElevationInRange(ext degrees) { return ElevationTargetRange.Holds(degrees); }

std::string FormatDegrees(ext v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.10Lg", v);
    return text;
}

namespace {

// An end stop in hundredths met by an axis whose motor runs: the reading
// reached or crossed it from inside, or stands beyond it and moved further
// out, or is driven further out. `outside` is +1 for an upper stop, -1 for
// a lower one; `driven` is the way the motor runs.
bool EndStopMet(ext from, ext to, ext stop, int outside, int driven) {
    const bool beyond = (to - stop) * outside >= 0;
    if (!beyond) return false;
    const bool crossed = (from - stop) * outside < 0;
    const bool further = (to - from) * outside > 0;
    return crossed || further || driven == outside;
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
        drive_.ResetTravel();
    }
    drive_.RefreshReadouts();
}

void AutoTracker::SetSource(ext az, ext el) {
    s_.SourceAz = az;
    s_.SourceEl = el;
    sourceRawAz_ = az;
    sourceRawEl_ = el;
    sourceStep_ = 0;
}

void AutoTracker::AimAtFollowedSource() {
    const TPathFigures& p = PathFigures;
    if (SourceIndex == 1 && !DxStation.DxSelected) {
        SetSource(RadToDeg2(p.HomeAzimuth), RadToDeg2(p.HomeElevation));
        // The way the moon goes, from the figures before their rounding.
        sourceRawAz_ = p.HomeAzimuth * 180 / Pi;
        sourceRawEl_ = p.HomeElevation * 180 / Pi;
    } else {
        SetSource(p.PointAxis1Deg, p.PointAxis2Deg);
        sourceStep_ = 0.01L;  // shown to two decimals
    }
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
    // The rise point stands still: the aim, and the way the source goes, are its.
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

bool AutoTracker::Held(TrackAxis axis) {
    UpdateInhibits();
    return axis == TrackAxis::Az ? s_.AzInhibitActive : s_.ElInhibitActive;
}

void AutoTracker::CheckEndStops() {
    const ext up = ext(t_.ElUpEndstop) * 100, down = ext(t_.ElDownEndStop) * 100;
    const ext el = work_.ElPosition;
    s_.UpEndStopRed = el >= up;
    s_.DownEndStopRed = !(el > down);
    // An overlapping rotator's stops beyond the circle are judged along its
    // travel; stops on the circle on the step from the last reading, taken
    // the short way, so that 359.9 then 0.0 crosses 360.
    const bool beyond = AzimuthRangeBeyondCircle(t_);
    const ext raw = beyond ? drive_.AzTravel() : work_.AzPosition;
    const ext fromAz = haveLast_ ? lastAz_ : raw, fromEl = haveLast_ ? lastEl_ : el;
    ext step = raw - fromAz;
    if (!beyond) {
        step = std::fmod(step, ext(36000));
        if (step > 18000) step -= 36000;
        if (step < -18000) step += 36000;
    }
    const ext az = fromAz + step;
    lastAz_ = raw;
    lastEl_ = el;
    haveLast_ = true;
    const int azRun = AzRunning(), elRun = ElRunning();
    const bool elHit = elRun != 0 && (EndStopMet(fromEl, el, up, +1, elRun) || EndStopMet(fromEl, el, down, -1, elRun));
    // Stops out of the accepted range are taken as not set.
    const bool azStops = AzimuthStopRange.Holds(t_.CWStop) && AzimuthStopRange.Holds(t_.CCWStop);
    const ext cw = ext(t_.CWStop) * 100, ccw = ext(t_.CCWStop) * 100;
    const bool atCW = azStops && azRun != 0 && EndStopMet(fromAz, az, cw, +1, azRun);
    const bool atCCW = azStops && azRun != 0 && EndStopMet(fromAz, az, ccw, -1, azRun);
    // A label stays red until the antenna is driven back from its stop.
    if (azRun < 0) s_.CWEndStopRed = false;
    if (azRun > 0) s_.CCWEndStopRed = false;
    if (!atCW && !atCCW && !elHit) return;
    // The other axis was driven by the same decision that went wrong (a false
    // reading, a runaway track): both stop, and both are held.
    drive_.StopAllCommand();
    if (atCW || atCCW) {
        s_.CWEndStopRed = atCW;
        s_.CCWEndStopRed = atCCW;
    }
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

ext AutoTracker::AzToGo(ext aim) {
    if (!AzimuthRangeBeyondCircle(t_))
        return AzimuthToGo(s_.AzIndicator, aim, IsSouthern(drive_.Home().LatHemisphere));
    // The stops are in the rotator's own degrees, the aim in the indicator's.
    return TravelInRange(drive_.AzTravel() / 100, aim - t_.AzIndicatorSet, t_.CCWStop, t_.CWStop);
}

void AutoTracker::FollowSource() {
    const uint64_t now = tick_();
    auto follow = [&](Way& w, ext position, bool azimuth) {
        if (!w.have || now < w.at) {
            w = Way{true, position, now, 0};
            return;
        }
        ext moved = position - w.from;
        if (azimuth) {
            moved = std::fmod(moved, ext(360));
            if (moved > 180) moved -= 360;
            if (moved < -180) moved += 360;
        }
        const ext seconds = ext(now - w.at) / 1000;
        // Two steps of the figures' rounding at least, over a fifth of a second.
        if (std::fabs(moved) >= std::max(ext(1e-4L), 2 * sourceStep_) && seconds >= 0.2L) {
            // Faster than any source: another one was chosen, its way not known yet.
            w.way = std::fabs(moved) / seconds > 2 ? 0 : moved > 0 ? 1 : -1;
            w.from = position;
            w.at = now;
        } else if (seconds >= 30) {
            w.way = 0;  // still (the clock stands still)
            w.from = position;
            w.at = now;
        }
    };
    follow(sourceAzWay_, sourceRawAz_, true);
    follow(sourceElWay_, sourceRawEl_, false);
}

void AutoTracker::Decide(bool mayStart) {
    const ext w = work_.WindowWidth;
    AimWithLead(s_, t_.TrackMode, w);
    FollowSource();
    if (moveHeld_) {
        // Not a moment to move: a running axis stops, nothing starts.
        ApplyAz(0, false, false);
        ApplyEl(0, false, false);
        s_.AzDeadBand = s_.ElDeadBand = w;
        return;
    }
    const ext azAim = AzToGo(s_.TargetAz), elAim = s_.TargetEl - s_.ElIndicator;
    // A run against a source that comes towards the antenna must not pass
    // it (that would need a reversal): until the motor has shown its run-on,
    // one is assumed. A run the way the source goes may overshoot: the
    // source catches up.
    const ext azToGo = azAim - AzRunning() * drive_.CoastDegrees(true, sourceAzWay_.way == -AzRunning());
    const ext elToGo = elAim - ElRunning() * drive_.CoastDegrees(false, sourceElWay_.way == -ElRunning());
    int azDemand = AxisDemand(azToGo, AzRunning(), w, s_.AzMargin);
    int elDemand = AxisDemand(elToGo, ElRunning(), w, s_.ElMargin);
    // A resting axis starts only once it has come to rest and a start helps.
    if (AzRunning() == 0 && azDemand != 0 &&
        (!drive_.Settled(true) ||
         !StartWanted(azAim, w, s_.AzMargin, drive_.MinTravelDegrees(true), sourceAzWay_.way)))
        azDemand = 0;
    if (ElRunning() == 0 && elDemand != 0 &&
        (!drive_.Settled(false) ||
         !StartWanted(elAim, w, s_.ElMargin, drive_.MinTravelDegrees(false), sourceElWay_.way)))
        elDemand = 0;
    ApplyAz(azDemand, mayStart, true);
    ApplyEl(elDemand, mayStart, true);
    // The dead bands shown: the window at rest, none while running.
    s_.AzDeadBand = AzRunning() ? 0 : w;
    s_.ElDeadBand = ElRunning() ? 0 : w;
}

void AutoTracker::ApplyAz(int demand, bool mayStart, bool demoStep) {
    const int running = AzRunning();
    if (running != 0 && demand != running) {
        drive_.AzStopCommand();
        s_.AzMoving = false;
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

// Each axis runs to its target and is done once it has come to rest there
// (or past it); an axis that is done is not driven back, so a park always
// finishes. A stop made early for the motor's run-on that leaves the axis
// short is followed by another run the same way.
void AutoTracker::ParkDecide(bool mayStart) {
    auto axis = [&](bool az, bool& arrived) {
        if (arrived) return;
        const int running = az ? AzRunning() : ElRunning();
        const ext aim = az ? AzToGo(ext(t_.ParkAz)) : ext(t_.ParkEl) - s_.ElIndicator;
        const ext margin = az ? s_.AzMargin : s_.ElMargin;
        // The way this park has run the axis: a run before the park (tracking
        // the other way) says nothing about having passed the park position.
        int& ran = az ? parkRanAz_ : parkRanEl_;
        if (running != 0) {
            const int demand = AxisDemand(aim - running * drive_.CoastDegrees(az, false), running, 0, margin);
            if (az) ApplyAz(demand, mayStart, true);
            else ApplyEl(demand, mayStart, true);
            if (demand != 0) {
                ran = demand;
                return;
            }
        }
        if (!drive_.Settled(az)) return;
        const int last = ran;
        // Close enough for the reading's step, or beyond it the way it ran.
        if (std::fabs(aim) <= margin + drive_.Resolution(az) / 2 || (last != 0 && aim * last < 0)) {
            arrived = true;
            return;
        }
        if (!mayStart) return;
        const int demand = aim > 0 ? 1 : -1;
        ran = demand;
        if (az) ApplyAz(demand, true, true);
        else ApplyEl(demand, true, true);
    };
    axis(true, s_.ParkAzArrived);
    axis(false, s_.ParkElArrived);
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
    if (on && !s_.ParkMoveActive) {
        s_.ParkAzArrived = s_.ParkElArrived = false;
        parkRanAz_ = parkRanEl_ = 0;
    }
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
    else Start([this] { drive_.AzRunCWCommand(); });
}

void AutoTracker::CCWClick() {
    SetAutoTrack(false);
    // Pressed against the running direction it only stops: a motor is never
    // reversed without a stop between.
    if (s_.AzRunCCW || s_.AzRunCW) drive_.AzStopCommand();
    else Start([this] { drive_.AzRunCCWCommand(); });
}

void AutoTracker::UpArrowClick() {
    SetAutoTrack(false);
    // Pressed against the running direction it only stops: a motor is never
    // reversed without a stop between.
    if (s_.ElRunUp || s_.ElRunDown) drive_.ElStopCommand();
    else Start([this] { drive_.ElRunUpCommand(); });
}

void AutoTracker::DownArrowClick() {
    SetAutoTrack(false);
    // Pressed against the running direction it only stops: a motor is never
    // reversed without a stop between.
    if (s_.ElRunDown || s_.ElRunUp) drive_.ElStopCommand();
    else Start([this] { drive_.ElRunDownCommand(); });
}

void AutoTracker::Start(const std::function<void()>& run) {
    // A box already reported silent is not run blind.
    if (drive_.Silent() && drive_.Kind() != InterfaceKind::Demo) {
        Messages().Error(kSilentRefusedText);
        return;
    }
    run();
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
    drive_.ResetTravel();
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
