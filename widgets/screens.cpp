/*
 * Holds the single hook table the windows share and returns the screen to the auto-track or main
 * window.
 */
#include "widgets/screens.h"

#include "core/state.h"

namespace korvo {

TScreens& Screens() {
    static TScreens screens;
    return screens;
}

void ReturnToOpener() {
    TScreens& s = Screens();
    if (AutoTrackScreenActive) {
        Call(s.RestartAutoTrack);
    } else {
        Call(s.SetMainTimer, true);
        Call(s.ShowMain);
        Call(s.MainUpdate);
    }
}

}  // namespace korvo
