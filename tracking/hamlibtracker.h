// A Hamlib rotator following a source without any window, for the track
// command: the link, the drive and records of its own. Feed it the source's
// azimuth and elevation and call Cycle() at the cycle interval; Stop() (and
// the destructor) leave the rotator stopped.
#pragma once

#include <string>

#include "core/appsettings.h"
#include "tracking/hamlibdrive.h"
#include "tracking/hamlibrotator.h"

namespace korvo {

class HamlibTracker {
public:
    // settings: the track mode, end stops, offsets, delays, park position and
    // poll interval; windowWidthDeg: the tracking window (WindowWidthFor of
    // the settings' choice).
    HamlibTracker(const TTrackerSettings& settings, double windowWidthDeg, HamlibTick tick = HamlibSteadyMs);
    ~HamlibTracker();
    HamlibTracker(const HamlibTracker&) = delete;
    HamlibTracker& operator=(const HamlibTracker&) = delete;

    void Start(const TRotatorLink& link);
    void SetSource(double azDeg, double elDeg);
    void SetAutoTrack(bool on);
    void Park();   // to the settings' park position
    void Stop();   // motors stopped, tracking and park ended
    void Cycle();

    const TRotatorState& State() const { return state_; }
    double Az() const { return double(work_.AzPosition) / 100; }  // the rotator's own degrees
    double El() const { return double(work_.ElPosition) / 100; }
    const HamlibDrive& Drive() const { return drive_; }
    HamlibReading Reading() const { return rotator_.Reading(); }

private:
    TRotatorState state_;
    TTrackerSettings settings_;
    TTrackerWork work_;
    HamlibRotator rotator_;
    HamlibDrive drive_;
};

}  // namespace korvo
