// Handing the screen back when a sky window closes: to the auto track window
// while it is the active screen, otherwise to the main window.
#pragma once

#include "core/state.h"
#include "widgets/screens.h"

namespace korvo {

inline void ReturnToActiveScreen() {
    if (AutoTrackScreenActive) {
        Call(Screens().RestartAutoTrack);
        return;
    }
    Call(Screens().SetMainTimer, true);
    Call(Screens().ShowMain);
    Call(Screens().MainUpdate);
}

}  // namespace korvo
