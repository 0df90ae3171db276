#include "app/windows.h"

#include <QTimer>

#include "core/updatenow.h"
#include "widgets/screens.h"

namespace korvo {

AppWindows::AppWindows() {
    General = std::make_unique<TGeneral>();
    Form3 = std::make_unique<TForm3>(General.get());
    Form5 = std::make_unique<TForm5>(nullptr);
    Form5->RunUpdateNow = [] { UpdateNow(); };
    Screens().DataBaseSelect = [this] { Form5->DXSelectClick(); };
#if HAVE_KORVO_TRACKING
    AutoTrack = std::make_unique<TAutoTrack>();
    ComScreen = std::make_unique<TComScreen>(&AutoTrack->Drive);
#endif
}

AppWindows::~AppWindows() {
#if HAVE_KORVO_TRACKING
    // Quitting never leaves a motor running.
    AutoTrack->StopMotorsIfRunning();
#endif
    Screens().DataBaseSelect = nullptr;
}

void AppWindows::Start() {
    Form5->hide();
#if HAVE_KORVO_TRACKING
    AutoTrack->hide();
#endif
    General->show();
    // The start-up work must not wait for a window manager to activate the
    // window (there may be none).
    QTimer::singleShot(0, General.get(), [g = General.get()] { g->FormActivate(); });
}

}  // namespace korvo
