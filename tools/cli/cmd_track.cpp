// korvo-cli track: follows a source with the antenna, without a desktop. The
// decisions, the reply watchdog, the end stops and the stop on every way out
// are the rotator core's, the same the auto-track window runs, for a box on
// a serial port and for a rotator Hamlib drives alike; this file only paces
// them with two timers, as the window does, and prints a status line.
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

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

namespace korvo::cli {
namespace {

constexpr int kExitSilentBox = 3;
constexpr int kExitCannotOpen = 1;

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
    long double forSeconds = 0;
    while (!a.Empty()) {
        if (rot.TakeOption(a)) continue;
        if (a.Take("--device")) device = a.Next("device");
        else if (a.Take("--for")) forSeconds = a.NextNumber("seconds");
        else if (a.Take("--at")) at = a.Next("instant");
        else if (!opts.TakeOption(a)) throw UsageError("unknown option '" + a.Peek() + "'");
    }
    ApplyRotatorOptions("track", opts, rot, device, forSeconds);
    const bool hamlib = rot.Link.Hamlib;
    const InstantClock clock(at);
    const CommandMessages messages("track");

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
    const bool demo = drive.Kind() == InterfaceKind::Demo;
    if (!OpenRotator(messages, tracker, link, port, hamlib, device)) return 1;

    int rc = 0;
    std::string hamlibEnd;    // why a Hamlib run ended early, for the last line
    bool endStopped = false;  // an end stop ended tracking: it is not switched on again
    bool finished = false;    // timer events already queued must not start anything
    QTimer cycle, poll, status, stopAfter;
    const auto finish = [&](int code) {
        if (finished) return;
        finished = true;
        for (QTimer* t : {&cycle, &poll, &status, &stopAfter}) t->stop();
        tracker.StopMotorsClick();
        rc = code;
        QCoreApplication::exit(code);
    };
    StopSignals onSignals([&](int) { finish(0); });
    // A Hamlib rotator that cannot be opened, or one that refused where it was
    // sent, ends the run; so does one that gives no position.
    const auto hamlibEnded = [&]() -> bool {
        if (!hamlib) return false;
        const HamlibReading r = link.Rotator().Reading();
        if (r.OpenFailed) {
            std::fprintf(stderr, "korvo-cli track: %s\n", r.LastError.c_str());
            finish(kExitCannotOpen);
        } else if (link.Drive().RefusalsReported() > 0) {
            hamlibEnd = "the Hamlib rotator refused a command; both motors were stopped";
            finish(kExitSilentBox);
        } else if (drive.Silent()) {
            hamlibEnd = "the Hamlib rotator gave no position for 5 seconds; tracking ended";
            finish(kExitSilentBox);
        }
        return finished;
    };

    QObject::connect(&cycle, &QTimer::timeout, [&] {
        if (finished) return;
        ComputeSource();
        tracker.AimAtFollowedSource();
        tracker.UpdateAutoPanel();
        if (!s.AutoTrackOn && !endStopped && s.SourceEl > 0 && !drive.Silent()) tracker.AutoClick();
        const bool wasOn = s.AutoTrackOn;
        // A polled box is driven only on a position it has reported; the
        // Hamlib drive waits for one by itself.
        if (hamlib) {
            link.Cycle(false);
            if (hamlibEnded()) return;
        } else if (demo || drive.Readings() > 0) tracker.DriveCycle();
        else drive.CheckWatchdog();
        if (wasOn && !s.AutoTrackOn && !drive.Silent()) endStopped = true;
        if (drive.Silent() || (!demo && !drive.PortOpen())) finish(kExitSilentBox);
    });
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (finished) return;
        const bool wasOn = s.AutoTrackOn;
        if (hamlib) {
            link.Poll();
            if (hamlibEnded()) return;
        } else {
            drive.PollPosition();
            tracker.AfterPoll();
        }
        if (wasOn && !s.AutoTrackOn && !drive.Silent()) endStopped = true;
        if (drive.Silent() || !drive.PortOpen()) finish(kExitSilentBox);
    });
    QObject::connect(&status, &QTimer::timeout, [&] {
        if (finished) return;
        const TClockState& c = ClockState;
        const bool read = !hamlib || link.Drive().HaveReading();
        std::printf("%04u-%02u-%02uT%02u:%02u:%02uZ target az %s el %s antenna %s motors %s%s\n", c.Year, c.Month,
                    c.Day, c.Hour, c.Minute, c.Second, Fixed(s.SourceAz, 2).c_str(), Fixed(s.SourceEl, 2).c_str(),
                    AntennaText(s, read).c_str(), MotorText(s).c_str(),
                    s.AutoTrackOn       ? ""
                    : s.SourceEl <= 0   ? " (source below the horizon)"
                    : endStopped        ? " (end stop: tracking off)"
                    : drive.Silent()    ? " (no replies)"
                                        : " (waiting for a position)");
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
    if (rc == kExitSilentBox && !hamlib)
        std::fprintf(stderr, "korvo-cli track: the rotator interface stopped answering or sent only "
                             "nonsense; both motors were stopped\n");
    if (!hamlibEnd.empty()) std::fprintf(stderr, "korvo-cli track: %s\n", hamlibEnd.c_str());
    return rc;
}

const Register reg({"track",
                    "track [--home-file FILE] [--interface digital|analog|pulse|demo] [--device PATH] [--source N]\n"
                    "      [--for SECONDS] [--ephemeris standard|precise] [--at YYYY-MM-DDTHH:MM:SS]\n"
                    "      (or --interface hamlib --rot-model N --rot-file PATH|HOST:PORT [--rot-speed BAUD] for a rotator "
                    "Hamlib drives)",
                    RunTrack});

}  // namespace
}  // namespace korvo::cli
