/*
 * Serves as the IStationControl behind the remote station server. Apply starts or ends the server
 * according to RemoteSettings and puts a MessageTap in front of the current message service, so
 * the latest message can be reported. Inputs gathers the status from the auto-track window, the
 * Doppler panel and the sky table file. Stop, Park, Track and Doppler call the same window methods
 * a click would, and reason_ records why tracking stopped. Builds without tracking answer those
 * commands with 409, except Stop, which always reports success.
 */
#include "app/remotestation.h"

#include "app/windows.h"

#include <filesystem>

#include "core/appsettings.h"
#include "core/remotesettings.h"
#include "core/skytable.h"
#include "core/sourcefigures.h"
#include "main/dopplerpanel.h"
#include "remote/remotetoken.h"
#include "remote/stationserver.h"
#include "tracking/hamlibdoppler.h"
#include "tracking/stationparts.h"
#include "widgets/screens.h"

namespace korvo {

// Each trip of a guard is noted only once, because Guard remembers the text already passed to
// Tracking.
struct RemoteStation::Reason {
    TrackingReason Tracking;
    std::string Guard;  // the tripped guard's text already noted
};

RemoteStation::RemoteStation(AppWindows& windows) : windows_(windows), reason_(std::make_unique<Reason>()) {}

RemoteStation::~RemoteStation() { End(); }

void RemoteStation::End() {
    server_.reset();
    // The message service goes back to the one the tap stood before.
    if (tap_ && &Messages() == tap_.get()) SetMessageService(tapped_);
    tap_.reset();
    // Clearing running_ makes Address() return "" and makes the next Apply start afresh.
    running_.clear();
}

std::string RemoteStation::Address() const { return running_; }

bool RemoteStation::Apply() {
    const TRemoteSettings& r = RemoteSettings;
    if (!r.Enabled) {
        End();
        return true;
    }
    // Only the listen address is compared, so changing the watchdog or action while the address
    // stays the same does not restart the server.
    if (server_ && running_ == r.Listen) return true;
    End();
    std::string error;
    const auto address = ParseListenAddress(r.Listen, error);
    // The token is loaded only after the address parses, so `error` holds the first failure's
    // text.
    const auto token = address ? LoadOrCreateRemoteToken(RemoteTokenFileName, error) : std::nullopt;
    TStationServerConfig config;
    if (address && token) {
        config.Listen = *address;
        config.Token = *token;
        config.WatchdogSeconds = r.WatchdogSeconds;
        config.Action = r.Action;
        server_ = std::make_unique<StationServer>(*this, config);
        if (!server_->Start(error)) server_.reset();
    }
    if (!server_) {
        Messages().Warning("The remote station cannot start: " + error);
        return false;
    }
    running_ = r.Listen;
    // The current service is saved before it is wrapped, so End can put it back.
    tapped_ = &Messages();
    tap_ = std::make_unique<MessageTap>(*tapped_);
    SetMessageService(tap_.get());
    return true;
}

bool RemoteStation::FiguresFree() { return StartupFlags.MainStarted && !windows_.Form12->Busy(); }

TStationInputs RemoteStation::Inputs() {
    TStationInputs in;
#if HAVE_KORVO_TRACKING
    TAutoTrack& at = *windows_.AutoTrack;
    const TRotatorState& s = at.Drive.State();
    const InterfaceKind k = at.Drive.Kind();
    // For the Demo and Pulse interfaces, the position counts as known once the first cycle has
    // run. Otherwise at least one reading is needed, and the Hamlib rotator's count is used when
    // Hamlib is chosen.
    const bool kept = (k == InterfaceKind::Demo || k == InterfaceKind::Pulse) && at.FirstCycleDone();
    const bool known = HamlibTrackLink::Chosen() ? at.Hamlib.Rotator().Reading().Readings > 0
                                                 : kept || at.Drive.Readings() > 0;
    // A guard that tripped (the window said why) is the reason tracking stopped.
    if (at.Loop.Tripped() && at.Loop.Tripped()->Text != reason_->Guard) {
        reason_->Guard = at.Loop.Tripped()->Text;
        reason_->Tracking.Note(reason_->Guard);
    }
    // Clearing the stored text lets a later trip with the same text be noted again.
    if (!at.Loop.Tripped()) reason_->Guard.clear();
    reason_->Tracking.Observe(s, at.Drive.Silent());
    in.Antenna = AntennaPartOf(s, known);
    in.Tracking.On = s.AutoTrackOn;
    in.Tracking.Parking = s.ParkMoveActive;
    in.Tracking.Reason = reason_->Tracking.Text(s);
    if (windows_.Doppler) in.Doppler = DopplerPartOf(*windows_.Doppler);
#endif
    // The main window reads the table at start; a file of the whole size is a table.
    std::error_code ec;
    // On error, file_size returns the all-ones value, so !ec is checked as well; only a file of
    // exactly SkyFileBytes counts as the table.
    in.SkyTableRead = std::filesystem::file_size(SkyDataFileName, ec) == SkyFileBytes && !ec;
    if (tap_) {
        in.LastMessage = tap_->Last();
        in.LastMessageMs = tap_->LastMs();
    }
    return in;
}

void RemoteStation::ShowAutoTrack() {
#if HAVE_KORVO_TRACKING
    if (!AutoTrackScreenActive) windows_.AutoTrack->Activate();
#endif
}

// Returns 200 in every build, even one without a rotator.
TCommandResult RemoteStation::Stop(const std::string& why) {
#if HAVE_KORVO_TRACKING
    reason_->Tracking.Note(why);
    windows_.AutoTrack->StopMotorsClick();
    reason_->Tracking.Observe(windows_.AutoTrack->Drive.State(), windows_.AutoTrack->Drive.Silent());
#endif
    return {200, "both motors were stopped"};
}

TCommandResult RemoteStation::Park(const std::string& why) {
#if HAVE_KORVO_TRACKING
    TAutoTrack& at = *windows_.AutoTrack;
    if (at.Drive.Silent()) return {409, kStillSilentText};
    ShowAutoTrack();
    // A Park while a park move is already running returns 200 without noting the reason again.
    if (!at.Drive.State().ParkMoveActive) {
        reason_->Tracking.Note(why);
        at.ParkingClick();
    }
    // If the move still has not started, the last message the tap saw is sent as the reason.
    if (!at.Drive.State().ParkMoveActive) return {409, tap_ ? tap_->Last() : std::string("the park move did not start")};
    return {200, "parking"};
#else
    (void)why;
    return {409, "this build drives no rotator"};
#endif
}

TCommandResult RemoteStation::Track(std::optional<bool> on, std::optional<int32_t> object) {
#if HAVE_KORVO_TRACKING
    TAutoTrack& at = *windows_.AutoTrack;
    TRotatorState& s = at.Drive.State();
    if (object && *object != SourceIndex) {
        // A planet is followed through the Sources window's own cycle.
        if (*object >= 100) return {409, "choose a planet in the Sources window"};
        SourceIndex = *object;
        SourceName = TrackableName(*object);
#if HAVE_KORVO_SKY
        windows_.Form9->FollowChosenObject();
#endif
    }
    const std::string name = TrackableName(SourceIndex);
    // Off is answered with 200 even when tracking was already off.
    if (on && !*on) {
        if (s.AutoTrackOn) {
            reason_->Tracking.Note("Switched off over the remote link");
            at.AutoClick();
        }
        return {200, "auto tracking is off"};
    }
    // With `on` absent, only the object may change, and the answer names what is followed.
    if (on && !s.AutoTrackOn) {
        ShowAutoTrack();
        at.TrackingStart();  // the source's position for the present instant
        // TrackingStart must run first: it sets SourceEl, and an elevation of 0 or below refuses
        // the start.
        if (s.SourceEl <= 0) return {409, name + " is below the horizon: auto tracking stays off"};
        if (at.Drive.Silent()) return {409, kStillSilentText};
        at.AutoClick();
        if (!s.AutoTrackOn) return {409, "auto tracking did not start"};
    }
    return {200, "following " + name + (s.AutoTrackOn ? ", auto tracking on" : "")};
#else
    (void)on;
    (void)object;
    return {409, "this build drives no rotator"};
#endif
}

TCommandResult RemoteStation::Doppler(std::optional<bool> on, const std::optional<std::string>& mode,
                                      std::optional<ext> dialHz) {
#if HAVE_KORVO_TRACKING
    if (!windows_.Doppler) return {409, "no radio link"};
    // ChangeDoppler returns "" on success; settings are saved and the panel refreshed only then.
    if (const std::string e = ChangeDoppler(*windows_.Doppler, on, mode, dialHz); !e.empty()) return {409, e};
    SaveAppSettings();
    windows_.General->Doppler->Refresh();
    return {200, windows_.Doppler->On() ? "Doppler correction " + std::string(DopplerModeWord(RigDopplerSettings.Mode))
                                        : std::string("Doppler correction is off")};
#else
    (void)on;
    (void)mode;
    (void)dialHz;
    return {409, "no radio link"};
#endif
}

}  // namespace korvo
