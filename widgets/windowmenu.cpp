#include "widgets/windowmenu.h"

#include <functional>

#include "widgets/screens.h"

namespace korvo {

namespace {

struct MenuEntryText {
    const char* Caption;
    std::function<void()> TScreens::* Shows;  // the hook of the window it opens
};

const MenuEntryText& TextOf(MenuWindow w) {
    static const MenuEntryText texts[] = {
        {"Main", &TScreens::ShowMain},
        {"AutoTrack", &TScreens::ShowAutoTrack},
        {"Sources", &TScreens::ShowSources},
        {"Spatial off-set", &TScreens::ShowSpatial},
        {"Noise Screen", &TScreens::ShowSky},
        {"Distance Calculator", &TScreens::ShowDistanceCalculator},
        {"Planner", &TScreens::ShowPlanner},
        {" Home Data Set Up", &TScreens::ShowHomeSetup},
        {"ComPort Setup", &TScreens::ShowComScreen},
    };
    return texts[static_cast<int>(w)];
}

}  // namespace

QAction* WindowMenu::AddEntry(QMenuBar* bar, MenuWindow opens) {
    QAction* a = bar->addAction(QString::fromLatin1(TextOf(opens).Caption));
    entries_.push_back({a, opens});
    return a;
}

void WindowMenu::UpdateAvailability() const {
    const TScreens& s = Screens();
    for (const Entry& e : entries_)
        if (e.Opens != own_) e.Action->setEnabled(bool(s.*(TextOf(e.Opens).Shows)));
}

}  // namespace korvo
