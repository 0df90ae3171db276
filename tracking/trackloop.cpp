#include "tracking/trackloop.h"

#include "core/appsettings.h"
#include "core/services.h"

namespace korvo {

TrackLoop::TrackLoop(RotatorDrive& drive, AutoTracker& tracker, HamlibTrackLink& hamlib, TickSource tick)
    : drive_(drive), tracker_(tracker), hamlib_(hamlib), tick_(std::move(tick)) {
    drive_.SetReadingHook([this] { AfterReading(); });
}

TrackLoop::~TrackLoop() { drive_.SetReadingHook(nullptr); }

void TrackLoop::AfterReading() {
    if (HamlibTrackLink::Chosen()) return;
    tracker_.AfterPoll();
    Guards();
}

void TrackLoop::Poll() {
    if (HamlibTrackLink::Chosen()) {
        hamlib_.Poll();
        drive_.NoteMotorFlags();  // the Hamlib drive keeps the flags itself
    } else {
        drive_.PollPosition();
        tracker_.AfterPoll();
    }
    Guards();
}

void TrackLoop::Cycle(bool timeHeld, bool mayDrive) {
    if (HamlibTrackLink::Chosen()) {
        hamlib_.Cycle(timeHeld);
        drive_.NoteMotorFlags();
    } else {
        tracker_.SetTimeHeld(timeHeld);
        if (mayDrive) tracker_.DriveCycle();
        else drive_.CheckWatchdog();
    }
    Guards();
}

void TrackLoop::Guards() {
    const bool hamlib = HamlibTrackLink::Chosen();
    const uint64_t now = tick_();
    // Demo's antenna goes where it is told.
    if (!hamlib && drive_.Kind() == InterfaceKind::Demo) {
        guard_.Reset();
        return;
    }
    if (hamlib) {
        // A link opened again may be a restarted rotator or daemon: its
        // readings do not continue the old ones, so no motion is judged
        // across the gap.
        const uint64_t opens = hamlib_.Rotator().Reading().Opens;
        if (opens != seenOpens_) {
            seenOpens_ = opens;
            guard_.Reset();
        }
    }
    const uint64_t readings = hamlib ? hamlib_.Rotator().Reading().Readings : drive_.Readings();
    if (readings != seenReadings_) {
        seenReadings_ = readings;
        readingAt_ = now;
    }
    const TRotatorState& s = drive_.State();
    const TTrackerWork& w = drive_.Work();
    const GuardAxisView az{s.AzRunCW ? 1 : s.AzRunCCW ? -1 : 0, w.AzPosition / 100, drive_.Resolution(true)};
    const GuardAxisView el{s.ElRunUp ? 1 : s.ElRunDown ? -1 : 0, w.ElPosition / 100, drive_.Resolution(false)};
    auto fault = guard_.Check(now, readingAt_, az, el, MotorGuards);
    if (!fault) return;
    // Both axes: the fault may lie in what drives them both.
    drive_.StopAllCommand();
    EndTrackingMoves(drive_.State());
    guard_.Reset();
    tripped_ = fault;
    if (beforeMessage_) beforeMessage_();
    Messages().Error(fault->Text + "\rBoth motors were stopped and auto tracking is off");
}

}  // namespace korvo
