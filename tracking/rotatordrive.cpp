#include "tracking/rotatordrive.h"

#include "core/services.h"

namespace korvo {

TRotatorState RotatorState;

namespace {
// A reply that never completes must not grow without end.
constexpr std::size_t kMaxPending = 64;
}  // namespace

RotatorDrive::RotatorDrive() : RotatorDrive(RotatorState, Tracker, TrackerWork, HomeStation) {}

RotatorDrive::RotatorDrive(TRotatorState& state, TTrackerSettings& settings, TTrackerWork& work,
                           THomeStation& home)
    : state_(state), settings_(settings), work_(work), home_(home) {}

RotatorDrive::~RotatorDrive() {
    if (port_) port_->SetListener(nullptr);
}

void RotatorDrive::AttachPort(IPort* port) {
    if (port_) port_->SetListener(nullptr);
    port_ = port;
    pending_.clear();
    if (port_) port_->SetListener(this);
}

bool RotatorDrive::Send(std::initializer_list<uint8_t> bytes) {
    if (!PortOpen()) return true;
    try {
        port_->WriteBytes(bytes.begin(), bytes.size());
        return true;
    } catch (const SerialError& e) {
        PortFailed(e.what());
        return false;
    }
}

void RotatorDrive::AzRunCWCommand() {
    if (!Send({rotor::AzRunCW})) return;
    state_.AzRunCW = true;
    state_.AzRunCCW = false;
}

void RotatorDrive::AzRunCCWCommand() {
    if (!Send({rotor::AzRunCCW})) return;
    state_.AzRunCCW = true;
    state_.AzRunCW = false;
}

void RotatorDrive::AzStopCommand() {
    Send({rotor::AzStop});
    state_.AzRunCW = state_.AzRunCCW = false;
}

void RotatorDrive::ElRunUpCommand() {
    if (!Send({rotor::ElRunUp})) return;
    state_.ElRunUp = true;
    state_.ElRunDown = false;
}

void RotatorDrive::ElRunDownCommand() {
    if (!Send({rotor::ElRunDown})) return;
    state_.ElRunDown = true;
    state_.ElRunUp = false;
}

void RotatorDrive::ElStopCommand() {
    Send({rotor::ElStop});
    state_.ElRunUp = state_.ElRunDown = false;
}

void RotatorDrive::StopAllCommand() {
    Send({rotor::AzStop, rotor::ElStop});
    state_.AzRunCW = state_.AzRunCCW = state_.ElRunUp = state_.ElRunDown = false;
}

InterfaceKind RotatorDrive::Kind() const {
    const int32_t t = settings_.InterfaceType;
    return t >= 0 && t <= 3 ? static_cast<InterfaceKind>(t) : InterfaceKind::Demo;
}

int32_t RotatorDrive::PollIntervalMs() const {
    switch (Kind()) {
        case InterfaceKind::Digital: return settings_.DigitalTimer;
        case InterfaceKind::Pulse: return settings_.PulseTimer;
        case InterfaceKind::Analog: return settings_.AnalogTimer;
        case InterfaceKind::Demo: break;
    }
    return 0;
}

void RotatorDrive::Report(const std::string& text) {
    if (reported_) return;
    reported_ = true;
    Messages().Error(text);
}

std::optional<std::vector<uint8_t>> RotatorDrive::TakeReply(std::size_t size) {
    if (!port_) return std::nullopt;
    if (pendingKind_ != Kind()) pending_.clear();
    pendingKind_ = Kind();
    std::vector<uint8_t> bytes;
    try {
        bytes = port_->ReadAvailable();
    } catch (const SerialError& e) {
        // A closed port refuses the read; a failing open one has lost its device.
        if (port_->IsOpen()) PortFailed(e.what());
        else Report(e.what());
        return std::nullopt;
    }
    reported_ = false;
    // A reply split over two polls is completed by the next one; bytes beyond
    // the reply are dropped.
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    if (pending_.size() < size) {
        if (pending_.size() > kMaxPending) pending_.clear();
        return std::nullopt;
    }
    std::vector<uint8_t> reply(pending_.begin(), pending_.begin() + std::ptrdiff_t(size));
    pending_.clear();
    return reply;
}

void RotatorDrive::CountPulses(uint8_t azLevel, uint8_t elLevel) {
    TRotatorState& s = state_;
    if (PulseLineStep(s.AzLineState, s.AzLastLineState, s.AzLineLabel, azLevel, settings_.PulsePolarity)) {
        if (AzRunning()) ++s.AzPulseCount;
        const ext step = StepHundredths(settings_.PulseAz);
        if (s.AzRunCW) work_.AzPosition += step;
        if (s.AzRunCCW) work_.AzPosition -= step;
    }
    if (PulseLineStep(s.ElLineState, s.ElLastLineState, s.ElLineLabel, elLevel, settings_.PulsePolarity)) {
        if (ElRunning()) ++s.ElPulseCount;
        const ext step = StepHundredths(settings_.PulseEl);
        if (s.ElRunUp) work_.ElPosition += step;
        if (s.ElRunDown) work_.ElPosition -= step;
    }
    work_.AzPosition = WrapPulseAzimuth(work_.AzPosition);
}

void RotatorDrive::PollPosition() {
    switch (Kind()) {
        case InterfaceKind::Digital:
            if (PortOpen() && Send({rotor::DigitalPoll[0], rotor::DigitalPoll[1], rotor::DigitalPoll[2],
                                    rotor::DigitalPoll[3]})) {
                if (auto reply = TakeReply(rotor::DigitalReplySize)) {
                    if (auto r = DecodeDigital(reply->data(), reply->size())) {
                        work_.AzPosition = r->AzPosition;
                        work_.ElPosition = r->ElPosition;
                        ++readings_;
                    }
                }
            }
            break;
        case InterfaceKind::Pulse:
            if (Send({rotor::PulsePoll[0], rotor::PulsePoll[1]}))
                if (auto reply = TakeReply(rotor::LevelReplySize)) CountPulses((*reply)[1], (*reply)[0]);
            break;
        case InterfaceKind::Analog:
            if (Send({rotor::AnalogPoll[0], rotor::AnalogPoll[1]})) {
                if (auto reply = TakeReply(rotor::LevelReplySize)) {
                    work_.ElPosition = AnalogElevation((*reply)[0], settings_.El5, settings_.El0Set);
                    work_.AzPosition =
                        AnalogAzimuth((*reply)[1], settings_.Az5, settings_.Az0Set, IsSouthern(home_.LatHemisphere));
                    ++readings_;
                }
            }
            break;
        case InterfaceKind::Demo:
            break;
    }
    RefreshReadouts();
}

void RotatorDrive::RefreshReadouts() {
    state_.AzIndicator = work_.AzPosition / 100 + settings_.AzIndicatorSet;
    state_.ElIndicator = work_.ElPosition / 100 + settings_.ElIndicatorSet;
}

void RotatorDrive::BeforeClose() {
    if (AnyMotorOn()) StopAllCommand();
}

void RotatorDrive::PortOpened() {
    pending_.clear();
    reported_ = false;
    // After a lost device nobody knows what the box was last told: start from "stopped".
    if (deviceLost_) {
        deviceLost_ = false;
        StopAllCommand();
    }
}

void RotatorDrive::PortFailed(const std::string& text) {
    deviceLost_ = true;
    pending_.clear();
    TRotatorState& s = state_;
    s.AzRunCW = s.AzRunCCW = s.ElRunUp = s.ElRunDown = false;
    if (s.AutoTrackOn || s.ParkMoveActive) s.WindowsArmed = false;
    s.AutoTrackOn = false;
    s.ParkMoveActive = false;
    s.ParkingLit = s.MoveLit = false;
    Report(text);
}

}  // namespace korvo
