// The decisions of the auto-track screen: the drive step that keeps the
// antenna on the source within the tracking window, the end stops, the motor
// inhibit after a stop, the Demo simulation, park and terrestrial moves, the
// manual arrows and the pulse calibration figures. The window draws what the
// state says after each call; no widget is touched here.
#pragma once

#include <cstdint>
#include <functional>

#include "core/state.h"
#include "tracking/rotatordrive.h"

namespace korvo {

// Monotonic milliseconds, injectable so that tests need no real waiting.
using TickSource = std::function<uint64_t()>;
uint64_t SteadyTickMs();

enum class TrackAxis { Az, El };

// The tracking window of a "Tracking Window" choice 0..5, degrees.
ext WindowWidthFor(int32_t trackingWindow);
// The resolution margin that a pulses-per-degree setting allows, degrees.
ext MarginFor(ext pulsesPerDegree);

struct CalibrationFigure {
    enum Kind { Blank, Value, DivisionByZero } kind = Blank;
    ext value = 0;  // pulses per degree
};

class AutoTracker {
public:
    // Works on the drive's records.
    explicit AutoTracker(RotatorDrive& drive, TickSource tick = SteadyTickMs);

    RotatorDrive& Drive() { return drive_; }

    // ---- the cycle ----
    // First cycle after start: counted and simulated positions start at park.
    void StartFromPark();
    // The source the antenna follows (home azimuth and elevation, degrees).
    void SetSource(ext az, ext el);
    // The look of the status panel for the present source elevation.
    void UpdateAutoPanel();
    // End stops, then the drive by interface type (Demo also simulates).
    void DriveCycle();
    void CheckEndStops();
    void TrackStep();
    void DemoStep();
    void ParkMoveStep();
    // Ends motor inhibits whose time is up; also done by every step.
    void UpdateInhibits();

    // ---- operator actions ----
    void AutoClick();
    void StopMotorsClick();
    // A key pressed on the window: motors stop and auto tracking ends (the
    // window beeps).
    void KeyStop();
    void CWClick();
    void CCWClick();
    void UpArrowClick();
    void DownArrowClick();
    void ParkingClick();
    void MoveClick();
    enum class IndResult { Done, Beep, Nothing };
    IndResult IndEqualSourceClick();
    void ChooseTrackingWindow(int32_t index);
    void ChooseTrackMode(int32_t index);
    void SetAutoTrack(bool on);
    void SetParkMove(bool on);

    // ---- pulse calibration ----
    void CalibrationStart(TrackAxis axis);
    void CalibrationReset(TrackAxis selected);
    CalibrationFigure PulsesPerDegree(TrackAxis axis, ext endPosition) const;

private:
    void AzimuthDecision();
    void SouthernAzimuth(ext I, ext T, ext& W);
    void ElevationDecision();
    void RunAz(bool clockwise, bool demoStep);
    void RunEl(bool up, bool demoStep);
    void StartInhibit(TrackAxis axis);
    bool Held(TrackAxis axis);

    RotatorDrive& drive_;
    TRotatorState& s_;
    TTrackerSettings& t_;
    TTrackerWork& work_;
    TickSource tick_;
};

}  // namespace korvo
