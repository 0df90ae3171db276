/*
 * Exercises DaylightCheck against a fake time-zone query and a recording message service, inside a
 * fresh temporary directory holding the home file. SetUp moves into the directory, clears shared
 * state and installs both services; TearDown detaches them, returns to the old directory and
 * deletes it. The cases cover a summer-time mismatch answered yes or no, zones without summer
 * time, a failed query and a missing home file. In every case the callback given to DaylightCheck
 * must run once per check.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/homedata.h"
#include "core/services.h"
#include "core/timebase.h"

using namespace korvo;
namespace fs = std::filesystem;

namespace {

// Returns whatever state the case sets, so each test chooses the zone DaylightCheck sees.
struct FakeZone : ITimeZoneQuery {
    TimeZoneState state = TimeZoneState::Standard;
    TimeZoneState Query() override { return state; }
};

// Counts calls of After. It is reset in SetUp so each test sees only its own checks.
int afterCalls = 0;
void After() { ++afterCalls; }

class DaylightTest : public ::testing::Test {
protected:
    void SetUp() override {
        old = fs::current_path();
        // The process id in the name keeps parallel test processes out of each other's directory.
        dir = fs::temp_directory_path() / ("korvo-daylight-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        fs::current_path(dir);
        // Shared state is cleared before the services are installed, so HomeStation figures from
        // an earlier test cannot carry over.
        ResetSharedState();
        SetMessageService(&messages);
        SetTimeZoneQuery(&zone);
        afterCalls = 0;
    }
    void TearDown() override {
        // The services are detached before the member objects they point to are destroyed.
        SetMessageService(nullptr);
        SetTimeZoneQuery(nullptr);
        fs::current_path(old);
        fs::remove_all(dir);
    }
    // Writes a minimal northern record with the given summer flag. A failing ASSERT here returns
    // only from this helper, not from the calling test.
    void WriteHome(int summer) {
        HomeDataRecord r;
        r.LatHemisphere = "N";
        r.SummerTime = summer;
        r.BandIndex = 2;
        std::string err;
        ASSERT_TRUE(WriteHomeDataRecord("EMEHome.DAT", r, err)) << err;
    }
    fs::path old, dir;
    RecordingMessageService messages;
    FakeZone zone;
};

}  // namespace

TEST_F(DaylightTest, MismatchAskedAndYesTogglesAndSaves) {
    WriteHome(0);
    zone.state = TimeZoneState::Daylight;
    // A Daylight zone against a summer setting of 0 is a mismatch, so one confirmation question is
    // asked and answered with "Y".
    messages.answers = "Y";
    DaylightCheck(&After);
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].kind, 'C');
    // The kind 'C' and the embedded \r line break are matched literally.
    EXPECT_EQ(messages.log[0].text,
              "Your local time and Daylight Savings Time are different\rDo You wish to make them the same?");
    // Both the in-memory HomeStation and the file on disk must now hold 1.
    EXPECT_EQ(HomeStation.SummerTime, 1);
    EXPECT_EQ(ReadHomeDataRecord("EMEHome.DAT").Record.SummerTime, 1);
    EXPECT_EQ(afterCalls, 1);
}

TEST_F(DaylightTest, NoKeepsTheSettingAndTheFile) {
    WriteHome(1);
    zone.state = TimeZoneState::Standard;
    // A Standard zone against a setting of 1 is also a mismatch. Answering "N" leaves both copies
    // at 1.
    messages.answers = "N";
    DaylightCheck(&After);
    EXPECT_EQ(HomeStation.SummerTime, 1);
    EXPECT_EQ(ReadHomeDataRecord("EMEHome.DAT").Record.SummerTime, 1);
    EXPECT_EQ(afterCalls, 1);
}

// Only a zone with summer time is asked about: one without it (a computer on
// UTC) and a failed query leave the operator's setting, whichever it is.
TEST_F(DaylightTest, AZoneWithoutSummerTimeAndAFailedQuerySayNothing) {
    int calls = 0;
    for (const TimeZoneState state : {TimeZoneState::Undefined, TimeZoneState::Failed}) {
        for (const int32_t summer : {0, 1}) {
            SCOPED_TRACE(summer);
            WriteHome(summer);
            zone.state = state;
            DaylightCheck(&After);
            // No answers are scripted because nothing may be asked; the log stays empty through
            // all four runs.
            EXPECT_TRUE(messages.log.empty());
            EXPECT_EQ(HomeStation.SummerTime, summer);
            // calls counts the runs, so After must have fired once for each pair of state and
            // setting.
            EXPECT_EQ(afterCalls, ++calls);
        }
    }
}

TEST_F(DaylightTest, MissingHomeFileIsReportedAndTheCheckGoesOn) {
    // No home file is written, so the empty directory makes the check report it, set
    // HomeDataMissing and still call After.
    zone.state = TimeZoneState::Standard;
    DaylightCheck(&After);
    ASSERT_FALSE(messages.log.empty());
    EXPECT_EQ(messages.log[0].text, "File not found");
    EXPECT_TRUE(HomeDataMissing);
    EXPECT_EQ(afterCalls, 1);
}
