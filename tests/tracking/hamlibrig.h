// A Hamlib rotator wired as the auto-track window wires it, on records of
// its own: the motor commands of the box drive go to the rotator through the
// Hamlib port, the Hamlib drive takes the decisions. Time is real: Hamlib's
// dummy rotator turns at its own pace.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "core/services.h"
#include "tracking/autotracker.h"
#include "tracking/hamlibdrive.h"
#include "tracking/hamlibport.h"
#include "tracking/hamlibrotator.h"
#include "tracking/rotatordrive.h"

namespace korvo::test {

struct HamlibRig {
    TRotatorState state;
    TTrackerSettings settings;
    TTrackerWork work;
    THomeStation home;
    RotatorDrive box{state, settings, work, home};
    AutoTracker tracker{box};
    HamlibRotator rotator;
    HamlibPort port{rotator};
    HamlibDrive drive{rotator, state, settings, work};
    RecordingMessageService messages;

    HamlibRig() {
        SetMessageService(&messages);
        settings.DigitalTimer = 50;
        box.AttachPort(&port);
        tracker.ChooseTrackingWindow(3);  // ± 0.5 degree
        tracker.ChooseTrackMode(1);       // Exact
    }
    ~HamlibRig() {
        rotator.Shutdown();
        SetMessageService(nullptr);
    }

    void Start(int32_t model, const std::string& device = {}) {
        HamlibConfig c;
        c.Model = model;
        c.Device = device;
        c.PollMs = 50;
        c.TimeoutMs = 500;
        rotator.Start(c);
        port.SetOpen(true);
        drive.Reset();
    }

    // Runs the window's cycle every 50 ms until the condition holds; false
    // when it does not within the time.
    bool CycleUntil(const std::function<bool()>& done, double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
        while (std::chrono::steady_clock::now() < end) {
            drive.Cycle();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    bool AnyFlag() const { return state.AzRunCW || state.AzRunCCW || state.ElRunUp || state.ElRunDown; }
    double Az() const { return double(work.AzPosition) / 100; }
    double El() const { return double(work.ElPosition) / 100; }

    // The rotator stands still: two readings a few polls apart agree.
    bool StandsStill() {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // a reading in flight
        const HamlibReading a = rotator.Reading();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        const HamlibReading b = rotator.Reading();
        return b.Readings > a.Readings && a.Az == b.Az && a.El == b.El;
    }
};

}  // namespace korvo::test
