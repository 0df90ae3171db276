// Doppler for the radio: the shift of an EME signal at a frequency, the
// receive and transmit frequencies of each correction mode, the amateur bands
// nothing may be set outside of, and the dial the operator keeps while the
// program retunes the rig. No rig is talked to here: the rig link (beside the
// rotator link) calls these, so that every figure it sets comes from one place
// and can be tested without a radio.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/state.h"

namespace korvo {

// The speed of light the Doppler figures use: the exact value with the
// precise ephemeris, the classic round 300,000 km/s with the standard theory.
ext SpeedOfLight();
// The shift in hertz of a signal at `frequencyHz` (positive) on a path whose
// station-moon distances grow at `rangeRateSum` m/s in all: a receding moon
// (positive rate) gives a negative shift.
ext DopplerShiftHz(ext rangeRateSum, ext frequencyHz);

// The correction modes, as operators know them.
enum class DopplerMode {
    Off,   // receive and transmit on the dial
    Dx,    // receive at dial + DX path Doppler, transmit at dial - it: the DX hears the dial
    Echo,  // receive at dial + own echo Doppler, transmit on the dial
    Cfom,  // constant frequency on the moon: receive at dial + half the echo Doppler, transmit at dial - half
};
// "off", "dx", "echo", "cfom": the command line's and the settings file's words.
const char* DopplerModeWord(DopplerMode mode);
std::optional<DopplerMode> ParseDopplerMode(const std::string& word);
// The window's names: "Off", "Full Doppler to DX", "Own echo", "Constant frequency on the moon".
const char* DopplerModeCaption(DopplerMode mode);

// The moon's range rates (m/s) of the home and DX stations.
struct TRangeRates {
    ext Home = 0, Dx = 0;
};
// For a UTC instant in milliseconds since 1970-01-01, the home and DX stations
// of the shared records and the chosen ephemeris, through the one moon path
// of UpdateNow. Every shared record it works on is put back before it returns.
TRangeRates MoonRangeRatesAt(int64_t utcMs);

// Corrections in hertz per hertz of dial: receive = dial · (1 + Rx),
// transmit = dial · (1 + Tx). The transmit correction may be for another
// instant than the receive one (the middle of the coming transmit period).
struct TDopplerRatios {
    ext Rx = 0, Tx = 0;
};
TDopplerRatios DopplerRatios(DopplerMode mode, const TRangeRates& receiveRates, const TRangeRates& transmitRates);
// The Doppler shown with a mode, at the dial: the shift of the signal the
// operator listens to (DX path with "dx", own echo otherwise).
ext ShownDopplerHz(DopplerMode mode, const TRangeRates& rates, ext dialHz);

// The amateur bands (the widest allocation any region has), in hertz.
struct TAmateurBand {
    ext LoHz, HiHz;
    bool Holds(ext hz) const { return hz >= LoHz && hz <= HiHz; }
};
// The band that holds the frequency, or nullptr.
const TAmateurBand* BandOf(ext hz);

// The instant, ms since 1970, for which the transmit correction is computed:
// with the home station keeping a transmit sequence, the middle of the
// transmit period under way or, in a receive period, of the next one; else
// the instant itself.
int64_t TransmitInstantMs(int64_t nowMs, const THomeStation& home);
// Whether the instant lies in a home transmit period (false without a sequence).
bool InTransmitPeriod(int64_t nowMs, const THomeStation& home);

// The dial the operator keeps. The program sets the receive frequency to the
// dial plus the correction; a receive frequency read from the rig 1 Hz or
// more away from the one it reported after the last setting is the operator
// tuning, and the dial moves with it (dial = read − correction) unless locked.
class TDialFollower {
public:
    void Start(ext dialHz);
    ext Dial() const { return dial_; }
    // The receive frequency read before a new setting; true when it moved the dial.
    bool Observe(ext readRxHz, bool locked);
    // The receive frequency the rig reports after the program's setting (or
    // without one): the reference for the next Observe.
    void Settled(ext readRxHz);

private:
    ext dial_ = 0;
    bool settled_ = false;
    ext lastRead_ = 0, lastCorrection_ = 0;
};

// What one correction pass sets, from the dial and the ratios: whole hertz,
// and nothing outside the dial's band (or anything at all when the dial is in
// no band). Note says why something is not set.
struct TRigTargets {
    bool SetRx = false, SetTx = false;
    ext RxHz = 0, TxHz = 0;
    std::string Note;
};
TRigTargets PlanRigTargets(ext dialHz, const TDopplerRatios& ratios);

// What the Doppler panel and the command line show of a running correction.
struct TRigDopplerStatus {
    bool On = false;
    bool Linked = false;
    std::string LinkText;  // "Off", "Connecting to model 2 at ...", "Linked to ...", the last error
    ext DopplerHz = 0;     // the shift of the signal listened to, at the dial
    ext DialHz = 0;
    bool RxKnown = false, TxKnown = false;  // set since the correction was switched on
    ext RxHz = 0, TxHz = 0;                 // as the radio reported them
    std::string Note;                       // why something was left as it was
};

// Ranges of the rig settings, shared by the settings file, the window and the
// command line: an empty text when the value is usable.
inline constexpr ext MinDopplerEverySeconds = 0.5L, MaxDopplerEverySeconds = 60;
std::string CheckDopplerEvery(ext seconds);
std::string CheckDialHz(ext hz);

}  // namespace korvo
