// Doppler correction of a radio through Hamlib, without a window: every few
// seconds (one by default) the moon's range rates of the home and DX stations
// for the present instant, and for the middle of the coming transmit period,
// become an order for the rig link (hamlibriglink.h), which sets the receive and
// transmit frequencies. The Doppler panel of the main window and
// `korvo-cli doppler` both run it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/appsettings.h"
#include "core/stationstatus.h"
#include "tracking/hamlibriglink.h"

namespace korvo {

// The one message of a released radio.
inline constexpr const char* RigReleasedText = "The radio stopped answering: Doppler correction is off";

class RigDoppler {
public:
    // `steadyMs` paces the orders; the instant of the figures is the core's clock.
    explicit RigDoppler(std::function<uint64_t()> steadyMs = {});

    // Starts the correction with RigDopplerSettings; the reason in words when
    // they cannot correct (no dial in a band, "dx" without a DX station).
    std::string SwitchOn();
    // Stops it; the radio keeps the frequencies last set. The dial the knob
    // moved is kept in the settings.
    void SwitchOff();
    bool On() const { return on_; }
    // The operator gave a new dial (RigDopplerSettings.DialHz): it replaces
    // the one the knob moved.
    void DialChanged() { ++dialSerial_; }

    // Run often: posts an order when one is due and follows the link. A
    // released radio switches the correction off with RigReleasedText
    // (through the message service); true on that tick.
    bool Tick();
    TRigDopplerStatus Status() const;
    const RigConfig& Config() const { return config_; }
    RigReading Reading() const { return rig_.Reading(); }

private:
    void PostOrder();

    std::function<uint64_t()> steadyMs_;
    HamlibRigLink rig_;
    RigConfig config_;
    bool on_ = false;
    bool posted_ = false;
    uint64_t lastPostMs_ = 0;
    uint64_t dialSerial_ = 1;
    ext dopplerHz_ = 0;
    std::string note_;  // the controller's own reason for not posting
};

// The correction as the remote station's status shows it.
TDopplerPart DopplerPartOf(const RigDoppler& doppler);
// A remote command to the correction: switched on or off, another mode,
// another dial (each checked as the panel and the settings file check it).
// Empty when done, else why nothing was changed.
std::string ChangeDoppler(RigDoppler& doppler, std::optional<bool> on, const std::optional<std::string>& mode,
                          std::optional<ext> dialHz);

}  // namespace korvo
