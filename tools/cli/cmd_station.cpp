// korvo-cli station: the station from another room, without a desktop. It
// drives the rotator as `track` does (the rotator core's decisions, reply
// watchdog, end stops and stops on every way out) but starts nothing by
// itself: it serves the status page and the HTTP API (remote/stationserver.h)
// and carries out the commands that come with the token.
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <filesystem>

#include "core/homedata.h"
#include "core/remotesettings.h"
#include "core/services.h"
#include "core/skytable.h"
#include "core/sourcefigures.h"
#include "core/stationstatus.h"
#include "remote/remotetoken.h"
#include "remote/stationserver.h"
#include "tools/cli/cli.h"
#include "tools/cli/climessages.h"
#include "tools/cli/hamlibopts.h"
#include "tools/cli/trackcommon.h"
#include "tracking/autotracker.h"
#include "tracking/hamlibtracklink.h"
#include "tracking/rotatordrive.h"
#include "tracking/serialport.h"
#include "tracking/stationparts.h"
#include "tracking/stopsignals.h"

namespace korvo::cli {
namespace {

// The headless station: the rotator core behind the API's commands.
class HeadlessStation : public IStationControl {
public:
    HeadlessStation(RotatorDrive& drive, AutoTracker& tracker, HamlibTrackLink& link, bool hamlib,
                    const MessageTap& messages, bool skyRead)
        : drive_(drive), tracker_(tracker), link_(link), hamlib_(hamlib), messages_(messages), skyRead_(skyRead) {}

    bool Demo() const { return !hamlib_ && drive_.Kind() == InterfaceKind::Demo; }
    // A position has been read (Demo and Pulse keep their own).
    bool PositionKnown() const {
        if (hamlib_) return link_.Rotator().Reading().Readings > 0;
        const InterfaceKind k = drive_.Kind();
        return k == InterfaceKind::Demo || k == InterfaceKind::Pulse || drive_.Readings() > 0;
    }
    void Look() { reason_.Observe(drive_.State(), drive_.Silent()); }

    TStationInputs Inputs() override {
        const TRotatorState& s = drive_.State();
        TStationInputs in;
        in.Antenna = AntennaPartOf(s, PositionKnown());
        in.Tracking.On = s.AutoTrackOn;
        in.Tracking.Parking = s.ParkMoveActive;
        in.Tracking.Reason = reason_.Text(s);
        in.SkyTableRead = skyRead_;
        in.LastMessage = messages_.Last();
        in.LastMessageMs = messages_.LastMs();
        return in;
    }

    TCommandResult Stop(const std::string& why) override {
        reason_.Note(why);
        tracker_.StopMotorsClick();
        Look();
        return {200, "both motors were stopped"};
    }

    TCommandResult Park(const std::string& why) override {
        if (drive_.Silent()) return {409, kStillSilentText};
        TRotatorState& s = drive_.State();
        if (!s.ParkMoveActive) {
            reason_.Note(why);
            s.SavedParkAz = Tracker.ParkAz;
            s.SavedParkEl = Tracker.ParkEl;
            tracker_.ParkingClick();  // refuses a park position out of range, with a message
            Look();
        }
        if (!s.ParkMoveActive) return {409, messages_.Last()};
        return {200, "parking at az " + FormatDegrees(Tracker.ParkAz) + " el " + FormatDegrees(Tracker.ParkEl)};
    }

    TCommandResult Track(std::optional<bool> on, std::optional<int32_t> object) override {
        TRotatorState& s = drive_.State();
        if (object && *object != SourceIndex) {
            SourceIndex = *object;
            ComputeSource();
            tracker_.AimAtFollowedSource();
            tracker_.UpdateAutoPanel();
        }
        const std::string name = TrackableName(SourceIndex);
        if (on && !*on) {
            if (s.AutoTrackOn) {
                reason_.Note("Switched off over the remote link");
                tracker_.AutoClick();
                Look();
            }
            return {200, "auto tracking is off"};
        }
        if (on && !s.AutoTrackOn) {
            if (s.SourceEl <= 0) return {409, name + " is below the horizon: auto tracking stays off"};
            if (drive_.Silent()) return {409, kStillSilentText};
            if (!PositionKnown()) return {409, "the rotator has not reported a position yet: auto tracking stays off"};
            tracker_.AutoClick();
            Look();
            if (!s.AutoTrackOn) return {409, "auto tracking did not start: " + messages_.Last()};
        }
        return {200, std::string("following ") + name + (s.AutoTrackOn ? ", auto tracking on" : "")};
    }

    TCommandResult Doppler(const std::optional<std::string>&, std::optional<ext>) override {
        return {409, "no radio link: this station was started without a radio"};
    }

private:
    RotatorDrive& drive_;
    AutoTracker& tracker_;
    HamlibTrackLink& link_;
    bool hamlib_;
    const MessageTap& messages_;
    bool skyRead_;
    TrackingReason reason_;
};

int RunStation(Args& a) {
    StationOptions opts;
    RotatorOptions rot;
    std::optional<std::string> device, at, tokenFile;
    std::string listen = DefaultRemoteListen;
    long double forSeconds = 0;
    TStationServerConfig config;
    while (!a.Empty()) {
        if (rot.TakeOption(a)) continue;
        if (a.Take("--device")) device = a.Next("device");
        else if (a.Take("--listen")) listen = a.Next("HOST:PORT");
        else if (a.Take("--token-file")) tokenFile = a.Next("token file");
        else if (a.Take("--for")) forSeconds = a.NextNumber("seconds");
        else if (a.Take("--at")) at = a.Next("instant");
        else if (a.Take("--watchdog")) {
            const int32_t s = a.NextInt("seconds");
            if (const std::string e = CheckWatchdogSeconds(s); !e.empty()) throw UsageError(e);
            config.WatchdogSeconds = s;
        } else if (a.Take("--watchdog-action")) {
            const std::string w = a.Next("stop or park");
            if (w != "stop" && w != "park") throw UsageError("--watchdog-action must be stop or park");
            config.Action = w == "park" ? WatchdogAction::Park : WatchdogAction::Stop;
        } else if (!opts.TakeOption(a)) {
            throw UsageError("unknown option '" + a.Peek() + "'");
        }
    }
    rot.Check();
    std::string error;
    const auto address = ParseListenAddress(listen, error, true);
    if (!address) throw UsageError("--listen: " + error);
    config.Listen = *address;
    const bool hamlib = rot.Link.Hamlib;
    if (hamlib && device) throw UsageError("a Hamlib rotator's device is given with --rot-file, not --device");
    if (opts.HomeGiven) throw UsageError("station takes its station and tracker settings from --home-file");
    if (forSeconds < 0 || forSeconds > 1e7) throw UsageError("--for must be 0 (until stopped) or a number of seconds");
    opts.Apply();
    if (opts.Source && TrackableName(*opts.Source).empty()) throw UsageError("unknown source number");
    if (rot.Box) Tracker.InterfaceType = *rot.Box;
    if (hamlib) Tracker.InterfaceType = int32_t(InterfaceKind::Digital);
    if (device && Tracker.InterfaceType == int32_t(InterfaceKind::Demo))
        throw UsageError("--device needs a box: the interface is Demo (give --interface digital, pulse or analog)");
    CheckTrackerSettings(hamlib);
    // The token and the sky table live beside the home file, in its working folder.
    const std::filesystem::path home(opts.HomeFile ? *opts.HomeFile : std::string(HomeDataFileName));
    const std::filesystem::path folder = home.has_parent_path() ? home.parent_path() : ".";
    const std::string tokenPath = tokenFile ? *tokenFile : (folder / RemoteTokenFileName).string();
    const std::filesystem::path sky = folder / SkyDataFileName;
    const bool skyRead = std::filesystem::exists(sky) && ReadSkyOption(sky.string());
    const InstantClock clock(at);
    CommandMessages printed("station");
    MessageTap messages(printed);
    SetMessageService(&messages);
    struct Restore {
        ~Restore() { SetMessageService(nullptr); }
    } restore;
    const auto token = LoadOrCreateRemoteToken(tokenPath, error);
    if (!token) {
        printed.Print(error);
        return 1;
    }
    config.Token = *token;

    int argc = 1;
    char name[] = "korvo-cli";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    RotatorDrive drive;
    AutoTracker tracker(drive);
    TRotatorState& s = drive.State();
    SerialPort port;
    RotatorLink = rot.Link;
    HamlibTrackLink link(drive, tracker);
    HeadlessStation station(drive, tracker, link, hamlib, messages, skyRead);
    const bool demo = station.Demo();
    if (hamlib) {
        link.Apply();  // the rotator's first word from the link is a stop
    } else if (!demo) {
        port.SetDeviceName(device ? *device : SerialSettings.PortName);
        port.ApplySettings(SerialSettings, true);
        try {
            port.Open();
        } catch (const SerialError& e) {
            printed.Print(e.what());
            return 1;
        }
        drive.AttachPort(&port);
        drive.StopAllCommand();  // nobody knows what the box was last told
    }
    tracker.ChooseTrackingWindow(Tracker.TrackingWindow);
    tracker.StartFromPark();
    ComputeSource();
    tracker.AimAtFollowedSource();
    tracker.UpdateAutoPanel();

    StationServer server(station, config);
    if (!server.Start(error)) {
        printed.Print(error);
        tracker.StopMotorsClick();
        return 1;
    }
    std::printf("serving http://%s:%u/ (commands need the token in %s)\n",
                address->Host.find(':') != std::string::npos ? ("[" + address->Host + "]").c_str()
                                                              : address->Host.c_str(),
                unsigned(server.Port()), tokenPath.c_str());
    if (!address->Loopback)
        printed.Print("listening beyond this computer: anyone on that network sees the status; keep the "
                               "token secret, or listen on 127.0.0.1 and use an SSH tunnel");
    std::fflush(stdout);

    bool finished = false;
    QTimer cycle, poll, stopAfter;
    const auto finish = [&] {
        if (finished) return;
        finished = true;
        for (QTimer* t : {&cycle, &poll, &stopAfter}) t->stop();
        tracker.StopMotorsClick();
        QCoreApplication::exit(0);
    };
    StopSignals onSignals([&](int) { finish(); });

    QObject::connect(&cycle, &QTimer::timeout, [&] {
        if (finished) return;
        ComputeSource();
        tracker.AimAtFollowedSource();
        tracker.UpdateAutoPanel();
        // A polled box is driven only on a position it has reported; the
        // Hamlib drive waits for one by itself.
        if (hamlib) link.Cycle(false);
        else if (demo || drive.Readings() > 0) tracker.DriveCycle();
        else drive.CheckWatchdog();
        station.Look();
    });
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (finished) return;
        if (hamlib) {
            link.Poll();
        } else {
            drive.PollPosition();
            tracker.AfterPoll();
        }
        station.Look();
    });
    QObject::connect(&stopAfter, &QTimer::timeout, finish);

    cycle.start(Tracker.ClockTimer);
    if (!demo) poll.start(drive.PollIntervalMs());
    if (forSeconds > 0) {
        stopAfter.setSingleShot(true);
        stopAfter.start(int(forSeconds * 1000));
    }
    QCoreApplication::exec();
    // Every way out has sent the stop; the port closes (stopping again if a
    // flag were still on) before the drive lets go of it.
    port.Close();
    link.Rotator().Shutdown();
    drive.AttachPort(nullptr);
    if (hamlib && !link.Rotator().Reading().LastStopHeard)
        printed.Print("the Hamlib rotator could not be told to stop: it may still be going to the last "
                               "position it was sent: check it");
    (void)s;
    return 0;
}

const Register reg({"station",
                    "station [--home-file FILE] [--interface digital|analog|pulse|demo] [--device PATH]\n"
                    "      [--listen HOST:PORT] [--token-file FILE] [--watchdog SECONDS] [--watchdog-action stop|park]\n"
                    "      [--source N] [--for SECONDS] [--precise] [--at YYYY-MM-DDTHH:MM:SS]\n"
                    "      (or --interface hamlib --rot-model N --rot-file PATH|HOST:PORT [--rot-speed BAUD] for a rotator "
                    "Hamlib drives)",
                    RunStation});

}  // namespace
}  // namespace korvo::cli
