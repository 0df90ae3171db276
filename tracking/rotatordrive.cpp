#include "tracking/rotatordrive.h"

#include <chrono>
#include <cmath>

#include "core/services.h"
#include "core/trackerranges.h"

namespace korvo {

TRotatorState RotatorState;

uint64_t SteadyTickMs() {
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

namespace {
// Two readings in a row may differ by 2 degrees plus what a fast rotator
// turns in the time between them (30 degrees a second), in hundredths: the
// bound of a reading that confirms the one before it.
ext AllowedStep(uint64_t ms) { return 200 + 3 * ext(std::min<uint64_t>(ms, 60000)); }

// Hundredths, an azimuth taken the shorter way round.
ext AzimuthStep(ext from, ext to) {
    ext d = std::fmod(to - from, ext(36000));
    if (d > 18000) d -= 36000;
    if (d < -18000) d += 36000;
    return d;
}

ext AzimuthApart(ext a, ext b) { return std::fabs(AzimuthStep(a, b)); }

std::size_t ReplySize(InterfaceKind kind) {
    return kind == InterfaceKind::Digital ? rotor::DigitalReplySize : rotor::LevelReplySize;
}

// Before a run has shown its speed, a reading may move this fast
// (hundredths per ms: 3 degrees a second); a rotator that is faster has its
// first readings confirmed by the next one instead.
constexpr ext kFirstSpeed = 0.3L;
// The run-on of a stopped motor is watched this long at most.
constexpr uint64_t kSettleMs = 5000;
// A run's speed is taken from readings this far apart, once it has run this long.
constexpr uint64_t kSpeedBaseMs = 240, kSpeedAfterStartMs = 100;
// Until a motor has shown its run-on, it is taken to run on this long after
// a stop: stopping early leaves a second step the same way, stopping late a
// reversal.
constexpr ext kAssumedRunOnMs = 1000;
}  // namespace

void StartInhibit(TRotatorState& s, const TTrackerSettings& t, TrackAxis axis, uint64_t now) {
    const int32_t seconds = axis == TrackAxis::Az ? t.Az_Delay : t.El_Delay;
    if (seconds <= 0) return;
    const uint64_t until = now + uint64_t(seconds) * 1000;
    if (axis == TrackAxis::Az) {
        s.AzInhibitUntil = s.AzInhibitActive ? std::max(s.AzInhibitUntil, until) : until;
        s.AzInhibitActive = true;
    } else {
        s.ElInhibitUntil = s.ElInhibitActive ? std::max(s.ElInhibitUntil, until) : until;
        s.ElInhibitActive = true;
    }
}

void EndInhibits(TRotatorState& s, uint64_t now) {
    if (s.AzInhibitActive && now >= s.AzInhibitUntil) s.AzInhibitActive = false;
    if (s.ElInhibitActive && now >= s.ElInhibitUntil) s.ElInhibitActive = false;
}

bool AzimuthRangeBeyondCircle(const TTrackerSettings& t) {
    const int32_t ccw = t.CCWStop, cw = t.CWStop;
    return AzimuthStopRange.Holds(ccw) && AzimuthStopRange.Holds(cw) && ccw < cw && (ccw < 0 || cw > 360);
}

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

bool RotatorDrive::RunRefused(bool azimuth, int dir) const {
    // Demo's simulated antenna has no motor to protect.
    if (Kind() == InterfaceKind::Demo) return false;
    if (state_.ReadingsStale) return true;
    const int running = azimuth ? (state_.AzRunCW ? 1 : state_.AzRunCCW ? -1 : 0)
                                : (state_.ElRunUp ? 1 : state_.ElRunDown ? -1 : 0);
    if (running == -dir) return true;
    const Motion& m = azimuth ? az_ : el_;
    const bool held = azimuth ? state_.AzInhibitActive && tick_() < state_.AzInhibitUntil
                              : state_.ElInhibitActive && tick_() < state_.ElInhibitUntil;
    return held && m.lastDir == -dir;
}

void RotatorDrive::AzRunCWCommand() {
    if (RunRefused(true, +1) || !Send({rotor::AzRunCW})) return;
    state_.AzRunCW = true;
    state_.AzRunCCW = false;
    NoteMotorFlags();
}

void RotatorDrive::AzRunCCWCommand() {
    if (RunRefused(true, -1) || !Send({rotor::AzRunCCW})) return;
    state_.AzRunCCW = true;
    state_.AzRunCW = false;
    NoteMotorFlags();
}

void RotatorDrive::AzStopCommand() {
    Send({rotor::AzStop});
    state_.AzRunCW = state_.AzRunCCW = false;
    NoteMotorFlags();
}

void RotatorDrive::ElRunUpCommand() {
    if (RunRefused(false, +1) || !Send({rotor::ElRunUp})) return;
    state_.ElRunUp = true;
    state_.ElRunDown = false;
    NoteMotorFlags();
}

void RotatorDrive::ElRunDownCommand() {
    if (RunRefused(false, -1) || !Send({rotor::ElRunDown})) return;
    state_.ElRunDown = true;
    state_.ElRunUp = false;
    NoteMotorFlags();
}

void RotatorDrive::ElStopCommand() {
    Send({rotor::ElStop});
    state_.ElRunUp = state_.ElRunDown = false;
    NoteMotorFlags();
}

void RotatorDrive::StopAllCommand() {
    Send({rotor::AzStop, rotor::ElStop});
    state_.AzRunCW = state_.AzRunCCW = state_.ElRunUp = state_.ElRunDown = false;
    NoteMotorFlags();
}

void RotatorDrive::NoteMotorFlags() {
    Flags(az_, true, state_.AzRunCW ? 1 : state_.AzRunCCW ? -1 : 0);
    Flags(el_, false, state_.ElRunUp ? 1 : state_.ElRunDown ? -1 : 0);
}

void RotatorDrive::Flags(Motion& m, bool azimuth, int dir) {
    if (dir == m.dir) return;
    const uint64_t now = tick_();
    if (m.dir != 0) {
        // Whatever stopped it: the inhibit holds the axis, and the travel
        // that follows the stop is the motor's run-on.
        StartInhibit(state_, settings_, azimuth ? TrackAxis::Az : TrackAxis::El, now);
        m.lastDir = m.dir;
        m.stopAt = now;
        const uint64_t from = std::max(usedAt_, m.runAt);
        m.stopEstimate = m.used + m.dir * m.speed * ext(now > from ? now - from : 0);
        m.settling = haveUsed_;
    }
    if (dir != 0) {
        m.runAt = now;
        m.lastDir = dir;
        m.settling = false;
        m.baseSet = false;
    }
    m.dir = dir;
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
        reading_ = true;
        bytes = port_->ReadAvailable();
        reading_ = false;
    } catch (const SerialError& e) {
        reading_ = false;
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

ext RotatorDrive::Resolution(bool azimuth) const {
    switch (Kind()) {
        case InterfaceKind::Analog:
            return std::fabs(azimuth ? settings_.Az5 - settings_.Az0Set : settings_.El5 - settings_.El0Set) / 255;
        case InterfaceKind::Pulse: {
            const ext ppd = azimuth ? settings_.PulseAz : settings_.PulseEl;
            return ppd > 0 ? 1 / ppd : 1;
        }
        default: return 0.1L;
    }
}

// Whether a reading agrees with the last used one at the motor's speed: a
// resting axis stays within the reading's own step, a running one (or one
// that may still run on after its stop) moves no faster than its speed.
bool RotatorDrive::Consistent(const Motion& m, bool azimuth, ext position, uint64_t dt) const {
    const ext step = azimuth ? AzimuthApart(position, m.used) : std::fabs(position - m.used);
    const ext tolerance = std::max(ext(15), 150 * Resolution(azimuth));
    const bool moving = m.dir != 0 || m.settling || tick_() - m.stopAt < kSettleMs;
    if (!moving) return step <= tolerance;
    const ext speed = m.speedKnown ? m.speed * 1.5L + 0.02L : kFirstSpeed;
    return step <= tolerance + speed * ext(std::min<uint64_t>(dt, 60000));
}

void RotatorDrive::TakeReading(ext az, ext el) {
    const uint64_t now = tick_();
    // A reading is used when it agrees with the last used one at the
    // motors' speed, or when the next reading confirms it: one changed digit
    // (a units digit is a whole degree) never moves the readout.
    const uint64_t dt = sentAt_ > usedAt_ ? sentAt_ - usedAt_ : 0;
    const bool consistent = haveUsed_ && Consistent(az_, true, az, dt) && Consistent(el_, false, el, dt);
    const bool confirmed = haveCandidate_ && AzimuthApart(az, candAz_) <= AllowedStep(now - candAt_) &&
                           std::fabs(el - candEl_) <= AllowedStep(now - candAt_);
    if (!consistent && !confirmed) {
        haveCandidate_ = true;
        candAz_ = az;
        candEl_ = el;
        candAt_ = now;
        return;
    }
    haveCandidate_ = false;
    UseReading(az, el);
}

void RotatorDrive::UseReading(ext az, ext el) {
    Learn(az_, true, az, sentAt_);
    Learn(el_, false, el, sentAt_);
    haveUsed_ = true;
    usedAt_ = sentAt_;
    work_.AzPosition = az;
    work_.ElPosition = el;
    GoodReading();
}

// The reply tells where the antenna was when the request went out. A run's
// speed comes from two of its readings a quarter second apart or more, once
// the motor has got going; a stopped axis's run-on from where it comes to rest.
void RotatorDrive::Learn(Motion& m, bool azimuth, ext position, uint64_t at) {
    const ext previous = m.used;
    m.used = position;
    if (!haveUsed_) return;
    auto moved = [azimuth](ext from, ext to) { return azimuth ? AzimuthStep(from, to) : to - from; };
    if (m.dir != 0 && at >= m.runAt + kSpeedAfterStartMs) {
        if (!m.baseSet) {
            m.baseSet = true;
            m.baseAt = at;
            m.base = position;
        } else if (const ext travel = std::fabs(moved(m.base, position));
                   (at - m.baseAt >= kSpeedBaseMs && travel >= 500 * Resolution(azimuth)) ||
                   at - m.baseAt >= 1000) {
            // Over five steps of the reading at least (a second at most), so
            // that an Analog box's coarse steps do not make the speed jump.
            const ext speed = travel / ext(at - m.baseAt);
            // A stalled or creeping axis says nothing of the motor's speed.
            if (speed > 0.02L) {
                m.speed = m.speedKnown ? (m.speed + speed) / 2 : speed;
                m.speedKnown = true;
            }
            m.baseAt = at;
            m.base = position;
        }
    }
    if (m.settling && at > m.stopAt) {
        // At rest: no more than one step of the reading (an Analog box jitters).
        const bool still = std::fabs(moved(previous, position)) <= std::max(ext(1), 100 * Resolution(azimuth));
        if (still || at - m.stopAt >= kSettleMs) {
            m.settling = false;
            // Less one step of the reading, which the measure cannot resolve.
            const ext runOn = moved(m.stopEstimate, position) * m.lastDir - 100 * Resolution(azimuth);
            m.runOn = std::clamp(runOn, ext(0), ext(1000));
            m.runOnKnown = true;
        }
    }
}

ext RotatorDrive::AzTravel() {
    const ext now = work_.AzPosition;
    const bool beyond = AzimuthRangeBeyondCircle(settings_);
    if (!travelKnown_) {
        travelKnown_ = true;
        ext t = now;
        // An overlapping rotator: the reading's turn that lies inside the stops.
        if (beyond) {
            const ext lo = ext(settings_.CCWStop) * 100, hi = ext(settings_.CWStop) * 100;
            if (t < lo) t += 36000;
            else if (t > hi) t -= 36000;
        }
        travel_ = t;
    } else if (beyond && Kind() == InterfaceKind::Analog) {
        travel_ = now;  // the box's scale spans the whole travel
    } else {
        travel_ += AzimuthStep(travelSeen_, now);
    }
    travelSeen_ = now;
    return travel_;
}

ext RotatorDrive::Motion::Speed() const { return speedKnown ? speed : kFirstSpeed; }

ext RotatorDrive::Motion::RunOn() const { return runOnKnown ? runOn : Speed() * kAssumedRunOnMs; }

ext RotatorDrive::CoastDegrees(bool azimuth, bool cautious) const {
    const InterfaceKind kind = Kind();
    if (!haveUsed_ || (kind != InterfaceKind::Digital && kind != InterfaceKind::Analog)) return 0;
    const Motion& m = azimuth ? az_ : el_;
    if (m.dir == 0) return 0;
    const uint64_t now = tick_();
    // The reading brings the position up to its request; from then (or from
    // the start, if later) the motor has turned at its speed. It is judged
    // again one cycle later: half a cycle makes the stop land, on average,
    // as close after the aim as before it. Then it runs on.
    const uint64_t from = std::max(usedAt_, m.runAt);
    const ext age = ext(now > from ? now - from : 0) + ext(std::max<int32_t>(settings_.ClockTimer, 0)) / 2;
    // Never more than a few degrees: a wild figure must not stop a motor early for good.
    if (!cautious) return std::min(ext(10), ((m.speedKnown ? m.speed : 0) * age + m.runOn) / 100);
    return std::min(ext(10), (m.Speed() * age + m.RunOn()) / 100);
}

ext RotatorDrive::MinTravelDegrees(bool azimuth) const {
    const InterfaceKind kind = Kind();
    if (!haveUsed_ || (kind != InterfaceKind::Digital && kind != InterfaceKind::Analog)) return 0;
    const Motion& m = azimuth ? az_ : el_;
    // Only what the motor has shown: the assumed run-on would keep a small
    // first correction from ever starting (and so from being learned).
    const ext speed = m.speedKnown ? m.speed : 0;
    return std::min(ext(10), (speed * ext(std::max<int32_t>(settings_.ClockTimer, 0)) / 2 + m.runOn) / 100);
}

bool RotatorDrive::Settled(bool azimuth) const {
    const Motion& m = azimuth ? az_ : el_;
    return m.dir == 0 && (!m.settling || tick_() - m.stopAt >= kSettleMs);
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
    StopAllCommand();
    state_.ReadingsStale = true;
    EndTrackingMoves(state_);
    if (!first) return;
    if (beforeMessage_) beforeMessage_();
    Messages().Error(kSilentBoxText);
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
    // The panel must not go on saying "Auto Track is On".
    if (s.AutoPanel == AutoPanelLook::On) s.AutoPanel = AutoPanelLook::Off;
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
    haveCandidate_ = false;
    haveUsed_ = false;
    travelKnown_ = false;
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
    NoteMotorFlags();
    EndTrackingMoves(s);
    if (beforeMessage_) beforeMessage_();
    Report(text);
}

void RotatorDrive::BytesReady() {
    // Only the reply to a request that is out; a read already under way
    // (a nested ready signal) takes these bytes itself.
    if (reading_ || !awaiting_ || !PortOpen()) return;
    const InterfaceKind kind = Kind();
    if (kind == InterfaceKind::Demo) return;
    const uint64_t before = readings_;
    if (auto reply = TakeReply(ReplySize(kind))) UseReply(kind, *reply);
    RefreshReadouts();
    if (readings_ != before && readingHook_) readingHook_();
}

}  // namespace korvo
