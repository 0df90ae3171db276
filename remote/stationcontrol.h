// What the remote station's server asks of the station it serves: the parts
// of the status that live outside the core (antenna, tracking, radio), and
// the commands. The program's windows and `korvo-cli station` each answer
// these through the decisions their operators' own controls take (end stops,
// motor inhibit, guards), so that a remote command can do nothing a click
// could not.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/stationstatus.h"

namespace korvo {

struct TCommandResult {
    int Status = 200;     // 200 done, 409 refused by the station (the message says why)
    std::string Message;  // one line for the client
};

class IStationControl {
public:
    virtual ~IStationControl() = default;
    // Antenna, tracking and radio as they stand.
    virtual TStationInputs Inputs() = 0;
    // The figures may be computed now: no listing has the shared records.
    virtual bool FiguresFree() { return true; }
    // Both motors stop and tracking and park moves end; never refused.
    virtual TCommandResult Stop(const std::string& why) = 0;
    // The park move, as "Park" starts it.
    virtual TCommandResult Park(const std::string& why) = 0;
    // Auto tracking on or off, and/or another object to follow.
    virtual TCommandResult Track(std::optional<bool> on, std::optional<int32_t> object) = 0;
    // The radio's Doppler correction: on or off, the mode and/or the dial.
    virtual TCommandResult Doppler(std::optional<bool> on, const std::optional<std::string>& mode,
                                   std::optional<ext> dialHz) = 0;
};

}  // namespace korvo
