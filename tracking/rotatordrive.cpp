#include "tracking/rotatordrive.h"

#include <chrono>
#include <cmath>

#include "core/services.h"

namespace korvo {

TRotatorState RotatorState;

uint64_t SteadyTickMs() {
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

namespace {
// Two readings in a row may differ by 2 degrees plus what a fast rotator
// turns in the time between them (30 degrees a second), in hundredths.
ext AllowedStep(uint64_t ms) { return 200 + 3 * ext(std::min<uint64_t>(ms, 60000)); }

ext AzimuthApart(ext a, ext b) {
    const ext d = std::fmod(std::fabs(a - b), ext(36000));
    return std::min(d, 36000 - d);
}

std::size_t ReplySize(InterfaceKind kind) {
    return kind == InterfaceKind::Digital ? rotor::DigitalReplySize : rotor::LevelReplySize;
}
}  // namespace

RotatorDrive::RotatorDrive() : RotatorDrive(RotatorState, Tracker, TrackerWork, HomeStation) {}

RotatorDrive::RotatorDrive(TRotatorState& state, TTrackerSettings& settings, TTrackerWork& work,
                           THomeStation& home, TickSource tick)
    : state_(state), settings_(settings), work_(work), home_(home), tick_(std::move(tick)) {
    watchdog_.Reset(tick_());
}

RotatorDrive::~RotatorDrive() {
    if (port_) port_->SetListener(nullptr);
}

void RotatorDrive::AttachPort(IPort* port) {
    if (port_) port_->SetListener(nullptr);
    port_ = port;
    pending_.clear();
    awaiting_ = false;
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

InterfaceKind InterfaceKindOf(const TTrackerSettings& settings) {
    const int32_t t = settings.InterfaceType;
    return t >= 0 && t <= 3 ? static_cast<InterfaceKind>(t) : InterfaceKind::Demo;
}

int32_t PollIntervalFor(const TTrackerSettings& settings) {
    switch (InterfaceKindOf(settings)) {
        case InterfaceKind::Digital: return settings.DigitalTimer;
        case InterfaceKind::Pulse: return settings.PulseTimer;
        case InterfaceKind::Analog: return settings.AnalogTimer;
        case InterfaceKind::Demo: break;
    }
    return 0;
}

InterfaceKind RotatorDrive::Kind() const { return InterfaceKindOf(settings_); }

int32_t RotatorDrive::PollIntervalMs() const { return PollIntervalFor(settings_); }

void RotatorDrive::Report(const std::string& text) {
    if (reported_) return;
    reported_ = true;
    Messages().Error(text);
}

int32_t RotatorDrive::ReplyWaitMs() const { return std::max<int32_t>(300, 2 * PollIntervalMs()); }

std::optional<std::vector<uint8_t>> RotatorDrive::TakeReply(std::size_t size) {
    if (!port_) return std::nullopt;
    if (pendingKind_ != Kind()) {
        pending_.clear();
        awaiting_ = false;
    }
    pendingKind_ = Kind();
    std::vector<uint8_t> bytes;
    try {
        bytes = port_->ReadAvailable();
    } catch (const SerialError& e) {
        awaiting_ = false;
        // A closed port refuses the read; a failing open one has lost its device.
        if (port_->IsOpen()) PortFailed(e.what());
        else Report(e.what());
        return std::nullopt;
    }
    reported_ = false;
    // Bytes that come while no request is out belong to nothing: dropped.
    if (!awaiting_) return std::nullopt;
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    if (pending_.size() == size) {
        std::vector<uint8_t> reply;
        reply.swap(pending_);
        awaiting_ = false;
        return reply;
    }
    // Too many bytes: a reply joined with another, or noise. Too few for too
    // long: a truncated reply. Neither is used.
    if (pending_.size() > size || tick_() - sentAt_ >= uint64_t(ReplyWaitMs())) {
        pending_.clear();
        awaiting_ = false;
        ++badReplies_;
    }
    return std::nullopt;
}

void RotatorDrive::SendRequest(InterfaceKind kind) {
    pending_.clear();
    bool sent = false;
    switch (kind) {
        case InterfaceKind::Digital:
            sent = Send({rotor::DigitalPoll[0], rotor::DigitalPoll[1], rotor::DigitalPoll[2], rotor::DigitalPoll[3]});
            break;
        case InterfaceKind::Pulse: sent = Send({rotor::PulsePoll[0], rotor::PulsePoll[1]}); break;
        case InterfaceKind::Analog: sent = Send({rotor::AnalogPoll[0], rotor::AnalogPoll[1]}); break;
        case InterfaceKind::Demo: break;
    }
    if (sent && PortOpen()) {
        awaiting_ = true;
        pendingKind_ = kind;
        sentAt_ = tick_();
    }
}

void RotatorDrive::GoodReading() {
    ++readings_;
    watchdog_.Good(tick_());
    state_.ReadingsStale = false;
}

void RotatorDrive::TakeReading(ext az, ext el) {
    const uint64_t now = tick_();
    const ext allowed = AllowedStep(now - prevAt_);
    const bool agrees =
        havePrevious_ && AzimuthApart(az, prevAz_) <= allowed && std::fabs(el - prevEl_) <= allowed;
    havePrevious_ = true;
    prevAz_ = az;
    prevEl_ = el;
    prevAt_ = now;
    // One stray reading (a damaged byte, noise that happens to decode) would
    // swing the readout by hundreds of degrees: it must be confirmed first.
    if (!agrees) return;
    // The reply tells where the antenna was when the request went out. Rates
    // are taken over a second or more, so that a coarse reading (an Analog
    // box's 1.4 degree steps) does not make them jump.
    if (!haveUsed_ || sentAt_ < rateFromAt_ || sentAt_ - rateFromAt_ > 3000) {
        azRate_ = elRate_ = 0;
        rateFromAt_ = sentAt_;
        rateFromAz_ = az;
        rateFromEl_ = el;
    } else if (sentAt_ - rateFromAt_ >= 1000) {
        const ext dt = ext(sentAt_ - rateFromAt_);
        ext dAz = az - rateFromAz_;
        if (dAz > 18000) dAz -= 36000;
        if (dAz < -18000) dAz += 36000;
        azRate_ = dAz / dt;
        elRate_ = (el - rateFromEl_) / dt;
        rateFromAt_ = sentAt_;
        rateFromAz_ = az;
        rateFromEl_ = el;
    }
    haveUsed_ = true;
    usedAt_ = sentAt_;
    work_.AzPosition = az;
    work_.ElPosition = el;
    GoodReading();
}

ext RotatorDrive::CoastDegrees(bool azimuth) const {
    const InterfaceKind kind = Kind();
    if (!haveUsed_ || (kind != InterfaceKind::Digital && kind != InterfaceKind::Analog)) return 0;
    const bool running = azimuth ? AzRunning() : ElRunning();
    if (!running) return 0;
    const uint64_t now = tick_();
    // The age from the request brings the reading up to now, however old it
    // is within its poll, so the poll must not be counted again. The motor is
    // judged again one drive cycle later: half a cycle makes the stop land, on
    // average, as close after the aim as before it.
    const ext age = ext(now > usedAt_ ? now - usedAt_ : 0) + ext(std::max<int32_t>(settings_.ClockTimer, 0)) / 2;
    const ext rate = std::fabs(azimuth ? azRate_ : elRate_);
    // Never more than a few degrees: a wild figure must not stop a motor early for good.
    return std::min(ext(5), rate * age / 100);
}

void RotatorDrive::UseReply(InterfaceKind kind, const std::vector<uint8_t>& reply) {
    switch (kind) {
        case InterfaceKind::Digital: {
            const auto r = DecodeDigital(reply.data(), reply.size());
            // The unused half-byte must be a digit too, and the position a real one.
            if (!r || (reply[3] >> 4) > 9 || r->AzPosition > 36000 || r->ElPosition > 9000) {
                ++badReplies_;
                return;
            }
            TakeReading(r->AzPosition, r->ElPosition);
            break;
        }
        case InterfaceKind::Pulse:
            GoodReading();
            CountPulses(reply[1], reply[0]);
            break;
        case InterfaceKind::Analog:
            TakeReading(AnalogAzimuth(reply[1], settings_.Az5, settings_.Az0Set, IsSouthern(home_.LatHemisphere)),
                        AnalogElevation(reply[0], settings_.El5, settings_.El0Set));
            break;
        case InterfaceKind::Demo: break;
    }
}

void RotatorDrive::CheckWatchdog() {
    if (Kind() == InterfaceKind::Demo) return;
    const bool watching = AnyMotorOn() || state_.AutoTrackOn || state_.ParkMoveActive;
    if (!watchdog_.Expired(tick_(), ReplyWatchdog::PeriodFor(PollIntervalMs()), watching)) return;
    const bool first = !state_.ReadingsStale;
    state_.ReadingsStale = true;
    StopAllCommand();
    EndTrackingMoves(state_);
    if (first) Messages().Error(kSilentBoxText);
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
    const InterfaceKind kind = Kind();
    if (kind != InterfaceKind::Demo) {
        if (PortOpen()) {
            if (auto reply = TakeReply(ReplySize(kind))) UseReply(kind, *reply);
            if (!awaiting_ && PortOpen()) SendRequest(kind);
        } else if (kind != InterfaceKind::Digital) {
            // A level poll on a closed port still tries its read, which is refused.
            TakeReply(ReplySize(kind));
        }
        CheckWatchdog();
    }
    RefreshReadouts();
}

void RefreshReadouts(TRotatorState& state, const TTrackerSettings& settings, const TTrackerWork& work) {
    state.AzIndicator = work.AzPosition / 100 + settings.AzIndicatorSet;
    state.ElIndicator = work.ElPosition / 100 + settings.ElIndicatorSet;
}

void EndTrackingMoves(TRotatorState& s) {
    if (s.AutoTrackOn || s.ParkMoveActive) s.WindowsArmed = false;
    s.AutoTrackOn = false;
    s.ParkMoveActive = false;
    s.ParkingLit = s.MoveLit = false;
}

void RotatorDrive::RefreshReadouts() { korvo::RefreshReadouts(state_, settings_, work_); }

void RotatorDrive::BeforeClose() {
    if (AnyMotorOn()) StopAllCommand();
}

void RotatorDrive::PortOpened() {
    pending_.clear();
    awaiting_ = false;
    havePrevious_ = false;
    watchdog_.Reset(tick_());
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
    awaiting_ = false;
    TRotatorState& s = state_;
    s.AzRunCW = s.AzRunCCW = s.ElRunUp = s.ElRunDown = false;
    EndTrackingMoves(s);
    Report(text);
}

}  // namespace korvo
