// What a Hamlib rotator says is untrusted like every byte from a box: its
// range and its positions are checked here before anything uses them, and its
// failures are told in plain words that name the rotator.
#pragma once

#include <cstdint>
#include <string>

namespace korvo {

// One axis' range as the rotator gives it: usable only when both ends are
// finite numbers, the low end below the high one, and the whole inside what
// an operator may set as end stops.
bool PlausibleAzimuthRange(double lo, double hi);
bool PlausibleElevationRange(double lo, double hi);

// A reading slightly past the rotator's own end is still a reading (a
// rotator that stops a little beyond where it was told): this much.
inline constexpr double kReadingSlackDeg = 1.0;

struct RotatorRange {
    bool AzKnown = false, ElKnown = false;
    double MinAz = 0, MaxAz = 0, MinEl = 0, MaxEl = 0;
};

// A position that can be true: finite, inside the rotator's range (where it
// is known, with the slack above) and inside the range an operator may set.
bool PlausiblePosition(double az, double el, const RotatorRange& range);
// A target that may be sent: finite and inside the rotator's range and the
// range an operator may set (no slack).
bool SendablePosition(double az, double el, const RotatorRange& range);

// "the Hamlib rotator at 127.0.0.1:4533 (model 2)", "... on /dev/ttyUSB0
// (model 603)", "Hamlib's dummy rotator (model 1)".
std::string DescribeRotator(int32_t model, const std::string& device);

// A Hamlib result code in plain words, without Hamlib's debug trail; for a
// failed open the system's own reason (errno) where there is one.
std::string PlainHamlibError(int code, int systemError = 0);

// "azimuth nan, elevation 12.30"
std::string PositionText(double az, double el);

}  // namespace korvo
