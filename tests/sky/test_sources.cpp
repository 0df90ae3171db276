// The tracking sources window, the single-planet routine feeding the main
// window, and the user RA/Dec input, at 2026-12-12 16:30 UTC from Dwingeloo.
#include <QTest>

#include "core/homedata.h"
#include "core/planetdisplay.h"
#include "main/mainwindow.h"
#include "widgets/qapp_main.h"
#include "sky/userpositionwindow.h"
#include "sky/sourceswindow.h"
#include "sky/updateplanet.h"
#include "window_fixture.h"
#include "widgets/grid.h"
#include "widgets/numedit.h"

using namespace korvo;

namespace {

const QColor Grey(160, 160, 164);

class SourcesTest : public korvo::test::WindowsTest {
protected:
    // These tests pin the classic theory's figures.
    void BeforeWindows() override { Ephemeris = EphemerisMode::Standard; }
    void SetUp() override {
        korvo::test::WindowsTest::SetUp();
        ASSERT_EQ(HomeStation.Location, "Dwingeloo");
        f9 = windows->Form9.get();
        f4 = windows->Form4.get();
        g->Sources1Click();  // the main window's "Sources"
    }
    QString Cell(int col, int row) const { return f9->Grid->cell(col, row); }
    TForm9* f9 = nullptr;
    TForm4* f4 = nullptr;
};

}  // namespace

TEST_F(SourcesTest, OpeningFromTheMainWindowHandsOverTheScreen) {
    EXPECT_TRUE(f9->isVisible());
    EXPECT_FALSE(g->isVisible());
    EXPECT_TRUE(f9->Timer1->isActive());
    EXPECT_FALSE(f9->Timer2->isActive());
    EXPECT_FALSE(g->Timer1->isActive());
    EXPECT_EQ(Cell(1, 0), "Azimuth");
    EXPECT_EQ(Cell(5, 0), "GHA");
    EXPECT_EQ(Cell(0, 1), "Moon");
    EXPECT_EQ(Cell(0, 7), "Cassiopeia");
    EXPECT_EQ(Cell(0, 19), "User RA/Dec");
    EXPECT_EQ(Cell(0, 20), "");
    EXPECT_EQ(Cell(5, 20), "Kms");
    EXPECT_EQ(Cell(6, 20), "Path Loss");
    EXPECT_EQ(Cell(7, 20), "Phase");
    EXPECT_EQ(Cell(0, 28), "Pluto");
}

TEST_F(SourcesTest, GridCycleRowsAtTheFixedInstant) {
    SourceIndex = 1;
    f9->Timer1Timer();
    struct Row {
        int row;
        const char* texts[5];
    };
    // Azimuth, elevation, R A (h), declination, GHA.
    const Row rows[] = {
        {1, {"210.29", " 9.19", "20.19", "-21.98", "25.99"}},           // the moon, topocentric elevation
        {5, {"   9.78", " 3.47", " 9.50", "40.00", "186.39"}},          // Leo: two blanks before one digit
        {16, {"238.66", "25.56", "18.98", " 3.45", "44.13"}},           // P1858+03
        {10, {" 71.43", "40.06", " 3.35", "41.30", "278.64"}},          // Perseus: one blank before two digits
    };
    for (const Row& r : rows)
        for (int c = 1; c <= 5; ++c) EXPECT_EQ(Cell(c, r.row), r.texts[c - 1]) << "row " << r.row << " col " << c;
    // Jupiter: az, el, RA, Dec, distance (km), path loss, phase.
    const char* jupiter[] = {"6.54", "-23.52", "9.94", "13.45", "727,957,643", "252.9 dB", "0.99"};
    for (int c = 1; c <= 7; ++c) EXPECT_EQ(Cell(c, 24), jupiter[c - 1]) << "col " << c;
    EXPECT_EQ(Cell(6, 1), "");  // no path loss or phase for the fixed rows
    EXPECT_EQ(Cell(7, 5), "");
    // The cycle leaves the followed object alone.
    EXPECT_EQ(SourceIndex, 1);
    EXPECT_EQ(f9->Panel4->text(), "UTC ... Sat 12 December 2026 ... 1630:00");
    EXPECT_EQ(f9->Panel3->text(), "Local ... Sat 12 December 2026 ... 1730:00");
}

TEST_F(SourcesTest, RowsBelowTheHorizonAreGreyedAndComeBack) {
    f9->Timer1Timer();
    for (int c = 0; c <= 5; ++c) EXPECT_EQ(f9->Grid->backgroundColor(c, 15), Grey) << c;  // P1354-62, -60.79
    for (int c = 0; c <= 7; ++c) EXPECT_EQ(f9->Grid->backgroundColor(c, 24), Grey) << c;  // Jupiter, -23.52
    EXPECT_FALSE(f9->Grid->backgroundColor(0, 25).isValid());                          // Saturn is up
    EXPECT_FALSE(f9->Grid->backgroundColor(0, 16).isValid());
    // Twelve hours on Jupiter has risen: its row gets its colour back.
    clock.Set(ClockReading{2026, 12, 13, 4, 30, 0, 0});
    f9->Timer1Timer();
    ASSERT_FALSE(Cell(2, 24).startsWith('-'));
    EXPECT_FALSE(f9->Grid->backgroundColor(0, 24).isValid());
}

TEST_F(SourcesTest, DisplayAndDistanceUnits) {
    f9->SpeedButton2Click();
    EXPECT_TRUE(SexagesimalDisplay);
    EXPECT_EQ(f9->SpeedButton2->text(), "Deg Min Secs  selected");
    f9->Timer1Timer();
    EXPECT_EQ(Cell(3, 15), "13:54:35 ");  // 13.91 h; the seconds are cut
    EXPECT_EQ(Cell(4, 15), "-62:12:35 ");
    EXPECT_EQ(Cell(4, 16), " 03:27:00 ");
    EXPECT_EQ(Cell(3, 24).size(), 9);  // "09:56:27 " for Jupiter
    f9->Button1Click();
    EXPECT_EQ(Cell(5, 20), "Dist (AU)");
    f9->Timer1Timer();
    EXPECT_EQ(Cell(5, 24), "4.859530");
    EXPECT_EQ(Cell(6, 24), "252.9 dB");  // the path loss does not follow the unit
    f9->Button1Click();
    EXPECT_EQ(Cell(5, 20), "Kms");
}

TEST_F(SourcesTest, DoubleClickOnJupiterFollowsItInTheMainWindow) {
    f9->ProfGrid1SelectCell(0, 24);
    EXPECT_EQ(f9->PendingSourceIndex, 103);
    f9->ProfGrid1DblClick();
    EXPECT_EQ(SourceIndex, 103);
    EXPECT_TRUE(PlanetChosen);
    EXPECT_TRUE(f9->Timer2->isActive());
    EXPECT_FALSE(f9->Timer1->isActive());
    EXPECT_FALSE(f9->isVisible());
    EXPECT_TRUE(g->isVisible());
    EXPECT_TRUE(g->Timer1->isActive());

    f9->Timer2Timer();  // UpdatePlanet
    g->MainUpdate();
    EXPECT_EQ(g->Panel33->text(), "Jupiter");
    EXPECT_EQ(g->Panel26->text(), "Echo Delay .. 4849.4 seconds");
    EXPECT_TRUE(g->Panel34->text().startsWith("Light Delay .. 0 Hrs 40 Min "));
    EXPECT_EQ(g->Panel38->text(), "Distance  .. 727,957,643 kMs");
    EXPECT_EQ(g->Panel39->text(), "Path Loss .. 252.9 dB");
    EXPECT_EQ(g->Panel10->text(), "RA 9.94   Dec 13.45");
    EXPECT_EQ(g->Panel19->text(), "6.54");
    EXPECT_EQ(g->Panel31->text(), "-23.52");
    EXPECT_TRUE(g->Panel26->isVisibleTo(g));
    EXPECT_FALSE(g->Panel12->isVisibleTo(g));
    // The main window's own update leaves the planet running.
    for (int i = 0; i < 3; ++i) g->MainUpdate();
    EXPECT_TRUE(f9->Timer2->isActive());
    EXPECT_EQ(PlanetTexts.Azimuth, "6.54");
}

TEST_F(SourcesTest, PlanetChosenForTheAutoTrackWindowIsComputedForItsAim) {
    AutoTrackScreenActive = true;
    f9->ProfGrid1SelectCell(0, 25);  // Saturn, up at 31 degrees
    f9->ProfGrid1DblClick();
    AutoTrackScreenActive = false;
    EXPECT_EQ(SourceIndex, 104);
    EXPECT_TRUE(f9->Timer2->isActive());
    PathFigures = {};
    f9->Timer2Timer();
    EXPECT_EQ(PathFigures.PointAxis1Deg, RadToDeg2(BodyPosition.Azimuth));
    EXPECT_NEAR(double(PathFigures.PointAxis2Deg), 31.2, 0.05);
}

TEST_F(SourcesTest, DoubleClickOnAFixedSourceStopsBothTimers) {
    f9->ProfGrid1SelectCell(0, 8);
    f9->ProfGrid1DblClick();
    EXPECT_EQ(SourceIndex, 8);
    EXPECT_EQ(SourceName, "Cygnus A");
    EXPECT_FALSE(f9->Timer1->isActive());
    EXPECT_FALSE(f9->Timer2->isActive());
    EXPECT_FALSE(PlanetChosen);
    EXPECT_TRUE(g->isVisible());
}

TEST_F(SourcesTest, SeparatorRowChoosesNothing) {
    SourceIndex = 5;
    f9->ProfGrid1SelectCell(3, 20);
    EXPECT_EQ(SourceIndex, 5);
    f9->ProfGrid1DblClick();
    EXPECT_EQ(SourceIndex, 5);
    EXPECT_FALSE(f9->Timer2->isActive());
}

TEST_F(SourcesTest, UserRowOpensTheInputAndItsPositionIsFollowed) {
    f9->ProfGrid1SelectCell(0, 19);
    ASSERT_TRUE(f4->isVisible());
    f4->DecDeg->setFocus();
    f4->DecDeg->selectAll();
    QTest::keyClicks(f4->DecDeg, "45");
    QTest::keyClick(f4->DecDeg, Qt::Key_Return);  // a field is taken when finished
    f9->Timer1Timer();
    EXPECT_EQ(Cell(4, 19), "45.00");
    f9->ProfGrid1DblClick();
    EXPECT_EQ(SourceIndex, 19);
    EXPECT_FALSE(f9->Timer1->isActive());
}

// A single click only marks a row: what is followed (and what a tracking
// antenna points at) changes on a double click alone.
TEST_F(SourcesTest, SingleClickChangesNothingFollowed) {
    const int32_t before = SourceIndex;
    f9->ProfGrid1SelectCell(0, 8);  // Cygnus A
    EXPECT_EQ(SourceIndex, before);
    f9->ProfGrid1SelectCell(0, 25);  // Saturn, selected only
    f9->CloseButtonClick();
    EXPECT_EQ(SourceIndex, before);
    EXPECT_FALSE(f9->Timer2->isActive());
    EXPECT_TRUE(g->isVisible());
}

TEST_F(SourcesTest, ClosingWithAPlanetChosenKeepsItComputed) {
    f9->ProfGrid1SelectCell(0, 25);  // Saturn
    f9->ProfGrid1DblClick();
    f9->CloseButtonClick();
    EXPECT_EQ(SourceIndex, 104);
    EXPECT_TRUE(f9->Timer2->isActive());
    EXPECT_TRUE(g->isVisible());
}

// ---- user RA/Dec input

namespace {

class UserInputTest : public SourcesTest {
protected:
    // Typed and finished, as leaving the field finishes it.
    void Type(NumEdit* e, const char* text) {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);  // a field is taken when finished
    }
};

}  // namespace

TEST_F(UserInputTest, SignLivesInTheDegrees) {
    f4->Open();
    struct Case {
        const char *deg, *min, *sec;
        ext expected;
    };
    const Case cases[] = {{"-5", "30", "0", -5.5L}, {"0", "30", "0", 0.5L}, {"-12", "15", "36", -12.26L},
                          {"7", "0", "36", 7.01L}};
    for (const Case& c : cases) {
        Type(f4->DecDeg, c.deg);
        Type(f4->DecMins, c.min);
        Type(f4->DecSecs, c.sec);
        EXPECT_NEAR(double(UserPosition.UserDecDeg), double(c.expected), 1e-12) << c.deg << " " << c.min;
    }
    Type(f4->RAHours, "5");
    Type(f4->RAMins, "30");
    Type(f4->RASecs, "36");
    EXPECT_NEAR(double(UserPosition.UserRaHours), 5.51, 1e-12);
    EXPECT_EQ(UserPosition.UserRaS, 36);
}

TEST_F(UserInputTest, AnyChangeMakesTheUserPositionCurrent) {
    for (NumEdit* e : {f4->RAHours, f4->RAMins, f4->RASecs, f4->DecDeg, f4->DecMins, f4->DecSecs}) {
        SourceIndex = 103;
        SourceName = "Jupiter";
        Type(e, "7");
        EXPECT_EQ(SourceIndex, 19);
        EXPECT_EQ(SourceName, "User RA/Dec");
    }
}

// A value beyond the range a home record holds is refused when the field is
// finished, with one message; the field keeps its value (25 h is not 2 h).
TEST_F(UserInputTest, ValuesBeyondTheRangeOfEachFieldAreRefused) {
    const struct {
        NumEdit* edit;
        const char* typed;
        bool taken;
        const int32_t* field;
    } cases[] = {
        {f4->RAHours, "25", false, &UserPosition.UserRaH},  {f4->RAMins, "61", false, &UserPosition.UserRaM},
        {f4->DecDeg, "-95", false, &UserPosition.UserDecD}, {f4->DecSecs, "60", false, &UserPosition.UserDecS},
        {f4->DecDeg, "90", true, &UserPosition.UserDecD},
    };
    for (const auto& c : cases) {
        const int32_t before = *c.field;
        messages.log.clear();
        Type(c.edit, c.typed);
        EXPECT_EQ(*c.field, c.taken ? std::stoi(c.typed) : before) << c.typed;
        EXPECT_EQ(messages.log.size(), c.taken ? 0u : 1u) << c.typed;
    }
    EXPECT_EQ(ImpossibleHomeField(RecordFromShared()), "");
}

TEST_F(UserInputTest, SaveDataWritesTheSixNumbers) {
    f4->Open();
    Type(f4->RAHours, "13");
    Type(f4->DecDeg, "-62");
    messages.answers = "Y";  // the save shows what it writes and asks
    f4->SaveDataClick();
    ASSERT_FALSE(messages.log.empty());
    EXPECT_EQ(messages.log.back().kind, 'C');
    EXPECT_TRUE(f4->isVisible());
    UserPosition = {};
    ASSERT_TRUE(LoadHomeData());
    EXPECT_EQ(UserPosition.UserRaH, 13);
    EXPECT_EQ(UserPosition.UserDecD, -62);
    f4->FormActivate();
    EXPECT_EQ(f4->DecDeg->text(), "-62");
}

TEST_F(UserInputTest, StoredPositionIsUsedWithoutRetyping) {
    // As after a start: the six numbers come from the home data file.
    UserPosition = {};
    UserPosition.UserRaH = 13;
    UserPosition.UserRaM = 54;
    UserPosition.UserRaS = 36;
    UserPosition.UserDecD = -62;
    UserPosition.UserDecM = 12;
    f9->CloseButtonClick();
    g->Sources1Click();
    f9->Timer1Timer();
    EXPECT_EQ(Cell(3, 19), "13.91");
    EXPECT_EQ(Cell(4, 19), "-62.19");  // RadToDeg2 rounds negative values up by 0.01
}

TEST_F(UserInputTest, WheelAndDoubleClickOnlyClose) {
    f4->Open();
    QTest::mouseDClick(f4, Qt::LeftButton);
    EXPECT_FALSE(f4->isVisible());
    EXPECT_FALSE(g->isVisible());  // the main window stays hidden
    f4->Open();
    QWheelEvent wheel(QPointF(5, 5), f4->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(f4, &wheel);
    EXPECT_FALSE(f4->isVisible());
    EXPECT_TRUE(f9->Timer1->isActive());
}

TEST_F(UserInputTest, CloseButtonReturnsToTheMainWindow) {
    PlanetChosen = true;
    f4->Open();
    f4->CloseButtonClick();
    EXPECT_FALSE(f4->isVisible());
    EXPECT_FALSE(PlanetChosen);
    EXPECT_TRUE(g->isVisible());
    EXPECT_TRUE(g->Timer1->isActive());
}

TEST_F(UserInputTest, MainWindowRightAscensionOpensIt) {
    f9->CloseButtonClick();
    ASSERT_TRUE(g->isVisible());
    QTest::mouseClick(g->Panel37, Qt::LeftButton);
    EXPECT_TRUE(f4->isVisible());
}
