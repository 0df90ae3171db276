// What the commands that drive a rotator (track, station) share: the checks
// of their rotator options against the home record, and the opening and
// closing of the rotator with a stop at each end.
#pragma once

#include <optional>
#include <string>

#include "tools/cli/climessages.h"
#include "tools/cli/hamlibopts.h"
#include "tracking/autotracker.h"
#include "tracking/hamlibtracklink.h"
#include "tracking/serialport.h"

namespace korvo::cli {

// A home record that cannot track is refused (UsageError) before any motor turns.
void CheckTrackerSettings(bool hamlib);
// The followed source for the present instant, into the shared figures.
void ComputeSource();

// Checks the rotator options, loads the station options (opts.Apply) and
// puts the interface type they choose into the tracker settings; a record
// or options that cannot track are a UsageError.
void ApplyRotatorOptions(const std::string& command, StationOptions& opts, const RotatorOptions& rot,
                         const std::optional<std::string>& device, long double forSeconds);

// Opens the rotator the settings chose: the Hamlib link (its first word a
// stop), or the box's serial port (told to stop at once); Demo opens
// nothing. Then the tracking window and the start at park. False, with the
// reason said, when the port cannot be opened.
bool OpenRotator(const CommandMessages& messages, AutoTracker& tracker, HamlibTrackLink& link, SerialPort& port,
                 bool hamlib, const std::optional<std::string>& device);
// After the run, every way out having sent the stop: the port closes
// (stopping again if a flag were still on) before the drive lets go of it,
// and a Hamlib link ends with a last stop of its own (said when unheard).
void CloseRotator(const CommandMessages& messages, AutoTracker& tracker, HamlibTrackLink& link, SerialPort& port,
                  bool hamlib);

}  // namespace korvo::cli
