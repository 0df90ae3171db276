// korvo-cli track: follows a source with the antenna, without a desktop. The
// decisions, the reply watchdog, the end stops and the stop on every way out
// are the rotator core's, the same the auto-track window runs, for a box on
// a serial port and for a rotator Hamlib drives alike; this file only paces
// them with two timers, as the window does, and prints a status line.
#include <QCoreApplication>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <filesystem>

#include "core/appsettings.h"
#include "core/homedata.h"
#include "core/movemoments.h"
#include "core/services.h"
#include "core/sourcefigures.h"
#include "core/timebase.h"
#include "core/trackerranges.h"
#include "core/updatenow.h"
#include "tools/cli/cli.h"
#include "tools/cli/climessages.h"
#include "tools/cli/hamlibopts.h"
#include "tools/cli/trackcommon.h"
#include "tracking/autotracker.h"
#include "tracking/hamlibtracklink.h"
#include "tracking/hamlibvalues.h"
#include "tracking/rotatordrive.h"
#include "tracking/serialport.h"
#include "tracking/stopsignals.h"
#include "tracking/trackloop.h"

namespace korvo::cli {
namespace {

constexpr int kExitSilentBox = 3;
constexpr int kExitCannotOpen = 1;

// Why tracking ended before its time: each way out says its own one thing.
enum class Ending { None, Silent, Lost, Guard };

// The antenna's position as read; none is shown before a Hamlib rotator has
// given one.
std::string AntennaText(const TRotatorState& s, bool read) {
    if (!read) return "az - el -";
    return "az " + Fixed(s.AzIndicator, 2) + " el " + Fixed(s.ElIndicator, 2);
}

std::string MotorText(const TRotatorState& s) {
    std::string m;
    if (s.AzRunCW) m += "CW ";
    if (s.AzRunCCW) m += "CCW ";
    if (s.ElRunUp) m += "UP ";
    if (s.ElRunDown) m += "DOWN ";
    if (m.empty()) return "stopped";
    m.pop_back();
    return m;
}

int RunTrack(Args& a) {
    StationOptions opts;
    RotatorOptions rot;
    std::optional<std::string> device, at;
    bool runs = false;  // --from: the clock runs on from the instant
    long double forSeconds = 0;
    while (!a.Empty()) {
        if (rot.TakeOption(a)) continue;
        if (a.Take("--device")) device = a.Next("device");
        else if (a.Take("--for")) forSeconds = a.NextNumber("seconds");
        else if (a.Take("--at")) at = a.Next("instant");
        else if (a.Take("--from")) {
            at = a.Next("instant");
            runs = true;
        }
        else if (a.Take("--horizon")) HomeHorizon.Mask = HorizonOption(a);
        else if (a.Take("--pre-position")) PrePositionAtRise = true;
        else if (a.Take("--move-in")) {
            const std::string error = ParseMoveMoments(a.Next("moments to move"), MoveMoments);
            if (!error.empty()) throw UsageError(error);
        } else if (!opts.TakeOption(a)) throw UsageError("unknown option '" + a.Peek() + "'");
    }
    ApplyRotatorOptions("track", opts, rot, device, forSeconds);
    const bool hamlib = rot.Link.Hamlib;
    const InstantClock clock(at, runs);
    const CommandMessages messages("track");
    // The motor guards kept beside the home file (its folder's settings file).
    {
        const std::filesystem::path home(opts.HomeFile ? *opts.HomeFile : std::string(HomeDataFileName));
        const std::filesystem::path folder = home.has_parent_path() ? home.parent_path() : ".";
        if (!LoadMotorGuards((folder / AppSettingsFileName).string())) return 2;
    }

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
    TrackLoop loop(drive, tracker, link);
    const bool demo = drive.Kind() == InterfaceKind::Demo;
    if (!OpenRotator(messages, tracker, link, port, hamlib, device)) return 1;

    int rc = 0;
    Ending ending = Ending::None;
    std::string hamlibEnd;    // why a Hamlib run ended early, for the last line
    bool endStopped = false;  // an end stop ended tracking: it is not switched on again
    bool finished = false;    // timer events already queued must not start anything
    bool suspended = false;   // SIGTSTP: held until SIGCONT
    bool wasOn = false;       // auto tracking was on at the last look
    QTimer cycle, poll, status, stopAfter;
    const auto finish = [&](int code) {
        if (finished) return;
        finished = true;
        for (QTimer* t : {&cycle, &poll, &status, &stopAfter}) t->stop();
        tracker.StopMotorsClick();
        rc = code;
        QCoreApplication::exit(code);
    };
    StopSignals onSignals([&](int sig) {
        if (sig == SIGTSTP) {
            // Both motors stop before the process is suspended; tracking
            // resumes by itself when it is continued (after the inhibit).
            suspended = true;
            tracker.StopMotorsClick();
            wasOn = false;
            std::fprintf(stderr, "korvo-cli track: suspended (SIGTSTP): both motors were stopped\n");
            return;
        }
        if (sig == SIGCONT) {
            suspended = false;
            std::fprintf(stderr, "korvo-cli track: continued: tracking resumes\n");
            return;
        }
        finish(0);
    });
    // Tracking that went off by itself (also on a reply between polls) was
    // ended by an end stop, unless a silent box or a guard ended it.
    const auto noteEnd = [&] {
        if (wasOn && !s.AutoTrackOn && !drive.Silent() && !loop.Tripped()) endStopped = true;
        wasOn = s.AutoTrackOn;
    };
    // Whatever stopped tracking early: the exit status and its one message.
    // A Hamlib rotator that cannot be opened, or one that refused where it
    // was sent, ends the run too.
    const auto checkEnd = [&] {
        const HamlibReading r = hamlib ? link.Rotator().Reading() : HamlibReading{};
        if (hamlib && r.OpenFailed) {
            std::fprintf(stderr, "korvo-cli track: %s\n", r.LastError.c_str());
            finish(kExitCannotOpen);
        } else if (hamlib && link.Drive().RefusalsReported() > 0) {
            hamlibEnd = "the Hamlib rotator refused a command; both motors were stopped";
            finish(kExitSilentBox);
        } else if (loop.Tripped()) {
            ending = Ending::Guard;
            finish(kExitSilentBox);
        } else if (drive.Silent()) {
            ending = Ending::Silent;
            finish(kExitSilentBox);
        } else if (!hamlib && !demo && !drive.PortOpen()) {
            ending = Ending::Lost;
            finish(kExitSilentBox);
        }
    };

    QObject::connect(&cycle, &QTimer::timeout, [&] {
        if (finished) return;
        ComputeSource();
        tracker.AimAtFollowedSource();
        tracker.UpdateAutoPanel();
        noteEnd();
        const bool aimUp = s.SourceEl > 0 || tracker.PrePositioned();
        if (!s.AutoTrackOn && !endStopped && !suspended && aimUp && !drive.Silent()) tracker.AutoClick();
        wasOn = s.AutoTrackOn;
        // A polled box is driven only on a position it has reported; the
        // Hamlib drive waits for one by itself.
        loop.Cycle(false, hamlib || demo || drive.Readings() > 0);
        noteEnd();
        checkEnd();
    });
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (finished) return;
        noteEnd();
        loop.Poll();
        noteEnd();
        checkEnd();
    });
    QObject::connect(&status, &QTimer::timeout, [&] {
        if (finished) return;
        const TClockState& c = ClockState;
        const bool read = !hamlib || link.Drive().HaveReading();
        std::string note = s.AutoTrackOn       ? ""
                           : s.SourceEl <= 0   ? " (source below the horizon)"
                           : endStopped        ? " (end stop: tracking off)"
                           : drive.Silent()    ? " (no replies)"
                           : suspended         ? " (suspended)"
                           : s.AzInhibitActive || s.ElInhibitActive ? " (motor inhibit)"
                                               : " (waiting for a position)";
        if (tracker.PrePositioned()) note += " (waiting at the rise)";
        if (tracker.WaitingToMove()) note += " (waiting to move)";
        std::printf("%04u-%02u-%02uT%02u:%02u:%02uZ target az %s el %s antenna %s motors %s%s\n", c.Year, c.Month,
                    c.Day, c.Hour, c.Minute, c.Second, Fixed(s.SourceAz, 2).c_str(), Fixed(s.SourceEl, 2).c_str(),
                    AntennaText(s, read).c_str(), MotorText(s).c_str(), note.c_str());
        std::fflush(stdout);
    });
    QObject::connect(&stopAfter, &QTimer::timeout, [&] { finish(0); });

    cycle.start(Tracker.ClockTimer);
    if (!demo) poll.start(drive.PollIntervalMs());
    status.start(1000);
    if (forSeconds > 0) {
        stopAfter.setSingleShot(true);
        stopAfter.start(int(forSeconds * 1000));
    }
    QCoreApplication::exec();
    // Every way out has sent the stop; the port closes (stopping again if a
    // flag were still on) before the drive lets go of it. A Hamlib link ends
    // with a last stop of its own.
    CloseRotator(messages, tracker, link, port, hamlib);
    const HamlibReading last = link.Rotator().Reading();
    if (hamlib && rc == 0 && last.Readings == 0) {
        // A whole run without one position tracked nothing: not a success.
        std::fprintf(stderr, "korvo-cli track: no position came from %s; nothing was tracked\n",
                     DescribeRotator(rot.Link.Model, rot.Link.Device).c_str());
        rc = kExitSilentBox;
    }
    // The box's own messages have said what happened (a guard, a silent box,
    // a lost device); the Hamlib link's silence and refusals are said here.
    if (rc == kExitSilentBox && hamlib && ending == Ending::Silent)
        std::fprintf(stderr, "korvo-cli track: the Hamlib rotator gave no position for 5 seconds; tracking "
                             "ended\n");
    if (!hamlibEnd.empty()) std::fprintf(stderr, "korvo-cli track: %s\n", hamlibEnd.c_str());
    return rc;
}

const Register reg({"track",
                    "track [--home-file FILE] [--interface digital|analog|pulse|demo] [--device PATH] [--source N]\n"
                    "      [--for SECONDS] [--ephemeris standard|precise] [--at|--from YYYY-MM-DDTHH:MM:SS]\n"
                    "      [--move-in any|tx|A-B] [--horizon FILE] [--pre-position]\n"
                    "      (or --interface hamlib --rot-model N --rot-file PATH|HOST:PORT [--rot-speed BAUD] for a rotator "
                    "Hamlib drives)",
                    RunTrack});

}  // namespace
}  // namespace korvo::cli
