// The home station set-up as the operator uses it: typing into the shown
// window, finishing a field with Enter or by moving on, and saving. A field
// never takes what the home data loader would refuse at the next start.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "core/appsettings.h"
#include "core/emefigures.h"
#include "core/homedata.h"
#include "core/updatenow.h"
#include "main/homesetupwindow.h"
#include "widgets/fieldedit.h"
#include "widgets/numedit.h"
#include "window_fixture.h"

using namespace korvo;

namespace {

class HomeSetup : public test::WindowsTest {
protected:
    void SetUp() override {
        test::WindowsTest::SetUp();
        f = windows->Form3.get();
        g->HomeData1Click();
        f->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        messages.log.clear();
    }
    // Types into a field as the operator does: select it, replace the text.
    void Type(FieldEdit* e, const QString& text) {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    }
    std::string FileCallSign() { return ReadHomeDataRecord("EMEHome.DAT").Record.CallSign; }
    TForm3* f = nullptr;
};

enum class Finish { Enter, MoveOn };

}  // namespace

// Every field, typed and finished both ways: what is taken, what is refused
// with one message, and after each step the shared record is one the loader
// takes (so "Save as Home Data" can write it and the next start reads it).
TEST_F(HomeSetup, FieldsTakeOnlyWhatTheLoaderTakes) {
    struct Case {
        FieldEdit* edit;
        const char* typed;
        bool taken;
        std::function<bool()> holds;  // the shared record shows the value taken
    };
    THomeStation& h = HomeStation;
    const Case cases[] = {
        {f->PBNumEdit4, "91", false, [&] { return h.LatDeg != 91; }},
        {f->PBNumEdit4, "", false, [&] { return h.LatDeg != 0; }},  // empty is no 0
        {f->PBNumEdit4, "-5", false, [&] { return h.LatDeg >= 0; }},
        {f->PBNumEdit4, "4294967338", false, [&] { return h.LatDeg != 42; }},  // no wrap to 42
        {f->PBNumEdit4, "33", true, [&] { return h.LatDeg == 33; }},
        {f->PBNumEdit1, "60", false, [&] { return h.LatMin != 60; }},
        {f->PBNumEdit1, "180", false, [&] { return h.LatMin != 180; }},
        {f->PBNumEdit1, "59", true, [&] { return h.LatMin == 59; }},
        {f->PBNumEdit2, "75", false, [&] { return h.LatSec != 75; }},
        {f->PBNumEdit2, "0", true, [&] { return h.LatSec == 0; }},
        {f->PBNumEdit3, "181", false, [&] { return h.LonDeg != 181; }},
        {f->PBNumEdit3, "179", true, [&] { return h.LonDeg == 179; }},
        {f->PBNumEdit5, "60", false, [&] { return h.LonMin != 60; }},
        {f->PBNumEdit6, "30", true, [&] { return h.LonSec == 30; }},
        {f->Edit4, "X", false, [&] { return h.LatHemisphere == "N" || h.LatHemisphere == "S"; }},
        {f->Edit4, "s", true, [&] { return h.LatHemisphere == "S" && HomeLatitude < 0; }},
        {f->Edit8, "", false, [&] { return h.LonHemisphere == "E" || h.LonHemisphere == "W"; }},
        {f->Edit8, "w", true, [&] { return h.LonHemisphere == "W" && HomeLongitude < 0; }},
        {f->PBNumEdit7, "99", false, [&] { return h.UtcZone != 99 && h.UtcZone != 9; }},
        {f->PBNumEdit7, "23.75", false, [&] { return std::fabs(h.UtcZone) <= 23.5L; }},
        {f->PBNumEdit7, "", false, [&] { return true; }},
        {f->PBNumEdit7, "5.75", true, [&] { return h.UtcZone == 5.75L && WorkingZone == 5.75L; }},
        {f->PBNumEdit8, "", false, [&] { return h.BeamWidth != 0; }},
        {f->PBNumEdit8, "9.25", true, [&] { return h.BeamWidth == 9.25L; }},
        {f->ReceiverNoiseEdit, "", false, [&] { return ReceiverNoiseK != 0; }},
        {f->ReceiverNoiseEdit, "6000", false, [&] { return ReceiverNoiseK <= 5000; }},
        {f->ReceiverNoiseEdit, "25", true, [&] { return ReceiverNoiseK == 25; }},
        {f->Edit9, "VK3QRS", true, [&] { return h.CallSign == "VK3QRS"; }},
    };
    for (Finish finish : {Finish::Enter, Finish::MoveOn}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.typed) + " in " + c.edit->objectName().toStdString() +
                         (finish == Finish::Enter ? ", Enter" : ", moving on"));
            f->FormActivate();
            const QString before = c.edit->text();
            messages.log.clear();
            Type(c.edit, QString::fromLatin1(c.typed));
            if (finish == Finish::Enter) QTest::keyClick(c.edit, Qt::Key_Return);
            else f->CloseButton->setFocus();
            EXPECT_EQ(messages.log.size(), c.taken ? 0u : 1u);
            if (!c.taken) {
                ASSERT_FALSE(messages.log.empty());
                EXPECT_EQ(messages.log[0].kind, 'E');
                EXPECT_EQ(c.edit->text(), before) << "a refused value restores the last good one";
            }
            EXPECT_TRUE(c.holds());
            EXPECT_EQ(ImpossibleHomeField(RecordFromShared()), "");
            EXPECT_TRUE(f->isVisible());
        }
    }
    // Enter in a field never saved anything.
    EXPECT_EQ(FileCallSign(), "PA0KZR");
}

// A position is one value: the fields together must make one the loader
// takes, whichever is typed last (90° 59' 59" N is no latitude).
TEST_F(HomeSetup, APositionIsCheckedWhole) {
    const struct {
        const char *deg, *min, *sec;
    } positions[] = {{"90", "0", "0"}, {"89", "59", "59"}, {"90", "59", "59"}, {"0", "59", "59"}};
    for (const auto& p : positions) {
        SCOPED_TRACE(std::string(p.deg) + " " + p.min + " " + p.sec);
        HomeStation.LatDeg = HomeStation.LatMin = HomeStation.LatSec = 0;
        f->FormActivate();
        for (auto [edit, text] : {std::pair{f->PBNumEdit4, p.deg}, std::pair{f->PBNumEdit1, p.min},
                                  std::pair{f->PBNumEdit2, p.sec}}) {
            HomeDataRecord candidate = RecordFromShared();
            (edit == f->PBNumEdit4 ? candidate.LatDeg : edit == f->PBNumEdit1 ? candidate.LatMin : candidate.LatSec) =
                std::stoi(text);
            const bool loaderTakes = ImpossibleHomeField(candidate).empty();
            messages.log.clear();
            Type(edit, QString::fromLatin1(text));
            QTest::keyClick(edit, Qt::Key_Enter);
            EXPECT_EQ(messages.log.empty(), loaderTakes) << "the field refuses exactly what the loader refuses";
            EXPECT_EQ(ImpossibleHomeField(RecordFromShared()), "");
        }
    }
}

// The fault seen: latitude 91 moved the home azimuth at once and was saved.
TEST_F(HomeSetup, ARefusedLatitudeMovesNothingAndSavesNothing) {
    UpdateNow();
    const ext azimuth = PathFigures.HomeAzimuth;
    const ext latitude = HomeLatitude;
    Type(f->PBNumEdit4, QStringLiteral("91"));
    f->SaveData->setFocus();  // as a click on "Save as Home Data" moves the focus first
    EXPECT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(HomeLatitude, latitude);
    UpdateNow();
    EXPECT_EQ(PathFigures.HomeAzimuth, azimuth);

    // The save then writes what the fields hold, after asking.
    messages.log.clear();
    messages.answers = "Y";
    f->SaveData->click();
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].kind, 'C');
    const HomeDataReadResult r = ReadHomeDataRecord("EMEHome.DAT");
    ASSERT_EQ(r.Status, HomeDataReadStatus::Ok);
    EXPECT_EQ(ImpossibleHomeField(r.Record), "");
    EXPECT_EQ(r.Record.LatDeg, HomeStation.LatDeg);
}

// Half-typed values never take effect; the click on the window background
// (or Esc in the field) drops them.
TEST_F(HomeSetup, HalfTypedValuesDoNothing) {
    const ext zone = HomeStation.UtcZone;
    Type(f->PBNumEdit7, QStringLiteral("1"));
    EXPECT_EQ(HomeStation.UtcZone, zone);
    QTest::keyClick(f->PBNumEdit7, Qt::Key_Escape);
    EXPECT_EQ(f->PBNumEdit7->value(), zone);
    EXPECT_TRUE(f->isVisible()) << "the first Esc only drops the typing";
    Type(f->Edit4, QStringLiteral("S"));
    EXPECT_EQ(HomeStation.LatHemisphere, "N");
    QTest::mouseClick(f, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(f->Edit4->text(), "N");
    f->CloseButton->setFocus();
    EXPECT_EQ(HomeStation.LatHemisphere, "N");
    EXPECT_TRUE(messages.log.empty());
}

// The question shows what is written, the zone with all its digits.
TEST_F(HomeSetup, TheSaveShowsWhatItWritesAndAsks) {
    Type(f->PBNumEdit7, QStringLiteral("5.75"));
    QTest::keyClick(f->PBNumEdit7, Qt::Key_Enter);
    messages.answers = "N";
    f->SaveDataClick();
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_NE(messages.log[0].text.find("UTC zone 5.75"), std::string::npos) << messages.log[0].text;
    EXPECT_EQ(ReadHomeDataRecord("EMEHome.DAT").Record.UtcZone, 1);
    messages.answers = "Y";
    f->SaveDataClick();
    EXPECT_EQ(ReadHomeDataRecord("EMEHome.DAT").Record.UtcZone, 5.75L);
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
