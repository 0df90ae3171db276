/*
 * Tests for loading and saving the settings file, each run in a fresh folder under
 * KORVO_BINARY_DIR with the shared state reset and a recording message service in place.
 * LoadAppSettings reports Missing, Loaded or Damaged: a missing file is silent and gives the
 * Precise ephemeris, while a damaged one gives defaults for the bad keys and exactly one warning
 * naming the file. Saves are checked by reading back the exact bytes, which fixes the key order
 * and shows that unknown keys survive and no temporary file is left. TearDown puts ReceiverNoiseK
 * and the azel switch back to their defaults so the next test starts from them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/appsettings.h"
#include "core/azelfile.h"
#include "core/emefigures.h"
#include "core/services.h"
#include "core/state.h"

using namespace korvo;
namespace fs = std::filesystem;

namespace {

class AppSettingsTest : public ::testing::Test {
protected:
    // The folder is removed before it is made, so a file left by an earlier run cannot turn a
    // Missing case into Loaded.
    void SetUp() override {
        ResetSharedState();
        dir = fs::path(KORVO_BINARY_DIR) / "appsettings-test";
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / AppSettingsFileName).string();
        // Warnings from load and save land in messages.log, where the tests count them.
        SetMessageService(&messages);
    }
    void TearDown() override {
        // Cleared first, so the service is not left holding the address of the member that dies
        // with the fixture.
        SetMessageService(nullptr);
        fs::remove_all(dir);
        ResetSharedState();
        ReceiverNoiseK = DefaultReceiverNoiseK;
        AzelFileEnabled = false;
    }
    void Write(const std::string& text) {
        // Binary mode writes the text byte for byte, so the CRLF, NUL and oversized cases reach
        // the file as given.
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string Read() {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir;
    std::string path;
    RecordingMessageService messages;
};

}  // namespace

TEST_F(AppSettingsTest, MissingFileGivesThePreciseEphemerisQuietly) {
    Ephemeris = EphemerisMode::Standard;
    // Ephemeris starts at Standard, so the expected Precise proves that the load set it.
    EXPECT_EQ(LoadAppSettings(path), AppSettingsStatus::Missing);
    EXPECT_EQ(Ephemeris, EphemerisMode::Precise);
    EXPECT_TRUE(messages.log.empty());
}

TEST_F(AppSettingsTest, AFileWithoutAChoiceGivesPreciseAndAnExplicitChoiceIsKept) {
    const struct {
        const char* text;
        EphemerisMode expected;
    } cases[] = {
        {"ReceiverNoiseK=35\nAzelFile=On\n", EphemerisMode::Precise},
        {"", EphemerisMode::Precise},
        {"Ephemeris=Standard\nReceiverNoiseK=35\n", EphemerisMode::Standard},
        {"Ephemeris=Precise\n", EphemerisMode::Precise},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Write(c.text);
        // Each case starts from the mode it does not expect, so a load that left Ephemeris
        // untouched would fail.
        Ephemeris = c.expected == EphemerisMode::Precise ? EphemerisMode::Standard : EphemerisMode::Precise;
        EXPECT_EQ(LoadAppSettings(path), AppSettingsStatus::Loaded);
        EXPECT_EQ(Ephemeris, c.expected);
    }
    EXPECT_TRUE(messages.log.empty());
}

TEST_F(AppSettingsTest, ModeSurvivesSaveAndLoad) {
    for (EphemerisMode mode : {EphemerisMode::Precise, EphemerisMode::Standard}) {
        Ephemeris = mode;
        ASSERT_TRUE(SaveAppSettings(path));
        Ephemeris = mode == EphemerisMode::Precise ? EphemerisMode::Standard : EphemerisMode::Precise;
        EXPECT_EQ(LoadAppSettings(path), AppSettingsStatus::Loaded);
        EXPECT_EQ(Ephemeris, mode);
    }
    // After the loop the last mode saved is Standard, and with the other keys at their defaults
    // the expected text holds only this line.
    EXPECT_EQ(Read(), "Ephemeris=Standard\n");
    // Only the file itself is left in the folder: no temporary files.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    EXPECT_TRUE(messages.log.empty());
}

TEST_F(AppSettingsTest, HandWrittenFileWithOtherKeysIsReadAndTheKeysAreKept) {
    // Comment line, CRLF endings, spaces around key and value, a blank line and unknown keys must
    // all be accepted.
    Write("# written by hand\r\n  Ephemeris = Precise \r\nWindowX=120\r\n\r\nTheme=dark\n");
    EXPECT_EQ(LoadAppSettings(path), AppSettingsStatus::Loaded);
    EXPECT_EQ(Ephemeris, EphemerisMode::Precise);
    Ephemeris = EphemerisMode::Standard;
    ASSERT_TRUE(SaveAppSettings(path));
    // The save writes LF endings, drops the comment and the blank line, and keeps the unknown keys
    // in their order after Ephemeris.
    EXPECT_EQ(Read(), "Ephemeris=Standard\nWindowX=120\nTheme=dark\n");
    EXPECT_TRUE(messages.log.empty());
}

TEST_F(AppSettingsTest, DamagedFilesGiveDefaultsAndOneWarning) {
    const struct {
        const char* name;
        std::string text;
        EphemerisMode expected;
    } cases[] = {
        {"unknown value", "Ephemeris=Exact\n", EphemerisMode::Precise},
        {"binary", std::string("Ephemeris=Standard\0\x7f\x01\x02", 22), EphemerisMode::Precise},
        {"line without key", "Ephemeris=Standard\n=Precise\n", EphemerisMode::Standard},
        {"stray text", "KORVO\nEphemeris=Standard\n", EphemerisMode::Standard},
        {"far too large", std::string(100000, 'x'), EphemerisMode::Precise},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.log.clear();
        Write(c.text);
        Ephemeris = c.expected == EphemerisMode::Precise ? EphemerisMode::Standard : EphemerisMode::Precise;
        EXPECT_EQ(LoadAppSettings(path), AppSettingsStatus::Damaged);
        EXPECT_EQ(Ephemeris, c.expected);
        ASSERT_EQ(messages.log.size(), 1u);
        EXPECT_EQ(messages.log[0].kind, 'W');
        EXPECT_NE(messages.log[0].text.find(AppSettingsFileName), std::string::npos);
    }
    // A folder where the file should be is unreadable, not missing.
    fs::remove(path);
    // A folder at the file's path counts as unreadable, giving Damaged and one warning rather than
    // Missing.
    fs::create_directory(path);
    messages.log.clear();
    EXPECT_EQ(LoadAppSettings(path), AppSettingsStatus::Damaged);
    EXPECT_EQ(messages.log.size(), 1u);
}

TEST_F(AppSettingsTest, FailedSaveWarnsAndLeavesNothingBehind) {
    const std::string nowhere = (dir / "no-such-folder" / AppSettingsFileName).string();
    Ephemeris = EphemerisMode::Precise;
    EXPECT_FALSE(SaveAppSettings(nowhere));
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].kind, 'W');
    // The failed save must not create the missing folder.
    EXPECT_FALSE(fs::exists(dir / "no-such-folder"));
}

TEST_F(AppSettingsTest, ReceiverNoiseAndAzelSwitchSurviveSaveAndLoad) {
    // 35.5 is exactly representable in binary, so EXPECT_EQ after the text round trip is exact.
    ReceiverNoiseK = 35.5L;
    AzelFileEnabled = true;
    ASSERT_TRUE(SaveAppSettings(path));
    EXPECT_EQ(Read(), "Ephemeris=Precise\nReceiverNoiseK=35.5\nAzelFile=On\n");
    ReceiverNoiseK = 80;
    AzelFileEnabled = false;
    EXPECT_EQ(LoadAppSettings(path), AppSettingsStatus::Loaded);
    EXPECT_EQ(ReceiverNoiseK, 35.5L);
    EXPECT_TRUE(AzelFileEnabled);
    // A file without the keys gives the defaults.
    Write("Ephemeris=Precise\n");
    EXPECT_EQ(LoadAppSettings(path), AppSettingsStatus::Loaded);
    EXPECT_EQ(ReceiverNoiseK, DefaultReceiverNoiseK);
    EXPECT_FALSE(AzelFileEnabled);
    EXPECT_TRUE(messages.log.empty());
}

TEST_F(AppSettingsTest, OutOfRangeReceiverNoiseOrSwitchIsDamage) {
    for (const char* text : {"ReceiverNoiseK=-5\n", "ReceiverNoiseK=9000\n", "ReceiverNoiseK=80K\n",
                             "ReceiverNoiseK=nan\n", "ReceiverNoiseK=\n", "AzelFile=Yes\n"}) {
        SCOPED_TRACE(text);
        messages.log.clear();
        Write(text);
        // Non-default values before each load show that damage resets both keys to their defaults.
        ReceiverNoiseK = 20;
        AzelFileEnabled = true;
        EXPECT_EQ(LoadAppSettings(path), AppSettingsStatus::Damaged);
        EXPECT_EQ(ReceiverNoiseK, DefaultReceiverNoiseK);
        EXPECT_FALSE(AzelFileEnabled);
        EXPECT_EQ(messages.log.size(), 1u);
    }
}

TEST_F(AppSettingsTest, RotatorLinkKeysAreRangeCheckedAndSurviveASave) {
    Write("Ephemeris=Standard\nRotatorInterface=Hamlib\nHamlibModel=603\nHamlibDevice=/dev/ttyUSB0\nHamlibSpeed=9600\n");
    EXPECT_EQ(LoadAppSettings(path), AppSettingsStatus::Loaded);
    EXPECT_TRUE(RotatorLink.Hamlib);
    EXPECT_EQ(RotatorLink.Model, 603);
    EXPECT_EQ(RotatorLink.Device, "/dev/ttyUSB0");
    EXPECT_EQ(RotatorLink.Speed, 9600);
    // The device may be a host and port as well as a serial path.
    RotatorLink.Device = "127.0.0.1:4533";
    ASSERT_TRUE(SaveAppSettings(path));
    EXPECT_EQ(Read(), "Ephemeris=Standard\nRotatorInterface=Hamlib\nHamlibModel=603\nHamlibDevice=127.0.0.1:4533\n"
                      "HamlibSpeed=9600\n");

    // Each bad value is a damaged file; that key keeps its default, the good ones are read.
    const struct {
        const char* name;
        const char* line;
    } bad[] = {
        {"unknown interface", "RotatorInterface=Serial\n"},
        {"model zero", "HamlibModel=0\n"},
        {"model beyond Hamlib's numbers", "HamlibModel=100000\n"},
        {"model not a number", "HamlibModel=GS-232B\n"},
        {"speed too low", "HamlibSpeed=7\n"},
        {"speed negative", "HamlibSpeed=-9600\n"},
        {"speed with a fraction", "HamlibSpeed=9600.5\n"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        messages.log.clear();
        // The good HamlibDevice line comes first, so the checks below show it is still read while
        // the bad key falls back to zero or false.
        Write(std::string("HamlibDevice=/dev/ttyS0\n") + c.line);
        EXPECT_EQ(LoadAppSettings(path), AppSettingsStatus::Damaged);
        EXPECT_EQ(messages.log.size(), 1u);
        EXPECT_FALSE(RotatorLink.Hamlib);
        EXPECT_EQ(RotatorLink.Model, 0) << "no rotator chosen";
        EXPECT_EQ(RotatorLink.Speed, 0);
        EXPECT_EQ(RotatorLink.Device, "/dev/ttyS0");
    }
}
