/*
 * Reads the radio options one word at a time into Rig, checking each value as it is read and
 * noting which of the required ones appeared. Check is then called once the whole command line has
 * been read, and it demands those required options. TakeOption returns false for a word it does
 * not know, so the caller can offer that word to other option groups.
 */
#include "tools/cli/rigopts.h"

#include <cmath>

namespace korvo::cli {

bool RigOptions::TakeOption(Args& a) {
    TRigDoppler& rig = Rig;
    if (a.Take("--rig-model")) {
        const int32_t model = a.NextInt("--rig-model");
        if (const std::string e = CheckRigModel(model); !e.empty()) throw UsageError("--rig-model: " + e);
        rig.Model = model;
        ModelGiven = true;
    } else if (a.Take("--rig-file")) {
        rig.Device = a.Next("--rig-file");
        if (rig.Device.empty()) throw UsageError("--rig-file: the device is empty");
        if (const std::string e = CheckRigDevice(rig.Device); !e.empty()) throw UsageError("--rig-file: " + e);
        FileGiven = true;
    } else if (a.Take("--rig-speed")) {
        const int32_t speed = a.NextInt("--rig-speed");
        if (const std::string e = CheckRigSpeed(speed); !e.empty()) throw UsageError("--rig-speed: " + e);
        rig.Speed = speed;
    } else if (a.Take("--dial")) {
        // MHz becomes whole Hz, rounded after a long double multiply: --dial 144.0255 gives
        // 144025500.
        rig.DialHz = std::round(a.NextNumber("dial frequency in MHz") * 1e6L);
        if (const std::string e = CheckDialHz(rig.DialHz); !e.empty()) throw UsageError("--dial: " + e);
        DialGiven = true;
    } else if (a.Take("--mode")) {
        const std::string word = a.Next("--mode");
        const auto mode = ParseDopplerMode(word);
        if (!mode) throw UsageError("--mode must be off, echo, cfom or dx, not '" + word + "'");
        rig.Mode = *mode;
        ModeGiven = true;
    } else if (a.Take("--every")) {
        rig.EverySeconds = a.NextNumber("seconds");
        if (const std::string e = CheckDopplerEvery(rig.EverySeconds); !e.empty()) throw UsageError("--every: " + e);
    } else if (a.Take("--lock")) {
        rig.Locked = true;
    } else {
        return false;
    }
    // Any is set only by an option this group took; an unknown word returns false above and leaves
    // it unchanged.
    Any = true;
    return true;
}

// The checks run in this order, so the first missing option is the one reported. Model 1 is the
// only model that may go without --rig-file.
void RigOptions::Check(const std::string& command, bool dxGiven) const {
    if (!ModelGiven) throw UsageError(command + " needs --rig-model N");
    if (!FileGiven && Rig.Model != 1) throw UsageError(command + " needs --rig-file PATH or HOST:PORT");
    if (!DialGiven) throw UsageError(command + " needs --dial MHZ");
    if (!ModeGiven) throw UsageError(command + " needs --mode off|echo|cfom|dx");
    // dxGiven comes from the caller, since --dx is not among the options read here.
    if (Rig.Mode == DopplerMode::Dx && !dxGiven) throw UsageError("--mode dx needs the DX station: --dx LAT LON ZONE");
}

}  // namespace korvo::cli
