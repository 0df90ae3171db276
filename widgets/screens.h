// The windows reach each other only through these hooks: each window fills
// its own when it is created, and a hook that no window has filled does
// nothing. This keeps the window libraries independent of each other.
#pragma once

#include <QColor>
#include <functional>

namespace korvo {

struct TScreens {
    // Main window (TGeneral)
    std::function<void()> MainUpdate;
    std::function<void(bool)> SetMainTimer;
    std::function<void()> ShowMain;
    std::function<void()> HideMain;
    std::function<void()> RelabelMain;          // axis captions from MountType
    std::function<void(QColor)> SetSourceNameColour;
    std::function<void()> RefreshAfterHomeLoad;  // main window and tracker controls
    // Home station set-up (TForm3)
    std::function<void()> ShowHomeSetup;
    // Global spatial (TForm2)
    std::function<void()> ShowSpatial;
    std::function<void()> CloseSpatial;
    // Sky temperature (TForm7)
    std::function<void()> ShowSky;
    std::function<void()> StopSkyTimer;
    // Planner (TForm12)
    std::function<void()> ShowPlanner;
    // Data base (TForm5)
    std::function<void(int row)> DataBaseSelect;  // DX selection of a row (-1: the window's current row)
    std::function<void()> ShowDataBase;
    // Distance calculator (TForm11)
    std::function<void()> ShowDistanceCalculator;     // the operator asked for it: shown and brought forward
    std::function<void()> RefreshDistanceCalculator;  // new station figures, only if open; never raised or focused
    // User RA/Dec input (TForm4)
    std::function<void()> ShowUserRaDec;
    // Tracking sources (TForm9)
    std::function<void()> ShowSources;
    std::function<void()> StopSourcesTimers;
    // Auto track (TAutoTrack)
    std::function<void()> ShowAutoTrack;
    std::function<void()> StopAutoTrackTimers;
    std::function<void()> RestartAutoTrack;  // enable its timers, show it, restart its cycle
    std::function<void()> StopRotatorMotors;
    // The antenna follows the current object now (the auto-track screen is
    // active and auto tracking on): retargeting it needs a deliberate choice.
    std::function<bool()> AntennaTracking;
    // One step of the auto-track window's position poll and drive update, for
    // screens that keep the rotator live while they run (tracking sources).
    std::function<void()> AutoTrackDriveStep;
    // Planet texts for the auto-track window (UpdatePlanet writes them).
    std::function<void()> RefreshAutoTrackPlanet;
    // Serial port set-up (TComScreen)
    std::function<void()> ShowComScreen;

    // The distance calculator menu item was used: grid clicks refresh it.
    int DistCalcMode = 0;
};

TScreens& Screens();

// Gives the screen back to the window a closing one was opened from: the
// auto-track window when it is the active screen, else the main window, whose
// timer runs again and which updates at once.
void ReturnToOpener();

// True when some window has filled the hook and it answers true.
inline bool Ask(const std::function<bool()>& hook) { return hook && hook(); }

// Runs a hook if some window has filled it.
template <typename F, typename... A>
inline void Call(const F& hook, A&&... args) {
    if (hook) hook(std::forward<A>(args)...);
}

}  // namespace korvo
