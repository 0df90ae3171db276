/*
 * Builds the menu bar entries that open the other windows, and a Help menu listing keyboard
 * shortcuts. Each entry's caption and show hook come from one table indexed by the MenuWindow
 * value. AddEntry records the action together with the window it opens. UpdateAvailability later
 * enables or greys each recorded entry by whether that hook is filled in Screens(). The Help item
 * builds an HTML table from KeyboardShortcuts and shows it in a non-modal box.
 */
#include "widgets/windowmenu.h"

#include <QMenu>
#include <QMessageBox>
#include <functional>

#include "widgets/screens.h"

namespace korvo {

namespace {

struct MenuEntryText {
    const char* Caption;
    // A pointer to a TScreens member, read against Screens() when availability is updated, so
    // hooks filled after the menu was built still count.
    std::function<void()> TScreens::* Shows;  // the hook of the window it opens
};

const MenuEntryText& TextOf(MenuWindow w) {
    // Rows follow the order of the MenuWindow enumerators; a new enumerator needs its row at the
    // same position, or the index lands on another window's row or past the array.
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
    // The entry is recorded so UpdateAvailability can reach its action; nothing is enabled or
    // disabled here.
    entries_.push_back({a, opens});
    return a;
}

void WindowMenu::UpdateAvailability() const {
    const TScreens& s = Screens();
    for (const Entry& e : entries_)
        if (e.Opens != own_) e.Action->setEnabled(bool(s.*(TextOf(e.Opens).Shows)));
}

const std::vector<KeyboardShortcut>& KeyboardShortcuts() {
    static const std::vector<KeyboardShortcut> keys = {
        {"Auto track", "Space or Esc", "Stop Motors: both motors stop, auto tracking and park moves end"},
        {"Auto track", "any other key", "stops both motors and auto tracking while the window itself has the keyboard"},
        {"Noise Screen", "F1", "back to the clock's date and time"},
        {"Noise Screen", "F2 / F3", "one day later / earlier"},
        {"Noise Screen", "F4 / F5", "one month later / earlier"},
        {"Noise Screen", "keypad + / keypad -", "one hour later / earlier"},
        {"Noise Screen", "Page Up / Page Down", "the previous / next object"},
        {"Noise Screen", "F7", "decimal hours or degrees, minutes and seconds"},
        {"Station tables", "Ctrl+Z", "undo the last edits, one after another"},
        {"Station tables", "Ctrl+X / Ctrl+C / Ctrl+V", "cut, copy, paste cells"},
        {"Station tables", "Delete", "empty the selected cells"},
        {"Station tables", "Shift+click", "extend the selection from the cell last clicked"},
        {"Station tables", "Enter", "finish the cell; Alt+Enter or Shift+Enter starts a new line in it"},
        {"User RA and Dec Input", "Enter", "take the position typed in"},
        {"KORVO Data Base, Tracking Sources, User RA and Dec Input, Noise Screen", "Esc", "close the window"},
        {"Buttons with an underlined letter", "Alt+letter", "press the button (Alt+E Exit, Alt+C Close)"},
    };
    return keys;
}

QMenu* AddHelpMenu(QMenuBar* bar, QWidget* window) {
    QMenu* help = bar->addMenu(QStringLiteral("Help"));
    QAction* list = help->addAction(QStringLiteral("Keyboard Shortcuts"));
    QObject::connect(list, &QAction::triggered, window, [window] {
        QString html = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"3\">");
        QString where;
        for (const KeyboardShortcut& k : KeyboardShortcuts()) {
            // Consecutive rows with the same Where share one bold heading row; a heading is
            // written only when Where differs from the previous row's, so the rows of one place
            // must stay together in the list.
            if (where != QLatin1String(k.Where)) {
                where = QLatin1String(k.Where);
                html += QStringLiteral("<tr><td colspan=\"2\"><b>%1</b></td></tr>").arg(where.toHtmlEscaped());
            }
            html += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
                        .arg(QString::fromUtf8(k.Keys).toHtmlEscaped(), QString::fromUtf8(k.Does).toHtmlEscaped());
        }
        html += QStringLiteral("</table>");
        // Not modal: the list may stay open beside the window it explains.
        auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Keyboard Shortcuts"), html, QMessageBox::Close,
                                    window);
        box->setObjectName(QStringLiteral("KeyboardShortcuts"));
        box->setTextFormat(Qt::RichText);
        // Deleted when closed, so each use of the item makes a fresh box and closed ones do not
        // linger.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::NonModal);
        box->show();
    });
    return help;
}

}  // namespace korvo
