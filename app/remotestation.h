// The remote station in the program: the status page and API served while
// "Remote" is on in the home station set-up (KORVOSettings.ini), with the
// program's own windows behind the commands, so that a remote command takes
// the path a click takes (the auto-track screen's Stop Motors, Park and Auto
// Track, the Doppler panel's settings).
#pragma once

#include <memory>
#include <string>

#include "core/stationstatus.h"
#include "remote/stationcontrol.h"

namespace korvo {

struct AppWindows;
class StationServer;

class RemoteStation : public IStationControl {
public:
    explicit RemoteStation(AppWindows& windows);
    ~RemoteStation() override;

    // Follows RemoteSettings: starts or ends the server. False, with the
    // operator told why, when it was to run and cannot listen.
    bool Apply();
    bool Running() const { return server_ != nullptr; }
    // Where it serves, for the set-up window's button.
    std::string Address() const;

    TStationInputs Inputs() override;
    bool FiguresFree() override;
    TCommandResult Stop(const std::string& why) override;
    TCommandResult Park(const std::string& why) override;
    TCommandResult Track(std::optional<bool> on, std::optional<int32_t> object) override;
    TCommandResult Doppler(std::optional<bool> on, const std::optional<std::string>& mode,
                           std::optional<ext> dialHz) override;

private:
    void End();
    // The auto-track screen becomes the active screen (timers, one cycle), as
    // its menu entry makes it, when it is not yet.
    void ShowAutoTrack();

    AppWindows& windows_;
    std::unique_ptr<StationServer> server_;
    std::unique_ptr<MessageTap> tap_;
    IMessageService* tapped_ = nullptr;
    std::string running_;  // the listen address in use
    struct Reason;
    std::unique_ptr<Reason> reason_;
};

}  // namespace korvo
