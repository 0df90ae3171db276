/*
 * Holds the steps shared by the rotator-driving commands. ApplyRotatorOptions checks the rotator
 * options, applies the station options and settles the interface type in the global Tracker
 * record, then vets that record with CheckTrackerSettings, all before any port opens. OpenRotator
 * connects the Hamlib link or the serial box (a Demo interface needs neither), then sets the
 * tracking window and starts from park. CloseRotator closes the port, shuts down the Hamlib
 * rotator and detaches the port, and warns when a Hamlib stop went unconfirmed.
 */
#include "tools/cli/trackcommon.h"

#include "core/sourcefigures.h"
#include "core/timebase.h"
#include "core/trackerranges.h"
#include "core/updatenow.h"

namespace korvo::cli {

// A Hamlib rotator reports its position at the Digital poll interval and
// needs no pulses per degree.
void CheckTrackerSettings(bool hamlib) {
    const TTrackerSettings& t = Tracker;
    // Only interface type 3 skips the poll interval check below.
    const bool polled = t.InterfaceType != 3;
    if (t.InterfaceType < 0 || t.InterfaceType > 3) throw UsageError("the interface type in the home record is unknown");
    if (t.ClockTimer <= 0 || t.ClockTimer > 10000)
        throw UsageError("the home record's cycle interval (" + std::to_string(t.ClockTimer) +
                         " ms) must be 1..10000: save it with home-save --clock-ms");
    const int32_t poll = PollIntervalFor(t);
    if (polled && (poll <= 0 || poll > 10000))
        throw UsageError("the home record's poll interval (" + std::to_string(poll) +
                         " ms) must be 1..10000: save it with home-save --poll-ms");
    if (t.TrackingWindow < 0 || t.TrackingWindow > 5) throw UsageError("the home record's tracking window must be 0..5");
    // A Hamlib rotator skips this check; any other interface needs a positive count on both axes.
    if (!hamlib && !(t.PulseAz > 0 && t.PulseEl > 0))
        throw UsageError("the home record has no pulses per degree: save it with home-save --pulses");
    if (!AzimuthInRange(t.ParkAz) || !ElevationInRange(t.ParkEl))
        throw UsageError("the home record's park position is out of range (azimuth 0..360, elevation 0..90)");
    // End stops may lie beyond one turn, so they use their own wider ranges rather than the park
    // ranges.
    if (!AzimuthStopRange.Holds(t.CWStop) || !AzimuthStopRange.Holds(t.CCWStop) ||
        !ElevationStopRange.Holds(t.ElUpEndstop) || !ElevationStopRange.Holds(t.ElDownEndStop))
        throw UsageError("the home record's end stops are out of range (azimuth -180..540, elevation -90..180)");
}

void ComputeSource() {
    // Numbers below 100 go to UpdateNow. From 100 up, the clock is read first, and the path
    // figures are derived only when ComputeSourceFigures succeeds.
    if (SourceIndex < 100) {
        UpdateNow();
        return;
    }
    ReadClockUtc();
    TSourceFigures f;
    if (ComputeSourceFigures(SourceIndex, f)) PlanetAimToPathFigures();
}

void ApplyRotatorOptions(const std::string& command, StationOptions& opts, const RotatorOptions& rot,
                         const std::optional<std::string>& device, long double forSeconds) {
    rot.Check();
    const bool hamlib = rot.Link.Hamlib;
    if (hamlib && device) throw UsageError("a Hamlib rotator's device is given with --rot-file, not --device");
    if (opts.HomeGiven) throw UsageError(command + " takes its station and tracker settings from --home-file");
    // 0 means run until stopped; the upper limit is 1e7 seconds, about 116 days.
    if (forSeconds < 0 || forSeconds > 1e7) throw UsageError("--for must be 0 (until stopped) or a number of seconds");
    opts.Apply();
    if (opts.Source && TrackableName(*opts.Source).empty()) throw UsageError("unknown source number");
    // A Hamlib rotator is shown and polled as a Digital box, as in the window.
    if (rot.Box) Tracker.InterfaceType = *rot.Box;
    if (hamlib) Tracker.InterfaceType = int32_t(InterfaceKind::Digital);
    // This is checked only once the final type is known.
    if (device && Tracker.InterfaceType == int32_t(InterfaceKind::Demo))
        throw UsageError("--device needs a box: the interface is Demo (give --interface digital, pulse or analog)");
    // Runs last, because the poll interval check depends on the interface type settled above.
    CheckTrackerSettings(hamlib);
}

bool OpenRotator(const CommandMessages& messages, AutoTracker& tracker, HamlibTrackLink& link, SerialPort& port,
                 bool hamlib, const std::optional<std::string>& device) {
    RotatorDrive& drive = tracker.Drive();
    if (hamlib) {
        link.Apply();  // the rotator's first word from the link is a stop
    } else if (drive.Kind() != InterfaceKind::Demo) {
        // --device wins over the saved port name.
        port.SetDeviceName(device ? *device : SerialSettings.PortName);
        port.ApplySettings(SerialSettings, true);
        try {
            port.Open();
        } catch (const SerialError& e) {
            messages.Print(e.what());
            // On failure nothing has been started: no window has been chosen and the start from
            // park has not happened.
            return false;
        }
        drive.AttachPort(&port);
        drive.StopAllCommand();  // nobody knows what the box was last told
    }
    // This also runs for Demo, which opened nothing.
    tracker.ChooseTrackingWindow(Tracker.TrackingWindow);
    tracker.StartFromPark();
    return true;
}

void CloseRotator(const CommandMessages& messages, AutoTracker& tracker, HamlibTrackLink& link, SerialPort& port,
                  bool hamlib) {
    // The port closes before the drive lets go of it.
    port.Close();
    link.Rotator().Shutdown();
    tracker.Drive().AttachPort(nullptr);
    // Only a rotator that was sent somewhere can still be going there.
    const HamlibReading last = link.Rotator().Reading();
    // The warning is given only for Hamlib, and only when the last stop went unheard after the
    // rotator had moved.
    if (hamlib && !last.LastStopHeard && last.MovedSinceStop)
        messages.Print("the Hamlib rotator did not confirm the last stop: it may still be going to the last position "
                       "it was sent: check it");
}

}  // namespace korvo::cli
