// What the commands that drive a rotator (track, station) share.
#pragma once

namespace korvo::cli {

// A home record that cannot track is refused (UsageError) before any motor turns.
void CheckTrackerSettings(bool hamlib);
// The followed source for the present instant, into the shared figures.
void ComputeSource();

}  // namespace korvo::cli
