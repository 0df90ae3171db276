// The station as it stands, in the windows: the mask chosen in the home
// station set-up (kept in KORVOSettings.ini, a bad file refused with its
// line), the pointing offsets applied when the field is finished, the moments
// to move, and an object behind the mask shown apart from one below the
// horizon in the main window and the tracking sources list.
#include <gtest/gtest.h>

#include <QTest>
#include <fstream>
#include <sstream>

#include "app/windows.h"
#include "core/appsettings.h"
#include "core/horizonmask.h"
#include "core/movemoments.h"
#include "core/updatenow.h"
#include "main/homesetupwindow.h"
#include "main/stationsetup.h"
#include "sky/sourceswindow.h"
#include "widgets/grid.h"
#include "widgets/numedit.h"
#include "widgets/qapp_main.h"
#include "widgets/visibilitylook.h"
#include "window_fixture.h"

namespace korvo {
namespace {

class StationSetupTest : public test::WindowsTest {
protected:
    void TearDown() override {
        HomeHorizon = THomeHorizon{};
        MoveMoments = {};
        PrePositionAtRise = false;
        test::WindowsTest::TearDown();
    }
    TStationSetup& Part() { return *windows->Form3->StationSetup; }
    static std::string Settings() {
        std::ifstream in(AppSettingsFileName);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void Write(const char* name, const char* text) { std::ofstream(name, std::ios::trunc) << text; }
};

TEST_F(StationSetupTest, AMaskIsChosenKeptAndABadOneRefusedWithItsLine) {
    Write("trees.txt", "0 20\n180 20\n");
    MaskDialog() = [](QWidget*, const QString&) { return QStringLiteral("trees.txt"); };
    Part().ChooseMaskClick();
    EXPECT_TRUE(messages.log.empty());
    ASSERT_FALSE(HomeHorizon.Mask.Empty());
    EXPECT_EQ(HomeHorizon.Path, "trees.txt") << "a mask in the working folder is kept by its name";
    EXPECT_NE(Settings().find("HorizonMask=trees.txt"), std::string::npos) << Settings();
    EXPECT_TRUE(Part().MaskName->text().contains(QStringLiteral("2 points")));

    Write("bad.txt", "0 5\n45 5 5\n");
    EXPECT_FALSE(Part().UseMask(QStringLiteral("bad.txt")));
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_NE(messages.log[0].text.find("line 2"), std::string::npos) << messages.log[0].text;
    EXPECT_EQ(HomeHorizon.Path, "trees.txt") << "the mask in use stays";
    EXPECT_EQ(HomeHorizon.Mask.At(90), 20);

    Part().NoMaskClick();
    EXPECT_TRUE(HomeHorizon.Mask.Empty());
    EXPECT_EQ(Settings().find("HorizonMask"), std::string::npos);
    MaskDialog() = nullptr;
}

TEST_F(StationSetupTest, OffsetsApplyWhenTheFieldIsFinished) {
    NumEdit* az = Part().AzOffset;
    windows->Form3->show();
    az->setFocus();
    az->selectAll();
    QTest::keyClicks(az, "1.5");
    EXPECT_EQ(Tracker.AzIndicatorSet, 0) << "not per keystroke";
    QTest::keyClick(az, Qt::Key_Return);
    EXPECT_EQ(Tracker.AzIndicatorSet, 1.5L);
    // The field refuses what the home record would refuse, with a message,
    // and the offset stays.
    az->selectAll();
    QTest::keyClicks(az, "400");
    QTest::keyClick(az, Qt::Key_Return);
    EXPECT_EQ(Tracker.AzIndicatorSet, 1.5L);
    EXPECT_EQ(messages.log.size(), 1u);
}

TEST_F(StationSetupTest, TheMomentsToMoveAreKeptInTheSettingsFile) {
    Part().MoveIn->setCurrentIndex(2);
    Part().FromSecond->setValue(50);
    Part().ToSecond->setValue(58);
    Part().MomentsChange();
    EXPECT_EQ(MoveMoments, (TMoveMoments{TMoveMoments::Kind::Seconds, 50, 58}));
    EXPECT_NE(Settings().find("MoveAntenna=50-58"), std::string::npos) << Settings();
    Part().MoveIn->setCurrentIndex(1);
    Part().MomentsChange();
    EXPECT_EQ(MoveMoments.When, TMoveMoments::Kind::Transmit);
    Part().PrePositionClick();
    EXPECT_TRUE(PrePositionAtRise);
    EXPECT_NE(Settings().find("PrePosition=On"), std::string::npos) << Settings();
}

// At the fixture's instant the moon stands at az 210, el 9 from home.
TEST_F(StationSetupTest, BehindTheMaskIsShownApartFromBelowTheHorizon) {
    TForm9& sources = *windows->Form9;
    auto moonRow = [&] { return sources.Grid->backgroundColor(0, 1); };
    sources.Timer1Timer();
    EXPECT_FALSE(moonRow().isValid()) << "clear: the row's own colour";

    Write("wall.txt", "0 30\n");
    ASSERT_TRUE(Part().UseMask(QStringLiteral("wall.txt")));
    sources.Timer1Timer();
    EXPECT_EQ(moonRow(), BehindMaskColour);
    // A source below the horizon stays grey, mask or not.
    bool grey = false;
    for (int row = 2; row <= 19; ++row) grey = grey || sources.Grid->backgroundColor(0, row) == BelowHorizonColour;
    EXPECT_TRUE(grey);

    SourceIndex = 1;
    UpdateNow();
    g->MainUpdate();
    EXPECT_EQ(g->Panel31->toolTip(), QStringLiteral("Behind the horizon mask"));
    EXPECT_EQ(g->Panel31->palette().color(QPalette::Window), BehindMaskColour);
    Part().NoMaskClick();
    g->MainUpdate();
    EXPECT_EQ(g->Panel31->toolTip(), QString());
}

}  // namespace
}  // namespace korvo
