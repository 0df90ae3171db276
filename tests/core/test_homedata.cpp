// The home data record: its byte layout, the extended-real and code page
// conversions at the file boundary, and the loads and saves of the windows.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "core/cp1252.h"
#include "core/extended.h"
#include "core/homedata.h"
#include "core/services.h"
#include "core/state.h"

namespace korvo {
namespace {

namespace fs = std::filesystem;

// Copies the given values into a zeroed ten-byte array; bytes that are not given stay 0.
ExtendedBytes Bytes10(std::initializer_list<int> b) {
    ExtendedBytes out{};
    std::size_t i = 0;
    for (int v : b) out[i++] = static_cast<uint8_t>(v);
    return out;
}

// ---- extended reals ----

TEST(Extended, KnownBitPatterns) {
    const long double third = 1.0L / 3.0L;
    struct Case {
        long double value;
        ExtendedBytes bytes;
    } cases[] = {
        {1.0L, Bytes10({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F})},
        {-2.0L, Bytes10({0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0})},
        {3.0L, Bytes10({0, 0, 0, 0, 0, 0, 0, 0xC0, 0x00, 0x40})},
        {0.0L, Bytes10({0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {-0.0L, Bytes10({0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80})},
        {third, Bytes10({0xAB, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xFD, 0x3F})},
        {std::numeric_limits<long double>::infinity(),
         Bytes10({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F})},
        {-std::numeric_limits<long double>::infinity(),
         Bytes10({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xFF})},
        {std::numeric_limits<long double>::max(),
         Bytes10({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0x7F})},
        {std::numeric_limits<long double>::min(), Bytes10({0, 0, 0, 0, 0, 0, 0, 0x80, 0x01, 0})},
        {std::numeric_limits<long double>::denorm_min(), Bytes10({1, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {-std::numeric_limits<long double>::denorm_min() * 3,
         Bytes10({3, 0, 0, 0, 0, 0, 0, 0, 0, 0x80})},
    };
    for (const Case& c : cases) {
        // Checks both directions: the value written to ten bytes, and the ten bytes read back.
        SCOPED_TRACE(static_cast<double>(c.value));
        EXPECT_EQ(ExtendedToBytes(c.value), c.bytes);
        const long double back = ExtendedFromBytes(c.bytes);
        // Zero and minus zero compare equal with ==, so the sign is checked on its own.
        EXPECT_EQ(std::signbit(back), std::signbit(c.value));
        EXPECT_TRUE(back == c.value);
    }
}

// Every canonical x87 pattern (normal or denormal) must read as the value the
// hardware gives it and write back to the same ten bytes.
TEST(Extended, AgreesWithTheHardwareFormatBitForBit) {
    // A fixed-seed xorshift generator, so the same 20000 patterns come up on every run.
    uint64_t seed = 0x9E3779B97F4A7C15ull;
    auto next = [&seed] {
        seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
        return seed;
    };
    for (int i = 0; i < 20000; ++i) {
        uint64_t mantissa = next();
        unsigned top = static_cast<unsigned>(next() & 0xFFFF);
        unsigned exponent = top & 0x7FFF;
        // An exponent of all ones (infinities and NaNs) is left out; they are tested separately.
        if (exponent == 0x7FFF) exponent = 0x7FFE;
        // Every tenth pattern is made a denormal.
        if (i % 10 == 0) exponent = 0;  // denormals
        // A canonical pattern has the explicit integer bit clear exactly when the exponent is
        // zero.
        if (exponent == 0)
            mantissa &= ~(uint64_t{1} << 63);
        else
            mantissa |= uint64_t{1} << 63;
        ExtendedBytes b{};
        for (int k = 0; k < 8; ++k) b[k] = static_cast<uint8_t>(mantissa >> (8 * k));
        const unsigned packed = exponent | (top & 0x8000);
        b[8] = static_cast<uint8_t>(packed), b[9] = static_cast<uint8_t>(packed >> 8);

        long double hardware = 0;
        // The hardware's own reading of the bytes; only ten bytes are compared because a long
        // double may carry padding beyond them.
        std::memcpy(&hardware, b.data(), 10);
        const long double read = ExtendedFromBytes(b);
        ASSERT_EQ(0, std::memcmp(&read, &hardware, 10)) << "pattern " << i;
        ASSERT_EQ(ExtendedToBytes(hardware), b) << "pattern " << i;
    }
}

TEST(Extended, OddPatternsReadSanely) {
    // NaN: written as a quiet NaN keeping its sign.
    const ExtendedBytes nan = ExtendedToBytes(-std::numeric_limits<long double>::quiet_NaN());
    EXPECT_EQ(nan, Bytes10({0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0xFF}));
    EXPECT_TRUE(std::isnan(ExtendedFromBytes(nan)));
    // A signalling NaN pattern and a pseudo-NaN (integer bit clear).
    EXPECT_TRUE(std::isnan(ExtendedFromBytes(Bytes10({1, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F}))));
    EXPECT_TRUE(std::isnan(ExtendedFromBytes(Bytes10({1, 0, 0, 0, 0, 0, 0, 0x00, 0xFF, 0x7F}))));
    // Pseudo-infinity (integer bit clear, empty fraction).
    EXPECT_TRUE(std::isinf(ExtendedFromBytes(Bytes10({0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0x7F}))));
    // An unnormal (integer bit clear) reads as the value it spells: 0.5.
    EXPECT_EQ(ExtendedFromBytes(Bytes10({0, 0, 0, 0, 0, 0, 0, 0x40, 0xFF, 0x3F})), 0.5L);
    // A pseudo-denormal reads as the smallest normal.
    EXPECT_EQ(ExtendedFromBytes(Bytes10({0, 0, 0, 0, 0, 0, 0, 0x80, 0, 0})),
              std::numeric_limits<long double>::min());
}

// ---- code page ----

TEST(Cp1252, ConvertsAtTheFileBoundary) {
    EXPECT_EQ(Cp1252ToUtf8("Z\xFCrich"), "Zürich");
    EXPECT_EQ(Utf8ToCp1252("Zürich"), "Z\xFCrich");
    EXPECT_EQ(Cp1252ToUtf8("\x80\x9F\xFF"), "€Ÿÿ");
    EXPECT_EQ(Utf8ToCp1252("€Ÿÿ"), "\x80\x9F\xFF");
    // Not in the code page, or not UTF-8 at all: one '?' each.
    EXPECT_EQ(Utf8ToCp1252("東京 Ω"), "?? ?");
    EXPECT_EQ(Utf8ToCp1252("a\xC3"), "a?");
    EXPECT_EQ(Utf8ToCp1252("\xC0\xAF"), "??");  // overlong '/'
    // Every byte survives a round trip, the undefined ones included.
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

// ---- record layout ----

void PutLE(HomeDataBytes& b, std::size_t at, uint32_t v) {
    // Writes four bytes, least significant first.
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutText(HomeDataBytes& b, std::size_t at, const std::string& cp1252) {
    // Text fields are length-prefixed: a count byte, then the code page bytes.
    b[at] = static_cast<uint8_t>(cp1252.size());
    std::memcpy(&b[at + 1], cp1252.data(), cp1252.size());
}

TEST(HomeDataLayout, FieldsSitAtTheirOffsets) {
    HomeDataBytes b{};
    PutText(b, 0, "Z\xFCrich");
    PutText(b, 16, "VK2ABC");
    PutText(b, 25, "COM3");
    PutText(b, 34, "S");
    PutText(b, 36, "E");
    PutText(b, 38, "Y");
    PutText(b, 40, "U");
    const ExtendedBytes one = Bytes10({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F});
    const ExtendedBytes minusTwo = Bytes10({0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0});
    std::memcpy(&b[58], one.data(), 10);       // TerEl
    // The CalSpare values are ten bytes apart, and CalSpare[3] starts at 118.
    std::memcpy(&b[118], minusTwo.data(), 10);  // the fourth spare calibration value
    std::memcpy(&b[396], minusTwo.data(), 10);  // UtcZone
    std::memcpy(&b[406], one.data(), 10);       // BeamWidth
    PutLE(b, 148, 0x01020304);                  // LatDeg
    PutLE(b, 164, 30);                          // LatSec
    // The two's complement of -2 as an unsigned 32-bit value.
    PutLE(b, 176, 0xFFFFFFFE);                  // second auto track integer: -2
    PutLE(b, 212, 2);                           // TxPhase
    PutLE(b, 268, 15);                          // PlanStepMinutes
    // Options[7], as the checks below show.
    b[295] = 1;                                 // serial option 8
    PutLE(b, 456, 0xFFFFFFFF);                  // TrackMode: -1

    const HomeDataRecord r = HomeDataRecord::FromBytes(b);
    EXPECT_EQ(r.Location, "Zürich");
    EXPECT_EQ(r.CallSign, "VK2ABC");
    EXPECT_EQ(r.PortName, "COM3");
    EXPECT_EQ(r.LatHemisphere, "S");
    EXPECT_EQ(r.LonHemisphere, "E");
    EXPECT_EQ(r.SequenceShown, "Y");
    EXPECT_EQ(r.ClockMode, "U");
    EXPECT_EQ(r.TerAz, 0.0L);
    EXPECT_EQ(r.TerEl, 1.0L);
    EXPECT_EQ(r.CalSpare[3], -2.0L);
    EXPECT_EQ(r.UtcZone, -2.0L);
    EXPECT_EQ(r.BeamWidth, 1.0L);
    EXPECT_EQ(r.LatDeg, 0x01020304);
    EXPECT_EQ(r.LatSec, 30);
    EXPECT_EQ(r.AutoTrackInt172[1], -2);
    EXPECT_EQ(r.TxPhase, 2);
    EXPECT_EQ(r.PlanStepMinutes, 15);
    EXPECT_EQ(r.Options[7], 1);
    EXPECT_EQ(r.Options[6], 0);
    EXPECT_EQ(r.TrackMode, -1);
    // The round trip gives the same bytes, because everything in b that is not zero lies inside a
    // field.
    EXPECT_EQ(r.ToBytes(), b);
}

TEST(HomeDataLayout, GapsAndTextTailsAreIgnoredAndWrittenAsZero) {
    HomeDataBytes dirty{};
    dirty.fill(0xEE);
    PutText(dirty, 0, "Oslo");
    PutText(dirty, 16, "LA1K");
    PutText(dirty, 25, "");
    PutText(dirty, 34, "N");
    PutText(dirty, 36, "E");
    PutText(dirty, 38, "N");
    PutText(dirty, 40, "L");
    const HomeDataRecord r = HomeDataRecord::FromBytes(dirty);
    EXPECT_EQ(r.Location, "Oslo");
    EXPECT_EQ(r.PortName, "");

    const HomeDataBytes clean = r.ToBytes();
    // These bytes are text tails past the stored length, the first character of the empty
    // PortName, the gap from 42 to 47, and the record's last four bytes after TrackMode.
    for (std::size_t i : {5u, 15u, 21u, 24u, 26u, 33u, 42u, 47u, 460u, 463u}) EXPECT_EQ(clean[i], 0) << i;
    EXPECT_EQ(clean[48], 0xEE);  // the fields themselves are kept as read
}

TEST(HomeDataLayout, TextLengthsAboveCapacityAreCut) {
    HomeDataBytes b{};
    b.fill('x');
    // Length bytes larger than the field can hold are cut down to its capacity on reading, and the
    // cut length is what gets written back.
    b[0] = 200;  // Location, capacity 15
    b[16] = 9;   // CallSign, capacity 8
    b[25] = 255; // PortName, capacity 8
    b[34] = 2;   // LatHemisphere, capacity 1
    const HomeDataRecord r = HomeDataRecord::FromBytes(b);
    EXPECT_EQ(r.Location, std::string(15, 'x'));
    EXPECT_EQ(r.CallSign, std::string(8, 'x'));
    EXPECT_EQ(r.PortName, std::string(8, 'x'));
    EXPECT_EQ(r.LatHemisphere, "x");
    EXPECT_EQ(r.ToBytes()[0], 15);
}

TEST(HomeDataLayout, TextsAreCutToCapacityAndUnmappableCharactersBecomeQuestionMarks) {
    HomeDataRecord r;
    // The cut counts code page bytes, one per character, so "Ü" takes one place even though it
    // needs two bytes in UTF-8.
    r.Location = "Überlingen am Bodensee";  // 22 characters
    r.CallSign = "東京1";
    const HomeDataRecord back = HomeDataRecord::FromBytes(r.ToBytes());
    EXPECT_EQ(back.Location, "Überlingen am B");
    EXPECT_EQ(back.CallSign, "??1");
}

// ---- files and shared state ----

// A record in which every field has a value of its own, with awkward reals.
HomeDataRecord EveryFieldDistinct() {
    HomeDataRecord r;
    // Each text is exactly at capacity in code page characters, and uses characters that map to
    // one byte each.
    r.Location = "Zürich-Örlikon.";  // 15 characters
    r.CallSign = "HB9ÄÖÜß";          // 8 characters
    r.PortName = "COM4€é/x";         // 8 characters
    r.LatHemisphere = "N";
    r.LonHemisphere = "E";
    r.SequenceShown = "Y";
    r.ClockMode = "L";
    r.TerAz = 1.0L / 3.0L;
    r.TerEl = -0.0L;
    // 1e-4000 and a denormal lie outside the double range and check that nothing passes through a
    // double.
    r.PulseAz = 1e-4000L;
    // Just below the 100000 that PulseEl accepts at the top of its range.
    r.PulseEl = std::nextafter(100000.0L, 0.0L);
    for (int i = 0; i < 4; ++i) r.CalSpare[i] = 0.1L * (i + 1) - 7;
    r.AutoTrackExt128 = std::numeric_limits<long double>::denorm_min() * 12345;
    r.PulsePolarity = 1;
    r.LatDeg = 47, r.LatMin = 24, r.LatSec = 59;
    r.LonDeg = 8, r.LonMin = 32, r.LonSec = 1;
    r.AutoTrackInt172[0] = -172, r.AutoTrackInt172[1] = 176;
    r.BandIndex = 2;
    r.AutoTrackInt184 = 184;
    r.InterfaceType = 3;
    r.TrackingWindow = 4;
    r.SummerTime = 1;
    r.MountType = 2;
    r.TxPeriod = 3;
    r.TxSequence = 2;
    r.TxPhase = 1;
    r.El_Delay = 16, r.Az_Delay = 20;
    r.ParkAz = 224, r.ParkEl = 28;
    r.CWStop = 432, r.CCWStop = -136;
    r.ElUpEndstop = 140, r.ElDownEndStop = -44;
    // The int32 minimum is still accepted by ImpossibleHomeField, which this record passes.
    r.AutoTrackInt248[0] = 248, r.AutoTrackInt248[1] = std::numeric_limits<int32_t>::min();
    r.DtrIndex = 1, r.RtsIndex = 2, r.XonXoffIndex = 3;
    r.PlanStepMinutes = 268;
    r.BaudIndex = 17, r.DataBitsIndex = 4, r.StopBitsIndex = 3, r.ParityIndex = 5;
    // Options 0, 3 and 6 are 1, the others 0.
    for (int i = 0; i < 8; ++i) r.Options[i] = static_cast<uint8_t>(i % 3 == 0);
    r.MinHomeElevation = 2.96L, r.MinDxElevation = 3.06L, r.MaxSpatialOffset = 3.16L;
    r.Az5 = 3.26L, r.Az0Set = 3.36L, r.El5 = 3.46L, r.El0Set = 3.56L;
    r.AutoTrackExt366 = 3.66L;
    r.AzIndicatorSet = 3.76L, r.ElIndicatorSet = 3.86L;
    r.UtcZone = -9.5L;
    r.BeamWidth = 4.06L;
    r.UserRaH = 16, r.UserRaM = 20, r.UserRaS = 24;
    r.UserDecD = -28, r.UserDecM = 32, r.UserDecS = 36;
    r.DigitalTimer = 440, r.PulseTimer = 444, r.AnalogTimer = 448, r.ClockTimer = 452;
    r.TrackMode = 2;
    return r;
}

std::vector<char> ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes the records back to back, then `extra` zero bytes, which give files of no whole record.
void WriteRaw(const fs::path& p, const std::vector<HomeDataRecord>& records, std::size_t extra = 0) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    for (const HomeDataRecord& r : records) {
        const HomeDataBytes b = r.ToBytes();
        out.write(reinterpret_cast<const char*>(b.data()), b.size());
    }
    out << std::string(extra, '\0');
}

// Runs each test in a fresh temporary folder as the working folder, with the
// shared records zeroed and the messages recorded.
class HomeDataFiles : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = fs::current_path();
        // mkdtemp replaces the XXXXXX in place, so pattern then holds the folder's name.
        char pattern[] = "/tmp/korvo-homedata-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // LoadHomeData and SaveHomeData without a path work on EMEHome.DAT in the working folder,
        // so the test's folder is made the working folder.
        fs::current_path(dir_);
        ResetSharedState();
        SetMessageService(&messages_);
    }
    void TearDown() override {
        SetMessageService(nullptr);
        // The old working folder is restored before the temporary one is removed.
        fs::current_path(saved_);
        fs::remove_all(dir_);
        ResetSharedState();
    }
    // The shared image, to show that a refused load changed nothing.
    static HomeDataBytes SharedImage() { return RecordFromShared().ToBytes(); }
    std::vector<std::string> FilesInFolder() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
        return names;
    }

    fs::path saved_, dir_;
    RecordingMessageService messages_;
};

TEST_F(HomeDataFiles, SaveAndLoadGiveEveryFieldBackBitForBit) {
    const HomeDataRecord original = EveryFieldDistinct();
    RecordToShared(original);
    ASSERT_TRUE(SaveHomeData());
    // One record takes 464 bytes.
    EXPECT_EQ(fs::file_size(dir_ / "EMEHome.DAT"), 464u);

    ResetSharedState();
    ASSERT_TRUE(LoadHomeData());
    const HomeDataRecord loaded = RecordFromShared();
    EXPECT_EQ(loaded, original);
    EXPECT_EQ(loaded.ToBytes(), original.ToBytes());
    // The minus zero in TerEl keeps its sign through the file.
    EXPECT_TRUE(std::signbit(Tracker.TerEl));
    EXPECT_EQ(Tracker.TerAz, 1.0L / 3.0L);
    EXPECT_EQ(Tracker.PulseAz, 1e-4000L);
    EXPECT_EQ(HomeStation.Location, "Zürich-Örlikon.");
    EXPECT_EQ(HomeStation.CallSign, "HB9ÄÖÜß");
    EXPECT_EQ(SerialSettings.PortName, "COM4€é/x");
    EXPECT_TRUE(messages_.log.empty());
    // Only the data file is left in the folder after the save.
    EXPECT_EQ(FilesInFolder(), std::vector<std::string>{"EMEHome.DAT"});  // no temporary left
}

TEST_F(HomeDataFiles, LoadingDerivesTheWorkingValues) {
    HomeDataRecord r = EveryFieldDistinct();
    r.LatHemisphere = "S", r.LatDeg = 33, r.LatMin = 30, r.LatSec = 0;
    r.LonHemisphere = "W", r.LonDeg = 70, r.LonMin = 45, r.LonSec = 0;
    r.SummerTime = 1;
    r.BandIndex = 2;
    r.UtcZone = -4;
    WriteRaw(dir_ / "EMEHome.DAT", {r});
    SkyTemperature = 10;

    ASSERT_TRUE(LoadHomeData());
    // South and west give negative angles: 33 degrees 30 minutes is 33.5 degrees.
    EXPECT_NEAR(static_cast<double>(HomeLatitude), -33.5 * M_PI / 180, 1e-15);
    EXPECT_NEAR(static_cast<double>(HomeLongitude), -70.75 * M_PI / 180, 1e-15);
    EXPECT_EQ(ClockState.SeasonText, "Summer");
    EXPECT_EQ(Frequency, -144000000.0L);
    // With 144 MHz selected, the sky temperature of 10 is rescaled to 170.
    EXPECT_EQ(SkyTemperature, 170);  // rescaled for 144 MHz
    EXPECT_EQ(WorkingZone, -4.0L);
}

TEST_F(HomeDataFiles, TheLastOfSeveralRecordsIsLoaded) {
    HomeDataRecord first = EveryFieldDistinct(), second = EveryFieldDistinct();
    first.CallSign = "FIRST";
    second.CallSign = "SECOND";
    second.UtcZone = 5.5L;
    // A file with two records is accepted, and the later one wins.
    WriteRaw(dir_ / "EMEHome.DAT", {first, second});

    ASSERT_TRUE(LoadHomeData());
    EXPECT_EQ(HomeStation.CallSign, "SECOND");
    EXPECT_EQ(HomeStation.UtcZone, 5.5L);
}

TEST_F(HomeDataFiles, AMissingDefaultFileIsReportedAndChangesNothing) {
    HomeStation.CallSign = "KEEP";
    const HomeDataBytes before = SharedImage();

    EXPECT_FALSE(LoadHomeData());
    ASSERT_EQ(messages_.log.size(), 1u);
    EXPECT_EQ(messages_.log[0].kind, 'W');
    EXPECT_EQ(messages_.log[0].text, "File not found");
    EXPECT_TRUE(HomeDataMissing);
    EXPECT_EQ(SharedImage(), before);

    // Said once: the start-up's second load does not repeat it.
    EXPECT_FALSE(LoadHomeData());
    EXPECT_EQ(messages_.log.size(), 1u);

    // Once the file is there, a load succeeds and the flag clears; a file
    // that goes missing again is reported again.
    WriteRaw(dir_ / "EMEHome.DAT", {EveryFieldDistinct()});
    EXPECT_TRUE(LoadHomeData());
    EXPECT_FALSE(HomeDataMissing);
    fs::remove(dir_ / "EMEHome.DAT");
    EXPECT_FALSE(LoadHomeData());
    EXPECT_EQ(messages_.log.size(), 2u);
}

TEST_F(HomeDataFiles, AFileOfNoWholeRecordIsReportedByItsSizeAndChangesNothing) {
    // None of these sizes is a multiple of 464; both loaders report the size with an 'I' message
    // and leave the shared state and the missing flag as they were.
    for (std::size_t size : {0u, 1u, 463u, 465u, 927u}) {
        SCOPED_TRACE(size);
        std::ofstream(dir_ / "EMEHome.DAT", std::ios::binary | std::ios::trunc) << std::string(size, 'N');
        std::ofstream(dir_ / "user.dat", std::ios::binary | std::ios::trunc) << std::string(size, 'N');
        HomeStation.CallSign = "KEEP";
        const HomeDataBytes before = SharedImage();
        messages_.log.clear();

        EXPECT_FALSE(LoadHomeData());
        EXPECT_FALSE(LoadHomeDataFrom((dir_ / "user.dat").string()));
        ASSERT_EQ(messages_.log.size(), 2u);
        for (const auto& m : messages_.log) {
            EXPECT_EQ(m.kind, 'I');
            EXPECT_EQ(m.text, "File size in bytes: " + std::to_string(size));
        }
        EXPECT_EQ(SharedImage(), before);
        EXPECT_FALSE(HomeDataMissing);
    }
}

TEST_F(HomeDataFiles, AUserFileIsAcceptedOnlyWithAnUpperCaseLatitudeLetter) {
    // The lines of the message are separated by bare carriage returns.
    const std::string notHomeData =
        "The file you selected is not a Home Data type File.\r"
        "         Please choose a correct file.\r\r"
        "        EMEHome.dat is the default file.";
    struct Case {
        std::string letter;
        bool accepted;
    } cases[] = {{"N", true}, {"S", true}, {"s", false}, {"n", false}, {"", false}, {"X", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("letter '" + c.letter + "'");
        ResetSharedState();
        messages_.log.clear();
        HomeDataRecord r = EveryFieldDistinct();
        r.LatHemisphere = c.letter;
        const fs::path file = dir_ / "station.dat";
        WriteRaw(file, {r});

        EXPECT_EQ(LoadHomeDataFrom(file.string()), c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(messages_.log.empty());
            EXPECT_EQ(RecordFromShared(), r);
        } else {
            ASSERT_EQ(messages_.log.size(), 1u);
            EXPECT_EQ(messages_.log[0].kind, 'W');
            EXPECT_EQ(messages_.log[0].text, notHomeData);
            // A refused user file leaves the shared state as the reset left it.
            EXPECT_EQ(SharedImage(), HomeDataRecord{}.ToBytes());
        }
    }
}

TEST_F(HomeDataFiles, AMissingUserFileIsReportedWithoutMarkingTheDefaultMissing) {
    EXPECT_FALSE(LoadHomeDataFrom((dir_ / "absent.dat").string()));
    ASSERT_EQ(messages_.log.size(), 1u);
    EXPECT_EQ(messages_.log[0].text, "File not found");
    EXPECT_FALSE(HomeDataMissing);
}

TEST_F(HomeDataFiles, SaveHomeDataWritesToTheFolderOfTheLastLoad) {
    WriteRaw(dir_ / "EMEHome.DAT", {EveryFieldDistinct()});
    ASSERT_TRUE(LoadHomeData());
    // A load records its folder, and later saves go there even after the working folder changes.
    EXPECT_EQ(fs::path(HomeDataFolder()), fs::current_path());

    fs::create_directory(dir_ / "elsewhere");
    fs::current_path(dir_ / "elsewhere");
    HomeStation.CallSign = "MOVED";
    ASSERT_TRUE(SaveHomeData());
    EXPECT_FALSE(fs::exists(dir_ / "elsewhere" / "EMEHome.DAT"));
    ASSERT_EQ(ReadHomeDataRecord((dir_ / "EMEHome.DAT").string()).Record.CallSign, "MOVED");
}

TEST_F(HomeDataFiles, SaveAsReplacesTheWholeFileWithOneRecord) {
    const fs::path file = dir_ / "copy.dat";
    WriteRaw(file, {HomeDataRecord{}, HomeDataRecord{}, HomeDataRecord{}});
    RecordToShared(EveryFieldDistinct());
    // Truncates the file: three records become one.
    ASSERT_TRUE(SaveHomeDataAs(file.string()));
    EXPECT_EQ(fs::file_size(file), 464u);
    EXPECT_EQ(ReadHomeDataRecord(file.string()).Record, EveryFieldDistinct());
}

TEST_F(HomeDataFiles, AFailedSaveIsReportedAndLeavesTheOldFileWhole) {
    // Into a folder that does not exist.
    const std::string nowhere = (dir_ / "no" / "such" / "folder.dat").string();
    EXPECT_FALSE(SaveHomeDataAs(nowhere));
    ASSERT_EQ(messages_.log.size(), 1u);
    EXPECT_EQ(messages_.log[0].kind, 'E');
    EXPECT_NE(messages_.log[0].text.find(nowhere), std::string::npos);
    // The error message names the path and the system's text for the error.
    EXPECT_NE(messages_.log[0].text.find(std::strerror(ENOENT)), std::string::npos);

    // A disk that fills up half-way through the record: the file size limit
    // stops the write after 100 bytes.
    const HomeDataRecord old = EveryFieldDistinct();
    WriteRaw(dir_ / "EMEHome.DAT", {old});
    const std::vector<char> oldBytes = ReadAll(dir_ / "EMEHome.DAT");
    ASSERT_TRUE(LoadHomeData());
    HomeStation.CallSign = "NEW";
    messages_.log.clear();

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ is ignored, so going over the size limit makes the write fail with EFBIG instead of
    // ending the process; the old limit and handler are put back straight after the save.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved_ok = SaveHomeData();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved_ok);
    ASSERT_EQ(messages_.log.size(), 1u);
    EXPECT_EQ(messages_.log[0].kind, 'E');
    EXPECT_NE(messages_.log[0].text.find("EMEHome.DAT"), std::string::npos);
    EXPECT_NE(messages_.log[0].text.find(std::strerror(EFBIG)), std::string::npos) << messages_.log[0].text;
    // A failed save leaves the old file byte for byte, with no leftover file beside it.
    EXPECT_EQ(ReadAll(dir_ / "EMEHome.DAT"), oldBytes);
    EXPECT_EQ(FilesInFolder(), std::vector<std::string>{"EMEHome.DAT"});
}

TEST_F(HomeDataFiles, ReadingWithoutSharedStateReportsWhatItFound) {
    WriteRaw(dir_ / "two.dat", {HomeDataRecord{}, EveryFieldDistinct()});
    // Reads the last record without touching the shared state or the messages, and reports the
    // status and the file size.
    const HomeDataReadResult ok = ReadHomeDataRecord((dir_ / "two.dat").string());
    EXPECT_EQ(ok.Status, HomeDataReadStatus::Ok);
    // Two records make 928 bytes.
    EXPECT_EQ(ok.Size, 928u);
    EXPECT_EQ(ok.Record, EveryFieldDistinct());
    EXPECT_EQ(SharedImage(), HomeDataRecord{}.ToBytes());

    // A directory exists but cannot be read as a file, so the status is ReadError, not NotFound.
    EXPECT_EQ(ReadHomeDataRecord(dir_.string()).Status, HomeDataReadStatus::ReadError);  // there, not readable
    EXPECT_EQ(ReadHomeDataRecord((dir_ / "none").string()).Status, HomeDataReadStatus::NotFound);
    WriteRaw(dir_ / "short.dat", {}, 10);
    const HomeDataReadResult bad = ReadHomeDataRecord((dir_ / "short.dat").string());
    EXPECT_EQ(bad.Status, HomeDataReadStatus::BadSize);
    EXPECT_EQ(bad.Size, 10u);
    EXPECT_TRUE(messages_.log.empty());
}

// A record with an impossible value is refused by every load with a warning
// that names the field; the shared records keep their values.
TEST_F(HomeDataFiles, AnImpossibleValueIsRefusedByName) {
    // ImpossibleHomeField returns an empty string for a possible record, and otherwise text naming
    // the first bad field it finds; for positions it adds the degrees, minutes and seconds in
    // brackets.
    const ext nan = std::numeric_limits<ext>::quiet_NaN();
    struct Case {
        const char* field;
        std::function<void(HomeDataRecord&)> spoil;
    } cases[] = {
        {"UtcZone", [](HomeDataRecord& r) { r.UtcZone = 1e10L; }},
        {"UtcZone", [nan](HomeDataRecord& r) { r.UtcZone = nan; }},
        {"UtcZone", [](HomeDataRecord& r) { r.UtcZone = -24; }},
        {"SummerTime", [](HomeDataRecord& r) { r.SummerTime = 2; }},
        {"latitude (91 24 59)", [](HomeDataRecord& r) { r.LatDeg = 91; }},
        {"latitude (47 -1 59)", [](HomeDataRecord& r) { r.LatMin = -1; }},
        {"latitude (47 24 60)", [](HomeDataRecord& r) { r.LatSec = 60; }},
        {"longitude (181 32 1)", [](HomeDataRecord& r) { r.LonDeg = 181; }},
        {"longitude (8 60 1)", [](HomeDataRecord& r) { r.LonMin = 60; }},
        {"longitude", [](HomeDataRecord& r) { r.LonSec = std::numeric_limits<int32_t>::min(); }},
        {"latitude", [](HomeDataRecord& r) { r.LatDeg = -1; }},
        // Positions whole: each field in its range, the angle beyond the pole or the date line.
        {"latitude (90 59 59)", [](HomeDataRecord& r) { r.LatDeg = 90, r.LatMin = 59, r.LatSec = 59; }},
        {"latitude (90 0 1)", [](HomeDataRecord& r) { r.LatDeg = 90, r.LatMin = 0, r.LatSec = 1; }},
        {"longitude (180 1 0)", [](HomeDataRecord& r) { r.LonDeg = 180, r.LonMin = 1, r.LonSec = 0; }},
        // The planner's increment, which its arrows step.
        {"PlanStepMinutes (1441)", [](HomeDataRecord& r) { r.PlanStepMinutes = 1441; }},
        {"PlanStepMinutes", [](HomeDataRecord& r) { r.PlanStepMinutes = std::numeric_limits<int32_t>::max(); }},
        {"PlanStepMinutes", [](HomeDataRecord& r) { r.PlanStepMinutes = -5; }},
        {"BandIndex", [](HomeDataRecord& r) { r.BandIndex = 10; }},
        {"MountType", [](HomeDataRecord& r) { r.MountType = 3; }},
        {"TxPeriod", [](HomeDataRecord& r) { r.TxPeriod = 4; }},
        {"TxSequence", [](HomeDataRecord& r) { r.TxSequence = -1; }},
        {"TxPhase", [](HomeDataRecord& r) { r.TxPhase = 3; }},
        {"InterfaceType", [](HomeDataRecord& r) { r.InterfaceType = 4; }},
        {"TrackingWindow", [](HomeDataRecord& r) { r.TrackingWindow = 6; }},
        {"BeamWidth", [nan](HomeDataRecord& r) { r.BeamWidth = nan; }},
        {"MinHomeElevation", [](HomeDataRecord& r) { r.MinHomeElevation = std::numeric_limits<ext>::infinity(); }},
        // The tracker, one field of each kind of value.
        {"TerAz", [](HomeDataRecord& r) { r.TerAz = 360.5L; }},
        {"ParkEl", [](HomeDataRecord& r) { r.ParkEl = 91; }},
        {"CWStop", [](HomeDataRecord& r) { r.CWStop = 541; }},
        {"ElDownEndStop", [](HomeDataRecord& r) { r.ElDownEndStop = -91; }},
        {"Az0Set", [](HomeDataRecord& r) { r.Az0Set = -181; }},
        {"El5", [nan](HomeDataRecord& r) { r.El5 = nan; }},
        {"ElIndicatorSet", [](HomeDataRecord& r) { r.ElIndicatorSet = 90.5L; }},
        {"PulseAz", [](HomeDataRecord& r) { r.PulseAz = -1; }},
        {"PulseEl", [](HomeDataRecord& r) { r.PulseEl = 1e6L; }},
        {"PulsePolarity", [](HomeDataRecord& r) { r.PulsePolarity = 0.5L; }},
        {"Az_Delay", [](HomeDataRecord& r) { r.Az_Delay = 61; }},
        {"ClockTimer", [](HomeDataRecord& r) { r.ClockTimer = -20; }},
        {"DigitalTimer", [](HomeDataRecord& r) { r.DigitalTimer = 10001; }},
        {"TrackMode", [](HomeDataRecord& r) { r.TrackMode = 3; }},
        // The user RA/Dec.
        {"UserRaH", [](HomeDataRecord& r) { r.UserRaH = 24; }},
        {"UserDecD", [](HomeDataRecord& r) { r.UserDecD = -91; }},
        {"UserDecS", [](HomeDataRecord& r) { r.UserDecS = 60; }},
        // The serial port.
        {"BaudIndex", [](HomeDataRecord& r) { r.BaudIndex = 19; }},
        {"ParityIndex", [](HomeDataRecord& r) { r.ParityIndex = -1; }},
        {"DtrIndex", [](HomeDataRecord& r) { r.DtrIndex = 3; }},
        {"XonXoffIndex", [](HomeDataRecord& r) { r.XonXoffIndex = 4; }},
        {"serial option", [](HomeDataRecord& r) { r.Options[3] = 2; }},
    };
    for (const Case& c : cases) {
        HomeDataRecord r = EveryFieldDistinct();
        c.spoil(r);
        // The text is only checked to contain the field name; where the expected text leaves out
        // the brackets, only the name is pinned down.
        EXPECT_NE(ImpossibleHomeField(r).find(c.field), std::string::npos) << c.field;
        WriteRaw(dir_ / "EMEHome.DAT", {r});
        WriteRaw(dir_ / "user.dat", {r});
        HomeStation.CallSign = "KEEP";
        const HomeDataBytes before = SharedImage();
        messages_.log.clear();

        EXPECT_FALSE(LoadHomeData()) << c.field;
        EXPECT_FALSE(LoadHomeDataFrom((dir_ / "user.dat").string())) << c.field;
        // Both loaders refuse with a 'W' warning naming the field, and the shared state keeps its
        // bytes.
        EXPECT_EQ(SharedImage(), before) << c.field;
        ASSERT_EQ(messages_.log.size(), 2u) << c.field;
        for (const auto& m : messages_.log) {
            EXPECT_EQ(m.kind, 'W');
            EXPECT_NE(m.text.find(c.field), std::string::npos) << m.text;
        }
    }
    EXPECT_EQ(ImpossibleHomeField(EveryFieldDistinct()), "");
    EXPECT_EQ(ImpossibleHomeField(HomeDataRecord{}), "");
}

// The ends of each range are values real stations hold: an overlapping
// rotator's stops, an uncalibrated axis, an idle timer. The shipped file loads.
TEST_F(HomeDataFiles, TheEndsOfEachRangeAreAccepted) {
    // Each case sets only the fields it names, on top of a record that is otherwise valid.
    struct Case {
        const char* what;
        std::function<void(HomeDataRecord&)> set;
    } cases[] = {
        {"450 degree rotator from -90", [](HomeDataRecord& r) { r.CCWStop = -90, r.CWStop = 450, r.ElDownEndStop = -5; }},
        {"widest stops", [](HomeDataRecord& r) { r.CCWStop = -180, r.CWStop = 540, r.ElDownEndStop = -90, r.ElUpEndstop = 180; }},
        {"analog scale ends", [](HomeDataRecord& r) { r.Az0Set = -180, r.Az5 = 540, r.El0Set = -90, r.El5 = 180; }},
        {"targets", [](HomeDataRecord& r) { r.ParkAz = 360, r.ParkEl = 90, r.TerAz = 0, r.TerEl = 90; }},
        {"offsets", [](HomeDataRecord& r) { r.AzIndicatorSet = -360, r.ElIndicatorSet = 90; }},
        {"uncalibrated", [](HomeDataRecord& r) { r.PulseAz = 0, r.PulseEl = 100000, r.PulsePolarity = 0; }},
        {"timers", [](HomeDataRecord& r) { r.DigitalTimer = 0, r.ClockTimer = 10000, r.Az_Delay = 60; }},
        {"pole and date line", [](HomeDataRecord& r) {
             r.LatDeg = 90, r.LatMin = 0, r.LatSec = 0, r.LonDeg = 180, r.LonMin = 0, r.LonSec = 0;
         }},
        {"just short of the pole", [](HomeDataRecord& r) { r.LatDeg = 89, r.LatMin = 59, r.LatSec = 59; }},
        {"increment never saved", [](HomeDataRecord& r) { r.PlanStepMinutes = 0; }},
        {"one step a day", [](HomeDataRecord& r) { r.PlanStepMinutes = 1440; }},
        {"user position", [](HomeDataRecord& r) { r.UserRaH = 23, r.UserRaS = 59, r.UserDecD = -90, r.UserDecM = 59; }},
        {"list ends", [](HomeDataRecord& r) {
             r.BaudIndex = 18, r.DataBitsIndex = 5, r.StopBitsIndex = 4, r.ParityIndex = 5, r.RtsIndex = 2;
         }},
    };
    for (const Case& c : cases) {
        HomeDataRecord r = EveryFieldDistinct();
        c.set(r);
        EXPECT_EQ(ImpossibleHomeField(r), "") << c.what;
    }
    // KORVO_DATA_DIR gives the folder of the data file shipped with the program, which must read
    // and pass every check.
    const HomeDataReadResult shipped = ReadHomeDataRecord(std::string(KORVO_DATA_DIR) + "/EMEHome.DAT");
    ASSERT_EQ(shipped.Status, HomeDataReadStatus::Ok);
    EXPECT_EQ(ImpossibleHomeField(shipped.Record), "");
}

}  // namespace
}  // namespace korvo
