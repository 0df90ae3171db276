// The rotator options of `korvo-cli track`:
//   --interface digital|analog|pulse|demo, or
//   --interface hamlib --rot-model N --rot-file PATH|HOST:PORT [--rot-speed BAUD]
// the Hamlib ones read into the same link settings the program keeps in
// KORVOSettings.ini.
#pragma once

#include <optional>

#include "core/appsettings.h"
#include "tools/cli/cli.h"

namespace korvo::cli {

struct RotatorOptions {
    bool InterfaceGiven = false;
    std::optional<int32_t> Box;  // an interface box type, as the home record keeps it
    TRotatorLink Link;           // Link.Hamlib: "--interface hamlib"
    bool ModelGiven = false, FileGiven = false, SpeedGiven = false;

    // Reads one option if the next word is one of them; throws UsageError on
    // a bad value.
    bool TakeOption(Args& a);
    // After all options: the other Hamlib options need "--interface hamlib",
    // and that needs a model and a device. Throws UsageError.
    void Check() const;
};

}  // namespace korvo::cli
