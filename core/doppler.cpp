/*
 * Turns the moon's range rates into the frequencies the rig link sets. MoonRangeRatesAt gets the
 * rates through the shared clock and path computation. DopplerRatios folds them into per-hertz
 * corrections for a mode, and PlanRigTargets applies those to the dial and keeps the results
 * inside the dial's band. TDialFollower tracks the operator retuning between passes, and the
 * sequence helpers choose the instant for the transmit correction.
 */
#include "core/doppler.h"

#include <cmath>
#include <iterator>

#include "core/ephemeris.h"
#include "core/timebase.h"
#include "core/updatenow.h"
#include "core/worksave.h"

namespace korvo {

namespace {

constexpr ext ExactSpeedOfLight = 299792458.0L;
constexpr ext ClassicSpeedOfLight = 300000000.0L;

struct ModeNames {
    DopplerMode Mode;
    const char* Word;
    const char* Caption;
};
constexpr ModeNames kModes[] = {
    {DopplerMode::Off, "off", "Off"},
    {DopplerMode::Dx, "dx", "Full Doppler to DX"},
    {DopplerMode::Echo, "echo", "Own echo"},
    {DopplerMode::Cfom, "cfom", "Constant frequency on the moon"},
};

const ModeNames& NamesOf(DopplerMode mode) {
    for (const ModeNames& m : kModes)
        if (m.Mode == mode) return m;
    return kModes[0];
}

// Widest allocations of any IARU region, MHz.
constexpr ext MHz = 1e6L;
const TAmateurBand kBands[] = {
    {28.0L * MHz, 29.7L * MHz},       {50 * MHz, 54 * MHz},         {69.9L * MHz, 70.5L * MHz},
    {144 * MHz, 148 * MHz},           {219 * MHz, 225 * MHz},       {420 * MHz, 450 * MHz},
    {902 * MHz, 928 * MHz},           {1240 * MHz, 1300 * MHz},     {2300 * MHz, 2450 * MHz},
    {3300 * MHz, 3500 * MHz},         {5650 * MHz, 5925 * MHz},     {10000 * MHz, 10500 * MHz},
    {24000 * MHz, 24250 * MHz},       {47000 * MHz, 47200 * MHz},   {76000 * MHz, 81000 * MHz},
    {122250 * MHz, 123000 * MHz},     {134000 * MHz, 141000 * MHz}, {241000 * MHz, 250000 * MHz},
};

ext WholeHz(ext hz) { return std::round(hz); }

}  // namespace

ext SpeedOfLight() { return Ephemeris == EphemerisMode::Precise ? ExactSpeedOfLight : ClassicSpeedOfLight; }

// Example: a rate sum of 100 m/s at 144,000,000 Hz with the classic value gives -100 · 144e6 / 3e8
// = -48 Hz.
ext DopplerShiftHz(ext rangeRateSum, ext frequencyHz) { return -rangeRateSum * frequencyHz / SpeedOfLight(); }

const char* DopplerModeWord(DopplerMode mode) { return NamesOf(mode).Word; }
const char* DopplerModeCaption(DopplerMode mode) { return NamesOf(mode).Caption; }

std::optional<DopplerMode> ParseDopplerMode(const std::string& word) {
    for (const ModeNames& m : kModes)
        if (word == m.Word) return m.Mode;
    return std::nullopt;
}

TRangeRates MoonRangeRatesAt(int64_t utcMs) {
    // Declared first, so it is destroyed only after PathFigures has been copied into the return
    // value.
    const TFiguresWorkGuard keep;
    const ClockReading r = ReadingAtMs(utcMs);
    ClockState.Year = r.Year;
    ClockState.Month = r.Month;
    ClockState.Day = r.Day;
    ClockState.Hour = r.Hour;
    ClockState.Minute = r.Minute;
    ClockState.Second = r.Second;
    ClockState.Millisecond = r.Millisecond;
    // Must follow the field writes, since it derives the day number and sidereal time from them
    // for ComputeSourceAndPath.
    ComputeClockFields();
    SourceIndex = 1;
    ComputeSourceAndPath();
    return {PathFigures.HomeRangeRate, PathFigures.DxRangeRate};
}

TDopplerRatios DopplerRatios(DopplerMode mode, const TRangeRates& rx, const TRangeRates& tx) {
    // Each ratio is the shift of one hertz over the mode's path.
    auto shift = [](ext rateSum) { return DopplerShiftHz(rateSum, 1); };
    // Example in Echo mode with a home rate of 100 m/s at the classic speed: Rx = -200 / 3e8 ≈
    // -6.67e-7, so a 144 MHz dial receives about 96 Hz low while Tx stays 0. Transmit ratios are
    // negated.
    switch (mode) {
        case DopplerMode::Dx: return {shift(rx.Home + rx.Dx), -shift(tx.Home + tx.Dx)};
        case DopplerMode::Echo: return {shift(2 * rx.Home), 0};
        case DopplerMode::Cfom: return {shift(rx.Home), -shift(tx.Home)};
        case DopplerMode::Off: break;
    }
    return {0, 0};
}

ext ShownDopplerHz(DopplerMode mode, const TRangeRates& rates, ext dialHz) {
    // Every mode except Dx shows the own echo shift, Off included.
    return DopplerShiftHz(mode == DopplerMode::Dx ? rates.Home + rates.Dx : 2 * rates.Home, dialHz);
}

const TAmateurBand* BandOf(ext hz) {
    // Bounds are inclusive. The bands do not overlap, so the first match is the only one.
    for (const TAmateurBand& b : kBands)
        if (b.Holds(hz)) return &b;
    return nullptr;
}

namespace {
// Length of one period in ms, 0 without a sequence.
int64_t PeriodMs(const THomeStation& home) {
    if (home.SequenceShown != "Y") return 0;
    // Example: a 120 s cycle gives periods of 60,000 ms.
    return TxCycleSeconds(home.TxPeriod) * 1000 / 2;
}
// Floor division. For ms = -1, truncation gives 0 and the negative remainder lowers it to -1.
int64_t HalfIndex(int64_t ms, int64_t period) { return ms / period - (ms % period < 0); }
}  // namespace

bool InTransmitPeriod(int64_t nowMs, const THomeStation& home) {
    const int64_t period = PeriodMs(home);
    return period > 0 && TxPhaseOfHalf(HalfIndex(nowMs, period), home.TxSequence) == 1;
}

int64_t TransmitInstantMs(int64_t nowMs, const THomeStation& home) {
    const int64_t period = PeriodMs(home);
    if (period == 0) return nowMs;
    int64_t half = HalfIndex(nowMs, period);
    // Example with 60,000 ms periods at now = 150,000: the half is 2. If that half does not
    // transmit, half 3 is used and its middle, 210,000, is returned.
    if (TxPhaseOfHalf(half, home.TxSequence) != 1) ++half;
    return half * period + period / 2;
}

void TDialFollower::Start(ext dialHz) {
    dial_ = dialHz;
    settled_ = false;
    lastRead_ = lastCorrection_ = 0;
}

bool TDialFollower::Observe(ext readRxHz, bool locked) {
    // Nothing moves the dial until Settled has given a reference. The negated comparison also
    // rejects a NaN reading.
    if (!settled_ || locked || !(std::fabs(readRxHz - lastRead_) >= 1)) return false;
    // Example: dial 144,000,000 with correction -96 sets receive to 143,999,904. If the rig then
    // reads 144,000,404, the dial becomes 144,000,500.
    dial_ = readRxHz - lastCorrection_;
    return true;
}

void TDialFollower::Settled(ext readRxHz) {
    settled_ = true;
    lastRead_ = readRxHz;
    // The correction is measured from the rig's report, so Observe subtracts what the rig really
    // applied.
    lastCorrection_ = readRxHz - dial_;
}

TRigTargets PlanRigTargets(ext dialHz, const TDopplerRatios& ratios) {
    TRigTargets t;
    // Both targets are checked against the dial's own band, so a correction that would cross a
    // band edge is left unset.
    const TAmateurBand* band = BandOf(dialHz);
    if (!band) {
        t.Note = "the dial is outside the amateur bands: nothing set";
        return t;
    }
    // Rounded before the band check, so the check sees the value the rig would receive.
    t.RxHz = WholeHz(dialHz * (1 + ratios.Rx));
    t.TxHz = WholeHz(dialHz * (1 + ratios.Tx));
    t.SetRx = band->Holds(t.RxHz);
    t.SetTx = band->Holds(t.TxHz);
    if (!t.SetRx && !t.SetTx) t.Note = "receive and transmit frequencies outside the band: not set";
    else if (!t.SetRx) t.Note = "receive frequency outside the band: not set";
    else if (!t.SetTx) t.Note = "transmit frequency outside the band: not set";
    return t;
}

std::string CheckDopplerEvery(ext seconds) {
    // A NaN fails both comparisons and gets the message.
    if (seconds >= MinDopplerEverySeconds && seconds <= MaxDopplerEverySeconds) return {};
    return "The Doppler correction interval must be 0.5 to 60 seconds";
}

std::string CheckDialHz(ext hz) {
    if (std::isfinite(hz) && BandOf(hz)) return {};
    return "The dial frequency must lie in an amateur band (28 MHz to 250 GHz)";
}

}  // namespace korvo
