// The rotator core on records of its own and a fake port, with a tick that
// stands still until a test moves it: settings that move on any reading
// (100 pulses per degree, "Exact", a +-0.5 window, end stops out of reach).
#pragma once

#include "core/services.h"
#include "fakeport.h"
#include "tracking/autotracker.h"

namespace korvo::test {

struct TrackerRig {
    TrackerRig() {
        SetMessageService(&messages);
        settings.PulseAz = settings.PulseEl = 100;
        settings.TrackMode = 1;  // Exact
        settings.InterfaceType = int32_t(InterfaceKind::Digital);
        settings.CWStop = 1000;
        settings.CCWStop = -1000;
        settings.ElUpEndstop = 1000;
        settings.ElDownEndStop = -1000;
        home.LatHemisphere = "N";
        drive.AttachPort(&port);
        tracker.ChooseTrackingWindow(3);  // +-0.5
    }
    ~TrackerRig() { SetMessageService(nullptr); }
    // The rotator reads this (what the box reports, counts or simulates).
    void Reading(ext az, ext el) {
        work.AzPosition = az * 100;
        work.ElPosition = el * 100;
        drive.RefreshReadouts();
    }

    TRotatorState state;
    TTrackerSettings settings;
    TTrackerWork work;
    THomeStation home;
    FakePort port;
    RecordingMessageService messages;
    uint64_t now = 5000;
    RotatorDrive drive{state, settings, work, home, [this] { return now; }};
    AutoTracker tracker{drive, [this] { return now; }};
};

}  // namespace korvo::test
