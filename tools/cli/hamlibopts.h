// The rotator options of `korvo-cli track`:
//   --interface hamlib --rot-model N --rot-file PATH|HOST:PORT [--rot-speed BAUD]
// read into the same link settings the program keeps in KORVOSettings.ini.
#pragma once

#include "core/appsettings.h"
#include "tools/cli/cli.h"

namespace korvo::cli {

struct RotatorOptions {
    bool InterfaceGiven = false;
    TRotatorLink Link;  // Link.Hamlib: "--interface hamlib"
    bool ModelGiven = false, FileGiven = false, SpeedGiven = false;

    // Reads one option if the next word is one of them; throws UsageError on
    // a bad value.
    bool TakeOption(Args& a);
    // After all options: the Hamlib options need "--interface hamlib", and
    // that needs a model and a device. Throws UsageError.
    void Check() const;
};

}  // namespace korvo::cli
