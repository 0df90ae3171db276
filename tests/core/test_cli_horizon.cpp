// korvo-cli plan, riseset and now with a horizon mask (--horizon), run as
// the built program.
#include <gtest/gtest.h>

#include "cli_run.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Splits output on CRLF; a last line without CRLF runs to the end, and a trailing CRLF adds no
// empty row. Fields are split on every comma, with no quoting.
std::vector<std::vector<std::string>> Rows(const std::string& csv) {
    std::vector<std::vector<std::string>> rows;
    std::size_t pos = 0;
    while (pos < csv.size()) {
        std::size_t end = csv.find("\r\n", pos);
        if (end == std::string::npos) end = csv.size();
        std::vector<std::string> row;
        std::string line = csv.substr(pos, end - pos), field;
        for (char c : line) {
            if (c == ',') row.push_back(field), field.clear();
            else field += c;
        }
        row.push_back(field);
        rows.push_back(row);
        pos = end + 2;
    }
    return rows;
}

// A step row starts with a four-digit UTC such as "1430".
bool IsTime(const std::string& s) {
    return s.size() == 4 && s.find_first_not_of("0123456789") == std::string::npos;
}

// std::stod skips leading spaces, so padded columns parse.
double Trimmed(const std::string& s) { return std::stod(s); }

// The test mask: 30 degrees in the north falling straight to 0 in the south,
// so that it is |180 - az| / 6 everywhere.
double TestMask(double az) { return std::fabs(180 - az) / 6; }

class CliHorizon : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests run the built program, so they are skipped when it is absent.
        if (!fs::exists(KorvoCliPath())) GTEST_SKIP() << "korvo-cli not built";
        dir = fs::path(KORVO_BINARY_DIR) / "cli-horizon-test";
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The comment line and the trailing comment check that the mask reader ignores them.
        mask = Write("mask.txt", "# trees to the north\n0 30\n180 0   # open to the south\n");
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    }
    fs::path dir;
    std::string mask;
};

// Home position and a three-day span shared by the plan and riseset runs.
const std::string kHome = " --home 52.0 5.0 1 --from 2024-03-10 --to 2024-03-12 ";

TEST_F(CliHorizon, PlanKeepsExactlyTheRowsClearOfTheMask) {
    const CliRun plain = Korvo("plan --step 10" + kHome);
    const CliRun masked = Korvo("plan --step 10" + kHome + "--horizon " + mask);
    ASSERT_EQ(plain.code, 0) << plain.err;
    ASSERT_EQ(masked.code, 0) << masked.err;
    // Each step row by its day and UTC.
    auto steps = [](const std::string& csv) {
        std::map<std::string, std::pair<double, double>> out;  // day+UTC -> az, el
        std::string day;
        for (const auto& row : Rows(csv)) {
            if (row.size() < 4) continue;
            // A row with a non-time first cell and a second cell is a day header, and its second
            // cell names the day for the step rows after it.
            if (!row[0].empty() && !IsTime(row[0]) && !row[1].empty()) day = row[1];
            if (IsTime(row[0])) out[day + " " + row[0]] = {Trimmed(row[2]), Trimmed(row[3])};
        }
        return out;
    };
    const auto all = steps(plain.out), kept = steps(masked.out);
    int behind = 0;
    for (const auto& [when, azEl] : all) {
        const bool clear = azEl.second > TestMask(azEl.first) + 0.01;
        const bool onEdge = std::fabs(azEl.second - TestMask(azEl.first)) <= 0.01;
        // Within 0.01 degrees of the mask, rounding could put a row either side, so those rows are
        // not judged.
        if (onEdge) continue;
        EXPECT_EQ(kept.count(when), clear ? 1u : 0u) << when << " az " << azEl.first << " el " << azEl.second;
        behind += !clear;
    }
    // The mask only removes rows: every kept row exists in the unmasked plan.
    for (const auto& [when, azEl] : kept) EXPECT_EQ(all.count(when), 1u) << when;
    // Fewer hidden rows would mean the mask barely touched the span.
    EXPECT_GT(behind, 5) << "the mask hid no moment: the test proves nothing";
    EXPECT_GT(kept.size(), 5u);
}

TEST_F(CliHorizon, RiseSetGivesWhereTheMoonClearsTheMask) {
    const CliRun plain = Korvo("riseset moon" + kHome);
    const CliRun r = Korvo("riseset moon" + kHome + "--horizon " + mask);
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = Rows(r.out), plainRows = Rows(plain.out);
    ASSERT_EQ(rows.size(), plainRows.size());
    EXPECT_EQ(rows[0][7], "MaskUTC");
    EXPECT_EQ(rows[0][8], "MaskAz");
    EXPECT_EQ(rows[0][9], "MaskEl");
    // The plain output has the same column count, with empty mask headers.
    EXPECT_EQ(plainRows[0][7], "");
    int events = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        // The horizon columns are the same as without the mask.
        for (int c = 0; c < 7; ++c) EXPECT_EQ(rows[i][c], plainRows[i][c]) << "row " << i;
        if (rows[i][0] != "Moon") continue;
        ++events;
        const std::string& at = rows[i][7];
        ASSERT_FALSE(at.empty()) << "row " << i;
        // "----" means the moon does not clear the mask in that pass.
        if (at == "----") continue;
        const double az = Trimmed(rows[i][8]), el = Trimmed(rows[i][9]);
        // Between 0.2 below and 0.5 above the mask, allowing for whole-minute steps.
        EXPECT_GT(el, TestMask(az) - 0.2) << "row " << i;  // the minute it clears (or the last one clear)
        EXPECT_LT(el, TestMask(az) + 0.5) << "row " << i;
        const std::string t = at.substr(at.size() - 4);
        // A five-character time carries a day mark; otherwise a rise must clear no earlier than
        // the horizon rise, and a set no later than the horizon set.
        const bool otherDay = at.size() == 5;
        if (rows[i][1] == "Rise") EXPECT_TRUE(otherDay || t >= rows[i][2]) << at << " rise " << rows[i][2];
        else EXPECT_TRUE(otherDay || t <= rows[i][2]) << at << " set " << rows[i][2];
    }
    EXPECT_GE(events, 4);

    // A wall no moon clears: no crossing in any pass.
    const std::string wall = Write("wall.txt", "0 85\n");
    const CliRun w = Korvo("riseset moon" + kHome + "--horizon " + wall);
    ASSERT_EQ(w.code, 0) << w.err;
    for (const auto& row : Rows(w.out))
        if (row[0] == "Moon") {
            EXPECT_EQ(row[7], "----");
        }
}

TEST_F(CliHorizon, NowGivesTheMaskAtTheObjectsAzimuthAndWhereItStands) {
    auto value = [](const std::string& out, const std::string& key) {
        // Searching for "\nkey=" matches whole keys at a line start; an absent key gives "(none)",
        // which tells it apart from an empty value.
        const auto at = out.find("\n" + key + "=");
        if (at == std::string::npos) return std::string("(none)");
        const auto b = at + key.size() + 2;
        return out.substr(b, out.find('\n', b) - b);
    };
    const std::string at = " --home 52.0 5.0 1 --at ";
    // The moon high in the south-west, clear in the east, behind the trees in
    // the north-east, and down.
    std::set<std::string> seen;
    for (const char* when :
         {"2024-03-17T20:00:00", "2024-03-17T12:00:00", "2024-03-17T10:30:00", "2024-03-18T04:00:00"}) {
        const CliRun r = Korvo("now" + at + when + " --horizon " + mask);
        ASSERT_EQ(r.code, 0) << r.err;
        const double az = std::stod(value(r.out, "home_az_deg")), el = std::stod(value(r.out, "home_el_deg"));
        // Within 0.006 degrees of the test mask at the moon's azimuth, e.g. 15 at azimuth 90.
        EXPECT_NEAR(std::stod(value(r.out, "home_mask_deg")), TestMask(az), 0.006) << when;
        // Below zero elevation is below_horizon even if the mask is also above it; otherwise clear
        // needs the elevation above the mask.
        const std::string expected = el < 0 ? "below_horizon" : el > TestMask(az) ? "clear" : "behind_mask";
        EXPECT_EQ(value(r.out, "home_visibility"), expected) << when << " az " << az << " el " << el;
        seen.insert(expected);
        // Without a mask: no mask figure, and nothing is behind one.
        const CliRun plain = Korvo("now" + at + when);
        // The key is still printed without a mask, but with an empty value.
        EXPECT_EQ(value(plain.out, "home_mask_deg"), "");
        EXPECT_EQ(value(plain.out, "home_visibility"), el < 0 ? "below_horizon" : "clear");
    }
    // The four instants must cover all three visibility cases.
    EXPECT_EQ(seen.size(), 3u) << "not every case was met";
}

TEST_F(CliHorizon, ABadMaskIsRefusedWithItsLine) {
    const std::string bad = Write("bad.txt", "0 5\n# fine so far\n90 twelve\n");
    for (const std::string& cmd : {"plan" + kHome, "riseset moon" + kHome, std::string("now --home 52 5 1")}) {
        const CliRun r = Korvo(cmd + " --horizon " + bad);
        EXPECT_EQ(r.code, 2) << cmd;
        EXPECT_NE(r.err.find("bad.txt"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("line 3"), std::string::npos) << r.err;
        // A refused mask exits with code 2 and prints nothing to standard output.
        EXPECT_TRUE(r.out.empty()) << cmd;
    }
    const CliRun missing = Korvo("now --home 52 5 1 --horizon " + (dir / "none.txt").string());
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.err.find("was not found"), std::string::npos) << missing.err;
}

}  // namespace
