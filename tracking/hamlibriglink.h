// The link to a radio that Hamlib controls, for Doppler correction. Like the
// rotator link, a worker thread owns the Hamlib handle and makes every call,
// so a slow or dead radio never holds up the caller. Each posted order runs
// one correction pass: the receive frequency is read (a turn of the knob moves
// the dial), then set with rig_set_freq and read back, then the transmit
// frequency is set with the split frequency and the split VFO (split last:
// some radios leave split when the receive VFO changes) and read back.
// Nothing is changed while the radio reports transmit. A failed call closes
// the handle; it is opened again after a growing pause. Five failed passes in
// a row release the radio: the worker closes it and ends.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "core/doppler.h"
#include "tracking/hamlibrotator.h"

namespace korvo {

struct RigConfig {
    int32_t Model = 1;
    std::string Device;  // serial device, or host:port for the network model
    int32_t Speed = 0;   // bits per second; 0 keeps the model's own
    int32_t TimeoutMs = 1000;  // each Hamlib call
};

// "model 2 at 127.0.0.1:4532": how messages name the radio.
std::string RigName(const RigConfig& config);

// Failed passes in a row after which the radio is released.
inline constexpr int RigFailuresToRelease = 5;

// What the next pass is to do.
struct RigOrder {
    uint64_t DialSerial = 0;  // a new value starts the dial afresh at DialHz
    ext DialHz = 0;
    TDopplerRatios Ratios;
    bool Locked = false;          // the knob does not move the dial
    bool TransmitPeriod = false;  // the home transmit period is under way
};

enum class RigPtt { Unknown, Receive, Transmit };

struct RigReading {
    bool Linked = false;    // the handle is open
    bool Released = false;  // five failures in a row: the worker has ended
    uint64_t Opens = 0;
    uint64_t Passes = 0;    // passes that went through
    int FailuresInRow = 0;
    std::string LastError;  // the last failure, cleared by a pass that goes through
    ext DialHz = 0;         // the dial as the last pass left it
    uint64_t DialSerial = 0;
    uint64_t Turns = 0;     // times the operator's knob moved the dial
    bool RxSet = false, TxSet = false;  // the last pass set them
    ext RxHz = 0, TxHz = 0;             // as the radio reported them after the last setting
    RigPtt Ptt = RigPtt::Unknown;
    std::string Note;  // why the last pass left something as it was
};

class HamlibRigLink : public HamlibWorker {
public:
    HamlibRigLink() = default;
    ~HamlibRigLink();

    // Starts (or restarts with a new set-up) the worker; the radio is opened
    // with the first order. Shutdown ends it and closes the radio, leaving its
    // frequencies as they are.
    void Start(const RigConfig& config);

    // The newest order replaces one not yet carried out; never waits.
    void Post(const RigOrder& order);
    RigReading Reading() const;

private:
    void Run(RigConfig config);

    bool pending_ = false;
    RigOrder order_;
    RigReading reading_;
};

}  // namespace korvo
