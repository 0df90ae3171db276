// azel.dat: its four lines, the figures behind them, and that a program
// reading the file while it is rewritten each second never sees half of it.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "core/azelfile.h"
#include "core/ephemeris.h"
#include "core/services.h"
#include "core/updatenow.h"

using namespace korvo;
namespace fs = std::filesystem;

namespace {

// The date is fixed and only the time of day varies; ComputeClockFields derives the other clock
// fields, such as UtHours, from these.
void SetInstant(int hour, int minute, int second) {
    ClockState.Year = 2026;
    ClockState.Month = 12;
    ClockState.Day = 12;
    ClockState.Hour = static_cast<uint16_t>(hour);
    ClockState.Minute = static_cast<uint16_t>(minute);
    ClockState.Second = static_cast<uint16_t>(second);
    ClockState.Millisecond = 0;
    ComputeClockFields();
}

class AzelFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSharedState();
        HomeLatitude = 52.81L * RadPerDeg;  // Dwingeloo
        HomeLongitude = 6.40L * RadPerDeg;
        DxStation.DxLatitude = 40.7L * RadPerDeg;  // New York
        DxStation.DxLongitude = -74.0L * RadPerDeg;
        DxStation.DxSelected = true;
        HomeStation.BandIndex = 3;  // 432 MHz
        SelectBand();
        // SourceIndex 1 is the moon and 2 the sun, as the comparisons with PathFigures below show.
        SourceIndex = 1;
        SetInstant(16, 30, 0);
        dir = fs::path(KORVO_BINARY_DIR) / "azelfile-test";
        fs::remove_all(dir);
        fs::create_directories(dir);
        SetMessageService(&messages);
    }
    void TearDown() override {
        SetMessageService(nullptr);
        AzelFileEnabled = false;
        fs::remove_all(dir);
        ResetSharedState();
    }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir;
    RecordingMessageService messages;
};

TEST_F(AzelFileTest, FourLinesInTheirLayout) {
    TAzelFigures f;
    f.Hour = 22;
    f.Minute = 5;
    f.Second = 9;
    f.MoonAz = 123.456L;
    f.MoonEl = -0.04L;   // rounds to zero: no minus sign
    f.SunAz = 359.97L;   // rounds to 360: written as north, 0.0
    f.SunEl = -12.34L;
    f.FrequencyMHz = 144;
    f.DxSelected = true;
    f.DxDoppler = -123.9L;  // whole hertz, truncated as the main window shows them
    f.DxRate = 1.234L;
    f.EchoDoppler = 45.6L;
    f.EchoRate = -0.456L;
    f.Transmit = true;
    // Fourth line: frequency, DX Doppler, DX rate, echo Doppler, echo rate, the Doppler in use,
    // then T or R; the Dopplers are truncated, so 45.6 gives 45, and the rates are rounded to two
    // places, so -0.456 gives -0.46.
    EXPECT_EQ(AzelFileText(f),
              "22:05:09,123.5,0.0,Moon\n"
              "22:05:09,0.0,-12.3,Sun\n"
              "22:05:09,0.0,0.0,Source\n"
              "144,-123,1.23,45,-0.46,-123,T\n");

    // No DX station: the echo Doppler is the one in use; a followed source.
    f.DxSelected = false;
    f.DxDoppler = f.DxRate = 0;
    f.Transmit = false;
    f.SourceShown = true;
    f.SourceAz = 301.25L;
    f.SourceEl = 45;
    f.FrequencyMHz = 10368.1L;
    // With no DX station the Doppler in use is the echo's 45, the source line carries 301.25 as
    // 301.3, and the frequency keeps its one decimal.
    EXPECT_EQ(AzelFileText(f),
              "22:05:09,123.5,0.0,Moon\n"
              "22:05:09,0.0,-12.3,Sun\n"
              "22:05:09,301.3,45.0,Source\n"
              "10368.1,0,0.00,45,-0.46,45,R\n");
}

TEST_F(AzelFileTest, FiguresAreThoseOfTheLiveComputationAndTheStateIsKept) {
    SetInstant(16, 30, 30);
    PeriodSynced = true;
    HomeStation.SequenceShown = "Y";
    ClockState.TxPhase = 2;
    // A copy of the clock shows that computing the figures leaves the shared clock and SourceIndex
    // as they were.
    const TClockState clockBefore = ClockState;
    const TAzelFigures f = ComputeAzelFigures();
    EXPECT_EQ(ClockState.UtHours, clockBefore.UtHours);
    EXPECT_EQ(SourceIndex, 1);
    // TxPhase 2 does not give transmit even with the sequence shown and the period synced; TxPhase
    // 1 does, as the next test shows.
    EXPECT_FALSE(f.Transmit);
    EXPECT_FALSE(f.SourceShown);
    EXPECT_EQ(f.FrequencyMHz, 432);
    // Packs hours, minutes and seconds into one number, so 16:30:30 gives 163030.
    EXPECT_EQ(f.Hour * 10000 + f.Minute * 100 + f.Second, 163030);

    ComputeSourceAndPath();
    const TPathFigures moon = PathFigures;
    EXPECT_NEAR(f.MoonAz, moon.HomeAzimuth * DegPerRad, 1e-9L);
    EXPECT_NEAR(f.MoonEl, moon.HomeElevation * DegPerRad, 1e-9L);  // parallax-corrected
    EXPECT_NEAR(f.EchoDoppler, moon.HomeEchoDoppler, 1e-9L);
    EXPECT_NEAR(f.DxDoppler, moon.DxDoppler, 1e-9L);
    SourceIndex = 2;
    ComputeSourceAndPath();
    EXPECT_NEAR(f.SunAz, PathFigures.HomeAzimuth * DegPerRad, 1e-9L);
    EXPECT_NEAR(f.SunEl, PathFigures.HomeElevation * DegPerRad, 1e-9L);

    // The rates against a finer difference of the same Dopplers, per minute.
    SourceIndex = 1;
    SetInstant(16, 30, 20);
    ComputeSourceAndPath();
    const ext echo20 = PathFigures.HomeEchoDoppler, dx20 = PathFigures.DxDoppler;
    SetInstant(16, 30, 40);
    ComputeSourceAndPath();
    // The two Dopplers are 20 seconds apart, and 60 / 20 = 3 scales their difference to a change
    // per minute.
    EXPECT_NEAR(f.EchoRate, (PathFigures.HomeEchoDoppler - echo20) * 3, 0.01L);
    EXPECT_NEAR(f.DxRate, (PathFigures.DxDoppler - dx20) * 3, 0.01L);
    // A rate well away from zero, so the comparison cannot pass with both sides near zero.
    EXPECT_GT(std::fabs(f.EchoRate), 0.1L);
}

TEST_F(AzelFileTest, SourceLineFollowsOnlyOtherObjectsAndTransmitNeedsTheSequence) {
    const struct {
        int32_t source;
        bool shown;
    } cases[] = {{1, false}, {2, false}, {8, true}, {19, true}, {103, true}};
    // A definite RA and declination for the sources that take their position from UserPosition.
    UserPosition.UserRaHours = 5.5L;
    UserPosition.UserDecDeg = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        SourceIndex = c.source;
        const TAzelFigures f = ComputeAzelFigures();
        EXPECT_EQ(f.SourceShown, c.shown);
        EXPECT_EQ(SourceIndex, c.source);
        // A non-zero azimuth or elevation shows that a position was filled in.
        if (c.shown) EXPECT_TRUE(f.SourceAz != 0 || f.SourceEl != 0);
        if (c.source == 8) {  // the catalogue source as the live computation puts it
            ComputeSourceAndPath();
            EXPECT_NEAR(f.SourceAz, PathFigures.HomeAzimuth * DegPerRad, 1e-9L);
            EXPECT_NEAR(f.SourceEl, PathFigures.HomeElevation * DegPerRad, 1e-9L);
        }
    }
    // Transmit needs TxPhase 1, SequenceShown "Y" and PeriodSynced all at once; each check below
    // drops one of them.
    SourceIndex = 1;
    ClockState.TxPhase = 1;
    HomeStation.SequenceShown = "N";
    PeriodSynced = true;
    EXPECT_FALSE(ComputeAzelFigures().Transmit);
    HomeStation.SequenceShown = "Y";
    EXPECT_TRUE(ComputeAzelFigures().Transmit);
    PeriodSynced = false;  // still "Calibrating"
    EXPECT_FALSE(ComputeAzelFigures().Transmit);
}

TEST_F(AzelFileTest, WrittenOncePerSecondOnlyWhileSwitchedOn) {
    const fs::path file = dir / AzelFileName;
    TAzelWriter w(file.string());
    // Tick returns true only when it wrote; while the switch is off it writes nothing at all.
    EXPECT_FALSE(w.Tick());
    EXPECT_FALSE(fs::exists(file));
    AzelFileEnabled = true;
    EXPECT_TRUE(w.Tick());
    EXPECT_EQ(Read(file), AzelFileText(ComputeAzelFigures()));
    // A second Tick within the same second does not rewrite the file.
    EXPECT_FALSE(w.Tick());  // same second
    SetInstant(16, 30, 1);
    EXPECT_TRUE(w.Tick());
    EXPECT_EQ(Read(file).substr(0, 8), "16:30:01");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);  // no temporary files
    EXPECT_TRUE(messages.log.empty());
}

TEST_F(AzelFileTest, AFailedWriteWarnsOnceUntilAWriteSucceeds) {
    const fs::path folder = dir / "later";
    TAzelWriter w((folder / AzelFileName).string());
    AzelFileEnabled = true;
    for (int s = 0; s < 3; ++s) {
        SetInstant(16, 31, s);
        // The folder does not exist yet, so every write fails, yet the three failures give a
        // single warning.
        EXPECT_FALSE(w.Tick());
    }
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].kind, 'W');
    EXPECT_NE(messages.log[0].text.find(AzelFileName), std::string::npos);
    fs::create_directories(folder);
    SetInstant(16, 31, 5);
    EXPECT_TRUE(w.Tick());
    fs::remove_all(folder);
    SetInstant(16, 31, 6);
    // A success re-arms the warning, so the next failure warns again and the log grows to two.
    EXPECT_FALSE(w.Tick());
    EXPECT_EQ(messages.log.size(), 2u);
}

TEST_F(AzelFileTest, AReaderNeverSeesAHalfWrittenFile) {
    const fs::path file = dir / AzelFileName;
    TAzelWriter w(file.string());
    AzelFileEnabled = true;
    ASSERT_TRUE(w.Tick());
    // The \1 back-reference makes the Sun and Source lines carry the same time as the Moon line,
    // so a mix of two writes fails too.
    static const std::regex layout(
        R"(^(\d\d:\d\d:\d\d),-?\d+\.\d,-?\d+\.\d,Moon\n\1,-?\d+\.\d,-?\d+\.\d,Sun\n)"
        R"(\1,-?\d+\.\d,-?\d+\.\d,Source\n\d+(\.\d+)?,-?\d+,-?\d+\.\d\d,-?\d+,-?\d+\.\d\d,-?\d+,[TR]\n$)");
    std::atomic<bool> done{false};
    std::atomic<int> reads{0}, bad{0};
    std::string badText;
    std::thread reader([&] {
        while (!done) {
            const std::string text = Read(file);
            if (!std::regex_match(text, layout)) {
                // Only the first bad text is kept; join() below orders the reader's write of
                // badText before the report reads it.
                if (bad++ == 0) badText = text;
            }
            ++reads;
        }
    });
    for (int i = 1; i < 400; ++i) {
        // Each pass is a new second, so every Tick writes: i = 75 gives 16:31:15; i / 3600 stays 0
        // for i below 400.
        SetInstant(16 + i / 3600, (30 + i / 60) % 60, i % 60);
        ASSERT_TRUE(w.Tick());
    }
    done = true;
    reader.join();
    EXPECT_EQ(bad, 0) << "read: [" << badText << "]";
    // More than ten reads shows the reader actually ran alongside the writes.
    EXPECT_GT(reads, 10);
}

}  // namespace
