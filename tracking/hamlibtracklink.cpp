#include "tracking/hamlibtracklink.h"

#include "core/appsettings.h"

namespace korvo {

namespace {

HamlibTrackLink* liveLink = nullptr;

bool SameConfig(const HamlibConfig& a, const HamlibConfig& b) {
    return a.Model == b.Model && a.Device == b.Device && a.Speed == b.Speed && a.PollMs == b.PollMs;
}

}  // namespace

void RotatorLinkChanged() {
    if (liveLink) liveLink->Apply();
}

HamlibTrackLink::HamlibTrackLink(RotatorDrive& drive, AutoTracker& tracker, TickSource tick)
    : serial_(drive),
      tracker_(tracker),
      port_(rotator_),
      drive_(rotator_, drive.State(), drive.Settings(), drive.Work(), std::move(tick)) {
    liveLink = this;
}

HamlibTrackLink::~HamlibTrackLink() {
    if (liveLink == this) liveLink = nullptr;
    GiveBackBoxPort();
    rotator_.Shutdown();
}

void HamlibTrackLink::GiveBackBoxPort() {
    if (serial_.Port() != &port_) return;
    serial_.StopAllCommand();  // heard by the rotator before the link ends
    serial_.AttachPort(boxPort_);
}

bool HamlibTrackLink::Chosen() { return RotatorLink.Hamlib; }

bool HamlibTrackLink::Configured() {
    const TRotatorLink& l = RotatorLink;
    return CheckRotatorModel(l.Model).empty() && (l.Model == 1 || !l.Device.empty());
}

HamlibLinkStatus HamlibTrackLink::Status() const {
    using Look = HamlibLinkStatus::Look;
    if (!Configured()) return {"No rotator chosen", Look::Bad, "Choose the Hamlib model and device in ComPort Set Up"};
    const HamlibReading r = rotator_.Reading();
    if (r.OpenFailed) return {"Rotator NOT open", Look::Bad, r.LastError};
    if (drive_.Silent()) return {"Rotator open, no position", Look::Bad, r.LastError};
    if (r.Linked && drive_.HaveReading()) return {"Rotator open", Look::Good, {}};
    if (r.Linked && r.Impossible > 0) return {"Rotator open, no position", Look::Bad, r.LastError};
    return {"Opening the rotator", Look::Waiting, r.LastError};
}

void HamlibTrackLink::Apply() {
    if (!Chosen()) {
        GiveBackBoxPort();
        port_.SetOpen(false);
        rotator_.Shutdown();
        return;
    }
    // The window shows a Hamlib rotator as it shows a Digital box, and reads
    // it at the Digital poll interval.
    serial_.Settings().InterfaceType = int32_t(InterfaceKind::Digital);
    if (!Configured()) {
        // No rotator to drive, and the box is set aside all the same: an
        // arrow must not turn a box while "Hamlib" is the choice.
        if (serial_.Port() != &port_) {
            if (serial_.AnyMotorOn()) serial_.StopAllCommand();
            boxPort_ = serial_.Port();
            serial_.AttachPort(&port_);
        }
        rotator_.Shutdown();  // a link that ran ends with a stop
        port_.SetOpen(false);
        if (serial_.AnyMotorOn()) serial_.StopAllCommand();  // the flags: nothing runs now
        drive_.Reset();
        return;
    }
    HamlibConfig config;
    config.Model = RotatorLink.Model;
    config.Device = RotatorLink.Device;
    config.Speed = RotatorLink.Speed;
    config.PollMs = serial_.Settings().DigitalTimer > 0 ? serial_.Settings().DigitalTimer : 50;
    if (!rotator_.Running() || !SameConfig(config, running_)) {
        if (serial_.Port() == &port_ && serial_.AnyMotorOn()) serial_.StopAllCommand();
        rotator_.Start(config);
        running_ = config;
        drive_.Reset();
    }
    port_.SetOpen(true);
    if (serial_.Port() != &port_) {
        if (serial_.AnyMotorOn()) serial_.StopAllCommand();  // the box, before it is set aside
        boxPort_ = serial_.Port();
        serial_.AttachPort(&port_);
    }
}

void HamlibTrackLink::ArrowPressed(int arrow) {
    if (!Configured()) return;  // no rotator: nothing to turn, nothing to show turning
    tracker_.SetAutoTrack(false);
    drive_.ForgetMove();
    switch (arrow) {
        case 0: serial_.AzRunCWCommand(); break;
        case 1: serial_.AzRunCCWCommand(); break;
        case 2: serial_.ElRunUpCommand(); break;
        case 3: serial_.ElRunDownCommand(); break;
        default: break;
    }
}

void HamlibTrackLink::ArrowReleased(int arrow) {
    if (arrow <= 1 && serial_.AzRunning()) serial_.AzStopCommand();
    if (arrow >= 2 && serial_.ElRunning()) serial_.ElStopCommand();
}

}  // namespace korvo
