#include "app/windows.h"

#include "app/onscreen.h"
#include "app/remotestation.h"

#include <QTimer>

#include "core/services.h"
#include "core/updatenow.h"
#include "main/dopplerpanel.h"
#if HAVE_KORVO_TRACKING
#include "tracking/serialsetupwindow_rig.h"
#endif
#include "planning/stationdb.h"
#include "widgets/screenfit.h"
#include "widgets/screens.h"

namespace korvo {

AppWindows::AppWindows() {
    General = std::make_unique<TGeneral>();
    Form3 = std::make_unique<TForm3>(General.get());
    Form2 = std::make_unique<TForm2>();
#if HAVE_KORVO_SKY
    Form7 = std::make_unique<TForm7>();
#endif
    Form12 = std::make_unique<TForm12>();
    // One station table: the data base window's grid shows the main window's.
    Form5 = std::make_unique<TForm5>(nullptr, QString(), qobject_cast<StationModel*>(General->PG2Model()));
    Form5->RunUpdateNow = [] { UpdateNow(); };
    Screens().DataBaseSelect = [this](int row) { Form5->DXSelectRow(row); };
    Screens().ShowDataBase = [this] {
        Form5->show();
        Form5->raise();
        Form5->activateWindow();
    };
    // The planner's "Select a DX Station" shows the data base beside its table.
    Form12->ShowDataBase = [this] {
        Form5->move(400, 150);
        Screens().ShowDataBase();
    };
    Form11 = std::make_unique<TForm11>();
    Form5->ComputeDistance = [this] { Form11->ComputeDistance(); };
    Form5->DistanceCalcOpen = [this] { return Form11->CalculatorOpen && Form11->isVisible(); };
#if HAVE_KORVO_SKY
    Form4 = std::make_unique<TForm4>();
    Form9 = std::make_unique<TForm9>();
#endif
#if HAVE_KORVO_TRACKING
    AutoTrack = std::make_unique<TAutoTrack>();
    ComScreen = std::make_unique<TComScreen>(&AutoTrack->Drive);
    WireDoppler();
#endif
    // Every window keeps its arrangement and scrolls on a smaller screen (the
    // auto-track window does so itself, keeping its stop commands in view).
    for (QWidget* w : {static_cast<QWidget*>(General.get()), static_cast<QWidget*>(Form3.get()),
                       static_cast<QWidget*>(Form2.get()), static_cast<QWidget*>(Form12.get()),
                       static_cast<QWidget*>(Form5.get()), static_cast<QWidget*>(Form11.get())})
        ScrollWhenSmall(w);
#if HAVE_KORVO_SKY
    for (QWidget* w : {static_cast<QWidget*>(Form7.get()), static_cast<QWidget*>(Form4.get()),
                       static_cast<QWidget*>(Form9.get())})
        ScrollWhenSmall(w);
#endif
#if HAVE_KORVO_TRACKING
    ScrollWhenSmall(ComScreen.get());
#endif
    Remote = std::make_unique<RemoteStation>(*this);
    Form3->RemoteChanged = [this] { return Remote->Apply(); };
}

#if HAVE_KORVO_TRACKING
void AppWindows::WireDoppler() {
    Doppler = std::make_unique<RigDoppler>();
    TDopplerHooks& h = General->Doppler->Hooks;
    RigDoppler* d = Doppler.get();
    h.SwitchOn = [d] { return d->SwitchOn(); };
    h.SwitchOff = [d] { d->SwitchOff(); };
    h.Tick = [d] { d->Tick(); };
    h.DialChanged = [d] { d->DialChanged(); };
    h.Status = [d] { return d->Status(); };
    General->Doppler->Refresh();
    // A new radio set-up restarts a running correction.
    ComScreen->RigSetup->Changed = [d] {
        if (!d->On()) return;
        d->SwitchOff();
        if (const std::string error = d->SwitchOn(); !error.empty()) Messages().Warning(error);
    };
}
#endif

AppWindows::~AppWindows() {
    Form3->RemoteChanged = nullptr;
    Remote.reset();
#if HAVE_KORVO_TRACKING
    General->Doppler->Hooks = TDopplerHooks{};
    // Quitting never leaves a motor running.
    AutoTrack->StopMotorsIfRunning();
#endif
    Screens().DataBaseSelect = nullptr;
    Screens().ShowDataBase = nullptr;
}

void AppWindows::Start() {
    OnScreen = std::make_unique<OnScreenGuard>();
    Form5->hide();
#if HAVE_KORVO_TRACKING
    AutoTrack->hide();
#endif
    General->show();
    // The start-up work must not wait for a window manager to activate the
    // window (there may be none).
    // The remote station serves once the home data is in.
    QTimer::singleShot(0, General.get(), [this] {
        General->FormActivate();
        Remote->Apply();
    });
}

}  // namespace korvo
