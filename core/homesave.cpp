#include "core/homesave.h"

#include <cmath>

#include "core/gridcell.h"
#include "core/homedata.h"
#include "core/services.h"
#include "core/state.h"
#include "core/timebase.h"

namespace korvo {

namespace {

std::string Dms(int32_t d, int32_t m, int32_t s, const std::string& letter) {
    return std::to_string(d) + ":" + std::to_string(m) + ":" + std::to_string(s) + " " + letter;
}

}  // namespace

std::string HomeSaveQuestion() {
    const THomeStation& h = HomeStation;
    const TPlannerSettings& p = PlannerSettings;
    std::string q = std::string("Overwrite ") + HomeDataFileName + " with this home data?\r\r";
    q += "Home  " + h.CallSign + "  " + h.Location + "\r";
    q += "Position  " + Dms(h.LatDeg, h.LatMin, h.LatSec, h.LatHemisphere) + "   " +
         Dms(h.LonDeg, h.LonMin, h.LonSec, h.LonHemisphere) + "   UTC zone " + ZoneText(h.UtcZone) + "\r";
    q += "Band  " + FixedText(std::fabs(Frequency) / 1000000.0L, 0) + " MHz\r";
    q += "Planner  min home elevation " + FixedText(p.MinHomeElevation, 1) + "°, min Dx elevation " +
         FixedText(p.MinDxElevation, 1) + "°, spatial " + FixedText(p.MaxSpatialOffset, 0) + "°, increment " +
         std::to_string(p.PlanStepMinutes) + " min";
    return q;
}

bool ConfirmAndSaveHomeData() {
    if (!Messages().Confirm(HomeSaveQuestion())) return false;
    return SaveHomeData();
}

}  // namespace korvo
