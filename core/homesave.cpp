/*
 * Builds the yes/no question shown before the home data file is overwritten and gates that save.
 * HomeSaveQuestion reads the shared HomeStation, PlannerSettings, Tracker, SerialSettings and
 * Frequency directly. HomeRecordRefused runs the loader's own ImpossibleHomeField check on the
 * record built from the shared records. ConfirmAndSaveHomeData runs that check first, asks only
 * when it passes, and calls SaveHomeData only on Yes.
 */
#include "core/homesave.h"

#include <cmath>

#include "core/emefigures.h"
#include "core/gridcell.h"
#include "core/homedata.h"
#include "core/services.h"
#include "core/state.h"
#include "core/timebase.h"

namespace korvo {

namespace {

// Plain numbers with no zero padding, e.g. 52, 7, 30, "N" gives "52:7:30 N".
std::string Dms(int32_t d, int32_t m, int32_t s, const std::string& letter) {
    return std::to_string(d) + ":" + std::to_string(m) + ":" + std::to_string(s) + " " + letter;
}

// InterfaceType 0..3 maps to a name; any other value shows as "?" instead of failing.
const char* InterfaceName(int32_t type) {
    switch (type) {
        case 0: return "Digital";
        case 1: return "Pulse";
        case 2: return "Analog";
        case 3: return "Demo";
        default: return "?";
    }
}

}  // namespace

std::string HomeSaveQuestion() {
    const THomeStation& h = HomeStation;
    const TPlannerSettings& p = PlannerSettings;
    const TTrackerSettings& t = Tracker;
    // Lines of the question end in "\r", and the blank line after the heading comes from the
    // doubled "\r".
    std::string q = std::string("Overwrite ") + HomeDataFileName + " with this home data?\r\r";
    q += "Home  " + h.CallSign + "  " + h.Location + "\r";
    // The zone as stored: quarter-hour zones (+5.75) show all their digits.
    q += "Position  " + Dms(h.LatDeg, h.LatMin, h.LatSec, h.LatHemisphere) + "   " +
         Dms(h.LonDeg, h.LonMin, h.LonSec, h.LonHemisphere) + "   UTC zone " + ZoneText(h.UtcZone) + "\r";
    // fabs shows a negative Frequency as positive. It is divided by one million and shown with no
    // decimals, e.g. 1296000000 gives "1296 MHz".
    q += "Band  " + FixedText(std::fabs(Frequency) / 1000000.0L, 0) + " MHz\r";
    q += "Planner  min home elevation " + FixedText(p.MinHomeElevation, 1) + "°, min Dx elevation " +
         FixedText(p.MinDxElevation, 1) + "°, spatial " + FixedText(p.MaxSpatialOffset, 0) + "°, increment " +
         std::to_string(p.PlanStepMinutes) + " min\r";
    q += std::string("Rotator  ") + InterfaceName(t.InterfaceType) + " on " + SerialSettings.PortName +
         ", park " + std::to_string(t.ParkAz) + "° " + std::to_string(t.ParkEl) + "°, end stops azimuth " +
         std::to_string(t.CCWStop) + "° to " + std::to_string(t.CWStop) + "°, elevation " +
         std::to_string(t.ElDownEndStop) + "° to " + std::to_string(t.ElUpEndstop) + "°\r";
    q += "Timers  digital " + std::to_string(t.DigitalTimer) + ", pulse " + std::to_string(t.PulseTimer) +
         ", analog " + std::to_string(t.AnalogTimer) + ", clock " + std::to_string(t.ClockTimer) + " ms";
    return q;
}

bool HomeRecordRefused() {
    // This runs the same check that every load runs, so a record that passes here is not refused
    // on its next load.
    const std::string bad = ImpossibleHomeField(RecordFromShared());
    if (bad.empty()) return false;
    Messages().Error("The home data was not saved: it holds an impossible " + bad +
                     ", and the file would be refused when it is loaded.");
    return true;
}

bool ConfirmAndSaveHomeData() {
    // The check comes first and short-circuits, so the operator is never asked about a record that
    // would be refused. A No returns false with no message.
    if (HomeRecordRefused() || !Messages().Confirm(HomeSaveQuestion())) return false;
    return SaveHomeData();
}

}  // namespace korvo
