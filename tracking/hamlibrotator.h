// The link to a rotator that Hamlib drives. A worker thread owns the Hamlib
// handle and makes every call, so a slow or dead rotator never holds up the
// caller: commands are queued, the position is read on a steady interval and
// the newest reading is handed back on request. A failed call closes the
// handle; it is opened again after a growing pause, so the network model
// finds rotctld again by itself when it returns.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace korvo {

// Hamlib's own registry and handle set-up are not thread-safe; everything
// that touches them takes this lock.
std::mutex& HamlibLibraryLock();
// Hamlib set up once for this process: debug output off, the rotator and rig
// backends loaded.
void HamlibLibraryInit();
// "what: Hamlib's text for the error code".
std::string HamlibErrorText(int code, const char* what);
// A link whose worker runs: its shutdown is called when the process ends
// through exit(), where no destructor of the windows runs. A null shutdown
// forgets the link.
void WatchAtExit(const void* key, std::function<void()> shutdown);

// The worker thread of a Hamlib link, which owns the handle and makes every
// call. Launch starts it (ending a running one first); Shutdown tells it to
// quit, wakes it and waits for it, and is also done for every running worker
// when the process ends through exit() (as Qt does when the display
// connection is lost), where no destructor of the windows runs. A link's
// destructor must call Shutdown before its members go.
class HamlibWorker {
public:
    HamlibWorker() = default;
    HamlibWorker(const HamlibWorker&) = delete;
    HamlibWorker& operator=(const HamlibWorker&) = delete;
    void Shutdown();
    bool Running() const { return thread_.joinable(); }

protected:
    ~HamlibWorker() = default;
    // `reset` runs under the lock before the thread starts.
    void Launch(const std::function<void()>& reset, std::function<void()> run);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool quit_ = false;  // read by the worker under mutex_

private:
    std::thread thread_;
};

struct HamlibConfig {
    int32_t Model = 1;
    std::string Device;  // serial device, or host:port for the network model
    int32_t Speed = 0;   // bits per second; 0 keeps the model's own
    int32_t PollMs = 50;
    int32_t TimeoutMs = 1000;  // each Hamlib call
};

// Directions of a held move (Hamlib's ROT_MOVE_* values).
enum class HamlibMove : int { Up = 1 << 1, Down = 1 << 2, CCW = 1 << 3, CW = 1 << 4 };

struct HamlibReading {
    bool Linked = false;     // the handle is open
    bool OpenFailed = false; // it has never opened and the last try failed (LastError says why)
    uint64_t Readings = 0;   // good position readings so far
    double Az = 0, El = 0;   // the last good reading, the rotator's own degrees
    // The rotator's own range, per axis, where it gave one that can be true.
    bool LimitsKnown = false;  // both axes
    bool AzLimitsKnown = false, ElLimitsKnown = false;
    double MinAz = 0, MaxAz = 360, MinEl = 0, MaxEl = 90;
    std::string LastError;   // the last failure, empty once a reading succeeds
    uint64_t Impossible = 0; // position replies that cannot be true: not readings
    std::string LastRefusal;
    uint64_t Opens = 0;      // times the link was opened; each open starts with a stop
    bool LastStopHeard = false;  // after Shutdown: the rotator took the last stop
    // A set position, move or park has gone out since the rotator last heard
    // a stop: it may be on its way somewhere.
    bool MovedSinceStop = false;
    uint64_t Failures = 0;   // calls that broke the link (it is opened again)
    uint64_t Refusals = 0;   // commands the rotator refused (the link stays)
    // Of these, a set position, move or park (or a target that could not be
    // true, which is never sent): the drive reports each.
    uint64_t MoveRefusals = 0;
};

class HamlibRotator : public HamlibWorker {
public:
    HamlibRotator() = default;
    ~HamlibRotator();

    // Starts (or restarts with a new set-up) the worker. The first thing it
    // tells a freshly opened rotator is to stop.
    void Start(const HamlibConfig& config);
    // Shutdown sends a last stop (waiting at most one call timeout), closes
    // and joins.

    // Queued for the worker; none of them waits. A stop drops every command
    // still queued and is kept until a rotator has heard it.
    void SetPosition(double az, double el);
    void Move(HamlibMove direction);
    void Stop();
    void Park();

    HamlibReading Reading() const;

private:
    void Run(HamlibConfig config);

    // Queued commands.
    bool stop_ = false, park_ = false, set_ = false;
    int moves_[2] = {0, 0};  // azimuth, elevation: a held direction to start
    double setAz_ = 0, setEl_ = 0;
    HamlibReading reading_;
};

}  // namespace korvo
