// The menu bar entries with which the main and auto-track windows open the
// other windows: the captions are spelled here once, and an entry is enabled
// only while the window it opens is part of the program (its show hook is
// filled), so a build without some window shows that entry greyed.
#pragma once

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <vector>

namespace korvo {

enum class MenuWindow {
    Main,
    AutoTrack,
    Sources,
    Spatial,
    NoiseScreen,
    DistanceCalculator,
    Planner,
    HomeSetup,
    ComPortSetup,
};

class WindowMenu {
public:
    // `own` is the window whose bar this is: its entry for itself stays on.
    explicit WindowMenu(MenuWindow own) : own_(own) {}

    // Adds the entry for `opens` at the end of bar, running window->*handler.
    template <typename W>
    QAction* Add(QMenuBar* bar, MenuWindow opens, W* window, void (W::*handler)()) {
        QAction* a = AddEntry(bar, opens);
        QObject::connect(a, &QAction::triggered, window, handler);
        return a;
    }

    // Enables each entry whose window is part of the program now.
    void UpdateAvailability() const;

private:
    QAction* AddEntry(QMenuBar* bar, MenuWindow opens);

    struct Entry {
        QAction* Action;
        MenuWindow Opens;
    };
    MenuWindow own_;
    std::vector<Entry> entries_;
};

// The keys the windows answer to, as the Help menu and the user guide list
// them: where, which keys, what they do.
struct KeyboardShortcut {
    const char* Where;
    const char* Keys;
    const char* Does;
};
const std::vector<KeyboardShortcut>& KeyboardShortcuts();

// Adds "Help" with "Keyboard Shortcuts" to the bar; the list opens beside
// `window` and leaves every window usable.
QMenu* AddHelpMenu(QMenuBar* bar, QWidget* window);

}  // namespace korvo
