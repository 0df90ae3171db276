#include "tracking/hamlibrotator.h"

#include <hamlib/rotator.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <functional>

#include "tracking/hamlibvalues.h"

namespace korvo {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kFirstPause{250};
constexpr milliseconds kLongestPause{4000};
// A link that has stood this long and then breaks is opened again quickly.
constexpr milliseconds kSteadyLink{10000};

int Silent(enum rig_debug_level_e, rig_ptr_t, const char*, va_list) { return RIG_OK; }

void SetConf(ROT* rot, const char* name, const std::string& value) {
    const token_t token = rot_token_lookup(rot, name);
    if (token != RIG_CONF_END) rot_set_conf(rot, token, value.c_str());
}

// The links with a running worker, each with its shutdown, for exit().
struct LiveLink {
    const void* Key;
    std::function<void()> Shutdown;
};
std::mutex& LiveLock() {
    static std::mutex lock;
    return lock;
}
std::vector<LiveLink>& Live() {
    static std::vector<LiveLink> live;
    return live;
}
void ShutdownAllAtExit() {
    std::vector<LiveLink> live;
    {
        std::lock_guard<std::mutex> lock(LiveLock());
        live = Live();
    }
    for (const LiveLink& l : live) l.Shutdown();
}

void CloseHandle(ROT*& rot) {
    if (!rot) return;
    rot_close(rot);
    std::lock_guard<std::mutex> lib(HamlibLibraryLock());
    rot_cleanup(rot);
    rot = nullptr;
}

}  // namespace

std::string HamlibErrorText(int code, const char* what) {
    // Plain words: Hamlib's own text carries a trail of debug fragments.
    return std::string(what) + ": " + PlainHamlibError(code);
}

void WatchAtExit(const void* key, std::function<void()> shutdown) {
    static std::once_flag once;
    std::call_once(once, [] {
        // Built before the handler is registered, so they outlive it.
        LiveLock();
        Live();
        HamlibLibraryLock();
        std::atexit(ShutdownAllAtExit);
    });
    std::lock_guard<std::mutex> lock(LiveLock());
    auto& live = Live();
    live.erase(std::remove_if(live.begin(), live.end(), [key](const LiveLink& l) { return l.Key == key; }),
               live.end());
    if (shutdown) live.push_back({key, std::move(shutdown)});
}

std::mutex& HamlibLibraryLock() {
    static std::mutex lock;
    return lock;
}

void HamlibLibraryInit() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::lock_guard<std::mutex> lib(HamlibLibraryLock());
        rig_set_debug(RIG_DEBUG_NONE);
        rig_set_debug_callback(Silent, nullptr);
        rot_load_all_backends();
        rig_load_all_backends();
    });
}

HamlibRotator::~HamlibRotator() { Shutdown(); }

void HamlibWorker::Launch(const std::function<void()>& reset, std::function<void()> run) {
    Shutdown();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = false;
        reset();
    }
    thread_ = std::thread(std::move(run));
    WatchAtExit(this, [this] { Shutdown(); });
}

void HamlibWorker::Shutdown() {
    if (!thread_.joinable()) return;
    WatchAtExit(this, nullptr);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void HamlibRotator::Start(const HamlibConfig& config) {
    Launch(
        [this] {
            stop_ = park_ = set_ = false;
            moves_[0] = moves_[1] = 0;
            reading_ = HamlibReading{};
        },
        [this, config] { Run(config); });
}

void HamlibRotator::SetPosition(double az, double el) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        set_ = true;
        setAz_ = az;
        setEl_ = el;
        park_ = false;
        moves_[0] = moves_[1] = 0;
    }
    wake_.notify_all();
}

void HamlibRotator::Move(HamlibMove direction) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const bool azimuth = direction == HamlibMove::CW || direction == HamlibMove::CCW;
        moves_[azimuth ? 0 : 1] = int(direction);
        set_ = park_ = false;
    }
    wake_.notify_all();
}

void HamlibRotator::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        set_ = park_ = false;
        moves_[0] = moves_[1] = 0;
    }
    wake_.notify_all();
}

void HamlibRotator::Park() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        park_ = true;
        set_ = false;
        moves_[0] = moves_[1] = 0;
    }
    wake_.notify_all();
}

HamlibReading HamlibRotator::Reading() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return reading_;
}

void HamlibRotator::Run(HamlibConfig config) {
    HamlibLibraryInit();
    ROT* rot = nullptr;
    milliseconds pause = kFirstPause;
    Clock::time_point nextPoll = Clock::now(), openedAt = Clock::now();
    const milliseconds poll{std::clamp(config.PollMs, 20, 5000)};
    const std::string who = DescribeRotator(config.Model, config.Device);
    RotatorRange range;

    std::unique_lock<std::mutex> lock(mutex_);
    // A failed call: the handle is closed and opened again after a pause that
    // grows up to a few seconds, and starts small again only after the link
    // has stood for a while, so a link that breaks each time it is opened is
    // not hammered; quitting cuts the pause short.
    auto fail = [&](const std::string& text) {
        const bool steady = reading_.Linked && Clock::now() - openedAt >= kSteadyLink;
        reading_.Linked = false;
        reading_.LastError = text;
        ++reading_.Failures;
        lock.unlock();
        CloseHandle(rot);
        lock.lock();
        if (steady) pause = kFirstPause;
        wake_.wait_for(lock, pause, [this] { return quit_; });
        pause = std::min(pause * 2, kLongestPause);
    };

    while (!quit_) {
        if (!rot) {
            lock.unlock();
            {
                std::lock_guard<std::mutex> lib(HamlibLibraryLock());
                rot = rot_init(config.Model);
            }
            int err = RIG_OK, systemError = 0;
            if (rot) {
                if (!config.Device.empty()) SetConf(rot, "rot_pathname", config.Device);
                if (config.Speed > 0) SetConf(rot, "serial_speed", std::to_string(config.Speed));
                SetConf(rot, "timeout", std::to_string(std::clamp(config.TimeoutMs, 100, 10000)));
                SetConf(rot, "retry", "0");  // the retries are ours, with a pause
                errno = 0;
                err = rot_open(rot);
                systemError = errno;  // this thread's: why the device or the connection failed
                if (err != RIG_OK) {
                    std::lock_guard<std::mutex> lib(HamlibLibraryLock());
                    rot_cleanup(rot);
                    rot = nullptr;
                }
            }
            lock.lock();
            if (!rot) {
                if (reading_.Opens == 0) reading_.OpenFailed = true;
                fail(err == RIG_OK ? "Hamlib knows no rotator model " + std::to_string(config.Model)
                                   : who + " could not be opened: " + PlainHamlibError(err, systemError));
                continue;
            }
            openedAt = Clock::now();
            reading_.Linked = true;
            reading_.OpenFailed = false;
            ++reading_.Opens;
            // The rotator's range is used only where it can be true; where it
            // cannot, the operator's end stops alone limit the travel.
            const double minAz = rot->state.min_az, maxAz = rot->state.max_az;
            const double minEl = rot->state.min_el, maxEl = rot->state.max_el;
            range = RotatorRange{};
            range.AzKnown = PlausibleAzimuthRange(minAz, maxAz);
            range.ElKnown = PlausibleElevationRange(minEl, maxEl);
            if (range.AzKnown) range.MinAz = minAz, range.MaxAz = maxAz;
            if (range.ElKnown) range.MinEl = minEl, range.MaxEl = maxEl;
            reading_.AzLimitsKnown = range.AzKnown;
            reading_.ElLimitsKnown = range.ElKnown;
            reading_.LimitsKnown = range.AzKnown && range.ElKnown;
            reading_.MinAz = range.AzKnown ? minAz : 0;
            reading_.MaxAz = range.AzKnown ? maxAz : 360;
            reading_.MinEl = range.ElKnown ? minEl : 0;
            reading_.MaxEl = range.ElKnown ? maxEl : 90;
            // Nobody knows what the rotator was last told: it starts from a stop.
            stop_ = true;
            nextPoll = Clock::now();
        }

        // Taken out of the queue; a stop stays queued until it has been heard.
        const bool stop = stop_, park = park_, set = set_;
        const double az = setAz_, el = setEl_;
        const int moves[2] = {moves_[0], moves_[1]};
        park_ = set_ = false;
        moves_[0] = moves_[1] = 0;
        bool moved = reading_.MovedSinceStop;
        lock.unlock();

        // A stop drops what was queued before it, so whatever is still queued
        // came after it and goes out after it. A command the rotator refuses
        // (out of range, not offered by the model) is dropped; any other
        // error means the link is broken.
        std::string failure, refusal;
        bool moveRefused = false, stopHeard = false;
        auto call = [&](int err, const std::string& what, bool isMove) {
            if (err == RIG_OK || !failure.empty()) return err == RIG_OK;
            const bool refused = err == -RIG_EINVAL || err == -RIG_ENIMPL || err == -RIG_ENAVAIL ||
                                 err == -RIG_ERJCTED || err == -RIG_EDOM;
            (refused ? refusal : failure) = who + (refused ? " refused to " : ": ") + what + ": " +
                                            PlainHamlibError(err);
            if (refused && isMove) moveRefused = true;
            return false;
        };
        if (stop) stopHeard = call(rot_stop(rot), "stop", false);
        if (stopHeard) moved = false;
        if (set && failure.empty()) {
            const std::string target = "go to " + PositionText(az, el);
            // A target that cannot be true is not sent, whoever asked for it.
            if (!SendablePosition(az, el, range)) {
                refusal = "a target that cannot be true (" + PositionText(az, el) + ") was not sent to " + who;
                moveRefused = true;
            } else {
                moved = true;
                call(rot_set_position(rot, azimuth_t(az), elevation_t(el)), target, true);
            }
        }
        for (int m : moves)
            if (m && failure.empty()) {
                moved = true;
                call(rot_move(rot, m, ROT_SPEED_NOCHANGE), "move", true);
            }
        if (park && failure.empty()) {
            moved = true;
            call(rot_park(rot), "park", true);
        }
        azimuth_t readAz = 0;
        elevation_t readEl = 0;
        bool read = false;
        if (failure.empty() && Clock::now() >= nextPoll) {
            nextPoll = Clock::now() + poll;
            // A position it cannot give is a broken link, whatever the code says.
            if (int err = rot_get_position(rot, &readAz, &readEl); err != RIG_OK)
                failure = who + " gave no position: " + PlainHamlibError(err);
            else
                read = true;
        }
        // The link broke while the rotator may be on its way: the last word it
        // hears from us, if it still hears anything, is a stop.
        if (!failure.empty() && moved && rot_stop(rot) == RIG_OK) moved = false;

        lock.lock();
        reading_.MovedSinceStop = moved;
        // A stop is done once heard (or refused: the model has none); a newer
        // one may have come meanwhile.
        if (stop && failure.empty()) stop_ = false;
        if (!failure.empty()) {
            fail(failure);
            continue;
        }
        if (read) {
            // A position that cannot be true is no reading: the watchdog
            // sees a rotator that does not answer.
            if (PlausiblePosition(readAz, readEl, range)) {
                reading_.Az = readAz;
                reading_.El = readEl;
                ++reading_.Readings;
                reading_.LastError.clear();
            } else {
                ++reading_.Impossible;
                reading_.LastError = who + " reported a position that cannot be true: " + PositionText(readAz, readEl);
            }
        }
        if (!refusal.empty()) {
            reading_.LastRefusal = refusal;
            ++reading_.Refusals;
            if (moveRefused) ++reading_.MoveRefusals;
        }
        if (!stop_ && !set_ && !park_ && !moves_[0] && !moves_[1])
            wake_.wait_until(lock, nextPoll, [this] { return quit_ || stop_ || set_ || park_ || moves_[0] || moves_[1]; });
    }

    // Leaving: the rotator's last word from us is a stop.
    lock.unlock();
    const bool heard = rot && rot_stop(rot) == RIG_OK;
    CloseHandle(rot);
    lock.lock();
    reading_.Linked = false;
    reading_.LastStopHeard = heard;
    if (heard) reading_.MovedSinceStop = false;
}

}  // namespace korvo
