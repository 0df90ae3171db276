// The decisions of the auto-track screen: the drive step that keeps the
// antenna on the source within the tracking window, the end stops, the motor
// inhibit after a stop, the Demo simulation, park and terrestrial moves, the
// manual arrows and the pulse calibration figures. The window draws what the
// state says after each call; no widget is touched here.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/state.h"
#include "tracking/rotatordrive.h"

namespace korvo {

// The tracking window of a "Tracking Window" choice 0..5, degrees.
ext WindowWidthFor(int32_t trackingWindow);
// The resolution margin that a pulses-per-degree setting allows, degrees.
ext MarginFor(ext pulsesPerDegree);

// Signed azimuth travel, degrees (positive clockwise), from one direction to
// another along the rotator's travel: cut at north for a northern station,
// at south for a southern one, so the way never crosses the cut. A direction
// exactly on the cut counts as the end nearer the other one.
ext AzimuthToGo(ext from, ext to, bool southern);

// Which way an axis should run (+1 clockwise/up, -1, 0 stopped) for `toGo`
// degrees still to go: a running axis stops once it reaches the aim (within
// the margin) or passes it, a resting one starts only when the aim leaves
// the window; the window is the hysteresis. It never asks a running axis for
// the other direction.
int AxisDemand(ext toGo, int running, ext window, ext margin);

// The start of a resting axis, beyond AxisDemand: a motor that turns at
// least `minTravel` degrees once started (its run-on) is started only when
// it would not land beyond the far side of the window, and not against a
// source that moves towards the antenna (`sourceWay` +1/-1, 0 still) while
// the source will come into the window by itself within one such travel:
// waiting, not reversing, is what keeps a coasting motor from hunting.
bool StartWanted(ext toGo, ext window, ext margin, ext minTravel, int sourceWay);

// The azimuth travel, degrees, from `from` to the compass direction `to` for
// a rotator whose stops `lo`..`hi` reach beyond the circle: of the turns of
// `to` inside the stops the one nearest, so the shorter way that stays
// inside; a direction the range misses gives the nearer stop.
ext TravelInRange(ext from, ext to, ext lo, ext hi);

// The aim point of the track mode: the source itself (Exact), or one
// tracking window beyond it (Ahead) or short of it (Behind), on both axes.
void AimWithLead(TRotatorState& s, int32_t trackMode, ext window);

// Operator values with a fixed meaning: azimuth 0..360, elevation 0..90.
bool AzimuthInRange(ext degrees);
bool ElevationInRange(ext degrees);
// Degrees as an operator typed them, for messages.
std::string FormatDegrees(ext v);

inline constexpr const char* kStillSilentText =
    "The rotator interface is not answering: auto tracking stays off until its replies return";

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
    // The source from the shared figures of the last computation: the moon's
    // home position to 0.01 degree when no DX station is chosen, else the two
    // home pointing angles the live panels show. With PrePositionAtRise and
    // the source hidden (behind HomeHorizon's mask or below the horizon), the
    // aim is instead where it will first clear the mask, at the mask's
    // elevation there (looked for once a minute).
    void AimAtFollowedSource();
    // The aim is the rise point, not the source itself.
    bool PrePositioned() const { return prePositioned_; }
    // The look of the status panel for the present source elevation.
    void UpdateAutoPanel();
    // End stops, then the drive by interface type (Demo also simulates).
    void DriveCycle();
    // After each poll (whose own watchdog check has run): the end stops and
    // the stop of an axis that has arrived, judged on the newest reading.
    // Nothing starts here.
    void AfterPoll();
    // While another time than the clock's is shown (the sky map stepped),
    // the cycle holds both motors and commands no moves.
    void SetTimeHeld(bool held) { timeHeld_ = held; }
    bool TimeHeld() const { return timeHeld_; }
    // Moves only in the chosen moments (MoveMoments): outside them auto
    // tracking stops a running axis (with its inhibit) and starts nothing, so
    // a pending correction waits for the next allowed moment. Park, "Move",
    // the arrows and every stop are never held. UpdateMoveHold judges the
    // last clock reading; every drive cycle runs it.
    void UpdateMoveHold();
    void SetMoveHeld(bool held) { moveHeld_ = held; }
    bool MoveHeld() const { return moveHeld_; }
    // Auto tracking is on and waits for an allowed moment ("waiting to move").
    bool WaitingToMove() const { return moveHeld_ && s_.AutoTrackOn && !s_.ParkMoveActive; }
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
    void Decide(bool mayStart);
    // Carries out a demand for one axis: a running axis is stopped (and its
    // inhibit started) before it may run the other way.
    void ApplyAz(int demand, bool mayStart, bool demoStep);
    void ApplyEl(int demand, bool mayStart, bool demoStep);
    void ParkDecide(bool mayStart);
    void RunAz(bool clockwise, bool demoStep);
    void RunEl(bool up, bool demoStep);
    void UpdateMargins();
    // Degrees still to go to an aim (indicator degrees), along the travel.
    ext AzToGo(ext aim);
    // The way the source moves on each axis (+1, -1, 0), from its positions
    // a few seconds apart.
    void FollowSource();
    int AzRunning() const { return s_.AzRunCW ? 1 : s_.AzRunCCW ? -1 : 0; }
    int ElRunning() const { return s_.ElRunUp ? 1 : s_.ElRunDown ? -1 : 0; }
    bool Held(TrackAxis axis);
    // An arrow's run, unless the box has been reported silent.
    void Start(const std::function<void()>& run);

    RotatorDrive& drive_;
    TRotatorState& s_;
    TTrackerSettings& t_;
    TTrackerWork& work_;
    TickSource tick_;
    bool timeHeld_ = false;
    int parkRanAz_ = 0, parkRanEl_ = 0;  // the way the present park or move has run each axis
    bool haveLast_ = false;
    ext lastAz_ = 0, lastEl_ = 0;  // the positions of the last end-stop check, hundredths
    // The way the source moves on each axis, from its position a little earlier.
    struct Way {
        bool have = false;
        ext from = 0;
        uint64_t at = 0;
        int way = 0;  // +1, -1; 0 still or not known yet
    };
    Way sourceAzWay_, sourceElWay_;
    ext sourceRawAz_ = 0, sourceRawEl_ = 0;  // the source before rounding
    ext sourceStep_ = 0;                     // the rounding of the figures the way is taken from
    bool moveHeld_ = false;
    // The pre-position point and the source and minute it was found for.
    bool prePositioned_ = false, riseKnown_ = false;
    int32_t riseSource_ = 0;
    ext riseMinute_ = 0, riseAz_ = 0, riseEl_ = 0;
    bool riseFound_ = false;
};

}  // namespace korvo
