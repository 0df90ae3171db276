/*
 * Parses the rotator options into RotatorOptions. TakeOption is called word by word: it checks and
 * stores one recognised option with its value and sets that option's Given flag. Check runs once
 * after all options to reject combinations. Every failure throws UsageError naming the option.
 */
#include "tools/cli/hamlibopts.h"

namespace korvo::cli {

bool RotatorOptions::TakeOption(Args& a) {
    if (a.Take("--interface")) {
        const std::string kind = a.Next("--interface");
        InterfaceGiven = true;
        Link.Hamlib = kind == "hamlib";
        // Cleared on every --interface, so the last --interface wins and hamlib leaves no box type
        // behind.
        Box.reset();
        if (!Link.Hamlib) {
            try {
                Box = ParseInterface(kind);
            } catch (const UsageError&) {
                // ParseInterface's message is replaced so that the list of known kinds includes
                // hamlib.
                throw UsageError("--interface: unknown interface '" + kind +
                                 "' (known: digital, analog, pulse, demo, hamlib)");
            }
        }
    } else if (a.Take("--rot-model")) {
        const int32_t model = a.NextInt("--rot-model");
        if (const std::string e = CheckRotatorModel(model); !e.empty()) throw UsageError("--rot-model: " + e);
        Link.Model = model;
        ModelGiven = true;
    } else if (a.Take("--rot-file")) {
        const std::string device = a.Next("--rot-file");
        if (device.empty()) throw UsageError("--rot-file: the device is empty");
        if (const std::string e = CheckRotatorDevice(device); !e.empty()) throw UsageError("--rot-file: " + e);
        Link.Device = device;
        FileGiven = true;
    } else if (a.Take("--rot-speed")) {
        const int32_t speed = a.NextInt("--rot-speed");
        if (const std::string e = CheckRotatorSpeed(speed); !e.empty()) throw UsageError("--rot-speed: " + e);
        Link.Speed = speed;
        SpeedGiven = true;
    } else {
        // Nothing is consumed, so the caller can try its own options on the same word.
        return false;
    }
    return true;
}

void RotatorOptions::Check() const {
    if (!Link.Hamlib) {
        // Hamlib-only options count as errors here even after their values passed their checks.
        if (ModelGiven || FileGiven || SpeedGiven)
            throw UsageError("--rot-model, --rot-file and --rot-speed need --interface hamlib");
        return;
    }
    if (!ModelGiven) throw UsageError("--interface hamlib needs --rot-model N");
    // The dummy rotator (model 1) needs no device; every other model does.
    if (!FileGiven && Link.Model != 1) throw UsageError("--interface hamlib needs --rot-file PATH or HOST:PORT");
}

}  // namespace korvo::cli
