#include "tracking/hamlibriglink.h"

#include <hamlib/rig.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "tracking/hamlibrotator.h"

namespace korvo {

namespace {

using std::chrono::milliseconds;

// The rotator link's pauses: a dead rigctld is asked again soon, then less often.
constexpr milliseconds kFirstPause{250};
constexpr milliseconds kLongestPause{4000};

void SetConf(RIG* rig, const char* name, const std::string& value) {
    const token_t token = rig_token_lookup(rig, name);
    if (token != RIG_CONF_END) rig_set_conf(rig, token, value.c_str());
}

void CloseHandle(RIG*& rig) {
    if (!rig) return;
    rig_close(rig);
    std::lock_guard<std::mutex> lib(HamlibLibraryLock());
    rig_cleanup(rig);
    rig = nullptr;
}

// The rig has no such call: not a broken link.
bool NotOffered(int err) { return err == -RIG_ENIMPL || err == -RIG_ENAVAIL; }

// The VFO that transmits in split: B, or the sub receiver of a radio that has no B.
vfo_t TransmitVfo(const RIG* rig) {
    const vfo_t vfos = rig->state.vfo_list;
    return (vfos & RIG_VFO_B) || !(vfos & RIG_VFO_SUB) ? RIG_VFO_B : RIG_VFO_SUB;
}

// What the link last told the radio, since it was opened.
struct RigMemory {
    bool Split = false;           // split is on
    bool HaveRx = false, HaveTx = false;
    ext RxTarget = 0, TxTarget = 0;  // the frequencies last asked for
};

// One correction pass on an open radio. Returns an empty text when it went
// through, else the failure.
struct Pass {
    RIG* rig;
    const RigOrder& order;
    TDialFollower& dial;
    RigMemory& memory;
    RigReading& out;

    std::string Run() {
        ptt_t ptt = RIG_PTT_OFF;
        if (const int err = rig_get_ptt(rig, RIG_VFO_CURR, &ptt); err == RIG_OK)
            out.Ptt = ptt == RIG_PTT_OFF ? RigPtt::Receive : RigPtt::Transmit;
        else if (NotOffered(err))
            out.Ptt = RigPtt::Unknown;
        else
            return HamlibErrorText(err, "Hamlib get PTT");
        out.RxSet = out.TxSet = false;
        out.Note.clear();
        // While keyed nothing changes: a transmit frequency moved under the
        // operator's signal, or a receive VFO that the radio shows as the
        // transmit one, would be worse than a correction a period late.
        if (out.Ptt == RigPtt::Transmit) {
            out.Note = "transmitting: nothing changed";
            return {};
        }
        freq_t read = 0;
        if (const int err = rig_get_freq(rig, RIG_VFO_CURR, &read); err != RIG_OK)
            return HamlibErrorText(err, "Hamlib get frequency");
        const bool untouched = memory.HaveRx && std::fabs(read - out.RxHz) < 1;
        if (dial.Observe(read, order.Locked)) ++out.Turns;
        const TRigTargets t = PlanRigTargets(dial.Dial(), order.Ratios);
        out.Note = t.Note;
        // A radio already where it should be is left alone: fewer calls, and
        // no turn of the knob can fall between a setting and its read-back.
        const bool setRx = t.SetRx && !(untouched && t.RxHz == memory.RxTarget);
        if (setRx) {
            if (const int err = rig_set_freq(rig, RIG_VFO_CURR, freq_t(t.RxHz)); err != RIG_OK)
                return HamlibErrorText(err, "Hamlib set frequency");
            if (const int err = rig_get_freq(rig, RIG_VFO_CURR, &read); err != RIG_OK)
                return HamlibErrorText(err, "Hamlib get frequency");
            memory.HaveRx = true;
            memory.RxTarget = t.RxHz;
            out.RxHz = read;
        }
        out.RxSet = t.SetRx;
        dial.Settled(read);
        // A radio that cannot say whether it is keyed is taken to be keyed
        // through the home transmit periods.
        if (!t.SetTx) return {};
        if (out.Ptt == RigPtt::Unknown && order.TransmitPeriod) {
            AddNote("transmit period: transmit frequency set before the next one");
            return {};
        }
        if (!setRx && memory.HaveTx && t.TxHz == memory.TxTarget) {
            out.TxSet = true;
            return {};
        }
        const std::string failure = t.TxHz == t.RxHz ? SetSimplex() : SetSplit(t.TxHz);
        if (failure.empty() && out.TxSet) {
            memory.HaveTx = true;
            memory.TxTarget = t.TxHz;
        }
        return failure;
    }

    // Transmit on the receive frequency: split off (a split frequency equal
    // to the receive one is not passed on by every Hamlib path).
    std::string SetSimplex() {
        if (memory.Split || !memory.HaveTx) {
            const int err = rig_set_split_vfo(rig, RIG_VFO_CURR, RIG_SPLIT_OFF, TransmitVfo(rig));
            if (err != RIG_OK && !NotOffered(err)) return HamlibErrorText(err, "Hamlib set split off");
            memory.Split = false;
        }
        out.TxSet = true;
        out.TxHz = out.RxHz;
        return {};
    }

    std::string SetSplit(ext txHz) {
        const vfo_t txVfo = TransmitVfo(rig);
        // Some radios take a split frequency only once split is on.
        if (!memory.Split) {
            const int err = rig_set_split_vfo(rig, RIG_VFO_CURR, RIG_SPLIT_ON, txVfo);
            if (NotOffered(err)) return NoSplit();
            if (err != RIG_OK) return HamlibErrorText(err, "Hamlib set split");
        }
        // Named, not "current": with the current VFO some backends put the
        // split frequency on the receive VFO.
        int err = rig_set_split_freq(rig, txVfo, freq_t(txHz));
        if (NotOffered(err)) return NoSplit();
        if (err != RIG_OK) return HamlibErrorText(err, "Hamlib set split frequency");
        if ((err = rig_set_split_vfo(rig, RIG_VFO_CURR, RIG_SPLIT_ON, txVfo)) != RIG_OK)
            return NotOffered(err) ? NoSplit() : HamlibErrorText(err, "Hamlib set split");
        memory.Split = true;
        freq_t read = txHz;
        // Read back as "current": the network model answers a named VFO with the receive one.
        err = rig_get_split_freq(rig, RIG_VFO_CURR, &read);
        if (err != RIG_OK && !NotOffered(err)) return HamlibErrorText(err, "Hamlib get split frequency");
        out.TxSet = true;
        out.TxHz = err == RIG_OK ? read : txHz;
        return {};
    }

    std::string NoSplit() {
        AddNote("the radio offers no split: transmit frequency not set");
        return {};
    }

    void AddNote(const std::string& note) { out.Note += (out.Note.empty() ? "" : "; ") + note; }
};

}  // namespace

std::string RigName(const RigConfig& config) {
    std::string name = "model " + std::to_string(config.Model);
    if (!config.Device.empty()) name += " at " + config.Device;
    return name;
}

HamlibRigLink::~HamlibRigLink() { Shutdown(); }

void HamlibRigLink::Start(const RigConfig& config) {
    Launch(
        [this] {
            pending_ = false;
            reading_ = RigReading{};
        },
        [this, config] { Run(config); });
}

void HamlibRigLink::Post(const RigOrder& order) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        order_ = order;
        pending_ = true;
    }
    wake_.notify_all();
}

RigReading HamlibRigLink::Reading() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return reading_;
}

void HamlibRigLink::Run(RigConfig config) {
    HamlibLibraryInit();
    RIG* rig = nullptr;
    milliseconds pause = kFirstPause;
    TDialFollower dial;
    RigMemory memory;

    std::unique_lock<std::mutex> lock(mutex_);
    while (!quit_) {
        wake_.wait(lock, [this] { return quit_ || pending_; });
        if (quit_) break;
        const RigOrder order = order_;
        RigReading out = reading_;
        lock.unlock();

        std::string failure;
        if (!rig) {
            {
                std::lock_guard<std::mutex> lib(HamlibLibraryLock());
                rig = rig_init(config.Model);
            }
            int err = RIG_OK;
            if (rig) {
                if (!config.Device.empty()) SetConf(rig, "rig_pathname", config.Device);
                if (config.Speed > 0) SetConf(rig, "serial_speed", std::to_string(config.Speed));
                SetConf(rig, "timeout", std::to_string(std::clamp(config.TimeoutMs, 100, 10000)));
                SetConf(rig, "retry", "0");  // the retries are ours, with a pause
                // Every read must ask the radio: a cached frequency would hide
                // the operator's turn and make a read-back say nothing.
                rig_set_cache_timeout_ms(rig, HAMLIB_CACHE_ALL, 0);
                err = rig_open(rig);
                if (err != RIG_OK) {
                    std::lock_guard<std::mutex> lib(HamlibLibraryLock());
                    rig_cleanup(rig);
                    rig = nullptr;
                }
            }
            if (!rig)
                failure = err == RIG_OK ? "Hamlib knows no rig model " + std::to_string(config.Model)
                                        : HamlibErrorText(err, "Hamlib rig open");
            else {
                ++out.Opens;
                memory = RigMemory{};
            }
        }
        if (failure.empty()) {
            if (order.DialSerial != out.DialSerial || out.Passes == 0) {
                dial.Start(order.DialHz);
                memory.HaveRx = memory.HaveTx = false;
            }
            out.DialSerial = order.DialSerial;
            failure = Pass{rig, order, dial, memory, out}.Run();
            out.DialHz = dial.Dial();
        }
        if (!failure.empty()) CloseHandle(rig);

        lock.lock();
        // Kept: what the window reads while the next pass runs.
        reading_ = out;
        reading_.Linked = rig != nullptr;
        if (failure.empty()) {
            pending_ = false;
            pause = kFirstPause;
            ++reading_.Passes;
            reading_.FailuresInRow = 0;
            reading_.LastError.clear();
            continue;
        }
        reading_.LastError = failure;
        if (++reading_.FailuresInRow >= RigFailuresToRelease) {
            reading_.Released = true;
            break;
        }
        // The order stays pending: tried again after the pause, or replaced.
        wake_.wait_for(lock, pause, [this] { return quit_; });
        pause = std::min(pause * 2, kLongestPause);
    }
    lock.unlock();
    CloseHandle(rig);
    lock.lock();
    reading_.Linked = false;
}

}  // namespace korvo
