// The program's windows, created in their fixed order and wired together.
#pragma once

#include <memory>

#include "main/homesetupwindow.h"
#include "main/mainwindow.h"
#include "planning/distancewindow.h"
#include "planning/plannerwindow.h"
#include "planning/spatialwindow.h"
#include "planning/stationdbwindow.h"
#if HAVE_KORVO_SKY
#include "sky/skymapwindow.h"
#include "sky/sourceswindow.h"
#include "sky/userpositionwindow.h"
#endif
#if HAVE_KORVO_TRACKING
#include "tracking/autotrackwindow.h"
#include "tracking/hamlibdoppler.h"
#include "tracking/serialsetupwindow.h"
#endif

namespace korvo {

class OnScreenGuard;
class RemoteStation;

struct AppWindows {
    AppWindows();
    ~AppWindows();
    // Hides the windows that start hidden and shows the main window; from
    // here on every window is kept wholly on the screen as it is shown.
    void Start();

    std::unique_ptr<OnScreenGuard> OnScreen;
    // The status page and API while "Remote" is on; made last, ended first.
    std::unique_ptr<RemoteStation> Remote;

    std::unique_ptr<TGeneral> General;
    std::unique_ptr<TForm3> Form3;
    std::unique_ptr<TForm2> Form2;    // global spatial
    std::unique_ptr<TForm12> Form12;  // planner
    std::unique_ptr<TForm5> Form5;
    std::unique_ptr<TForm11> Form11;  // distance calculator
#if HAVE_KORVO_SKY
    std::unique_ptr<TForm7> Form7;  // sky temperature
    std::unique_ptr<TForm4> Form4;  // user RA/Dec input
    std::unique_ptr<TForm9> Form9;  // tracking sources
#endif
#if HAVE_KORVO_TRACKING
    void WireDoppler();
    std::unique_ptr<TAutoTrack> AutoTrack;
    std::unique_ptr<TComScreen> ComScreen;  // owns the serial port; goes first, stopping motors
    // The radio's Doppler correction, run by the main window's Doppler panel.
    std::unique_ptr<RigDoppler> Doppler;
#endif
};

}  // namespace korvo
