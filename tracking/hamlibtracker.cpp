/*
 * Feeds a rotator drive from plain calls: Start opens the Hamlib link and resets the drive, the
 * setters change the shared state that each Cycle reads, and Stop halts the rotator at once.
 */
#include "tracking/hamlibtracker.h"

namespace korvo {

HamlibTracker::HamlibTracker(const TTrackerSettings& settings, double windowWidthDeg, HamlibTick tick)
    : settings_(settings), drive_(rotator_, state_, settings_, work_, std::move(tick)) {
    work_.WindowWidth = windowWidthDeg;
}

HamlibTracker::~HamlibTracker() { Stop(); }

void HamlibTracker::Start(const TRotatorLink& link) {
    HamlibConfig c;
    c.Model = link.Model;
    c.Device = link.Device;
    c.Speed = link.Speed;
    // A timer of zero or less falls back to 50 ms.
    c.PollMs = settings_.DigitalTimer > 0 ? settings_.DigitalTimer : 50;
    rotator_.Start(c);
    drive_.Reset();
}

void HamlibTracker::SetSource(double azDeg, double elDeg) {
    state_.SourceAz = azDeg;
    state_.SourceEl = elDeg;
}

void HamlibTracker::SetAutoTrack(bool on) {
    // Any change of auto-track disarms the windows.
    if (state_.AutoTrackOn != on) state_.WindowsArmed = false;
    state_.AutoTrackOn = on;
}

void HamlibTracker::Park() {
    state_.AutoTrackOn = false;
    state_.ParkMoveActive = true;
    state_.WindowsArmed = false;
}

void HamlibTracker::Stop() {
    state_.AutoTrackOn = state_.ParkMoveActive = false;
    // The queued stop drops commands still waiting for the worker.
    rotator_.Stop();
    drive_.ForgetMove();
}

void HamlibTracker::Cycle() { drive_.Cycle(); }

}  // namespace korvo
