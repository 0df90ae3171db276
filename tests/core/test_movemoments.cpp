/*
 * Checks the antenna-move timing setting: which text forms parse and how each is written back,
 * which millisecond instants allow a move, and how the setting is saved and loaded with the
 * horizon mask path and the pre-position flag. ParseMoveMoments fills a TMoveMoments only when it
 * returns no error, and MoveMomentsText gives the stored form. MoveAllowedAt judges one instant,
 * taking the transmit period and sequence from a THomeStation. The settings test changes the
 * globals MoveMoments, HomeHorizon.Path and PrePositionAtRise and the message service, then puts
 * them back, so later tests see the defaults.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/appsettings.h"
#include "core/horizonmask.h"
#include "core/movemoments.h"
#include "core/services.h"
#include "core/state.h"

using namespace korvo;
namespace fs = std::filesystem;

namespace {

// 2024-01-01T00:00:00Z, ms since 1970: a whole day, so the periods start here.
constexpr int64_t kDay = 1704067200000LL;

// Each case gives the text, whether it parses, the expected kind and range, and the stored text.
// Lowercase "any" and "tx" are accepted but "TX" is not. A leading space, a bare number, three
// parts or a bound of 60 are refused.
TEST(MoveMoments, ReadsItsThreeFormsAndRefusesTheRest) {
    struct Case {
        const char* text;
        bool ok;
        TMoveMoments::Kind when;
        int32_t from, to;
        const char* stored;
    } cases[] = {
        {"any", true, TMoveMoments::Kind::Any, 0, 59, "Any"},
        {"Any", true, TMoveMoments::Kind::Any, 0, 59, "Any"},
        {"tx", true, TMoveMoments::Kind::Transmit, 0, 59, "Transmit"},
        {"Transmit", true, TMoveMoments::Kind::Transmit, 0, 59, "Transmit"},
        {"50-59", true, TMoveMoments::Kind::Seconds, 50, 59, "50-59"},
        {"55-5", true, TMoveMoments::Kind::Seconds, 55, 5, "55-5"},
        {"07-7", true, TMoveMoments::Kind::Seconds, 7, 7, "7-7"},
        {"60-5", false, TMoveMoments::Kind::Any, 0, 0, ""},
        {"5-60", false, TMoveMoments::Kind::Any, 0, 0, ""},
        {"-5", false, TMoveMoments::Kind::Any, 0, 0, ""},
        {"5-", false, TMoveMoments::Kind::Any, 0, 0, ""},
        {"5", false, TMoveMoments::Kind::Any, 0, 0, ""},
        {"1-2-3", false, TMoveMoments::Kind::Any, 0, 0, ""},
        {"a-b", false, TMoveMoments::Kind::Any, 0, 0, ""},
        {" 5-9", false, TMoveMoments::Kind::Any, 0, 0, ""},
        {"", false, TMoveMoments::Kind::Any, 0, 0, ""},
        {"TX", false, TMoveMoments::Kind::Any, 0, 0, ""},
    };
    for (const Case& c : cases) {
        // Seeded with a value that no case produces, so a failed parse that wrote to it would
        // show.
        TMoveMoments m{TMoveMoments::Kind::Seconds, 1, 2};
        const std::string error = ParseMoveMoments(c.text, m);
        EXPECT_EQ(error.empty(), c.ok) << c.text << ": " << error;
        if (!c.ok) {
            EXPECT_EQ(m, (TMoveMoments{TMoveMoments::Kind::Seconds, 1, 2})) << "left as it was: " << c.text;
            continue;
        }
        EXPECT_EQ(m.When, c.when) << c.text;
        // From and To are checked only for Seconds, so the 0 and 59 given for Any and Transmit are
        // never compared.
        if (c.when == TMoveMoments::Kind::Seconds) {
            EXPECT_EQ(m.From, c.from) << c.text;
            EXPECT_EQ(m.To, c.to) << c.text;
        }
        // The stored text drops leading zeros, so "07-7" comes back as "7-7", and the word forms
        // come back capitalised.
        EXPECT_EQ(MoveMomentsText(m), c.stored);
    }
}

// A Seconds range includes both ends. When From is above To it wraps past the minute, so 55-5
// allows seconds 55..59 and 0..5.
TEST(MoveMoments, SecondsOfEachMinuteBothEndsIncluded) {
    THomeStation home;
    const TMoveMoments late{TMoveMoments::Kind::Seconds, 50, 59}, over{TMoveMoments::Kind::Seconds, 55, 5};
    struct Case {
        int64_t ms;
        bool late, over;
    } cases[] = {
        {0, false, true},          {5999, false, true},        {6000, false, false},
        {49999, false, false},     {50000, true, false},       {54999, true, false},
        {55000, true, true},       {59999, true, true},        {60000 + 50000, true, false},
        {3600000 + 2000, false, true},
    };
    // Only the second within the minute counts. 60000 + 50000 is second 50 of the next minute,
    // which late allows. An hour plus 2000 ms is second 2, which lies inside the wrapped range.
    for (const Case& c : cases) {
        EXPECT_EQ(MoveAllowedAt(late, kDay + c.ms, home), c.late) << c.ms;
        EXPECT_EQ(MoveAllowedAt(over, kDay + c.ms, home), c.over) << c.ms;
    }
    // 12345 ms is second 12, which both ranges above refuse, yet the default-constructed setting
    // allows a move there.
    EXPECT_TRUE(MoveAllowedAt(TMoveMoments{}, kDay + 12345, home));
}

// TxPeriod chooses the cycle length and TxSequence chooses the first or second half. A move is
// allowed only in the home station's own half. With period 3 (five minutes) the halves are 150 s
// long: 149999 is allowed, 150000 is not, and 300000 starts the next cycle.
TEST(MoveMoments, TransmitPeriodsFollowThePeriodAndTheSequence) {
    const TMoveMoments tx{TMoveMoments::Kind::Transmit, 0, 59};
    THomeStation home;
    struct Case {
        int32_t period, sequence;
        int64_t ms;
        bool allowed;
    } cases[] = {
        // 1 minute: the first station sends in seconds 0..29, the second in 30..59.
        {0, 1, 0, true},        {0, 1, 29999, true},  {0, 1, 30000, false}, {0, 1, 60000, true},
        {0, 2, 10000, false},   {0, 2, 45000, true},
        // 4 minutes: two minutes each.
        {2, 1, 119999, true},   {2, 1, 120000, false}, {2, 2, 130000, true},
        // 5 minutes.
        {3, 1, 149999, true},   {3, 1, 150000, false}, {3, 1, 300000, true},
    };
    // home is reused across cases, so both fields are set before every call.
    for (const Case& c : cases) {
        home.TxPeriod = c.period;
        home.TxSequence = c.sequence;
        EXPECT_EQ(MoveAllowedAt(tx, kDay + c.ms, home), c.allowed)
            << "period " << c.period << " sequence " << c.sequence << " at " << c.ms;
    }
}

// Default values must write no keys. Changed values must survive a save and a load. An unreadable
// value is reported once and leaves the default in place.
TEST(MoveMoments, KeptInTheSettingsFileWithTheMaskAndThePrePosition) {
    RecordingMessageService messages;
    SetMessageService(&messages);
    // remove_all before create_directories gives each run an empty directory, so a file left by an
    // earlier run cannot be loaded.
    const fs::path dir = fs::path(KORVO_BINARY_DIR) / "movemoments-test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / AppSettingsFileName).string();

    // Defaults are not written, so an older file reads back the same.
    ASSERT_TRUE(SaveAppSettings(path));
    // Reads the whole file into a string so the key names can be searched for.
    std::stringstream plain;
    plain << std::ifstream(path).rdbuf();
    EXPECT_EQ(plain.str().find("MoveAntenna"), std::string::npos);
    EXPECT_EQ(plain.str().find("HorizonMask"), std::string::npos);
    EXPECT_EQ(plain.str().find("PrePosition"), std::string::npos);

    MoveMoments = {TMoveMoments::Kind::Seconds, 50, 59};
    HomeHorizon.Path = "/home/op/trees mask.txt";
    PrePositionAtRise = true;
    ASSERT_TRUE(SaveAppSettings(path));
    // Cleared before the load, so the checks below can pass only if the load restored these
    // values.
    MoveMoments = {};
    HomeHorizon.Path.clear();
    PrePositionAtRise = false;
    EXPECT_EQ(LoadAppSettings(path), AppSettingsStatus::Loaded);
    EXPECT_EQ(MoveMoments, (TMoveMoments{TMoveMoments::Kind::Seconds, 50, 59}));
    EXPECT_EQ(HomeHorizon.Path, "/home/op/trees mask.txt");
    EXPECT_TRUE(PrePositionAtRise);

    // A value it cannot read is reported and the default stands.
    std::ofstream(path, std::ios::binary) << "Ephemeris=Standard\nMoveAntenna=70-80\nPrePosition=Yes\n";
    EXPECT_EQ(LoadAppSettings(path), AppSettingsStatus::Damaged);
    EXPECT_EQ(MoveMoments, TMoveMoments{});
    EXPECT_FALSE(PrePositionAtRise);
    EXPECT_EQ(messages.log.size(), 1u);

    // Restores the shared globals and the message service, which other tests also read.
    MoveMoments = {};
    HomeHorizon.Path.clear();
    PrePositionAtRise = false;
    fs::remove_all(dir);
    SetMessageService(nullptr);
}

}  // namespace
