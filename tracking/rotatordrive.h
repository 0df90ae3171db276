// The rotator drive: motor commands with their flags, the position poll of
// each interface type, the pulse counter and the readouts. It talks through
// an IPort, so tests drive it with a fake port.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "core/state.h"
#include "tracking/portio.h"
#include "tracking/replywatchdog.h"
#include "tracking/rotorprotocol.h"

namespace korvo {

// Monotonic milliseconds, injectable so that tests need no real waiting.
using TickSource = std::function<uint64_t()>;
uint64_t SteadyTickMs();

enum class TrackAxis { Az, El };

inline constexpr const char* kSilentBoxText =
    "The rotator interface stopped answering: both motors were stopped";
inline constexpr const char* kSilentRefusedText =
    "The rotator interface is not answering: no motor is started until its replies return";

enum class AutoPanelLook { Off, On, BelowHoriz };

// Run-time state of the antenna tracker (nothing here is stored in the home
// data record). The windows draw from it: a readout is red while its axis has
// a motor flag on and navy otherwise, an arrow glyph is "On" exactly while its
// flag is on.
struct TRotatorState {
    // Antenna direction (the positions themselves are TrackerWork.AzPosition
    // and ElPosition, hundredths of a degree) and motors.
    ext AzIndicator = 0, ElIndicator = 0;  // degrees, indicator offsets applied
    bool AzRunCW = false, AzRunCCW = false, ElRunUp = false, ElRunDown = false;
    bool Demo = false;
    // Pulse lines and counters.
    int32_t AzLineState = 0, ElLineState = 0;
    int32_t AzLastLineState = 0, ElLastLineState = 0;
    LineLabel AzLineLabel = LineLabel::Black, ElLineLabel = LineLabel::Black;
    int32_t AzPulseCount = 0, ElPulseCount = 0;
    // Auto tracking.
    bool AutoTrackOn = false;
    bool ParkMoveActive = false;
    AutoPanelLook AutoPanel = AutoPanelLook::Off;
    ext SourceAz = 0, SourceEl = 0;  // degrees, home station
    ext TargetAz = 0, TargetEl = 0;  // aim point after the track mode
    ext AzDeadBand = 0, ElDeadBand = 0;
    ext AzMargin = 0, ElMargin = 0;
    bool WindowsArmed = false;
    bool AzMoving = false, ElMoving = false;  // the moving marks
    // End stop labels: true = red.
    bool CWEndStopRed = false, CCWEndStopRed = false, UpEndStopRed = false, DownEndStopRed = false;
    // Motor inhibit after an axis stopped: the axis is held until the tick.
    bool AzInhibitActive = false, ElInhibitActive = false;
    uint64_t AzInhibitUntil = 0, ElInhibitUntil = 0;
    // Park, terrestrial move and calibration.
    int32_t SavedParkAz = 0, SavedParkEl = 0;  // written by the main window's cycle
    bool ParkingLit = false, MoveLit = false;  // the Parking and Move panels are red
    bool ParkAzArrived = false, ParkElArrived = false;  // axes of a park or move that are done
    ext CalStartAz = 0, CalStartEl = 0;
    // No good reading for longer than the watchdog allows: the readouts are
    // stale, the motors were stopped and tracking stays off until replies return.
    bool ReadingsStale = false;
};

// The tracker's run-time state for the whole program.
extern TRotatorState RotatorState;

// The readouts (AzIndicator, ElIndicator) from the positions and the
// indicator offsets: what every interface type shows.
void RefreshReadouts(TRotatorState& state, const TTrackerSettings& settings, const TTrackerWork& work);

// The interface type the settings choose (an unknown number is Demo), and
// the poll interval it asks for, milliseconds (0 for Demo, which does not poll).
InterfaceKind InterfaceKindOf(const TTrackerSettings& settings);
int32_t PollIntervalFor(const TTrackerSettings& settings);

// Auto tracking and any park or move end, their panels go dark and the
// windows are armed afresh: what every stop for a fault or an arrival does.
void EndTrackingMoves(TRotatorState& state);

// The motor inhibit after an axis stopped: the axis is held for the
// settings' delay from `now` (none for a delay of 0). EndInhibits ends the
// holds whose time is up.
void StartInhibit(TRotatorState& s, const TTrackerSettings& t, TrackAxis axis, uint64_t now);
void EndInhibits(TRotatorState& s, uint64_t now);

// The operator's azimuth end stops as a travel range beyond the circle (an
// overlapping rotator, -90..450 or 0..450): both stops inside the accepted
// range, CCW below CW, and one of them outside 0..360. Otherwise the circle
// is cut at north (or at south for a southern station) as usual.
bool AzimuthRangeBeyondCircle(const TTrackerSettings& t);

class RotatorDrive : public IPortListener {
public:
    // Works on the program's shared records.
    RotatorDrive();
    RotatorDrive(TRotatorState& state, TTrackerSettings& settings, TTrackerWork& work, THomeStation& home,
                 TickSource tick = SteadyTickMs);
    ~RotatorDrive() override;
    RotatorDrive(const RotatorDrive&) = delete;
    RotatorDrive& operator=(const RotatorDrive&) = delete;

    // The port the commands go to (nullptr: none, everything is skipped). The
    // drive registers as the port's listener, so that a closing port stops
    // running motors first and a lost device is reported.
    void AttachPort(IPort* port);
    IPort* Port() const { return port_; }
    bool PortOpen() const { return port_ && port_->IsOpen(); }

    // Motor commands: the bytes go out only while the port is open; the flags
    // change all the same. A run command is refused (nothing sent, flags
    // unchanged) while the other direction of its axis runs, while the axis's
    // motor inhibit holds it after a run the other way, and while the box is
    // reported silent: a reversal never comes sooner than the inhibit, and no
    // motor is run blind. Every stop, whatever asks for it, starts the inhibit.
    void AzRunCWCommand();
    void AzRunCCWCommand();
    void AzStopCommand();
    void ElRunUpCommand();
    void ElRunDownCommand();
    void ElStopCommand();
    void StopAllCommand();
    bool AzRunning() const { return state_.AzRunCW || state_.AzRunCCW; }
    bool ElRunning() const { return state_.ElRunUp || state_.ElRunDown; }
    bool AnyMotorOn() const { return AzRunning() || ElRunning(); }
    // Compares the motor flags with the last look: an axis that stopped (by a
    // command here, or by a drive that keeps the flags itself, as the Hamlib
    // drive does) starts its inhibit and its run-on measurement.
    void NoteMotorFlags();

    InterfaceKind Kind() const;
    // The poll interval the present type asks for, milliseconds (0 for Demo,
    // which does not poll).
    int32_t PollIntervalMs() const;
    // One position poll: take the reply to the last request if the whole of
    // it has come, use it if it is plausible, then ask again (bytes nobody
    // asked for are dropped first); refresh the readouts and run the watchdog.
    // Only one request is out at a time: a late reply is waited for, up to
    // ReplyWaitMs, rather than joined with the next one.
    void PollPosition();
    int32_t ReplyWaitMs() const;
    // Whether the box is answering: stops both motors, ends auto tracking and
    // park moves and says so once when it has not for too long. Run by every
    // poll; the cycle runs it too, in case the poll timer is held up.
    void CheckWatchdog();
    bool Silent() const { return state_.ReadingsStale; }
    // How far, degrees, a running axis will have turned beyond its last
    // reading by the time a stop takes effect: the travel since the reading
    // (or since the start, if later), half a cycle, and the run-on the motor
    // showed after its last stop, at the speed the readings show. 0 for a
    // position the host keeps itself (Pulse, Demo).
    // `cautious`: until the motor has shown them, assume a first speed and
    // a second of run-on (where stopping late would mean a reversal);
    // otherwise only what was seen.
    ext CoastDegrees(bool azimuth, bool cautious = false) const;
    // The least an axis turns once started (half a cycle and its run-on, as
    // far as the motor has shown them), degrees: a start for less would land
    // beyond the aim.
    ext MinTravelDegrees(bool azimuth) const;
    // False while a stopped axis still runs on (its readings still change
    // after the stop): it is not at rest yet, and must not be started.
    bool Settled(bool azimuth) const;
    // The way the axis last ran (+1, -1; 0 never since the start).
    int LastDirection(bool azimuth) const { return (azimuth ? az_ : el_).lastDir; }
    // The azimuth position along the rotator's travel, hundredths: the
    // readings followed through north, so that an overlapping rotator's
    // 370 is not taken for 10. Starts from the reading in the stop range.
    ext AzTravel();
    // Start the travel afresh from the present position (a position set by
    // hand, counted positions started at park).
    void ResetTravel() { travelKnown_ = false; }
    // Runs after every reading that was used (also when it came between
    // polls): the end stops and stop decisions on the newest position.
    void SetReadingHook(std::function<void()> hook) { readingHook_ = std::move(hook); }
    // Runs just before the silent-box message, so that the screen no longer
    // shows tracking on while the message is open.
    void SetBeforeMessage(std::function<void()> hook) { beforeMessage_ = std::move(hook); }
    // When the newest used reading was asked for (tick).
    uint64_t ReadingAt() const { return usedAt_; }
    // The smallest step the present type's readings show, degrees.
    ext Resolution(bool azimuth) const;
    // Replies that were incomplete, too long or implausible, since the start.
    uint64_t BadReplies() const { return badReplies_; }
    // AzIndicator and ElIndicator from the positions and the offsets.
    void RefreshReadouts();
    // Position replies decoded so far (Digital and Analog), so that a screen
    // can wait for a real position before it drives.
    uint64_t Readings() const { return readings_; }

    TRotatorState& State() { return state_; }
    TTrackerSettings& Settings() { return settings_; }
    TTrackerWork& Work() { return work_; }
    THomeStation& Home() { return home_; }

    // IPortListener
    void BeforeClose() override;
    void PortOpened() override;
    void PortFailed(const std::string& text) override;
    void PortGone() override { port_ = nullptr; }
    // The reply is read as soon as its last byte is in, not at the next poll.
    void BytesReady() override;

private:
    // Per axis: the learned speed and run-on, and the present run or stop.
    struct Motion {
        int dir = 0, lastDir = 0;      // running now; the way it last ran
        uint64_t runAt = 0, stopAt = 0;
        ext speed = 0;                 // hundredths per ms, learned from readings
        bool speedKnown = false;
        ext runOn = 0;                 // hundredths travelled after a stop, learned
        bool runOnKnown = false;
        // What the decisions assume until a run and a stop have shown them.
        ext Speed() const;
        ext RunOn() const;
        bool settling = false;         // stopped, the run-on still being watched
        ext stopEstimate = 0;          // where the axis stood when it was stopped
        bool baseSet = false;          // a reading of this run to take the speed from
        uint64_t baseAt = 0;
        ext base = 0;
        ext used = 0;                  // the last used reading
    };
    void Flags(Motion& m, bool azimuth, int dir);
    void Learn(Motion& m, bool azimuth, ext position, uint64_t at);
    bool Consistent(const Motion& m, bool azimuth, ext position, uint64_t dt) const;
    bool RunRefused(bool azimuth, int dir) const;
    bool Send(std::initializer_list<uint8_t> bytes);
    std::optional<std::vector<uint8_t>> TakeReply(std::size_t size);
    void SendRequest(InterfaceKind kind);
    void UseReply(InterfaceKind kind, const std::vector<uint8_t>& reply);
    // A decoded position: used once the reading before agrees with it.
    void TakeReading(ext azHundredths, ext elHundredths);
    void UseReading(ext azHundredths, ext elHundredths);
    void GoodReading();
    void Report(const std::string& text);
    void CountPulses(uint8_t azLevel, uint8_t elLevel);

    TRotatorState& state_;
    TTrackerSettings& settings_;
    TTrackerWork& work_;
    THomeStation& home_;
    IPort* port_ = nullptr;
    TickSource tick_;
    ReplyWatchdog watchdog_;
    std::vector<uint8_t> pending_;  // a reply that has not fully arrived yet
    InterfaceKind pendingKind_ = InterfaceKind::Demo;
    bool awaiting_ = false;  // a request is out and its reply not complete
    uint64_t sentAt_ = 0;
    // The last plausible reading that was not used: the next confirms it.
    bool haveCandidate_ = false;
    ext candAz_ = 0, candEl_ = 0;
    uint64_t candAt_ = 0;
    // When the request of the last used reading went out.
    uint64_t usedAt_ = 0;
    bool haveUsed_ = false;
    Motion az_, el_;
    bool travelKnown_ = false;
    ext travel_ = 0, travelSeen_ = 0;
    std::function<void()> readingHook_, beforeMessage_;
    bool reading_ = false;  // inside a read: a nested ready signal waits
    uint64_t badReplies_ = 0;
    bool reported_ = false;    // a port error was shown; not again until the port reopens
    bool deviceLost_ = false;  // the motors' true state is unknown
    uint64_t readings_ = 0;
};

}  // namespace korvo
