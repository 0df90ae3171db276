// korvo-cli doppler: keeps a radio on frequency through Hamlib, without a
// desktop. The orders and the rig link are the ones the main window's Doppler
// panel runs (tracking/hamlibdoppler.h); this file reads the options, paces
// them and prints one status line a second.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cmath>
#include <cstdio>

#include "core/appsettings.h"
#include "core/timebase.h"
#include "tools/cli/cli.h"
#include "tools/cli/climessages.h"
#include "tools/cli/rigopts.h"
#include "tracking/hamlibdoppler.h"
#include "tracking/stopsignals.h"

namespace korvo::cli {
namespace {

// Exit 1 when the radio never answered, 3 when it answered and was released later; a signal or
// --for gives 0.
constexpr int kExitUnreachable = 1;
constexpr int kExitLost = 3;
// A radio that has not answered a whole pass by then cannot be reached.
constexpr int kReachMs = 9500;

// An unknown frequency prints as "-" instead of a number.
std::string MHzText(bool known, ext hz) { return known ? Fixed(hz / 1e6L, 6) + " MHz" : std::string("-"); }

std::string StatusLine(const TRigDopplerStatus& st) {
    // The home clock's UTC reading, so with --at the line shows that instant.
    const ClockReading u = ReadHomeClock().Utc;
    char time[48];
    std::snprintf(time, sizeof time, "%04u-%02u-%02uT%02u:%02u:%02uZ", u.Year, u.Month, u.Day, u.Hour, u.Minute,
                  u.Second);
    std::string line = std::string(time) + " doppler " + Fixed(st.DopplerHz, 1) + " Hz dial " +
                       MHzText(true, st.DialHz) + " rx " + MHzText(st.RxKnown, st.RxHz) + " tx " +
                       MHzText(st.TxKnown, st.TxHz);
    if (!st.Linked) line += " (" + st.LinkText + ")";
    if (!st.Note.empty()) line += " (" + st.Note + ")";
    return line;
}

// Each word is offered to the rig options first, then --for and --at, then the station options;
// anything left is unknown.
int RunDoppler(Args& a) {
    StationOptions opts;
    RigOptions rig;
    std::optional<std::string> at;
    long double forSeconds = 0;
    while (!a.Empty()) {
        if (rig.TakeOption(a)) continue;
        if (a.Take("--for")) {
            forSeconds = a.NextNumber("seconds");
        } else if (a.Take("--at")) {
            at = a.Next("instant");
        } else if (!opts.TakeOption(a)) {
            throw UsageError("unknown option '" + a.Peek() + "'");
        }
    }
    rig.Check("doppler", opts.DxGiven);
    // 0 means run until a signal stops the command.
    if (forSeconds < 0 || forSeconds > 1e7) throw UsageError("--for must be 0 (until stopped) or a number of seconds");
    // Apply comes before InstantClock because Apply resets the shared state; the other order would
    // wipe the "U" clock mode that --at sets.
    opts.Apply();
    const InstantClock clock(at);
    const CommandMessages messages("doppler");
    RigDopplerSettings = rig.Rig;

    int argc = 1;
    char name[] = "korvo-cli";
    char* argv[] = {name, nullptr};
    // QTimer and the event loop need a core application; argc and argv are locals that outlive it.
    QCoreApplication app(argc, argv);

    RigDoppler doppler;
    // A non-empty error from switching the rig on ends the command as a usage error.
    if (const std::string e = doppler.SwitchOn(); !e.empty()) throw UsageError(e);
    const std::string device = RigName(doppler.Config());

    int rc = 0;
    bool finished = false;
    QTimer tick, status, stopAfter;
    QElapsedTimer running;
    running.start();
    // Only the first call counts: it stops all three timers, records the exit code and leaves the
    // event loop, so a later signal or timeout cannot change the result.
    const auto finish = [&](int code) {
        if (finished) return;
        finished = true;
        for (QTimer* t : {&tick, &status, &stopAfter}) t->stop();
        rc = code;
        QCoreApplication::exit(code);
    };
    StopSignals onSignals([&](int) { finish(0); });

    // Every 100 ms: with no successful pass yet and the link released or 9.5 s gone, the radio is
    // unreachable; after a successful pass a release means the link was lost; otherwise the
    // Doppler cycle advances.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (finished) return;
        const RigReading r = doppler.Reading();
        const bool reached = r.Passes > 0;
        if (!reached && (r.Released || running.elapsed() >= kReachMs)) {
            messages.Print("cannot reach the radio, " + device + ": " + r.LastError);
            finish(kExitUnreachable);
        } else if (r.Released) {
            messages.Print(std::string(RigReleasedText) + " (" + device + ": " + r.LastError + ")");
            finish(kExitLost);
        } else {
            doppler.Tick();
        }
    });
    QObject::connect(&status, &QTimer::timeout, [&] {
        if (finished) return;
        std::printf("%s\n", StatusLine(doppler.Status()).c_str());
        std::fflush(stdout);
    });
    QObject::connect(&stopAfter, &QTimer::timeout, [&] { finish(0); });

    tick.start(100);
    status.start(1000);
    if (forSeconds > 0) {
        stopAfter.setSingleShot(true);
        stopAfter.start(int(forSeconds * 1000));
    }
    // Returns once finish has called exit.
    QCoreApplication::exec();
    // The radio keeps the frequencies last set.
    doppler.SwitchOff();
    return rc;
}

const Register reg({"doppler",
                    "doppler [--home-file FILE | --home LAT LON ZONE] [--dx LAT LON ZONE] --rig-model N\n"
                    "      --rig-file PATH|HOST:PORT [--rig-speed BAUD] --dial MHZ --mode off|echo|cfom|dx\n"
                    "      [--every SECONDS] [--for SECONDS] [--lock] [--at YYYY-MM-DDTHH:MM:SS]\n"
                    "      [--ephemeris standard|precise]",
                    RunDoppler});

}  // namespace
}  // namespace korvo::cli
