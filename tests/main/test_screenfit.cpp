// Every window on the screen it is shown on, at the scale factor and screen
// size of the run (see CMakeLists.txt: a 1280x720 screen at scale 1, 1.25,
// 1.5 and 2), with the files a first start puts into the working folder:
// each window wholly on the screen, nothing cut, nothing lying over
// something else, every text whole.
#include <QApplication>
#include <QScreen>
#include <cstdlib>

#include "app/datafolder.h"
#include "core/appsettings.h"
#include "screencheck.h"
#include "widgets/qapp_main.h"
#include "window_fixture.h"
#if HAVE_KORVO_TRACKING
#include "tracking/serialsetupwindow_hamlib.h"
#endif

namespace korvo::test {
namespace {

void Settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

class ScreenFitTest : public WindowsTest {
protected:
    std::vector<std::string> DataFiles() const override { return {}; }
    void BeforeWindows() override {
        desktopFont = QApplication::font();
        // The working folder as a first start fills it from the shipped files.
        ::setenv("XDG_DATA_HOME", (dir / "data-home").c_str(), 1);
        EnterDataFolder(KORVO_BINARY_DIR "/app");
        clock.SetStep(10);
        if (fontScale != 1.0) {
            QFont f = QApplication::font();
            f.setPointSizeF(f.pointSizeF() * fontScale);
            QApplication::setFont(f);
        }
    }
    void TearDown() override {
        WindowsTest::TearDown();
        ::unsetenv("XDG_DATA_HOME");
        QApplication::setFont(desktopFont);
        QApplication::setPalette(QPalette());
    }

    // Shows `w` by the command an operator uses (`open`), checks it, closes it.
    template <typename Open>
    void Check(QWidget* w, Open open, const char* state = "") {
        open();
        Settle(150);
        ASSERT_TRUE(w->isVisible()) << w->windowTitle().toStdString();
        ScreenCheck check;
        check.Window(w);
        if (IsDarkPalette(QApplication::palette())) check.Readable(w);
        for (const std::string& p : check.problems) ADD_FAILURE() << state << p;
    }

    void EveryWindow() {
        windows->Start();
        Settle(200);
        const QScreen* screen = QGuiApplication::primaryScreen();
        std::printf("screen %dx%d, scale %s\n", screen->availableGeometry().width(),
                    screen->availableGeometry().height(), qgetenv("QT_SCALE_FACTOR").constData());
        g->PG2()->setCurrentCell(0, 13);
        g->DXSelectClick();
        Check(g, [] {});
        Check(g, [this] { g->Panel11Click(); }, "home data file panel shown: ");
        g->BitBtn2Click();
        Check(windows->Form3.get(), [] { Call(Screens().ShowHomeSetup); });
        windows->Form3->close();
        TForm12* planner = windows->Form12.get();
        Check(planner, [this] { g->Planner1Click(); });
        planner->DateTimePicker2->setDate(planner->DateTimePicker1->date().addDays(-1));
        Check(planner, [] {}, "planner message shown: ");
        planner->DateTimePicker2->setDate(planner->DateTimePicker1->date().addDays(1));
        planner->CloseClick();
        Check(windows->Form2.get(), [this] { g->Spatialoffset1Click(); });
        windows->Form2->CloseButtonClick();
        Check(windows->Form11.get(), [this] { g->DistanceCalculator1Click(); });
        windows->Form11->CloseButtonClick();
        Check(windows->Form5.get(), [] { Call(Screens().ShowDataBase); });
        windows->Form5->hide();
#if HAVE_KORVO_SKY
        Check(windows->Form9.get(), [this] { g->Sources1Click(); });
        windows->Form9->CloseButtonClick();
        Check(windows->Form4.get(), [] { Call(Screens().ShowUserRaDec); });
        windows->Form4->CloseButtonClick();
        Check(windows->Form7.get(), [this] { g->NoiseScreen1Click(); });
        windows->Form7->CloseButtonClick();
#endif
#if HAVE_KORVO_TRACKING
        TAutoTrack& at = *windows->AutoTrack;
        Check(&at, [this] { g->AutoTrack1Click(); });
        // The commands that stop the antenna are in view whatever the size.
        for (QWidget* w : {static_cast<QWidget*>(at.StopMotors), static_cast<QWidget*>(at.AutoControl),
                           static_cast<QWidget*>(at.Exit), static_cast<QWidget*>(at.StopKeysHint)}) {
            EXPECT_TRUE(w->isVisible());
            EXPECT_TRUE(at.rect().contains(QRect(w->mapTo(&at, QPoint(0, 0)), w->size()))) << Describe(w);
        }
        Check(windows->ComScreen.get(), [&at] { at.ComPortSetup1Click(); });
        RotatorLink = TRotatorLink{true, 603, "/dev/ttyUSB0", 9600};
        windows->ComScreen->HamlibSetup->ShowSettings();
        Check(windows->ComScreen.get(), [] {}, "Hamlib chosen: ");
        RotatorLink = TRotatorLink{};
        windows->ComScreen->CloseButtonClick();
        at.Main1Click();
#endif
    }

    double fontScale = 1.0;
    QFont desktopFont;
};

TEST_F(ScreenFitTest, EveryWindowFitsAndShowsEverythingWhole) { EveryWindow(); }

class LargeFontTest : public ScreenFitTest {
protected:
    void BeforeWindows() override {
        fontScale = 1.5;  // the desktop's larger text setting, without scaling
        ScreenFitTest::BeforeWindows();
    }
};

TEST_F(LargeFontTest, EveryWindowFitsAndShowsEverythingWholeInALargerFont) { EveryWindow(); }

// A dark desktop palette: light text on dark ground everywhere.
class DarkPaletteTest : public ScreenFitTest {
protected:
    void BeforeWindows() override {
        QPalette dark;
        const QColor window(53, 53, 53), base(35, 35, 35), text(235, 235, 235);
        for (auto role : {QPalette::Window, QPalette::Button, QPalette::AlternateBase}) dark.setColor(role, window);
        dark.setColor(QPalette::Base, base);
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText})
            dark.setColor(role, text);
        dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
        dark.setColor(QPalette::HighlightedText, Qt::black);
        QApplication::setPalette(dark);
        ScreenFitTest::BeforeWindows();
    }
};

TEST_F(DarkPaletteTest, EveryTextReadsUnderADarkPalette) { EveryWindow(); }

}  // namespace
}  // namespace korvo::test
