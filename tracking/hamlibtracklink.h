// A Hamlib rotator in the place of an interface box, for the auto-track
// window and for korvo-cli track alike: starts and stops the link as the
// settings say, puts the rotator in the place of the serial port while it is
// chosen (so every stop the box drive sends reaches it), and runs the Hamlib
// drive in the caller's poll and cycle. No window is needed.
#pragma once

#include "tracking/autotracker.h"
#include "tracking/hamlibdrive.h"
#include "tracking/hamlibport.h"
#include "tracking/hamlibrotator.h"
#include "tracking/rotatordrive.h"

namespace korvo {

// What the window's port panel says about the link.
struct HamlibLinkStatus {
    enum class Look { Good, Bad, Waiting };
    std::string Text;
    Look Colour = Look::Waiting;
    std::string Detail;  // the last failure, for a tooltip
};

class HamlibTrackLink {
public:
    HamlibTrackLink(RotatorDrive& drive, AutoTracker& tracker, TickSource tick = SteadyTickMs);
    ~HamlibTrackLink();
    HamlibTrackLink(const HamlibTrackLink&) = delete;
    HamlibTrackLink& operator=(const HamlibTrackLink&) = delete;

    // "Hamlib" is the chosen interface type.
    static bool Chosen();
    // A rotator has been set up: a model, and a device for every model but
    // Hamlib's dummy. Until then no link is started.
    static bool Configured();
    HamlibLinkStatus Status() const;
    // Follows the settings: starts, restarts or ends the link, and lets the
    // drive's commands reach the rotator while it is chosen. The box types
    // get their serial port back, with the rotator stopped first.
    void Apply();
    bool Running() const { return rotator_.Running(); }

    void Poll() { drive_.Poll(); }
    void Cycle(bool timeHeld) {
        drive_.SetTimeHeld(timeHeld);
        drive_.Cycle();
    }
    // A held arrow (0 CW, 1 CCW, 2 up, 3 down): moves while held, stops on release.
    void ArrowPressed(int arrow);
    void ArrowReleased(int arrow);

    HamlibDrive& Drive() { return drive_; }
    HamlibRotator& Rotator() { return rotator_; }

private:
    // The rotator, while it stands in for the serial port, is told to stop
    // and the serial port is given back.
    void GiveBackBoxPort();

    RotatorDrive& serial_;
    AutoTracker& tracker_;
    HamlibRotator rotator_;
    HamlibPort port_;
    HamlibDrive drive_;
    IPort* boxPort_ = nullptr;  // the serial port, while the rotator stands in for it
    HamlibConfig running_;
};

// The set-up window changed the link settings: the live link follows them.
void RotatorLinkChanged();

}  // namespace korvo
