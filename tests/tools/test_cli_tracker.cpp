// korvo-cli's tracker extras, run as the built program: the pointing offsets
// of home-save and home-show, and track --move-in.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include <cmath>
#include <cstdio>

#include "cli_run.h"

namespace {

// Each line is split at its first '=', so "a=b=c" gives key "a" with value "b=c". Lines without
// '=' are skipped, and a repeated key keeps its last value.
std::map<std::string, std::string> KeyValues(const std::string& text) {
    std::map<std::string, std::string> kv;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (const auto eq = line.find('='); eq != std::string::npos) kv[line.substr(0, eq)] = line.substr(eq + 1);
    return kv;
}

class CliTracker : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(KorvoCliPath())) GTEST_SKIP() << "korvo-cli not built";
        // The process id in the name keeps test processes running at once from sharing a record
        // file. TearDown removes the file.
        file = std::filesystem::temp_directory_path() / ("korvo-cli-tracker-" + std::to_string(::getpid()) + ".dat");
    }
    void TearDown() override { std::filesystem::remove(file); }
    std::filesystem::path file;
};

TEST_F(CliTracker, HomeSaveKeepsThePointingOffsetsInTheRecord) {
    CliRun r = Korvo("home-save " + file.string() + " --home 52 5 1 --az-offset 2.5 --el-offset -1.25");
    ASSERT_EQ(r.code, 0) << r.err;
    // The saved home record has a fixed size of 464 bytes.
    EXPECT_EQ(std::filesystem::file_size(file), 464u);
    auto kv = KeyValues(Korvo("home-show " + file.string()).out);
    EXPECT_EQ(kv["az_offset"], "2.50");
    EXPECT_EQ(kv["el_offset"], "-1.25");
    // Without them, none.
    ASSERT_EQ(Korvo("home-save " + file.string() + " --home 52 5 1").code, 0);
    EXPECT_EQ(KeyValues(Korvo("home-show " + file.string()).out)["az_offset"], "0.00");

    // An azimuth offset of 400, an elevation offset of -91, a nan, and a missing value must each
    // exit 2 with a message, and no file may be written.
    for (const char* bad : {" --az-offset 400", " --el-offset -91", " --az-offset nan", " --el-offset"}) {
        const CliRun b = Korvo("home-save /tmp/korvo-never.dat --home 52 5 1" + std::string(bad));
        EXPECT_EQ(b.code, 2) << bad;
        EXPECT_FALSE(b.err.empty()) << bad;
        EXPECT_FALSE(std::filesystem::exists("/tmp/korvo-never.dat"));
    }
}

TEST_F(CliTracker, MoveInRefusesWhatItCannotRead) {
    ASSERT_EQ(Korvo("home-save " + file.string() + " --home 52 5 1").code, 0);
    // When --help does not mention track, the program was built without it, so the test is
    // skipped.
    if (Korvo("--help").out.find("track") == std::string::npos) GTEST_SKIP() << "built without the rotator core";
    // Malformed ranges and ranges with a bound of 60 or 70 are refused. The message must mention
    // "moments to move".
    for (const char* bad : {"60-5", "5", "a-b", "5-", "-5", "always", "10-70"}) {
        const CliRun r = Korvo("track --home-file " + file.string() + " --interface demo --for 1 --move-in " + bad);
        EXPECT_EQ(r.code, 2) << bad;
        EXPECT_NE(r.err.find("moments to move"), std::string::npos) << bad << ": " << r.err;
    }
}

// The Demo antenna, with the clock standing still at second 0 of a minute:
// held outside the allowed seconds (and saying so), moving inside them.
TEST_F(CliTracker, DemoAntennaMovesOnlyInTheAllowedSeconds) {
    // The antenna is parked at az 200 el 5, so a report of that position means it did not move.
    ASSERT_EQ(Korvo("home-save " + file.string() +
                    " --home 52.8125 6.3961 1 --interface demo --pulses 100 100 --park 200 5")
                  .code,
              0);
    if (Korvo("--help").out.find("track") == std::string::npos) GTEST_SKIP() << "built without the rotator core";
    const std::string run = "track --home-file " + file.string() + " --for 1.6 --at 2026-12-12T16:30:00";
    // The range 30-40 leaves out second 0, so the antenna stays at the park position and says it
    // is waiting.
    const CliRun held = Korvo(run + " --move-in 30-40");
    ASSERT_EQ(held.code, 0) << held.err;
    EXPECT_NE(held.out.find("antenna az 200.00 el 5.00 motors stopped (waiting to move)"), std::string::npos)
        << held.out;
    // A range whose start is above its end wraps past the minute: 55-2 covers 55..59 and 0..2.
    const CliRun wrapped = Korvo(run + " --move-in 55-2");  // second 0 lies inside 55..2
    EXPECT_EQ(wrapped.out.find("waiting to move"), std::string::npos) << wrapped.out;
    EXPECT_EQ(wrapped.out.find("antenna az 200.00 el 5.00"), std::string::npos) << wrapped.out;
    // With no --move-in, moving is allowed at any second.
    const CliRun any = Korvo(run);
    EXPECT_EQ(any.out.find("antenna az 200.00 el 5.00"), std::string::npos) << any.out;
}

// Pre-positioning: with the moon still down, the Demo antenna is sent to where
// the rise/set listing says the moon will clear the mask, at the mask's
// elevation there; without it, nothing moves.
TEST_F(CliTracker, PrePositionWaitsWhereTheMoonWillClearTheMask) {
    ASSERT_EQ(Korvo("home-save " + file.string() +
                    " --home 52.8125 6.3961 1 --interface demo --pulses 100 100 --park 180 5")
                  .code,
              0);
    if (Korvo("--help").out.find("track") == std::string::npos) GTEST_SKIP() << "built without the rotator core";
    const auto mask = std::filesystem::temp_directory_path() / ("korvo-mask-" + std::to_string(::getpid()) + ".txt");
    // The mask has elevation 30 at az 0 and elevation 0 at az 180. The expected elevation at the
    // rise azimuth, |180 - az| / 6, follows that line. For example, az 120 gives 60 / 6 = 10.
    std::ofstream(mask) << "0 30\n180 0\n";
    const CliRun rise = Korvo("riseset moon --home 52.8125 6.3961 1 --from 2026-12-12 --to 2026-12-12 --horizon " +
                              mask.string());
    const auto line = rise.out.find("Moon,Rise,");
    ASSERT_NE(line, std::string::npos) << rise.out;
    // Moon,Rise,UTC,Local,HmAz,HmEl,Dec,MaskUTC,MaskAz,MaskEl
    std::vector<std::string> f;
    // The listing's lines end in '\r', so the row is cut just before it. Field 8 is MaskAz.
    std::stringstream row(rise.out.substr(line, rise.out.find('\r', line) - line));
    for (std::string cell; std::getline(row, cell, ',');) f.push_back(cell);
    ASSERT_GE(f.size(), 10u);
    const double maskAz = std::stod(f[8]);
    char expected[64];
    // Two decimals, as the track output prints its target.
    std::snprintf(expected, sizeof expected, "target az %.2f el %.2f", maskAz, std::fabs(180 - maskAz) / 6);

    // At 08:00 the moon is still below the mask.
    const std::string run = "track --home-file " + file.string() + " --for 1.5 --at 2026-12-12T08:00:00";
    const CliRun waiting = Korvo(run + " --horizon " + mask.string() + " --pre-position");
    EXPECT_EQ(waiting.code, 0) << waiting.err;
    EXPECT_NE(waiting.out.find(expected), std::string::npos) << expected << "\n" << waiting.out;
    EXPECT_NE(waiting.out.find("(waiting at the rise)"), std::string::npos) << waiting.out;
    // With --pre-position the antenna leaves its park at az 180 el 5.
    EXPECT_EQ(waiting.out.find("antenna az 180.00 el 5.00"), std::string::npos) << "it turns towards the rise";
    const CliRun plain = Korvo(run + " --horizon " + mask.string());
    // Without --pre-position it stays parked and gives the source being below the horizon as the
    // reason.
    EXPECT_NE(plain.out.find("antenna az 180.00 el 5.00 motors stopped (source below the horizon)"),
              std::string::npos)
        << plain.out;
    std::filesystem::remove(mask);
}

}  // namespace
