// The radio options of `korvo-cli doppler` and `korvo-cli station`:
//   --rig-model N --rig-file PATH|HOST:PORT [--rig-speed BAUD] --dial MHZ
//   --mode off|echo|cfom|dx [--every SECONDS] [--lock]
// read into the same settings the program keeps in KORVOSettings.ini.
#pragma once

#include <string>

#include "core/appsettings.h"
#include "tools/cli/cli.h"

namespace korvo::cli {

struct RigOptions {
    TRigDoppler Rig;
    bool ModelGiven = false, FileGiven = false, DialGiven = false, ModeGiven = false, Any = false;

    // Reads one option if the next word is one of them; throws UsageError on
    // a bad value.
    bool TakeOption(Args& a);
    // After all options: a radio needs its model, device (but for model 1),
    // dial and mode; "dx" needs a DX station. Throws UsageError.
    void Check(const std::string& command, bool dxGiven) const;
};

}  // namespace korvo::cli
