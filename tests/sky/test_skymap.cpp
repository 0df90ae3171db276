// The sky temperature window: marker geometry, reading temperatures from the
// map colours, the object list, date and time stepping, and a missing map.
#include <QImage>
#include <QTest>

#include "core/catalogue.h"
#include "core/skyscale.h"
#include "core/timebase.h"
#include "main/mainwindow.h"
#include "widgets/qapp_main.h"
#include "sky/skymapwindow.h"
#include "sky/skymap.h"
#include "window_fixture.h"

using namespace korvo;

namespace {

// The panel backgrounds: Red while the clock is frozen by stepping, MoneyGreen once it runs again.
const QColor Red(255, 0, 0);
const QColor MoneyGreen(192, 220, 192);

// ---- the geometry and the colour reading, without a window

TEST(SkyMapGeometry, ForwardAndInverseMapping) {
    // Right ascension 0 h is the map centre, x 399, and x falls as right ascension grows, 375
    // pixels per 12 hours (31.25 px/h): 11.99 h lands at the left edge, x 24, and 12 h jumps to
    // the right edge, x 774.
    EXPECT_EQ(MarkerX(0, -1), 399);
    EXPECT_EQ(MarkerX(12, -1), 774);
    EXPECT_EQ(MarkerX(11.99, -1), 24);
    EXPECT_EQ(MarkerY(0), 259);
    EXPECT_EQ(MarkerY(90), 0);
    EXPECT_EQ(MarkerY(-90), 518);
    EXPECT_EQ(MarkerX(179.9995L / 15, 123), 123);  // the seam keeps the last x
    // The inverse of MarkerX in degrees: x 587 is 188 pixels right of the centre, 188 / 375 × 180
    // = 90.24 degrees, so 360 − 90.24 = 269.76.
    EXPECT_NEAR(double(PointerRaDeg(399)), 0.0, 0.001);
    EXPECT_NEAR(double(PointerRaDeg(24)), 180.0, 0.001);
    EXPECT_NEAR(double(PointerRaDeg(774)), 180.0, 0.001);
    EXPECT_NEAR(double(PointerRaDeg(587)), 269.76, 0.001);
    // PointerDecDeg puts declination 0 at y 258 and -90 at y 516, while MarkerY above puts 0 at y
    // 259 and -90 at y 518; both sets of numbers are pinned as they are.
    EXPECT_NEAR(double(PointerDecDeg(0)), 90.0, 1e-12);
    EXPECT_NEAR(double(PointerDecDeg(258)), 0.0, 1e-12);
    EXPECT_NEAR(double(PointerDecDeg(516)), -90.0, 1e-12);
}

// A sparse picture for ReadSkyTemperature: every pixel not set reads as 0, which the tests below
// use as a black picture.
struct Picture {
    std::map<std::pair<int, int>, uint32_t> pixels;
    // The tests pass it through std::cref, so ReadSkyTemperature calls this object itself rather
    // than a copy of the map.
    uint32_t operator()(int32_t x, int32_t y) const {
        auto it = pixels.find({x, y});
        return it == pixels.end() ? 0u : it->second;
    }
};

TEST(SkyMapReading, ColoursToTemperatureTexts) {
    struct Case {
        const char* what;
        uint32_t colour;
        const char* before;
        const char* after;
    };
    // A band colour sets the text, the clear colour empties it, and the margin, grid and label
    // colours leave it as it was. At (100, 100) no hot-spot box applies, so HotSpot stays -1.
    const Case cases[] = {
        {"band colour", SkyRgb(255, 127, 255), "", "60"},
        {"near colour", SkyRgb(56, 60, 56), "", "15"},
        {"near colour of 240", SkyRgb(255, 0, 192), "30", "240"},
        {"clear colour", SkyClearColour, "60", ""},
        {"black margin", SkyRgb(0, 0, 0), "45", "45"},
        {"grid grey", SkyGridColour, "45", "45"},
        {"label yellow", SkyRgb(255, 255, 0), "100", "100"},
    };
    for (const Case& c : cases) {
        Picture p;
        p.pixels[{100, 100}] = c.colour;
        std::string text = c.before;
        const TSkyReading r = ReadSkyTemperature(100, 100, std::cref(p), text);
        EXPECT_EQ(text, c.after) << c.what;
        EXPECT_EQ(r.HotSpot, -1) << c.what;
    }
}

TEST(SkyMapReading, GridStepColourReadsOneLeftAndDown) {
    Picture p;
    // A grid-step pixel is read from the pixel one left and one down, (199, 101), and that moved
    // point is what the reading returns as X and Y.
    p.pixels[{200, 100}] = SkyGridStepColour;
    p.pixels[{199, 101}] = SkyRgb(0, 127, 255);
    std::string text = "20";
    TSkyReading r = ReadSkyTemperature(200, 100, std::cref(p), text);
    EXPECT_EQ(text, "35");
    EXPECT_EQ(r.X, 199);
    EXPECT_EQ(r.Y, 101);
    // The moved point decides the hot-spot box: (594, 340) itself is outside
    // Sagittarius A, (593, 341) inside.
    p.pixels[{594, 340}] = SkyGridStepColour;
    r = ReadSkyTemperature(594, 340, std::cref(p), text);
    EXPECT_EQ(r.HotSpot, 1);
    EXPECT_EQ(text, "4650");
}

TEST(SkyMapReading, HotSpotBoxesAreInclusive) {
    Picture black;
    // On a black picture the text would be kept, so the text getting each box's own Text shows the
    // box wins; both corners lie inside the box, and one pixel past XMax neither matches nor
    // touches the text.
    for (std::size_t i = 0; i < SkyHotSpots.size(); ++i) {
        const TSkyHotSpot& h = SkyHotSpots[i];
        for (auto [x, y] : {std::pair{h.XMin, h.YMin}, std::pair{h.XMax, h.YMax}}) {
            std::string text;
            EXPECT_EQ(ReadSkyTemperature(x, y, std::cref(black), text).HotSpot, int(i)) << h.Name;
            EXPECT_EQ(text, h.Text);
        }
        std::string text = "keep";
        EXPECT_EQ(ReadSkyTemperature(h.XMax + 1, h.YMin, std::cref(black), text).HotSpot, -1) << h.Name;
        EXPECT_EQ(text, "keep");
    }
}

// NormaliseSkyTime carries fields that a step pushed out of range: hour -1 on 1 March becomes 23 h
// on the last day of February (28 in 2026, 29 in 2024), and day 0 of January becomes 31 December
// of the year before.
TEST(SkyMapCalendar, CarryAfterSteps) {
    struct Case {
        const char* what;
        TSkyTime in;
        int y, mo, d, h;
    };
    const Case cases[] = {
        {"hour back over midnight", {2026, 3, 1, -1, 10, 0, 0, 0, 0}, 2026, 2, 28, 23},
        {"hour back over midnight, leap year", {2024, 3, 1, -1, 10, 0, 0, 0, 0}, 2024, 2, 29, 23},
        {"hour on into the new year", {2026, 12, 31, 24, 0, 0, 0, 0, 0}, 2027, 1, 1, 0},
        {"day back from the first of January", {2027, 1, 0, 5, 0, 0, 0, 0, 0}, 2026, 12, 31, 5},
        {"month on from January 31", {2026, 2, 31, 5, 0, 0, 0, 0, 0}, 2026, 3, 1, 5},
        {"month on from December", {2026, 13, 12, 5, 0, 0, 0, 0, 0}, 2027, 1, 12, 5},
        {"month back from January", {2027, 0, 12, 5, 0, 0, 0, 0, 0}, 2026, 12, 12, 5},
    };
    for (const Case& c : cases) {
        TSkyTime t = c.in;
        NormaliseSkyTime(t);
        EXPECT_EQ(t.Year, c.y) << c.what;
        EXPECT_EQ(t.Month, c.mo) << c.what;
        EXPECT_EQ(t.Day, c.d) << c.what;
        EXPECT_EQ(t.Hour, c.h) << c.what;
    }
    TSkyTime t{2026, 12, 12, 10, 0, 0, -1, 0, 0};
    NormaliseSkyTime(t);
    EXPECT_EQ(t.LocalHour, 23);  // the local clock wraps without touching the date
    EXPECT_EQ(t.Day, 12);
}

// ---- the window

class SkyWindowTest : public korvo::test::WindowsTest {
protected:
    // These tests pin the classic theory's figures.
    void BeforeWindows() override { Ephemeris = EphemerisMode::Standard; }
    // The figures pinned below hold only for this home station, so a different one stops the tests
    // here; f7 exists only once the base SetUp has made the windows.
    void SetUp() override {
        korvo::test::WindowsTest::SetUp();
        ASSERT_EQ(HomeStation.Location, "Dwingeloo");
        f7 = windows->Form7.get();
    }
    // Opened the way the user opens it, through the main window's click handler, so the hand-over
    // of windows and timers is tested too.
    void Open() { g->NoiseScreen1Click(); }
    void Key(int key, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(f7, Qt::Key(key), m); }
    QColor Background(QWidget* w) const { return w->palette().color(QPalette::Window); }
    TForm7* f7 = nullptr;
};

// Opening hides the main window and moves the timer work: the main window's Timer1 stops and the
// sky window's starts.
TEST_F(SkyWindowTest, OpeningFromTheMainWindow) {
    Open();
    EXPECT_TRUE(f7->isVisible());
    EXPECT_FALSE(g->isVisible());
    EXPECT_FALSE(g->Timer1->isActive());
    EXPECT_TRUE(f7->Timer1->isActive());
    EXPECT_TRUE(f7->SkyWindowRunning);
    EXPECT_EQ(f7->ItemIndex(), 0);  // the moon
    EXPECT_EQ(f7->SkyNoise->Picture().size(), QSize(800, 600));
    EXPECT_TRUE(messages.log.empty());
    EXPECT_EQ(f7->Panel1->text(), "1630:00");
    EXPECT_EQ(f7->Panel3->text(), "1730:00");
    EXPECT_EQ(f7->Panel25->text(), "UTC ... Sat 12 December 2026");
    EXPECT_EQ(f7->Panel8->text(), "Moon");
    EXPECT_EQ(f7->Panel4->text(), "210.29°");
    EXPECT_EQ(f7->Panel5->text(), "9.19°");
    EXPECT_EQ(f7->Panel19->text(), "20.19°");
    EXPECT_EQ(f7->Panel21->text(), "-21.98°");
    // The marker is placed from the same right ascension and declination the panels show.
    EXPECT_EQ(f7->SkyNoise->MarkerPos(), QPoint(MarkerX(20.19L, -1), MarkerY(-21.98L)));
    EXPECT_EQ(f7->SkyNoise->MarkerColour(), QColor(255, 255, 255));
    EXPECT_EQ(f7->SkyNoise->MarkerName(), "Moon");
}

TEST_F(SkyWindowTest, UserPositionAtZeroIsMarkedAtTheMapCentre) {
    Open();
    UserPosition = {};
    // The list index differs from SourceIndex: item 26 selects SourceIndex 19, item 11 selects 4,
    // item 27 keeps 1.
    f7->RadioGroup1Click(26);
    EXPECT_EQ(SourceIndex, 19);
    EXPECT_EQ(SourceName, "User RA/Dec");
    EXPECT_EQ(f7->SkyNoise->MarkerPos(), QPoint(399, 259));
    EXPECT_EQ(f7->SkyNoise->MarkerColour(), QColor(0, 255, 0));
}

TEST_F(SkyWindowTest, SagittariusAShowsItsHotSpotAndLabel) {
    Open();
    f7->RadioGroup1Click(11);
    EXPECT_EQ(SourceIndex, 4);
    EXPECT_EQ(SourceName, "Sagittarius");
    // (592, 342) lies inside the Sagittarius A box, so Panel10 shows that box's text, its label
    // appears, and the marker goes without a name.
    EXPECT_EQ(f7->SkyNoise->MarkerPos(), QPoint(592, 342));
    EXPECT_EQ(f7->Panel10->text(), "4650°K");
    EXPECT_TRUE(f7->HotSpotLabels[1]->isVisibleTo(f7));
    EXPECT_EQ(f7->HotSpotLabels[1]->text(), "Sagittarius A");
    EXPECT_EQ(f7->SkyNoise->MarkerName(), "");  // the label names it
    // Away from the box the label goes and the map's band shows.
    f7->RadioGroup1Click(10);  // Aquarius, marked at its map position (22.5 h, +0.5)
    EXPECT_EQ(f7->SkyNoise->MarkerPos(), QPoint(MarkerX(22.5L, -1), MarkerY(0.5L)));
    EXPECT_FALSE(f7->HotSpotLabels[1]->isVisibleTo(f7));
    // The expected text is read through the band of the real map pixel under the marker, so the
    // check follows the map file rather than a fixed figure.
    const uint32_t colour = f7->SkyNoise->Pixel(f7->MarkerX, f7->MarkerY);
    ASSERT_GE(SkyBandOfColour(colour), 0);
    EXPECT_EQ(f7->Panel10->text(), QString(SkyBands[std::size_t(SkyBandOfColour(colour))].Text) + "°K");
}

TEST_F(SkyWindowTest, MousePointerOverTheMarginKeepsTheText) {
    Open();
    f7->RadioGroup1Click(27);
    EXPECT_TRUE(f7->MousePointerMode);
    EXPECT_EQ(SourceName, "Mouse");
    EXPECT_EQ(SourceIndex, 1);
    f7->SkyNoiseMouseMove(592, 342);
    EXPECT_EQ(f7->Panel10->text(), "4650°K");
    EXPECT_EQ(f7->Panel2->text(), "x= 592 y= 342");
    // x 592 is 193 pixels right of the centre, 360 − 193 / 375 × 180 = 267.36 degrees, which is
    // 17.824 h or 17:49:26.
    EXPECT_EQ(f7->Panel19->text(), "17:49:26");  // 267.36 degrees
    // As in the reading test, the margin colour keeps the last text, but the point is outside the
    // box, so the label hides.
    f7->SkyNoiseMouseMove(5, 580);  // black margin
    EXPECT_EQ(f7->Panel10->text(), "4650°K");
    EXPECT_FALSE(f7->HotSpotLabels[1]->isVisibleTo(f7));
    // In mouse mode the next timer cycle clears the position panel and removes the marker.
    f7->Timer1Timer();
    EXPECT_EQ(f7->Panel4->text(), "");
    EXPECT_FALSE(f7->SkyNoise->HasMarker());
}

// The page keys move the mark round the list; Enter follows the marked object.
TEST_F(SkyWindowTest, PageKeysMarkRoundTheListAndEnterChooses) {
    Open();
    ASSERT_EQ(f7->ItemIndex(), 0);
    // PageUp from the first item wraps to the last, 27, and PageDown from 27 wraps back to 0; the
    // keys only mark, and Return or keypad Enter chooses.
    Key(Qt::Key_PageUp);
    EXPECT_EQ(f7->MarkedItem(), 27);
    EXPECT_EQ(f7->ItemIndex(), 0) << "only marked";
    EXPECT_FALSE(f7->MousePointerMode);
    Key(Qt::Key_Return);
    EXPECT_EQ(f7->ItemIndex(), 27);
    EXPECT_TRUE(f7->MousePointerMode);
    Key(Qt::Key_PageDown);
    EXPECT_EQ(f7->MarkedItem(), 0);
    Key(Qt::Key_PageDown);
    EXPECT_EQ(f7->MarkedItem(), 1);
    EXPECT_EQ(SourceIndex, 1);
    Key(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(f7->ItemIndex(), 1);
    EXPECT_EQ(SourceName, "Sun");
    EXPECT_EQ(f7->SkyNoise->MarkerColour(), QColor(255, 0, 0));
}

// A single click on an object only marks it; a double click follows it.
TEST_F(SkyWindowTest, SingleClickMarksDoubleClickChooses) {
    Open();
    ASSERT_EQ(SourceIndex, 1);
    // Button 15 is Cygnus A, which the list maps to SourceIndex 8 once it is chosen.
    QAbstractButton* cygnus = f7->RadioButtons->button(15);
    ASSERT_EQ(cygnus->text(), QStringLiteral("Cygnus A"));
    QTest::mouseClick(cygnus, Qt::LeftButton);
    EXPECT_EQ(SourceIndex, 1) << "the moon is still followed";
    EXPECT_EQ(f7->MarkedItem(), 15);
    EXPECT_FALSE(cygnus->isChecked());
    EXPECT_TRUE(f7->RadioButtons->button(0)->isChecked());
    // A marked item is shown bold and the chosen one checked; choosing it by double click clears
    // the bold.
    EXPECT_TRUE(cygnus->font().bold());
    // A timer cycle does not turn the mark into a choice either.
    f7->Timer1Timer();
    EXPECT_EQ(SourceIndex, 1);
    QTest::mouseDClick(cygnus, Qt::LeftButton);
    EXPECT_EQ(SourceIndex, 8);
    EXPECT_EQ(SourceName, "Cygnus A");
    EXPECT_TRUE(cygnus->isChecked());
    EXPECT_FALSE(cygnus->font().bold());
}

TEST_F(SkyWindowTest, MonthSteppingCrossesTheYear) {
    // The clock is set before opening, so the window starts on 15 January 2027: F5 steps a month
    // back over the year, F4 twice steps on to February.
    clock.Set(ClockReading{2027, 1, 15, 10, 0, 0, 0});
    Open();
    Key(Qt::Key_F5);
    EXPECT_EQ(f7->Panel25->text(), "UTC ... Tue 15 December 2026");
    Key(Qt::Key_F4);
    Key(Qt::Key_F4);
    EXPECT_EQ(f7->Panel25->text(), "UTC ... Mon 15 February 2027");
    EXPECT_EQ(ClockState.Month, 2);
    EXPECT_EQ(ClockState.Millisecond, 0);
}

TEST_F(SkyWindowTest, SteppingFreezesTheClockAndMovesTheMoon) {
    Open();
    const QPoint start = f7->SkyNoise->MarkerPos();
    // 13 degrees is about 0.87 h, and at 31.25 px/h about 27 pixels to the left, hence x below
    // start − 20.
    Key(Qt::Key_F2);  // a day on: the moon moves about 13 degrees east
    EXPECT_EQ(ClockFrozen, 1);
    EXPECT_EQ(f7->Panel25->text(), "UTC ... Sun 13 December 2026");
    EXPECT_EQ(Background(f7->Panel1), Red);
    EXPECT_EQ(Background(f7->Panel3), Red);
    EXPECT_EQ(Background(f7->Panel25), Red);
    const QPoint dayOn = f7->SkyNoise->MarkerPos();
    EXPECT_LT(dayOn.x(), start.x() - 20);
    // The clock moves 15 minutes on, but while frozen the timer keeps the stepped time; keypad
    // plus steps an hour, and F1 unfreezes and reads the clock again.
    clock.Set(ClockReading{2026, 12, 12, 16, 45, 0, 0});
    f7->Timer1Timer();
    EXPECT_EQ(f7->Panel1->text(), "1630:00");  // frozen: the clock is not read
    Key(Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(f7->Panel1->text(), "1730:00");
    EXPECT_EQ(f7->Panel3->text(), "1830:00");
    Key(Qt::Key_F1);
    EXPECT_EQ(ClockFrozen, 0);
    EXPECT_EQ(f7->Panel1->text(), "1645:00");
    EXPECT_EQ(f7->Panel25->text(), "UTC ... Sat 12 December 2026");
    EXPECT_EQ(Background(f7->Panel1), MoneyGreen);
    EXPECT_EQ(Background(f7->Panel3), QColor(166, 202, 240));
    EXPECT_EQ(Background(f7->Panel25), MoneyGreen);
}

TEST_F(SkyWindowTest, SexagesimalTexts) {
    Open();
    Key(Qt::Key_F7);
    EXPECT_TRUE(SexagesimalDisplay);
    // 20.19 h is shown as 20:11:24, in hours, minutes and seconds.
    EXPECT_EQ(f7->Panel19->text(), "20:11:24 ");
    // The seconds are cut, not rounded.
    EXPECT_EQ(f7->Panel21->text(), "-21:58:47 ");
    EXPECT_EQ(f7->Panel4->text(), "210:17:23 ");
}

TEST_F(SkyWindowTest, PlanetIsComputedForTheSteppedDate) {
    Open();
    f7->RadioGroup1Click(5);  // Jupiter
    // The Jupiter item selects SourceIndex 103, and its position is computed for the date shown.
    EXPECT_EQ(SourceIndex, 103);
    EXPECT_EQ(f7->Panel8->text(), "Jupiter");
    EXPECT_EQ(f7->Panel19->text(), "9.94");
    EXPECT_EQ(f7->Panel4->text(), "6.54°");
    f7->Timer1Timer();  // the marker follows the position of the previous cycle
    EXPECT_EQ(f7->SkyNoise->MarkerPos(), QPoint(MarkerX(9.941002L, -1), MarkerY(13.449314L)));
    for (int i = 0; i < 3; ++i) Key(Qt::Key_F4);
    EXPECT_NE(f7->Panel19->text(), "9.94");  // three months on it has moved
}

TEST_F(SkyWindowTest, ClosingReturnsToTheMainWindow) {
    Open();
    f7->RadioGroup1Click(5);  // Jupiter
    Key(Qt::Key_F2);
    // Escape with a planet chosen and the clock frozen: the clock runs again, the object stays
    // chosen, and the main window's and Form9's timers run again.
    Key(Qt::Key_Escape);
    EXPECT_FALSE(f7->isVisible());
    EXPECT_FALSE(f7->Timer1->isActive());
    EXPECT_EQ(ClockFrozen, 0);
    EXPECT_EQ(SourceIndex, 103);
    EXPECT_TRUE(g->isVisible());
    EXPECT_TRUE(g->Timer1->isActive());
    EXPECT_TRUE(windows->Form9->Timer2->isActive());  // the planet stays computed
}

// Opened from the auto track window it shows the object followed there, and
// never changes it: a tracking antenna would turn to another.
TEST_F(SkyWindowTest, FromTheAutoTrackWindowItOpensMaximisedOnTheObjectFollowed) {
    // The flag is cleared at the end, so it does not carry into later tests; the EXPECTs before it
    // do not stop the test, so the clearing runs even when they fail.
    AutoTrackScreenActive = true;
    SourceIndex = 9;  // M17
    Call(Screens().ShowSky);
    EXPECT_EQ(SourceIndex, 9);
    // SourceIndex 9 is list item 16, so the window shows the followed object without choosing a
    // new one.
    EXPECT_EQ(f7->ItemIndex(), 16);
    EXPECT_TRUE(f7->isMaximized());
    AutoTrackScreenActive = false;
}

class MissingMapTest : public SkyWindowTest {
protected:
    // Only the home station file is supplied, so the sky map picture is missing.
    std::vector<std::string> DataFiles() const override { return {"EMEHome.DAT"}; }
};

TEST_F(MissingMapTest, BlackMapAndOneMessage) {
    EXPECT_TRUE(messages.log.empty());
    Open();
    // Opening reports the missing map once and shows a black map; the second Open after closing
    // adds no second message.
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_NE(messages.log[0].text.find("KORVOSkyMap.bmp"), std::string::npos);
    EXPECT_EQ(f7->SkyNoise->Pixel(400, 300), 0u);
    f7->RadioGroup1Click(11);
    EXPECT_EQ(f7->Panel10->text(), "4650°K");  // the hot-spot boxes need no picture
    f7->CloseButtonClick();
    Open();
    EXPECT_EQ(messages.log.size(), 1u);
}

}  // namespace
