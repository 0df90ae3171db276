/*
 * Checks a Hamlib rotator's reported axis ranges and positions against both its own limits and the
 * operator's end-stop ranges, and words its identity, result codes and positions for the operator.
 * Readings and targets share one check that differs only in slack: a reading may pass the
 * rotator's end by kReadingSlackDeg, a target may not.
 */
#include "tracking/hamlibvalues.h"

#include <hamlib/rig.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/trackerranges.h"

namespace korvo {

namespace {

bool Finite(double v) { return std::isfinite(v); }

// Both ends must lie inside the accepted stop range; a range of zero width such as 0 to 0 is
// refused like a reversed one.
bool PlausibleRange(double lo, double hi, const TRange& accepted) {
    return Finite(lo) && Finite(hi) && lo < hi && accepted.Holds(lo) && accepted.Holds(hi);
}

bool Within(double v, double lo, double hi, double slack) { return v >= lo - slack && v <= hi + slack; }

// The operator's stop ranges always apply, the rotator's own only for an axis it reported; with
// MaxAz 360 and a slack of 1, 360.8 passes and 361.5 fails.
bool InRanges(double az, double el, const RotatorRange& r, double slack) {
    if (!Finite(az) || !Finite(el)) return false;
    if (!AzimuthStopRange.Holds(az) || !ElevationStopRange.Holds(el)) return false;
    if (r.AzKnown && !Within(az, r.MinAz, r.MaxAz, slack)) return false;
    if (r.ElKnown && !Within(el, r.MinEl, r.MaxEl, slack)) return false;
    return true;
}

// Non-finite values are named before formatting; a finite one gets two decimals, so 12.3 gives
// "12.30".
std::string Number(double v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

}  // namespace

bool PlausibleAzimuthRange(double lo, double hi) { return PlausibleRange(lo, hi, AzimuthStopRange); }
bool PlausibleElevationRange(double lo, double hi) { return PlausibleRange(lo, hi, ElevationStopRange); }

bool PlausiblePosition(double az, double el, const RotatorRange& range) {
    return InRanges(az, el, range, kReadingSlackDeg);
}

bool SendablePosition(double az, double el, const RotatorRange& range) { return InRanges(az, el, range, 0); }

std::string DescribeRotator(int32_t model, const std::string& device) {
    const std::string number = "(model " + std::to_string(model) + ")";
    if (device.empty()) return model == 1 ? "Hamlib's dummy rotator " + number : "the Hamlib rotator " + number;
    // A colon with no slash is taken as a network address, so a device path that holds a slash
    // reads "on" even if it also has a colon.
    const bool network = device.find('/') == std::string::npos && device.find(':') != std::string::npos;
    return "the Hamlib rotator " + std::string(network ? "at " : "on ") + device + " " + number;
}

std::string PlainHamlibError(int code, int systemError) {
    // Either sign of a code gives the same words, while the default text shows the code as it was
    // passed.
    switch (code < 0 ? -code : code) {
        case RIG_OK: return "no error";
        case RIG_EINVAL: return "a value it does not accept";
        case RIG_ECONF: return "the device name or its settings are not usable";
        case RIG_ENOMEM: return "out of memory";
        case RIG_ENIMPL:
        case RIG_ENAVAIL: return "this model cannot do that";
        case RIG_ETIMEOUT: return "no answer in time";
        case RIG_EIO:
            if (systemError != 0) {
                std::string text = std::strerror(systemError);
                // Only the first letter is lowered, so the system's reason reads like the other
                // lower-case phrases.
                if (!text.empty()) text[0] = char(std::tolower(static_cast<unsigned char>(text[0])));
                return text;
            }
            return "an input/output error";
        case RIG_EPROTO: return "an answer that could not be understood";
        case RIG_ERJCTED: return "the command was rejected";
        case RIG_ETRUNC: return "a value it had to cut short";
        case RIG_EDOM: return "a value outside its range";
        default: return "Hamlib error " + std::to_string(code);
    }
}

std::string PositionText(double az, double el) { return "azimuth " + Number(az) + ", elevation " + Number(el); }

}  // namespace korvo
