#include "tracking/autotracker.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include "core/services.h"

namespace korvo {

uint64_t SteadyTickMs() {
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

ext WindowWidthFor(int32_t trackingWindow) {
    static constexpr ext widths[6] = {0.0L, 0.1L, 0.2L, 0.5L, 1.0L, 5.0L};
    return trackingWindow >= 0 && trackingWindow <= 5 ? widths[trackingWindow] : 0.0L;
}

ext MarginFor(ext pulsesPerDegree) {
    if (pulsesPerDegree >= 100) return 0;
    if (pulsesPerDegree >= 10) return 0.05L;
    return 0.1L;
}

namespace {

// Indicator against a whole-degree target, compared in hundredths of a degree
// so that the offsets' binary fractions do not spoil an exact arrival.
int CompareHundredths(ext indicatorDeg, int32_t targetDeg) {
    const long long a = std::llround(indicatorDeg * 100);
    const long long b = static_cast<long long>(targetDeg) * 100;
    return (a > b) - (a < b);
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

}  // namespace

AutoTracker::AutoTracker(RotatorDrive& drive, TickSource tick)
    : drive_(drive), s_(drive.State()), t_(drive.Settings()), work_(drive.Work()), tick_(std::move(tick)) {}

// ---------------------------------------------------------------- the cycle

void AutoTracker::StartFromPark() {
    const InterfaceKind k = drive_.Kind();
    if (k == InterfaceKind::Pulse || k == InterfaceKind::Demo) {
        work_.AzPosition = ext(t_.ParkAz) * 100;
        work_.ElPosition = ext(t_.ParkEl) * 100;
    }
    drive_.RefreshReadouts();
}

void AutoTracker::SetSource(ext az, ext el) {
    s_.SourceAz = az;
    s_.SourceEl = el;
}

void AutoTracker::UpdateAutoPanel() {
    if (s_.SourceEl < 0) s_.AutoPanel = AutoPanelLook::BelowHoriz;
    else if (s_.SourceEl > 0) s_.AutoPanel = s_.AutoTrackOn ? AutoPanelLook::On : AutoPanelLook::Off;
}

void AutoTracker::DriveCycle() {
    UpdateInhibits();
    CheckEndStops();
    s_.Demo = drive_.Kind() == InterfaceKind::Demo;
    if (!s_.Demo) {
        TrackStep();
        return;
    }
    if (s_.ParkMoveActive) ParkMoveStep();
    DemoStep();
    if (s_.AutoTrackOn) TrackStep();
}

void AutoTracker::UpdateInhibits() {
    const uint64_t now = tick_();
    if (s_.AzInhibitActive && now >= s_.AzInhibitUntil) s_.AzInhibitActive = false;
    if (s_.ElInhibitActive && now >= s_.ElInhibitUntil) s_.ElInhibitActive = false;
}

void AutoTracker::StartInhibit(TrackAxis axis) {
    const int32_t seconds = axis == TrackAxis::Az ? t_.Az_Delay : t_.El_Delay;
    if (seconds <= 0) return;
    const uint64_t until = tick_() + uint64_t(seconds) * 1000;
    if (axis == TrackAxis::Az) {
        s_.AzInhibitActive = true;
        s_.AzInhibitUntil = until;
    } else {
        s_.ElInhibitActive = true;
        s_.ElInhibitUntil = until;
    }
}

bool AutoTracker::Held(TrackAxis axis) {
    UpdateInhibits();
    return axis == TrackAxis::Az ? s_.AzInhibitActive : s_.ElInhibitActive;
}

void AutoTracker::CheckEndStops() {
    const ext up = ext(t_.ElUpEndstop) * 100, down = ext(t_.ElDownEndStop) * 100;
    s_.UpEndStopRed = work_.ElPosition >= up;
    s_.DownEndStopRed = !(work_.ElPosition > down);
    if ((work_.ElPosition >= up && s_.ElRunUp) || (work_.ElPosition <= down && s_.ElRunDown)) {
        drive_.ElStopCommand();
        StartInhibit(TrackAxis::El);
        SetAutoTrack(false);
    }

    // Azimuth stops act on exact hundredths of the measured position.
    const long long az = std::llround(work_.AzPosition);
    const long long cwStop = static_cast<long long>(t_.CWStop) * 100;
    const long long ccwStop = static_cast<long long>(t_.CCWStop) * 100;
    if (az != cwStop) s_.CWEndStopRed = false;
    if (az != ccwStop) s_.CCWEndStopRed = false;
    const bool atCW = az == cwStop && s_.AzRunCW;
    const bool atCCW = az == ccwStop && s_.AzRunCCW;
    if (atCW || atCCW) {
        drive_.AzStopCommand();
        s_.CWEndStopRed = atCW;
        s_.CCWEndStopRed = atCCW;
        StartInhibit(TrackAxis::Az);
        SetAutoTrack(false);
    }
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

void AutoTracker::TrackStep() {
    UpdateInhibits();
    s_.AzMargin = MarginFor(t_.PulseAz);
    s_.ElMargin = MarginFor(t_.PulseEl);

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
    if (s_.ParkMoveActive) {
        ParkMoveStep();
        return;
    }
    if (!s_.AutoTrackOn) {
        s_.AzMoving = s_.ElMoving = false;
        return;
    }

    const ext w = work_.WindowWidth;
    const ext lead = t_.TrackMode == 0 ? w : t_.TrackMode == 2 ? -w : 0;
    s_.TargetAz = s_.SourceAz + lead;
    s_.TargetEl = s_.SourceEl + lead;
    AzimuthDecision();
    ElevationDecision();
}

void AutoTracker::RunAz(bool clockwise, bool demoStep) {
    if (!s_.AzMoving) {
        s_.AzDeadBand = 0;
        s_.AzMoving = true;
    }
    if (demoStep && s_.Demo) work_.AzPosition += (clockwise ? 1 : -1) * StepHundredths(t_.PulseAz);
    if (clockwise && !s_.AzRunCW) drive_.AzRunCWCommand();
    if (!clockwise && !s_.AzRunCCW) drive_.AzRunCCWCommand();
}

void AutoTracker::RunEl(bool up, bool demoStep) {
    if (!s_.ElMoving) {
        s_.ElDeadBand = 0;
        s_.ElMoving = true;
    }
    if (demoStep && s_.Demo) work_.ElPosition += (up ? 1 : -1) * StepHundredths(t_.PulseEl);
    if (up && !s_.ElRunUp) drive_.ElRunUpCommand();
    if (!up && !s_.ElRunDown) drive_.ElRunDownCommand();
}

void AutoTracker::AzimuthDecision() {
    const ext I = s_.AzIndicator, T = s_.TargetAz, M = s_.AzMargin;
    ext& W = s_.AzDeadBand;
    if (I - W - M <= T && T <= I + W + M) {
        W = work_.WindowWidth;
        s_.AzMoving = false;
        if (drive_.AzRunning()) {
            drive_.AzStopCommand();
            StartInhibit(TrackAxis::Az);
        }
        return;
    }
    if (Held(TrackAxis::Az)) return;
    if (IsSouthern(drive_.Home().LatHemisphere)) {
        SouthernAzimuth(I, T, W);
        return;
    }
    // North: azimuths compare as plain numbers, so the travel never crosses north.
    if (T <= I + W) RunAz(false, true);
    if (T >= I - W) RunAz(true, true);
}

void AutoTracker::SouthernAzimuth(ext I, ext T, ext& W) {
    // The travel is cut at south: from 180 clockwise through north to 180.
    const bool antennaWest = I > 180 && I < 359.99L;
    const bool antennaEast = I > 0 && I < 180;
    const ext source = s_.SourceAz;
    if (source > 0 && source < 180) {
        if (antennaWest) {
            if (T > I + W) RunAz(false, false);
            else if (T < I - W) RunAz(true, false);
        } else if (antennaEast) {
            if (T < I) RunAz(false, false);
            else if (T > I) RunAz(true, false);
        }
    } else if (source > 180 && T < 359.99L) {
        if (antennaWest) {
            if (T > I + W) RunAz(true, false);
            else if (T < I - W) RunAz(false, false);
        } else if (antennaEast && T != I) {
            RunAz(false, false);
        }
    }
}

void AutoTracker::ElevationDecision() {
    const ext L = s_.ElIndicator, T = s_.TargetEl, O = s_.ElMargin;
    ext& N = s_.ElDeadBand;
    if (L - N - O <= T && T <= L + N + O) {
        N = work_.WindowWidth;
        s_.ElMoving = false;
        if (drive_.ElRunning()) {
            drive_.ElStopCommand();
            StartInhibit(TrackAxis::El);
        }
        return;
    }
    if (Held(TrackAxis::El)) return;
    if (T <= L + N) RunEl(false, true);
    else if (T >= L - N) RunEl(true, true);
}

void AutoTracker::ParkMoveStep() {
    const int az = CompareHundredths(s_.AzIndicator, t_.ParkAz);
    const int el = CompareHundredths(s_.ElIndicator, t_.ParkEl);
    const bool southern = IsSouthern(drive_.Home().LatHemisphere);
    auto moveAz = [&](bool clockwise) {
        if (s_.Demo) work_.AzPosition += (clockwise ? 1 : -1) * StepHundredths(t_.PulseAz);
        if (clockwise && !s_.AzRunCW) drive_.AzRunCWCommand();
        if (!clockwise && !s_.AzRunCCW) drive_.AzRunCCWCommand();
    };
    auto moveEl = [&](bool up) {
        if (s_.Demo) work_.ElPosition += (up ? 1 : -1) * StepHundredths(t_.PulseEl);
        if (up && !s_.ElRunUp) drive_.ElRunUpCommand();
        if (!up && !s_.ElRunDown) drive_.ElRunDownCommand();
    };

    if (az == 0) {
        if (drive_.AzRunning()) {
            drive_.AzStopCommand();
            if (southern) StartInhibit(TrackAxis::Az);
        }
    } else if (!Held(TrackAxis::Az)) {
        if (!southern) {
            moveAz(az < 0);
        } else if (t_.ParkAz != 0 && t_.ParkAz != 180 && t_.ParkAz < 360) {
            const bool antennaWest = s_.AzIndicator > 180, targetWest = t_.ParkAz > 180;
            // Same half: straight there. Otherwise round through north.
            moveAz(antennaWest == targetWest ? az < 0 : antennaWest);
        }
    }

    if (el == 0) {
        if (drive_.ElRunning()) {
            drive_.ElStopCommand();
            StartInhibit(TrackAxis::El);
        }
    } else if (!Held(TrackAxis::El)) {
        if (el > 0) moveEl(false);
        if (!s_.ElRunDown && el < 0) moveEl(true);
    }

    if (az == 0 && el == 0) {
        drive_.StopAllCommand();
        SetAutoTrack(false);
        SetParkMove(false);
        s_.ParkingLit = s_.MoveLit = false;
    }
}

// ---------------------------------------------------------- operator actions

void AutoTracker::SetAutoTrack(bool on) {
    if (s_.AutoTrackOn != on) s_.WindowsArmed = false;
    s_.AutoTrackOn = on;
}

void AutoTracker::SetParkMove(bool on) {
    if (s_.ParkMoveActive != on) s_.WindowsArmed = false;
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
    SetAutoTrack(false);
    SetParkMove(false);
    s_.ParkingLit = s_.MoveLit = false;
}

void AutoTracker::KeyStop() {
    drive_.StopAllCommand();
    SetAutoTrack(false);
}

void AutoTracker::CWClick() {
    SetAutoTrack(false);
    if (s_.AzRunCW) drive_.AzStopCommand();
    else drive_.AzRunCWCommand();
}

void AutoTracker::CCWClick() {
    SetAutoTrack(false);
    if (s_.AzRunCCW) drive_.AzStopCommand();
    else drive_.AzRunCCWCommand();
}

void AutoTracker::UpArrowClick() {
    SetAutoTrack(false);
    if (s_.ElRunUp) drive_.ElStopCommand();
    else drive_.ElRunUpCommand();
}

void AutoTracker::DownArrowClick() {
    SetAutoTrack(false);
    if (s_.ElRunDown) drive_.ElStopCommand();
    else drive_.ElRunDownCommand();
}

void AutoTracker::ParkingClick() {
    SetAutoTrack(false);
    t_.ParkAz = s_.SavedParkAz;
    t_.ParkEl = s_.SavedParkEl;
    if (!s_.ParkMoveActive) {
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
    if (az && el) {
        t_.ParkAz = *az;
        t_.ParkEl = *el;
    } else {
        Messages().Error(error);
    }
    if (!s_.ParkMoveActive) {
        // A target that could not be read starts no move at all.
        if (!az || !el) return;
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
    work_.AzPosition = std::round(s_.SourceAz * 100);
    work_.ElPosition = std::round(s_.SourceEl * 100);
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
