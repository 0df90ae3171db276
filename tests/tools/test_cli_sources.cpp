// korvo-cli sources: every object of the tracking sources grid as CSV.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "cli_run.h"

namespace {

std::vector<std::vector<std::string>> Csv(const std::string& out) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::size_t start = 0;
        for (;;) {
            const std::size_t comma = line.find(',', start);
            cells.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        rows.push_back(cells);
    }
    return rows;
}

class CliSources : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(KorvoCliPath())) GTEST_SKIP() << "korvo-cli not built";
    }
};

}  // namespace

TEST_F(CliSources, EveryObjectAtTheFixedInstant) {
    const CliRun r = Korvo("sources --at 2026-12-12T16:30:00 --ephemeris standard --home-file " KORVO_DATA_DIR "/EMEHome.DAT");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = Csv(r.out);
    ASSERT_EQ(rows.size(), 28u);  // heading and 27 objects
    EXPECT_EQ(rows[0][0], "code");
    EXPECT_EQ(rows[0][1], "name");
    EXPECT_EQ(rows[0][12], "phase");
    std::map<std::string, std::vector<std::string>> byCode;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 13u) << i;
        byCode[rows[i][0]] = rows[i];
    }
    for (const char* code : {"1", "2", "3", "18", "19", "100", "107"}) EXPECT_TRUE(byCode.count(code)) << code;
    // The moon as the tracking sources grid shows it (topocentric elevation).
    const auto& moon = byCode["1"];
    EXPECT_EQ(moon[1], "Moon");
    EXPECT_EQ(moon[2], "210.29");
    EXPECT_EQ(moon[3], "9.19");
    EXPECT_EQ(moon[7], "");  // no planet figures
    // A catalogue source: fixed position, hour angle from the sidereal time.
    const auto& pulsar = byCode["15"];
    EXPECT_EQ(pulsar[1], "P1354-62");
    EXPECT_NEAR(std::stod(pulsar[4]), 13.91, 1e-6);
    EXPECT_NEAR(std::stod(pulsar[5]), -62.21, 1e-6);
    EXPECT_EQ(byCode["7"][1], "Cassiopeia");
    // Jupiter with its distance, delays, path loss and phase.
    const auto& jupiter = byCode["103"];
    EXPECT_EQ(jupiter[1], "Jupiter");
    EXPECT_EQ(jupiter[3], "-23.52");
    const double au = std::stod(jupiter[8]), km = std::stod(jupiter[7]);
    EXPECT_NEAR(km, au * 1.498e8, 100.0);  // the AU column has 6 decimals
    EXPECT_NEAR(std::stod(jupiter[9]), 0.1386 * au, 1e-6);     // light time, hours
    EXPECT_NEAR(std::stod(jupiter[10]), 0.1386 * au * 7200, 0.1);  // echo delay, seconds
    EXPECT_EQ(jupiter[11], "252.9");
    const double phase = std::stod(jupiter[12]);
    EXPECT_GT(phase, 0.9);
    EXPECT_LE(phase, 1.0);
}

TEST_F(CliSources, PreciseEphemerisAndBadArguments) {
    const std::string at = "sources --at 2026-12-12T16:30:00 --home 52.8 6.4 1";
    const CliRun standard = Korvo(at + " --ephemeris standard"), precise = Korvo(at);
    ASSERT_EQ(standard.code, 0) << standard.err;
    ASSERT_EQ(precise.code, 0) << precise.err;
    const auto s = Csv(standard.out), p = Csv(precise.out);
    ASSERT_EQ(s.size(), p.size());
    EXPECT_NE(s[1][4], p[1][4]);  // the moon comes from the other ephemeris
    EXPECT_NEAR(std::stod(s[1][5]), std::stod(p[1][5]), 0.1);
    EXPECT_EQ(s[20], p[20]);      // the planets do not depend on it
    // Precise is the default; --precise and --ephemeris precise say the same.
    EXPECT_EQ(Korvo(at + " --precise").out, precise.out);
    EXPECT_EQ(Korvo(at + " --ephemeris precise").out, precise.out);

    const CliRun bad = Korvo("sources --frobnicate");
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("frobnicate"), std::string::npos);
}
