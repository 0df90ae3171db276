// Windows that compute for a time or place of their own do it through the
// shared working fields of the ephemeris routines. This guard keeps a copy of
// those fields and puts it back when it goes out of scope, so that the live
// display goes on from the state it had.
#pragma once

#include <string>

#include "core/planets.h"
#include "core/skytable.h"
#include "core/state.h"

namespace korvo {

class TSharedWorkGuard {
public:
    TSharedWorkGuard()
        : clock_(ClockState),
          body_(BodyPosition),
          lat_(StationLatitude),
          lon_(StationLongitude),
          source_(SourceIndex),
          skyTemperature_(SkyTemperature),
          skyX_(SkyX),
          skyY_(SkyY),
          skyRa_(SkyLookupRaHours),
          skyDec_(SkyLookupDecDeg),
          skyText_(AutoTrackSkyText) {}
    ~TSharedWorkGuard() {
        ClockState = clock_;
        BodyPosition = body_;
        StationLatitude = lat_;
        StationLongitude = lon_;
        SourceIndex = source_;
        SkyTemperature = skyTemperature_;
        SkyX = skyX_;
        SkyY = skyY_;
        SkyLookupRaHours = skyRa_;
        SkyLookupDecDeg = skyDec_;
        AutoTrackSkyText = skyText_;
    }
    TSharedWorkGuard(const TSharedWorkGuard&) = delete;
    TSharedWorkGuard& operator=(const TSharedWorkGuard&) = delete;

private:
    TClockState clock_;
    TBodyPosition body_;
    ext lat_, lon_;
    int32_t source_;
    int32_t skyTemperature_, skyX_, skyY_;
    ext skyRa_, skyDec_;
    std::string skyText_;
};

// For whole extra computations (ComputeSourceAndPath, the planet routine):
// the path figures and planet records as well as those of TSharedWorkGuard.
class TFiguresWorkGuard {
public:
    TFiguresWorkGuard() : path_(PathFigures), julian_(JulianState), elements_(PlanetElements), planet_(PlanetPos) {}
    ~TFiguresWorkGuard() {
        PathFigures = path_;
        JulianState = julian_;
        PlanetElements = elements_;
        PlanetPos = planet_;
    }
    TFiguresWorkGuard(const TFiguresWorkGuard&) = delete;
    TFiguresWorkGuard& operator=(const TFiguresWorkGuard&) = delete;

private:
    TSharedWorkGuard shared_;
    TPathFigures path_;
    TJulianState julian_;
    TPlanetElements elements_;
    TPlanetPosition planet_;
};

}  // namespace korvo
