// The main window and the home station set-up driven without a person: a
// fixed clock, a recording message service and fixture files in a temporary
// working folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "app/windows.h"
#include "window_fixture.h"
#include "core/appsettings.h"
#include "core/azelfile.h"
#include "core/emefigures.h"
#include "core/homedata.h"
#include "core/services.h"
#include "core/stationfile.h"
#include "core/timebase.h"
#include "core/updatenow.h"
#include "widgets/grid.h"
#include "widgets/numedit.h"
#include "widgets/screens.h"

using namespace korvo;

namespace {

// Home record written to EMEHome.DAT before the windows start. The tests rely on these values:
// zone 1 gives the local time 23:30:00 from 22:30:00 UTC, BandIndex 2 shows "144 MHz",
// SequenceShown "Y" fills the period label, and TxPeriod 1 is a one-minute period.
HomeDataRecord FixtureHome() {
    HomeDataRecord r;
    r.Location = "Utrecht";
    r.CallSign = "PA3XYZ";
    r.LatHemisphere = "N";
    r.LonHemisphere = "E";
    r.SequenceShown = "Y";
    r.ClockMode = "U";
    r.LatDeg = 52;
    r.LatMin = 5;
    r.LonDeg = 5;
    r.LonMin = 7;
    r.UtcZone = 1;
    r.BandIndex = 2;
    r.MountType = 1;
    r.TxPeriod = 1;
    r.TxSequence = 1;
    r.BeamWidth = 12.5L;
    return r;
}

// Adds no data files of its own. It writes the home record and a three-row station table into the
// working folder in BeforeWindows, so every test starts from the same stations and clock.
class MainWindowTest : public test::WindowsTest {
protected:
    std::vector<std::string> DataFiles() const override { return {}; }
    void BeforeWindows() override {
        // 15 March is winter time for the northern home, and 22:30:00 falls on a minute boundary,
        // so the sequence is synced from the first tick.
        clock.Set(ClockReading{2024, 3, 15, 22, 30, 0, 0});
        std::string err;
        // A failing ASSERT here only leaves BeforeWindows; gtest still records the failure for the
        // test.
        ASSERT_TRUE(WriteHomeDataRecord("EMEHome.DAT", FixtureHome(), err)) << err;
        StationTable t;
        // Row 0 holds the titles, row 1 Sydney and row 2 Boston; SetCell takes the column first.
        // Sydney's lower-case "s" checks hemisphere parsing, and Boston's "W" gives a negative
        // longitude.
        const char* title[12] = {"Location", "Call", "UTC", "Grid", "LatD", "LatM", "LatS", "N/S",
                                 "LonD",     "LonM", "LonS", "E/W"};
        const char* sydney[12] = {"Sydney", "VK2ABC", "10", "QF56od", "33", "52", "0", "s", "151", "12", "30", "E"};
        const char* boston[12] = {"Boston", "W1AW", "-5", "FN42", "42", "21", "0", "N", "71", "3", "0", "W"};
        // Each of the twelve columns is filled for all three rows.
        for (int c = 0; c < 12; ++c) {
            t.SetCell(c, 0, title[c]);
            t.SetCell(c, 1, sydney[c]);
            t.SetCell(c, 2, boston[c]);
        }
        ASSERT_TRUE(SaveStationTable("ZELPHAR.ini", t, &err)) << err;
    }
    // Row 1 is Sydney and row 2 Boston. DXSelectClick loads the chosen row as the DX station.
    void SelectDxRow(int row) {
        g->PG2()->setCurrentCell(0, row);
        g->DXSelectClick();
    }
    // The display lags one tick behind the computation.
    void Ticks(int n) {
        // A panel shows what the previous MainUpdate computed, so a change in state needs two
        // ticks before it can be read on screen.
        for (int i = 0; i < n; ++i) g->MainUpdate();
    }
};

// Formats like printf "%*.*f", padding on the left to width w. For example, Fixed(5.1, 5, 2) gives
// " 5.10". The value is narrowed to double first.
QString Fixed(ext v, int w, int d) { return QString::asprintf("%*.*f", w, d, static_cast<double>(v)); }

}  // namespace

TEST_F(MainWindowTest, PanelsShowWhatTheCoreComputed) {
    // The streamed text is only evaluated on failure, so front() is read only when the log holds
    // something.
    EXPECT_TRUE(messages.log.empty()) << messages.log.front().text;
    EXPECT_EQ(HomeStation.CallSign, "PA3XYZ");
    SelectDxRow(1);
    ASSERT_TRUE(DxStation.DxSelected);
    EXPECT_LT(DxStation.DxLatitude, 0);  // "s" is south
    // Three ticks are enough for the DX selection to be computed and then shown.
    Ticks(3);
    const TPathFigures& p = PathFigures;
    EXPECT_EQ(g->Panel1->text(), "22:30:00");
    EXPECT_EQ(g->Label4->text(), "UTC   15 March 2024");
    EXPECT_EQ(g->Panel8->text(), "23:30:00");  // zone +1, winter
    EXPECT_EQ(g->Label12->text(), "15 March 2024");
    EXPECT_EQ(g->Panel9->text(), "Winter Time");
    EXPECT_EQ(g->Panel30->text(), "144 MHz");
    EXPECT_EQ(g->Panel32->text(), "PA3XYZ");
    EXPECT_EQ(g->Panel33->text(), "Moon");
    EXPECT_EQ(g->Panel19->text(), Fixed(p.PointAxis1Deg, 5, 2));
    EXPECT_EQ(g->Panel31->text(), Fixed(p.PointAxis2Deg, 4, 2));
    EXPECT_EQ(g->Panel24->text(), Fixed(RadToDeg2(p.DxAzimuth), 5, 2));
    EXPECT_EQ(g->Panel2->text(), Fixed(RadToDeg2(p.DxElevation), 4, 2));
    EXPECT_EQ(g->Panel6->text(), "VK2ABC");
    EXPECT_EQ(g->Panel25->text(), "Sydney");
    // DX local time: zone 10; the lower-case "s" takes no part in the season rule.
    EXPECT_EQ(g->Panel7->text(), "08:30:00");
    // 22:30 UTC plus zone 10 crosses midnight, so the DX date is the next day.
    EXPECT_EQ(g->Label6->text(), "16 March 2024");
    EXPECT_EQ(g->Panel28->text(), "GHA " + Fixed(RadToDeg2(p.DxGha), 5, 2) + "°");
    EXPECT_EQ(g->Panel18->text(), "Dec " + Fixed(RadToDeg2(p.DxDeclination), 5, 2) + "°");
    // Dividing degrees by 15 gives hours; for example, 180° is 12 h.
    const THms ra = HmsStrings(RadToDeg2(BodyPosition.RightAscension) / 15);
    EXPECT_EQ(g->Panel37->text(), QString::fromStdString("R.A. " + ra.Hour + ":" + ra.Minute + ":" + ra.Second));
    EXPECT_TRUE(g->Panel29->text().startsWith("Sky "));
    EXPECT_TRUE(g->Panel29->text().endsWith(" °k"));
    // Doppler and spatial offset are shown only while the elevations are strictly above zero.
    // Otherwise they are blanked with fixed runs of spaces: six for Doppler, four for spatial.
    const bool homeUp = RadToDeg2(p.HomeElevation) > 0, dxUp = RadToDeg2(p.DxElevation) > 0;
    EXPECT_EQ(g->Panel41->text(), homeUp ? QString::number((long long)std::trunc(p.HomeEchoDoppler)) + " Hz" : "      ");
    EXPECT_EQ(g->Panel21->text(),
              homeUp && dxUp ? QString::number((long long)std::trunc(p.SpatialOffsetDeg)) + "°" : "    ");
    // 22:30:00 starts a first period of one minute.
    EXPECT_EQ(g->Label15->text(), "Transmit Period");
    // A transmit period is shown in red.
    EXPECT_EQ(g->Label15->palette().color(QPalette::WindowText), QColor(Qt::red));
}

TEST_F(MainWindowTest, DxSeasonFollowsTheHomeSeasonAcrossTheEquator) {
    SelectDxRow(1);
    // Set after the selection, so the loaded row's lower-case "s" is replaced by "S".
    DxStation.LatHemisphere = "S";  // home "N" in winter: the DX is in summer
    Ticks(2);
    // Zone 10 plus one summer hour: 22:30 + 11 h = 09:30 on 16 March.
    EXPECT_EQ(g->Panel7->text(), "09:30:00");
    EXPECT_EQ(g->Label6->text(), "16 March 2024");
    // With the home in summer, the southern DX falls back to winter, giving 08:30 again.
    HomeStation.SummerTime = 1;
    Ticks(1);
    EXPECT_EQ(g->Panel7->text(), "08:30:00");
}

TEST_F(MainWindowTest, CalibratingUntilTheFirstBoundary) {
    // As at a start between two boundaries.
    PeriodSynced = false;
    // 22:31:10 lies between minute boundaries, so the sequence cannot be synced yet.
    clock.Set(ClockReading{2024, 3, 15, 22, 31, 10, 0});
    Ticks(2);
    EXPECT_EQ(g->Label15->text(), "Calibrating");
    // 22:32:00 is a boundary: the sequence syncs and starts a transmit period.
    clock.Set(ClockReading{2024, 3, 15, 22, 32, 0, 0});
    Ticks(2);
    EXPECT_EQ(g->Label15->text(), "Transmit Period");
    // With the sequence not shown, the label is emptied.
    HomeStation.SequenceShown = "N";
    Ticks(1);
    EXPECT_EQ(g->Label15->text(), "");
}

TEST_F(MainWindowTest, ElevationExactlyZeroBlanksDopplerAndSpatial) {
    SelectDxRow(1);
    Ticks(2);
    // Zero counts as "not up", because the panels test for strictly greater than zero. A DX
    // elevation of 0.5 alone is not enough for the spatial panel.
    PathFigures.HomeElevation = 0;
    PathFigures.DxElevation = 0.5L;
    g->MainUpdate();  // shows the figures set above, then computes
    EXPECT_EQ(g->Panel41->text(), "      ");
    EXPECT_EQ(g->Panel40->text(), "      ");
    EXPECT_EQ(g->Panel21->text(), "    ");
    PathFigures.HomeElevation = 0.5L;
    PathFigures.DxElevation = 0.5L;
    // The values are truncated toward zero, not rounded: -123.9 shows as -123 and -45.6 as -45.
    PathFigures.HomeEchoDoppler = -123.9L;
    PathFigures.SpatialOffsetDeg = -45.6L;
    g->MainUpdate();
    EXPECT_EQ(g->Panel41->text(), "-123 Hz");
    EXPECT_EQ(g->Panel21->text(), "-45°");
}

// Band indices run from 1 to 9 and wrap: up from 9 gives 1 (50 MHz), down from 1 gives 9 (24000
// MHz). The panel changes without a tick.
TEST_F(MainWindowTest, BandWrapsBothWays) {
    Ticks(1);
    HomeStation.BandIndex = 9;
    g->FUpClick();
    EXPECT_EQ(HomeStation.BandIndex, 1);
    EXPECT_EQ(g->Panel30->text(), "50 MHz");
    g->FDownClick();
    EXPECT_EQ(HomeStation.BandIndex, 9);
    EXPECT_EQ(g->Panel30->text(), "24000 MHz");
}

TEST_F(MainWindowTest, HomeSelectionLeavesTheDxAlone) {
    SelectDxRow(1);
    // A copy of the DX station, taken to show that the home selection changes none of it.
    const TDxStation dx = DxStation;
    g->PG2()->setCurrentCell(0, 2);
    g->HOMESelectClick();
    EXPECT_EQ(HomeStation.CallSign, "W1AW");
    // Boston's "W" makes the home longitude negative.
    EXPECT_LT(HomeLongitude, 0);
    EXPECT_EQ(DxStation.CallSign, dx.CallSign);
    EXPECT_EQ(DxStation.DxLatitude, dx.DxLatitude);
    EXPECT_TRUE(DxStation.DxSelected);
    // The home data file is not written by the selection.
    EXPECT_EQ(ReadHomeDataRecord("EMEHome.DAT").Record.CallSign, "PA3XYZ");
}

TEST_F(MainWindowTest, ClearDxBlanksAtOnce) {
    SelectDxRow(1);
    Ticks(2);
    // Clearing the DX blanks its panels at once, without waiting for a tick.
    g->Panel44Click();
    EXPECT_FALSE(DxStation.DxSelected);
    EXPECT_EQ(g->Panel6->text(), "");
    EXPECT_EQ(g->Panel7->text(), "");
    EXPECT_EQ(g->Panel24->text(), "");
}

TEST_F(MainWindowTest, ExitAsksAndNoKeepsRunning) {
    // The recording message service answers the next question with these letters; "N" refuses the
    // quit.
    messages.answers = "N";
    EXPECT_FALSE(g->ExitClick());
    ASSERT_FALSE(messages.log.empty());
    EXPECT_EQ(messages.log.back().kind, 'C');
    EXPECT_EQ(messages.log.back().text, "Are you sure you wish to Quit the Program?");
    // The timer keeps running while the question is refused.
    EXPECT_TRUE(g->Timer1->isActive());
    messages.answers = "Y";
    EXPECT_TRUE(g->ExitClick());
}

TEST_F(MainWindowTest, SourceGroupsAndPolarLabels) {
    // Source 8 has no moon path: its sky temperature of 3850 and declination are fixed figures,
    // and its name is shown in dark red.
    SourceIndex = 8;
    Ticks(2);
    EXPECT_EQ(g->Panel33->text(), "Cygnus A");
    EXPECT_EQ(g->Panel33->palette().color(QPalette::WindowText), QColor(128, 0, 0));
    EXPECT_TRUE(g->Panel12->isHidden());
    EXPECT_EQ(g->Panel29->text(), "Sky 3850 °k");
    EXPECT_EQ(g->Panel18->text(), "Dec 40.59°");

    TForm3& f = *windows->Form3;
    f.FormActivate();
    // BitBtn8 toggles the mount type, here from 1 to 2. The polar mount relabels the pointing
    // panels as hour angle and declination, and Panel19 then shows the GHA.
    f.BitBtn8Click();
    EXPECT_EQ(HomeStation.MountType, 2);
    EXPECT_EQ(f.BitBtn8->text(), "Polar  Mount");
    EXPECT_EQ(g->Label2->text(), "Greenwich Hour Angle");
    EXPECT_EQ(g->Label10->text(), "Declination");
    Ticks(2);
    EXPECT_EQ(g->Panel19->text(), Fixed(RadToDeg2(BodyPosition.GreenwichHourAngle), 5, 2));
    // A second click turns it back, restoring the azimuth label.
    f.BitBtn8Click();
    EXPECT_EQ(g->Label2->text(), "Home Azimuth");
}

TEST_F(MainWindowTest, HomeSetupValidatesAndSaves) {
    TForm3& f = *windows->Form3;
    f.FormActivate();
    // A lower-case hemisphere is taken and upper-cased, and the latitude turns negative at once.
    f.Edit4->setText("s");
    EXPECT_TRUE(f.Edit4->finishEditing());
    EXPECT_EQ(f.Edit4->text(), "S");
    EXPECT_LT(HomeLatitude, 0);
    // A letter that is no hemisphere is refused; the longitude stays.
    const ext lon = HomeLongitude;
    // An invalid letter is refused and the field is put back to the old "E".
    f.Edit8->setText("X");
    EXPECT_FALSE(f.Edit8->finishEditing());
    EXPECT_EQ(f.Edit8->text(), "E");
    EXPECT_EQ(HomeLongitude, lon);

    // The zone takes what a home record can hold: quarter hours, up to 23.5;
    // a refused one leaves the zone as it was.
    const std::pair<const char*, bool> zones[] = {{"24", false},    {"23.75", false}, {"-23.51", false},
                                                  {"-23.5", true},  {"12.75", true},  {"5.75", true}};
    // Each row checks acceptance, the stored zone and the edit's shown value. A refused entry,
    // such as 23.75 (above 23.5) or -23.51, keeps the zone captured before it. A taken one, such
    // as 12.75 (a whole quarter hour), is stored as typed.
    for (const auto& [typed, taken] : zones) {
        const ext before = HomeStation.UtcZone;
        f.PBNumEdit7->setText(typed);
        EXPECT_EQ(f.PBNumEdit7->finishEditing(), taken) << typed;
        const ext expected = taken ? ext(std::stod(typed)) : before;
        EXPECT_EQ(HomeStation.UtcZone, expected) << typed;
        EXPECT_EQ(f.PBNumEdit7->value(), expected) << typed;
    }
    // 9.5 is set so the saved record can be checked against it.
    f.PBNumEdit7->setText("9.5");
    f.PBNumEdit7->finishEditing();
    EXPECT_EQ(HomeStation.UtcZone, 9.5L);

    HomeStation.BandIndex = 9;
    // BitBtn6 moves the band up, so it wraps from 9 to 1, as on the main window.
    f.BitBtn6Click();
    EXPECT_EQ(HomeStation.BandIndex, 1);

    f.Edit8->setText("W");
    f.Edit9->setText("VK3QRS");  // finished by the save
    f.BitBtn1Click();  // summer
    // The save asks first, showing what it will write; No leaves the file.
    const auto before = ReadHomeDataRecord("EMEHome.DAT").Record;
    messages.answers = "N";
    f.SaveDataClick();
    ASSERT_FALSE(messages.log.empty());
    EXPECT_EQ(messages.log.back().kind, 'C');
    // The question text includes the call sign that would be written.
    EXPECT_NE(messages.log.back().text.find("VK3QRS"), std::string::npos) << messages.log.back().text;
    EXPECT_EQ(ReadHomeDataRecord("EMEHome.DAT").Record.CallSign, before.CallSign);
    messages.answers = "Y";
    f.SaveDataClick();
    const HomeDataRecord r = ReadHomeDataRecord("EMEHome.DAT").Record;
    EXPECT_EQ(r.LatHemisphere, "S");
    EXPECT_EQ(r.LonHemisphere, "W");
    EXPECT_EQ(r.CallSign, "VK3QRS");
    EXPECT_EQ(r.UtcZone, 9.5L);
    EXPECT_EQ(r.SummerTime, 1);
    EXPECT_EQ(r.BandIndex, 1);
}

TEST_F(MainWindowTest, EphemerisModeSwitchesOnTheNextTickAndIsKept) {
    // 13 - 11 is row 2, Boston in the fixture table.
    SelectDxRow(13 - 11);  // Boston
    HomeStation.BandIndex = 8;  // 10 GHz, where the two theories differ by hundreds of hertz
    // Applies BandIndex 8 before the ticks, so the Doppler is computed for that band.
    SelectBand();
    Ticks(2);
    // A new working folder computes with the precise ephemeris.
    EXPECT_EQ(g->EphemerisLabel->text(), "Precise Ephemeris");
    const ext precise = PathFigures.HomeEchoDoppler;
    TForm3& f = *windows->Form3;
    f.FormActivate();
    f.EphemerisClick();
    const QString classic = QStringLiteral("Classic Theory (Doppler \u00b150 m/s)");
    EXPECT_EQ(f.EphemerisButton->text(), classic);
    Ticks(1);  // computes with the standard theory
    // The two theories must give Dopplers more than 5 Hz apart at this band.
    EXPECT_GT(std::fabs(PathFigures.HomeEchoDoppler - precise), 5.0L);
    Ticks(1);
    // The label only changes on the next tick, because the display lags one tick behind.
    EXPECT_EQ(g->EphemerisLabel->text(), classic);
    // A restart reads the choice back; the home data record is untouched.
    Ephemeris = EphemerisMode::Precise;
    EXPECT_EQ(LoadAppSettings(), AppSettingsStatus::Loaded);
    EXPECT_EQ(Ephemeris, EphemerisMode::Standard);
    // The home record's size stays 464 bytes: the ephemeris choice is kept in the settings file,
    // not in EMEHome.DAT.
    EXPECT_EQ(std::filesystem::file_size("EMEHome.DAT"), 464u);
    // Switching back saves Precise, and reloading from Standard confirms it.
    f.EphemerisClick();
    Ephemeris = EphemerisMode::Standard;
    LoadAppSettings();
    EXPECT_EQ(Ephemeris, EphemerisMode::Precise);
}

TEST_F(MainWindowTest, BandFiguresBesideTheSkyAndSpatialPanels) {
    SelectDxRow(1);
    Ticks(3);
    const TPathFigures& p = PathFigures;
    // 144 MHz matches the fixture's BandIndex 2.
    const ext f = 144;
    const QString sky = QString::fromStdString(FigureText(SkyTemperatureAtBand(SkyTemperature, f), 0));
    EXPECT_EQ(g->SkyBandPanel->text(), "Sky 144 MHz " + sky + " °k");
    // The expected Dgrd uses the same inputs as the panel: band sky temperature, frequency,
    // receiver noise and home-to-moon distance.
    const ext dgrd = Degradation(SkyTemperatureAtBand(SkyTemperature, f), f, ReceiverNoiseK, p.HomeMoonDistanceKm);
    EXPECT_EQ(g->DgrdPanel->text(), "Dgrd " + QString::fromStdString(FigureText(dgrd, 2)) + " dB");
    const bool bothUp = RadToDeg2(p.HomeElevation) > 0 && RadToDeg2(p.DxElevation) > 0;
    // MNR is shown only while both stations are up; otherwise the panel is empty.
    EXPECT_EQ(g->MnrPanel->text(),
              bothUp ? "MNR " + QString::fromStdString(FigureText(PolarisationLoss(p.SpatialOffsetDeg), 1)) + " dB"
                     : QString());
    EXPECT_FALSE(g->DgrdPanel->isHidden());
    // Another source: no moon path, no Dgrd; the band sky stays beside the sky panel.
    SourceIndex = 8;
    Ticks(2);
    EXPECT_TRUE(g->DgrdPanel->isHidden());
    EXPECT_EQ(g->SkyBandPanel->isHidden(), g->Panel29->isHidden());
    EXPECT_EQ(g->SkyBandPanel->text(),
              "Sky 144 MHz " + QString::fromStdString(FigureText(SkyTemperatureAtBand(3850, f), 0)) + " °k");
}

TEST_F(MainWindowTest, AzelFileFollowsTheSwitchOfTheHomeSetup) {
    Ticks(2);
    // With the switch off, ticks write no azel file.
    EXPECT_FALSE(std::filesystem::exists(AzelFileName));
    TForm3& f = *windows->Form3;
    f.FormActivate();
    EXPECT_EQ(f.AzelButton->text(), "azel.dat Off");
    f.AzelClick();
    EXPECT_EQ(f.AzelButton->text(), "azel.dat On");
    // One tick after switching on is enough to create the file.
    Ticks(1);
    ASSERT_TRUE(std::filesystem::exists(AzelFileName));
    std::ifstream in(AzelFileName);
    std::string moon;
    std::getline(in, moon);
    // The first line starts with the UTC time and ends with the source name.
    EXPECT_EQ(moon.substr(0, 9), "22:30:00,");
    EXPECT_EQ(moon.substr(moon.size() - 5), ",Moon");
    // The switch and the receiver temperature are kept in the settings file.
    f.ReceiverNoiseEdit->setText("25");
    f.ReceiverNoiseEdit->finishEditing();
    EXPECT_EQ(ReceiverNoiseK, 25);
    // The globals are spoiled on purpose, so that the reload must restore them from the settings
    // file.
    ReceiverNoiseK = 80;
    AzelFileEnabled = false;
    EXPECT_EQ(LoadAppSettings(), AppSettingsStatus::Loaded);
    EXPECT_EQ(ReceiverNoiseK, 25);
    EXPECT_TRUE(AzelFileEnabled);
    f.AzelClick();
    // After switching off and deleting the file, two ticks must not create it again.
    std::filesystem::remove(AzelFileName);
    Ticks(2);
    EXPECT_FALSE(std::filesystem::exists(AzelFileName));
    // These globals outlive the test, so they are put back for the tests that follow.
    ReceiverNoiseK = DefaultReceiverNoiseK;
    AzelFileEnabled = false;
}

// A home data file that is there but cannot be read is said to be so, with
// the reason, not reported missing.
class UnreadableHomeData : public test::WindowsTest {
protected:
    std::vector<std::string> DataFiles() const override { return {}; }
    // A directory with the file's name exists but cannot be read as a regular file, so the
    // start-up read must fail with a reason instead of "not found".
    void BeforeWindows() override { std::filesystem::create_directory("EMEHome.DAT"); }
};

TEST_F(UnreadableHomeData, IsReportedWithItsReason) {
    ASSERT_FALSE(messages.log.empty());
    bool said = false;
    // No message may call the file missing. One 'E' message must carry both "Could not read" and
    // the path with its reason.
    for (const auto& m : messages.log) {
        EXPECT_NE(m.text, "File not found");
        if (m.kind == 'E' && m.text.find("Could not read") != std::string::npos &&
            m.text.find("EMEHome.DAT: not a regular file") != std::string::npos)
            said = true;
    }
    // Streaming log[0] is safe: the log was asserted non-empty above.
    EXPECT_TRUE(said) << messages.log[0].text;
    EXPECT_TRUE(std::filesystem::is_directory("EMEHome.DAT")) << "nothing was written over it";
}

int main(int argc, char** argv) {
    // QApplication is built before gtest, so every fixture can create widgets. Qt also takes its
    // own options out of argc/argv before gtest reads them.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
