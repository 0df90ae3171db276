// The station at a glance, for an operator in another room: one record of
// what matters while the station runs (the time, the followed object and
// where it stands for home and DX, the antenna and its motors, auto tracking
// and why it last stopped, the radio's Doppler correction, Dgrd, MNR, the sky
// behind the moon, the transmit/receive periods, the next mutual window and
// the last message), taken once a second and written as JSON for the remote
// station's API and page. The figures are computed here for the present
// instant, whichever window has the live clock; what lives outside the core
// (the rotator, the radio) comes in through TStationInputs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/services.h"
#include "core/state.h"

namespace korvo {

// The antenna as its interface last reported it.
struct TAntennaPart {
    bool Known = false;  // a position has been read (or is kept by the host: Demo, Pulse)
    ext Az = 0, El = 0;  // degrees, indicator offsets applied
    int AzMotor = 0;     // +1 clockwise, -1 counter-clockwise, 0 stopped
    int ElMotor = 0;     // +1 up, -1 down, 0 stopped
};

struct TTrackingPart {
    bool On = false;
    bool Parking = false;  // a park or terrestrial move runs
    bool Remote = false;   // switched on over the remote link
    std::string Reason;    // why tracking last stopped (or will not start); empty: nothing to say
};

// The radio's Doppler correction. Without a radio link every figure is absent.
struct TDopplerPart {
    std::string Mode;  // "off", "dx", "echo", "cfom"; empty: no radio link
    bool On = false;   // the correction runs
    std::string Link;  // the link's state in words
    std::optional<ext> DialHz, RxHz, TxHz;  // the receive and transmit frequencies as the radio reported them
};

struct TStationInputs {
    TAntennaPart Antenna;
    TTrackingPart Tracking;
    TDopplerPart Doppler;
    bool SkyTableRead = false;  // the sky figures need the sky temperature table
    std::string LastMessage;    // the last message the operator was given, one line
    int64_t LastMessageMs = 0;  // its UTC instant, ms since 1970
};

// A mutual moon window with the DX station, UTC ms since 1970.
struct TMutualWindow {
    int64_t StartMs = 0, EndMs = 0;
};

struct TStationStatus {
    int64_t UtcMs = 0;
    int32_t ObjectCode = 0;
    std::string Object;
    ext HomeAz = 0, HomeEl = 0;            // degrees
    std::optional<ext> DxAz, DxEl;         // the moon with a DX station selected
    std::optional<ext> EchoDopplerHz;      // the moon
    std::optional<ext> DxDopplerHz;        // the moon with a DX station
    ext BandMHz = 0;
    std::optional<ext> SkyK;               // sky behind the moon at the band
    std::optional<ext> DgrdDb, MnrDb;
    // The transmit/receive period under way, when the home station keeps a sequence.
    bool PeriodKnown = false;
    bool Transmit = false;
    int64_t PeriodEndsMs = 0;
    std::optional<TMutualWindow> NextWindow;
    TStationInputs Inputs;
};

// Where the next mutual window is looked for, and how it is kept between
// seconds: the planner's own listing, recomputed when the stations, limits or
// ephemeris change, when the window found has passed, or every 15 minutes.
class TNextWindowCache {
public:
    std::optional<TMutualWindow> At(int64_t utcMs);

private:
    std::string key_;
    int64_t computedMs_ = 0;
    bool have_ = false;
    std::optional<TMutualWindow> window_;
};

// The next mutual window from `utcMs` on (one under way counts, with its
// true start), over the rest of the day and the two days after it, with the
// planner's limits and increment; none without a DX station.
std::optional<TMutualWindow> FindNextMutualWindow(int64_t utcMs);

// The status for the present instant of the home clock (UTC, read without
// the clock stage's side effects), the followed object and the stations of
// the shared records. Every shared record it works on is put back.
TStationStatus TakeStationStatus(const TStationInputs& in, TNextWindowCache& windows);
// The same for a given UTC instant (tests, korvo-cli --at).
TStationStatus TakeStationStatusAt(int64_t utcMs, const TStationInputs& in, TNextWindowCache& windows);

// Passes every message on to the service it stands before, and keeps the
// last one (as one line, with its UTC instant) for the status.
class MessageTap : public IMessageService {
public:
    explicit MessageTap(IMessageService& inner) : inner_(inner) {}
    bool Confirm(const std::string& text) override;
    void Warning(const std::string& text) override;
    void Information(const std::string& text) override;
    void Error(const std::string& text) override;
    const std::string& Last() const { return last_; }
    int64_t LastMs() const { return lastMs_; }

private:
    void Keep(const std::string& text);
    IMessageService& inner_;
    std::string last_;
    int64_t lastMs_ = 0;
};

// "2026-12-12T16:30:00Z".
std::string IsoUtc(int64_t utcMs);
// The JSON object of the API: `utc`, `object`, `home`, `dx`, `antenna`,
// `tracking`, `doppler`, `dgrd_db`, `mnr_db` and the rest (README "Remote
// station"). Absent figures are null.
std::string StationStatusJson(const TStationStatus& s);
// A JSON string literal of any text (quotes, backslashes, control
// characters and invalid UTF-8 escaped or replaced).
std::string JsonString(const std::string& text);

}  // namespace korvo
