// The planning commands of the built korvo-cli: CSV shape, texts and errors.
#include <gtest/gtest.h>

#include "cli_run.h"

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// RFC 4180 records (CR LF) split into fields.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') field += '"', ++i;
            else if (c == '"') quoted = false;
            else field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(field);
            field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            row.push_back(field);
            rows.push_back(row);
            row.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    EXPECT_TRUE(row.empty() && field.empty()) << "last record without CR LF";
    return rows;
}

class CliPlanning : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(KorvoCliPath())) GTEST_SKIP() << "korvo-cli not built";
    }
};

TEST_F(CliPlanning, PlanIsTheWholeTableAsCsv) {
    const CliRun r = Korvo("plan --from 2024-01-10 --to 2024-01-11 --step 20 --home -37.8167 144.9667 10 "
                        "--dx -31.95 115.85 8 --max-offset 60");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = ParseCsv(r.out);
    ASSERT_GT(rows.size(), 10u);
    for (const auto& row : rows) EXPECT_EQ(row.size(), 17u);
    EXPECT_EQ(rows[0][0], "UTC");
    EXPECT_EQ(rows[0][7], "DxLocal");
    EXPECT_EQ(rows[0][13], "Tk");
    EXPECT_EQ(rows[0][14], "Tk 144");  // no home file: the default band, 144 MHz
    EXPECT_EQ(rows[0][15], "Dgrd");
    EXPECT_EQ(rows[0][16], "MNR");
    EXPECT_EQ(rows[1][0], "Wed");
    EXPECT_EQ(rows[1][3], "2024");
    EXPECT_EQ(rows.back()[0], "Fri");
    EXPECT_EQ(rows.back()[1], "12");
    int steps = 0, empties = 0;
    for (std::size_t i = 2; i < rows.size(); ++i) {
        if (rows[i][0].size() == 4 && rows[i][0].find_first_not_of("0123456789") == std::string::npos) {
            ++steps;
            EXPECT_EQ(rows[i][2].size(), 6u) << "azimuth padded to six";
            EXPECT_EQ(rows[i][6].size(), 5u) << "Doppler right-aligned in five";
        }
        bool empty = true;
        for (const auto& f : rows[i]) empty = empty && f.empty();
        empties += empty;
    }
    EXPECT_GT(steps, 10);
    EXPECT_GE(empties, 3);
}

TEST_F(CliPlanning, RiseSetLocatorAndDistance) {
    const CliRun sun = Korvo("riseset sun --from 2024-01-10 --to 2024-01-10 --home 55 10 1");
    ASSERT_EQ(sun.code, 0) << sun.err;
    const auto rows = ParseCsv(sun.out);
    ASSERT_EQ(rows.size(), 5u);  // title, date, rise, set, next date
    EXPECT_EQ(rows[2][0], "Sun");
    EXPECT_EQ(rows[2][1], "Rise");
    EXPECT_EQ(rows[3][1], "Set");
    EXPECT_EQ(rows[4][1], "11");

    EXPECT_EQ(Korvo("locator -37.816667 144.966667").out, "QF22le\n");
    EXPECT_EQ(Korvo("locator 0 0").out, "IJ90xa\n");
    EXPECT_EQ(Korvo("locator qf22LE").out, "QF22le -37.812500 144.958333 (37 48 45 S, 144 57 30 E)\n");
    EXPECT_EQ(Korvo("distance -37.8167 144.9667 51.5 -0.1167 --miles").out,
              "Distance in Miles: 10500.3\nDirect Bearing: 310.5\nReverse Bearing: 130.5\n");
    EXPECT_EQ(Korvo("distance 10 20 10 20").out, "Distance in Kms: 0.0\nDirect Bearing: \nReverse Bearing: \n");
}

TEST_F(CliPlanning, BadArgumentsGiveOneLineAndExitTwo) {
    for (const char* args :
         {"plan --from 2024-01-11 --to 2024-01-10 --home 0 0 0", "plan --from 2024-01-10 --home 0 0 0",
          "plan --from 2024-01-10 --to 2024-01-10 --home 0 0 0 --step 0",
          "plan --from 2024-02-30 --to 2024-03-01 --home 0 0 0", "riseset mars --from 2024-01-10 --to 2024-01-10",
          "locator QZ22le", "locator 91 0", "distance 1 2 3", "distance 1 2 3 4 5", "plan --bogus"}) {
        const CliRun r = Korvo(args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_TRUE(r.out.empty()) << args;
        ASSERT_FALSE(r.err.empty()) << args;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << args << ": " << r.err;
    }
    EXPECT_NE(Korvo("plan --from 2024-01-11 --to 2024-01-10 --home 0 0 0").err.find("Start Date is after End Date"),
              std::string::npos);
}

}  // namespace
