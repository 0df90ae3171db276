/*
 * Checks the window menu and the help menu. Each menu entry opens one window, has a fixed caption,
 * and is enabled only while the matching hook in the shared TScreens object is filled, except the
 * entry for the bar's own window. Availability is refreshed only when UpdateAvailability is
 * called. The last test ties the shortcut list to the user guide's table.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>

#include "qapp_main.h"
#include "widgets/screens.h"
#include "widgets/windowmenu.h"

namespace {

using korvo::MenuWindow;

// Each entry, with its caption and the hook of the window it opens.
struct EntryCase {
    // Shows points at the TScreens hook that must be filled for this entry to be enabled.
    MenuWindow Opens;
    const char* Caption;
    std::function<void()> korvo::TScreens::* Shows;
};

// Captions must match exactly, including the leading space of " Home Data Set Up".
const EntryCase kEntries[] = {
    {MenuWindow::Main, "Main", &korvo::TScreens::ShowMain},
    {MenuWindow::AutoTrack, "AutoTrack", &korvo::TScreens::ShowAutoTrack},
    {MenuWindow::Sources, "Sources", &korvo::TScreens::ShowSources},
    {MenuWindow::Spatial, "Spatial off-set", &korvo::TScreens::ShowSpatial},
    {MenuWindow::NoiseScreen, "Noise Screen", &korvo::TScreens::ShowSky},
    {MenuWindow::DistanceCalculator, "Distance Calculator", &korvo::TScreens::ShowDistanceCalculator},
    {MenuWindow::Planner, "Planner", &korvo::TScreens::ShowPlanner},
    {MenuWindow::HomeSetup, " Home Data Set Up", &korvo::TScreens::ShowHomeSetup},
    {MenuWindow::ComPortSetup, "ComPort Setup", &korvo::TScreens::ShowComScreen},
};

// Counts how often an entry's action ran.
struct Owner : QMainWindow {
    int runs = 0;
    void Run() { ++runs; }
};

// No window is part of the program until a test fills its hook.
struct MenuFixture : ::testing::Test {
    // Screens() is shared by every test, so its hooks are emptied before and after each.
    void SetUp() override { korvo::Screens() = {}; }
    void TearDown() override { korvo::Screens() = {}; }
};

}  // namespace

TEST_F(MenuFixture, EachEntryHasItsCaptionAndIsOnOnlyWhileItsWindowExists) {
    for (const EntryCase& c : kEntries) {
        SCOPED_TRACE(c.Caption);
        Owner w;
        // The bar of some other window, so that this entry is never its own.
        const MenuWindow own = c.Opens == MenuWindow::Main ? MenuWindow::AutoTrack : MenuWindow::Main;
        korvo::WindowMenu menu(own);
        QAction* a = menu.Add(w.menuBar(), c.Opens, &w, &Owner::Run);
        EXPECT_EQ(a->text(), QString::fromLatin1(c.Caption));

        korvo::Screens() = {};
        // With every hook empty the entry must be disabled.
        menu.UpdateAvailability();
        EXPECT_FALSE(a->isEnabled());

        // Filling only this entry's hook enables it, but only once UpdateAvailability runs.
        korvo::Screens().*(c.Shows) = [] {};
        menu.UpdateAvailability();
        EXPECT_TRUE(a->isEnabled());

        // Triggering calls the owner's Run through the pointer passed to Add.
        a->trigger();
        EXPECT_EQ(w.runs, 1);
    }
}

TEST_F(MenuFixture, EntriesKeepTheOrderTheyWereAddedInAndTheWindowsOwnStaysOn) {
    Owner w;
    korvo::WindowMenu menu(MenuWindow::AutoTrack);
    menu.Add(w.menuBar(), MenuWindow::Main, &w, &Owner::Run);
    QAction* own = menu.Add(w.menuBar(), MenuWindow::AutoTrack, &w, &Owner::Run);
    menu.Add(w.menuBar(), MenuWindow::Planner, &w, &Owner::Run);
    menu.Add(w.menuBar(), MenuWindow::DistanceCalculator, &w, &Owner::Run);

    menu.UpdateAvailability();  // no window has filled its hook
    // The own window's entry stays enabled even though no hook is filled.
    EXPECT_TRUE(own->isEnabled());
    QStringList captions;
    for (QAction* a : w.menuBar()->actions()) captions << a->text();
    // Entries appear on the bar in the order Add was called, not in enum order.
    EXPECT_EQ(captions, (QStringList{"Main", "AutoTrack", "Planner", "Distance Calculator"}));
}

TEST(HelpMenu, ListsTheKeyboardShortcutsWithoutBlockingTheWindow) {
    QMainWindow w;
    QMenu* help = korvo::AddHelpMenu(w.menuBar(), &w);
    w.show();
    ASSERT_EQ(help->title(), QStringLiteral("Help"));
    ASSERT_EQ(help->actions().size(), 1);
    EXPECT_EQ(help->actions().first()->text(), QStringLiteral("Keyboard Shortcuts"));
    help->actions().first()->trigger();
    // The shortcut box is looked up by object name among w's children.
    auto* box = w.findChild<QMessageBox*>(QStringLiteral("KeyboardShortcuts"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    // It must not block the window it was raised from.
    EXPECT_EQ(box->windowModality(), Qt::NonModal);
    EXPECT_NE(box->text().indexOf(QStringLiteral("Space or Esc")), -1);
    EXPECT_NE(box->text().indexOf(QStringLiteral("Stop Motors")), -1);
    box->close();
}

TEST(HelpMenu, TheUserGuideListsTheSameShortcuts) {
    QFile readme(QStringLiteral(KORVO_DATA_DIR "/../docs/user-guide.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString guide = QString::fromUtf8(readme.readAll());
    for (const korvo::KeyboardShortcut& k : korvo::KeyboardShortcuts()) {
        // Each shortcut must appear in the guide as a table row "| Where | Keys | Does |" with
        // single spaces, so the text has to match exactly.
        const QString row = QStringLiteral("| %1 | %2 | %3 |").arg(QString::fromUtf8(k.Where), QString::fromUtf8(k.Keys),
                                                                  QString::fromUtf8(k.Does));
        EXPECT_TRUE(guide.contains(row)) << row.toStdString();
    }
}
