/*
 * Keeps a rig's dial corrected for Doppler through rig_. SwitchOn checks the settings and starts
 * the link. Tick is called repeatedly: it takes back a dial moved at the rig, ends the link when
 * the rig reports it released, and posts a new order at most once per EverySeconds. PostOrder
 * computes moon range rates at now and at the transmit instant and turns them into dial ratios.
 * Status, DopplerPartOf and ChangeDoppler report the state and change it through
 * RigDopplerSettings.
 */
#include "tracking/hamlibdoppler.h"

#include "core/services.h"
#include "core/timebase.h"
#include "tracking/rotatordrive.h"

namespace korvo {

// An empty function falls back to SteadyTickMs, so callers can supply their own clock.
RigDoppler::RigDoppler(std::function<uint64_t()> steadyMs)
    : steadyMs_(steadyMs ? std::move(steadyMs) : std::function<uint64_t()>(SteadyTickMs)) {}

std::string RigDoppler::SwitchOn() {
    const TRigDoppler& s = RigDopplerSettings;
    if (const std::string e = CheckDialHz(s.DialHz); !e.empty()) return e;
    if (s.Mode == DopplerMode::Dx && !DxStation.DxSelected)
        return "Full Doppler to DX needs a DX station: select one first";
    config_ = RigConfig{};
    config_.Model = s.Model;
    config_.Device = s.Device;
    config_.Speed = s.Speed;
    rig_.Start(config_);
    on_ = true;
    posted_ = false;
    // Readings that carry an older serial stop overwriting DialHz in Tick, so a rig report taken
    // before this start cannot replace the dial.
    ++dialSerial_;
    // posted_ is false here, so this first Tick posts an order at once.
    Tick();
    return {};
}

void RigDoppler::SwitchOff() {
    if (!on_) return;
    on_ = false;
    rig_.Shutdown();
}

bool RigDoppler::Tick() {
    if (!on_) return false;
    const RigReading r = rig_.Reading();
    // The dial the knob moved, unless the operator has given a new one since.
    if (r.Passes > 0 && r.DialSerial == dialSerial_) RigDopplerSettings.DialHz = r.DialHz;
    if (r.Released) {
        on_ = false;
        rig_.Shutdown();
        Messages().Warning(std::string(RigReleasedText) + "\r" + RigName(config_) + ": " + r.LastError);
        // True only on this release, after the link is shut and the warning shown; every other
        // path returns false.
        return true;
    }
    const uint64_t now = steadyMs_();
    // Milliseconds are unsigned. With EverySeconds at 2, an order goes out once 2000 ms have
    // passed since the last one; with 0, every tick posts.
    if (!posted_ || now - lastPostMs_ >= uint64_t(RigDopplerSettings.EverySeconds * 1000)) {
        posted_ = true;
        lastPostMs_ = now;
        PostOrder();
    }
    return false;
}

void RigDoppler::PostOrder() {
    const TRigDoppler& s = RigDopplerSettings;
    note_.clear();
    // Tick has already stamped lastPostMs_, so this case is checked again only after the next
    // period.
    if (s.Mode == DopplerMode::Dx && !DxStation.DxSelected) {
        note_ = "no DX station selected: nothing set";
        return;
    }
    const int64_t now = InstantMs(ReadHomeClock().Utc);
    const TRangeRates rx = MoonRangeRatesAt(now);
    const int64_t txAt = TransmitInstantMs(now, HomeStation);
    // When the transmit instant is now, the receive rates serve for both.
    const TRangeRates tx = txAt == now ? rx : MoonRangeRatesAt(txAt);
    RigOrder order;
    order.DialSerial = dialSerial_;
    order.DialHz = s.DialHz;
    order.Ratios = DopplerRatios(s.Mode, rx, tx);
    order.Locked = s.Locked;
    order.TransmitPeriod = InTransmitPeriod(now, HomeStation);
    dopplerHz_ = ShownDopplerHz(s.Mode, rx, s.DialHz);
    rig_.Post(order);
}

TRigDopplerStatus RigDoppler::Status() const {
    TRigDopplerStatus st;
    st.On = on_;
    st.DialHz = RigDopplerSettings.DialHz;
    if (!on_) {
        st.LinkText = "Off";
        return st;
    }
    const RigReading r = rig_.Reading();
    st.Linked = r.Linked;
    const std::string name = RigName(config_);
    // Linked, still connecting with no error yet, or failed with the rig's last error.
    st.LinkText = r.Linked                ? "Linked to " + name
                  : r.LastError.empty() ? "Connecting to " + name
                                        : name + ": " + r.LastError;
    st.DopplerHz = dopplerHz_;
    st.RxKnown = r.Passes > 0 && r.RxHz != 0;
    st.TxKnown = r.Passes > 0 && r.TxHz != 0;
    st.RxHz = r.RxHz;
    st.TxHz = r.TxHz;
    // A note of this object's own takes precedence over the rig's note.
    st.Note = note_.empty() ? r.Note : note_;
    return st;
}

TDopplerPart DopplerPartOf(const RigDoppler& doppler) {
    const TRigDopplerStatus st = doppler.Status();
    TDopplerPart d;
    d.Mode = DopplerModeWord(RigDopplerSettings.Mode);
    d.On = st.On;
    d.Link = st.LinkText + (st.Note.empty() ? "" : " (" + st.Note + ")");
    d.DialHz = st.DialHz;
    if (st.RxKnown) d.RxHz = st.RxHz;
    if (st.TxKnown) d.TxHz = st.TxHz;
    return d;
}

std::string ChangeDoppler(RigDoppler& doppler, std::optional<bool> on, const std::optional<std::string>& mode,
                          std::optional<ext> dialHz) {
    // Every change is checked on a copy, so any error returns with RigDopplerSettings untouched.
    // The switch is applied only after the new settings. Off is handled before on, and asking for
    // on while already on does nothing.
    TRigDoppler next = RigDopplerSettings;
    if (mode) {
        const auto m = ParseDopplerMode(*mode);
        if (!m) return "unknown Doppler mode '" + *mode + "'";
        if (*m == DopplerMode::Dx && !DxStation.DxSelected)
            return "Full Doppler to DX needs a DX station: select one first";
        next.Mode = *m;
    }
    if (dialHz) {
        if (const std::string e = CheckDialHz(*dialHz); !e.empty()) return e;
        next.DialHz = *dialHz;
    }
    const bool dialMoved = next.DialHz != RigDopplerSettings.DialHz;
    RigDopplerSettings = next;
    if (dialMoved) doppler.DialChanged();
    if (on && !*on) doppler.SwitchOff();
    if (on && *on && !doppler.On()) return doppler.SwitchOn();
    return {};
}

}  // namespace korvo
