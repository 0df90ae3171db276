// korvo-cli station: the station from another room, without a desktop. It
// drives the rotator as `track` does (the rotator core's decisions, reply
// watchdog, end stops and stops on every way out) but starts nothing by
// itself: it serves the status page and the HTTP API (remote/stationserver.h)
// and carries out the commands that come with the token.
#include <QCoreApplication>
#include <csignal>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "core/appsettings.h"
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
#include "tools/cli/rigopts.h"
#include "tools/cli/trackcommon.h"
#include "tracking/autotracker.h"
#include "tracking/hamlibdoppler.h"
#include "tracking/hamlibtracklink.h"
#include "tracking/rotatordrive.h"
#include "tracking/serialport.h"
#include "tracking/stationparts.h"
#include "tracking/stopsignals.h"
#include "tracking/trackloop.h"

namespace korvo::cli {
namespace {

// The headless station: the rotator core behind the API's commands.
class HeadlessStation : public IStationControl {
public:
    // The station keeps references to the drive, tracker, link, loop and message tap, so all of
    // them must outlive it. `doppler` is null when no radio was given.
    HeadlessStation(RotatorDrive& drive, AutoTracker& tracker, HamlibTrackLink& link, TrackLoop& loop, bool hamlib,
                    const MessageTap& messages, bool skyRead, RigDoppler* doppler)
        : drive_(drive),
          tracker_(tracker),
          link_(link),
          loop_(loop),
          hamlib_(hamlib),
          messages_(messages),
          skyRead_(skyRead),
          doppler_(doppler) {}

    // The station counts as a demo only when it does not use Hamlib and the drive's kind is Demo.
    bool Demo() const { return !hamlib_ && drive_.Kind() == InterfaceKind::Demo; }
    // A position has been read (Demo and Pulse keep their own).
    bool PositionKnown() const {
        // With Hamlib, a position is known once the link's rotator has at least one reading.
        // Without Hamlib, the drive's own reading count decides, except for Demo and Pulse.
        if (hamlib_) return link_.Rotator().Reading().Readings > 0;
        const InterfaceKind k = drive_.Kind();
        return k == InterfaceKind::Demo || k == InterfaceKind::Pulse || drive_.Readings() > 0;
    }
    // After each step of the drive: a guard that tripped (the loop stopped
    // both motors and said why) becomes the reason, and stays until a Stop.
    void Look() {
        // `guardNoted_` keeps a trip's text from being noted again on every step. Only Stop clears
        // it, after acknowledging the trip.
        if (loop_.Tripped() && !guardNoted_) {
            guardNoted_ = true;
            reason_.Note(loop_.Tripped()->Text);
        }
        // Observe runs on every Look, whether or not a guard tripped.
        reason_.Observe(drive_.State(), drive_.Silent());
    }

    // Builds the status snapshot from the drive state and the message tap. The Doppler part stays
    // at its default when no radio was given.
    TStationInputs Inputs() override {
        const TRotatorState& s = drive_.State();
        TStationInputs in;
        in.Antenna = AntennaPartOf(s, PositionKnown());
        in.Tracking.On = s.AutoTrackOn;
        in.Tracking.Parking = s.ParkMoveActive;
        in.Tracking.Reason = reason_.Text(s);
        if (doppler_) in.Doppler = DopplerPartOf(*doppler_);
        in.SkyTableRead = skyRead_;
        in.LastMessage = messages_.Last();
        in.LastMessageMs = messages_.LastMs();
        return in;
    }

    // Always returns 200. Acknowledge comes before `guardNoted_` is cleared and Look runs, so that
    // Look does not note the acknowledged trip again.
    TCommandResult Stop(const std::string& why) override {
        reason_.Note(why);
        tracker_.StopMotorsClick();
        // The operator has seen the guard's reason: tracking may start again.
        loop_.Acknowledge();
        guardNoted_ = false;
        Look();
        return {200, "both motors were stopped"};
    }

    TCommandResult Park(const std::string& why) override {
        // A silent drive is refused with 409 before any state is touched.
        if (drive_.Silent()) return {409, kStillSilentText};
        TRotatorState& s = drive_.State();
        if (!s.ParkMoveActive) {
            reason_.Note(why);
            // The park position is copied into the drive state before ParkingClick, and only when
            // no park move is already running.
            s.SavedParkAz = Tracker.ParkAz;
            s.SavedParkEl = Tracker.ParkEl;
            tracker_.ParkingClick();  // refuses a park position out of range, with a message
            Look();
        }
        // This is checked after the click. If ParkingClick refused, ParkMoveActive is still false
        // and the 409 carries the message it left. A park already under way returns 200 without a
        // new click.
        if (!s.ParkMoveActive) return {409, messages_.Last()};
        return {200, "parking at az " + FormatDegrees(Tracker.ParkAz) + " el " + FormatDegrees(Tracker.ParkEl)};
    }

    TCommandResult Track(std::optional<bool> on, std::optional<int32_t> object) override {
        TRotatorState& s = drive_.State();
        // A new object is computed, aimed at and shown before on/off is handled, so one request
        // can change the object and switch tracking on. Asking for the current object recomputes
        // nothing.
        if (object && *object != SourceIndex) {
            SourceIndex = *object;
            ComputeSource();
            tracker_.AimAtFollowedSource();
            tracker_.UpdateAutoPanel();
        }
        const std::string name = TrackableName(SourceIndex);
        // Switching off clicks only when tracking is on, but returns 200 either way. When `on` is
        // absent, only the current state is reported.
        if (on && !*on) {
            if (s.AutoTrackOn) {
                reason_.Note("Switched off over the remote link");
                tracker_.AutoClick();
                Look();
            }
            return {200, "auto tracking is off"};
        }
        // The checks run in order: tripped guard, below the horizon, silent drive, no position
        // yet. The first one that fails gives the 409. After AutoClick and Look, the state is
        // checked again, because the click may not have started tracking.
        if (on && !s.AutoTrackOn) {
            if (loop_.Tripped())
                return {409, loop_.Tripped()->Text + ": check the antenna, then POST /api/stop before tracking again"};
            if (s.SourceEl <= 0) return {409, name + " is below the horizon: auto tracking stays off"};
            if (drive_.Silent()) return {409, kStillSilentText};
            if (!PositionKnown()) return {409, "the rotator has not reported a position yet: auto tracking stays off"};
            tracker_.AutoClick();
            Look();
            if (!s.AutoTrackOn) return {409, "auto tracking did not start: " + messages_.Last()};
        }
        return {200, std::string("following ") + name + (s.AutoTrackOn ? ", auto tracking on" : "")};
    }

    TCommandResult Doppler(std::optional<bool> on, const std::optional<std::string>& mode,
                           std::optional<ext> dialHz) override {
        if (!doppler_) return {409, "no radio link: this station was started without a radio (--rig-model ...)"};
        // ChangeDoppler returns error text, and a non-empty text becomes a 409 with that message.
        if (const std::string e = ChangeDoppler(*doppler_, on, mode, dialHz); !e.empty()) return {409, e};
        return {200, doppler_->On() ? "Doppler correction " + std::string(DopplerModeWord(RigDopplerSettings.Mode))
                                    : std::string("Doppler correction is off")};
    }

private:
    RotatorDrive& drive_;
    AutoTracker& tracker_;
    HamlibTrackLink& link_;
    TrackLoop& loop_;
    bool hamlib_;
    const MessageTap& messages_;
    bool skyRead_;
    RigDoppler* doppler_;
    TrackingReason reason_;
    bool guardNoted_ = false;
};

int RunStation(Args& a) {
    StationOptions opts;
    RotatorOptions rot;
    RigOptions rig;
    std::optional<std::string> device, at, tokenFile;
    std::string listen = DefaultRemoteListen;
    long double forSeconds = 0;
    TStationServerConfig config;
    while (!a.Empty()) {
        // Rotator and rig options are offered first. An argument one of them consumes skips the
        // other checks.
        if (rot.TakeOption(a) || rig.TakeOption(a)) continue;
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
    std::string error;
    // On failure the result is empty and `error` holds the reason, which is passed on in the usage
    // error.
    const auto address = ParseListenAddress(listen, error, true);
    if (!address) throw UsageError("--listen: " + error);
    config.Listen = *address;
    // The rig options are checked only when at least one of them was given.
    if (rig.Any) rig.Check("station", opts.DxGiven);
    ApplyRotatorOptions("station", opts, rot, device, forSeconds);
    const bool hamlib = rot.Link.Hamlib;
    // The token and the sky table live beside the home file, in its working folder.
    const std::filesystem::path home(opts.HomeFile ? *opts.HomeFile : std::string(HomeDataFileName));
    // A home file with no folder part uses the working folder; for example, "home.dat" gives ".",
    // while "/srv/k/home.dat" gives "/srv/k". The token defaults to that folder unless
    // --token-file is given.
    const std::filesystem::path folder = home.has_parent_path() ? home.parent_path() : ".";
    const std::string tokenPath = tokenFile ? *tokenFile : (folder / RemoteTokenFileName).string();
    const std::filesystem::path sky = folder / SkyDataFileName;
    // The sky table is read only when the file exists; `&&` skips the read otherwise.
    const bool skyRead = std::filesystem::exists(sky) && ReadSkyOption(sky.string());
    const InstantClock clock(at);
    CommandMessages printed("station");
    // The motor guards kept beside the home file (its folder's settings file).
    if (!LoadMotorGuards((folder / AppSettingsFileName).string())) return 2;
    MessageTap messages(printed);
    SetMessageService(&messages);
    // Its destructor clears the message service on every later return or exception. Declared after
    // `messages`, it is destroyed first, so the service is never left pointing at a destroyed tap.
    struct Restore {
        ~Restore() { SetMessageService(nullptr); }
    } restore;
    const auto token = LoadOrCreateRemoteToken(tokenPath, error);
    if (!token) {
        printed.Print(error);
        return 1;
    }
    config.Token = *token;

    // `argc` and `argv` must live as long as `app`, so they are locals of this function rather
    // than temporaries.
    int argc = 1;
    char name[] = "korvo-cli";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    RotatorDrive drive;
    AutoTracker tracker(drive);
    SerialPort port;
    // The rotator link settings are stored before the Hamlib link and the loop are built.
    RotatorLink = rot.Link;
    HamlibTrackLink link(drive, tracker);
    TrackLoop loop(drive, tracker, link);
    // The radio, when one was given: corrected from the start, as korvo-cli doppler does.
    std::unique_ptr<RigDoppler> doppler;
    if (rig.Any) {
        RigDopplerSettings = rig.Rig;
        doppler = std::make_unique<RigDoppler>();
        // The radio is switched on before the rotator is opened. A failure to switch it on ends
        // the command as a usage error.
        if (const std::string e = doppler->SwitchOn(); !e.empty()) throw UsageError(e);
    }
    HeadlessStation station(drive, tracker, link, loop, hamlib, messages, skyRead, doppler.get());
    // Whether this is a demo is decided once here and used later to choose the timers.
    const bool demo = station.Demo();
    if (!OpenRotator(printed, tracker, link, port, hamlib, device)) return 1;
    ComputeSource();
    tracker.AimAtFollowedSource();
    tracker.UpdateAutoPanel();

    StationServer server(station, config);
    if (!server.Start(error)) {
        printed.Print(error);
        // If the server cannot start, both motors are stopped before returning 1.
        tracker.StopMotorsClick();
        return 1;
    }
    // A host containing ':' is an IPv6 address and is bracketed; for example, "::1" becomes
    // "[::1]". The temporary string lives until the end of the full expression, so its c_str stays
    // valid during printf.
    std::printf("serving http://%s:%u/ (commands need the token in %s)\n",
                address->Host.find(':') != std::string::npos ? ("[" + address->Host + "]").c_str()
                                                              : address->Host.c_str(),
                unsigned(server.Port()), tokenPath.c_str());
    if (!address->Loopback)
        printed.Print("listening beyond this computer: anyone on that network sees the status; keep the "
                               "token secret, or listen on 127.0.0.1 and use an SSH tunnel");
    // The flush makes the serving line appear at once even when stdout is a pipe.
    std::fflush(stdout);

    bool finished = false;
    QTimer cycle, poll, radio, stopAfter;
    // `finished` makes this run at most once, whether a signal or the stopAfter timer calls it. It
    // stops every timer, stops both motors and ends the event loop with 0.
    const auto finish = [&] {
        if (finished) return;
        finished = true;
        for (QTimer* t : {&cycle, &poll, &radio, &stopAfter}) t->stop();
        tracker.StopMotorsClick();
        QCoreApplication::exit(0);
    };
    StopSignals onSignals([&](int sig) {
        // Both motors stop before the process is suspended; nothing starts
        // again by itself when it is continued.
        if (sig == SIGTSTP) station.Stop("Suspended (SIGTSTP): both motors were stopped");
        // SIGTSTP stops the motors through station.Stop, which also notes the reason and
        // acknowledges any trip. SIGCONT does nothing, and every other signal finishes.
        if (sig == SIGTSTP || sig == SIGCONT) return;
        finish();
    });

    QObject::connect(&cycle, &QTimer::timeout, [&] {
        if (finished) return;
        ComputeSource();
        tracker.AimAtFollowedSource();
        tracker.UpdateAutoPanel();
        // A polled box is driven only on a position it has reported; the
        // Hamlib drive waits for one by itself.
        loop.Cycle(false, hamlib || demo || drive.Readings() > 0);
        station.Look();
    });
    bool openFailureSaid = false;  // a Hamlib rotator that cannot be opened is said once; serving goes on
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (finished) return;
        loop.Poll();
        const HamlibReading r = link.Rotator().Reading();
        // An open failure is reported only once, and the poll keeps running after it.
        if (hamlib && r.OpenFailed && !openFailureSaid) {
            openFailureSaid = true;
            Messages().Error(r.LastError);
        }
        station.Look();
    });
    // A radio that stops answering is released with its message; the station serves on.
    QObject::connect(&radio, &QTimer::timeout, [&] {
        if (!finished && doppler) doppler->Tick();
    });
    QObject::connect(&stopAfter, &QTimer::timeout, finish);

    // QTimer takes milliseconds. The cycle runs every Tracker.ClockTimer, the poll is left off for
    // the demo, and the radio ticks every 100 ms. The stop timer fires once after forSeconds *
    // 1000 ms; for example, 2.5 s gives 2500.
    cycle.start(Tracker.ClockTimer);
    if (!demo) poll.start(drive.PollIntervalMs());
    if (doppler) radio.start(100);
    if (forSeconds > 0) {
        stopAfter.setSingleShot(true);
        stopAfter.start(int(forSeconds * 1000));
    }
    QCoreApplication::exec();
    // Once the event loop returns, the rotator is closed first and the radio is switched off after
    // it.
    CloseRotator(printed, tracker, link, port, hamlib);
    if (doppler) doppler->SwitchOff();  // the radio keeps the frequencies last set
    return 0;
}

const Register reg({"station",
                    "station [--home-file FILE] [--interface digital|analog|pulse|demo] [--device PATH]\n"
                    "      [--listen HOST:PORT] [--token-file FILE] [--watchdog SECONDS] [--watchdog-action stop|park]\n"
                    "      [--source N] [--for SECONDS] [--precise] [--at YYYY-MM-DDTHH:MM:SS]\n"
                    "      (or --interface hamlib --rot-model N --rot-file PATH|HOST:PORT [--rot-speed BAUD] for a rotator "
                    "Hamlib drives)\n"
                    "      [--rig-model N --rig-file PATH|HOST:PORT [--rig-speed BAUD] --dial MHZ --mode off|echo|cfom|dx\n"
                    "       [--every SECONDS] [--lock]]",
                    RunStation});

}  // namespace
}  // namespace korvo::cli
