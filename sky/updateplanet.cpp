#include "sky/updateplanet.h"

#include "core/planetdisplay.h"
#include "core/planetfmt.h"
#include "core/planets.h"
#include "core/sourcefigures.h"
#include "core/timebase.h"
#include "main/mainwindow.h"
#include "sky/skymapwindow.h"
#include "sky/sourceswindow.h"
#include "widgets/screens.h"

namespace korvo {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The main window's planet panels; its own update shows GHA, R.A. and Dec.
void ShowInMainWindow(TGeneral& g) {
    const TPlanetTexts& t = PlanetTexts;
    g.Panel26->show(Q(t.EchoDelay));
    g.Panel34->show(Q(t.LightDelay));
    g.Panel38->show(Q(t.Distance));
    g.Panel39->show(Q(t.PathLoss));
    g.Panel10->show(Q(t.Ra + "   " + t.Dec));
    g.ShowPlanetPointing();
}

}  // namespace

void UpdatePlanet() {
    if (!LoadPlanetElements(SourceIndex)) return;
    // The sky window's stepped instant stays in ClockState while the clock is frozen.
    ReadClockUtc();
    ComputePlanetForHome();
    PlanetAimToPathFigures();
    MakePlanetTexts();
    if (TForm9* f = SourcesWindow()) f->ShowPlanet();
    if (TForm7* f = SkyWindow()) f->ShowPlanet();
    if (TGeneral* g = General()) ShowInMainWindow(*g);
    Call(Screens().RefreshAutoTrackPlanet);
}

}  // namespace korvo
