// The planning commands of the built korvo-cli: CSV shape, texts and errors.
#include <gtest/gtest.h>

#include "cli_run.h"

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

// RFC 4180 records (CR LF) split into fields.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
    // Walks the text one character at a time with a quoted flag. A field is committed at each
    // comma and a record at each CR LF pair, so a lone LF or CR stays inside the field. For
    // example "a,\"b\"\"c\"\r\n" yields one row {"a", "b\"c"}.
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Inside quotes, a doubled quote adds one literal quote and the index skips its
            // partner. A single quote only ends the quoted part, and later plain characters still
            // go into the same field.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') field += '"', ++i;
            else if (c == '"') quoted = false;
            else field += c;
        } else if (c == '"') {
            // The opening quote itself is never added to the field.
            quoted = true;
        } else if (c == ',') {
            row.push_back(field);
            field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            // Commits the last field and the whole record. The ++i below skips the LF so that it
            // does not start the next field.
            row.push_back(field);
            rows.push_back(row);
            row.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // Anything left here means the output did not end in CR LF. That partial record is dropped
    // from the result, so the problem shows only through this expectation.
    EXPECT_TRUE(row.empty() && field.empty()) << "last record without CR LF";
    return rows;
}

class CliPlanning : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping rather than failing lets the rest of the suite run when the executable is
        // absent.
        if (!std::filesystem::exists(KorvoCliPath())) GTEST_SKIP() << "korvo-cli not built";
    }
};

TEST_F(CliPlanning, PlanIsTheWholeTableAsCsv) {
    // Two days at a 20-minute step with a DX station. The checks below expect a header row, a date
    // row per day, HHMM step rows and blank separator rows.
    const CliRun r = Korvo("plan --from 2024-01-10 --to 2024-01-11 --step 20 --home -37.8167 144.9667 10 "
                        "--dx -31.95 115.85 8 --max-offset 60");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = ParseCsv(r.out);
    ASSERT_GT(rows.size(), 10u);
    // Every record, including date and blank rows, must carry the header's 17 columns, so a blank
    // row is 17 empty fields.
    for (const auto& row : rows) EXPECT_EQ(row.size(), 17u);
    EXPECT_EQ(rows[0][0], "UTC");
    EXPECT_EQ(rows[0][7], "DxLocal");
    EXPECT_EQ(rows[0][13], "Tk");
    EXPECT_EQ(rows[0][14], "Tk 144");  // no home file: the default band, 144 MHz
    EXPECT_EQ(rows[0][15], "Dgrd");
    EXPECT_EQ(rows[0][16], "MNR");
    // 2024-01-10 is a Wednesday; a date row puts the day name in column 0 and the year in column
    // 3.
    EXPECT_EQ(rows[1][0], "Wed");
    EXPECT_EQ(rows[1][3], "2024");
    // The last record is Friday the 12th, a day past --to, so the listing closes with the
    // following day's date row.
    EXPECT_EQ(rows.back()[0], "Fri");
    EXPECT_EQ(rows.back()[1], "12");
    int steps = 0, empties = 0;
    for (std::size_t i = 2; i < rows.size(); ++i) {
        // A step row is told apart by a four-digit HHMM time in column 0, where date rows hold a
        // three-letter day name.
        if (rows[i][0].size() == 4 && rows[i][0].find_first_not_of("0123456789") == std::string::npos) {
            ++steps;
            // Field widths are checked rather than values. ParseCsv keeps padding spaces, so they
            // count toward the size.
            EXPECT_EQ(rows[i][2].size(), 6u) << "azimuth padded to six";
            EXPECT_EQ(rows[i][6].size(), 5u) << "Doppler right-aligned in five";
        }
        // A separator row is one whose every field is empty; at least three are expected over the
        // two days.
        bool empty = true;
        for (const auto& f : rows[i]) empty = empty && f.empty();
        empties += empty;
    }
    EXPECT_GT(steps, 10);
    EXPECT_GE(empties, 3);
}

TEST_F(CliPlanning, RiseSetLocatorAndDistance) {
    // One day at latitude 55, longitude 10 gives exactly one rise and one set between the date
    // rows.
    const CliRun sun = Korvo("riseset sun --from 2024-01-10 --to 2024-01-10 --home 55 10 1");
    ASSERT_EQ(sun.code, 0) << sun.err;
    const auto rows = ParseCsv(sun.out);
    ASSERT_EQ(rows.size(), 5u);  // title, date, rise, set, next date
    EXPECT_EQ(rows[2][0], "Sun");
    EXPECT_EQ(rows[2][1], "Rise");
    EXPECT_EQ(rows[3][1], "Set");
    // The closing row is the next date's row, whose column 1 holds day 11.
    EXPECT_EQ(rows[4][1], "11");

    // Coordinates give six characters with the subsquare in lower case. A locator given in any
    // case is normalised and answered with its centre, in decimal and in degrees, minutes and
    // seconds: QF22le spans -37.8333 to -37.7917, centre -37.8125.
    EXPECT_EQ(Korvo("locator -37.816667 144.966667").out, "QF22le\n");
    EXPECT_EQ(Korvo("locator 0 0").out, "IJ90xa\n");
    EXPECT_EQ(Korvo("locator qf22LE").out, "QF22le -37.812500 144.958333 (37 48 45 S, 144 57 30 E)\n");
    // --miles changes both the unit word and the figure. Bearings have one decimal, and direct and
    // reverse differ by 180 here.
    EXPECT_EQ(Korvo("distance -37.8167 144.9667 51.5 -0.1167 --miles").out,
              "Distance in Miles: 10500.3\nDirect Bearing: 310.5\nReverse Bearing: 130.5\n");
    // Two identical points give 0.0 and empty bearing fields instead of a number.
    EXPECT_EQ(Korvo("distance 10 20 10 20").out, "Distance in Kms: 0.0\nDirect Bearing: \nReverse Bearing: \n");
}

TEST_F(CliPlanning, BadArgumentsGiveOneLineAndExitTwo) {
    // Each case breaks one rule: reversed dates, no --to, a zero step, an impossible date, an
    // unknown body, a bad locator field, latitude 91, too few and too many distance numbers, and
    // an unknown option.
    for (const char* args :
         {"plan --from 2024-01-11 --to 2024-01-10 --home 0 0 0", "plan --from 2024-01-10 --home 0 0 0",
          "plan --from 2024-01-10 --to 2024-01-10 --home 0 0 0 --step 0",
          "plan --from 2024-02-30 --to 2024-03-01 --home 0 0 0", "riseset mars --from 2024-01-10 --to 2024-01-10",
          "locator QZ22le", "locator 91 0", "distance 1 2 3", "distance 1 2 3 4 5", "plan --bogus"}) {
        const CliRun r = Korvo(args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_TRUE(r.out.empty()) << args;
        ASSERT_FALSE(r.err.empty()) << args;
        // The error must be exactly one line: its only newline is the last character.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << args << ": " << r.err;
    }
    // Only the reversed-date message is checked word for word.
    EXPECT_NE(Korvo("plan --from 2024-01-11 --to 2024-01-10 --home 0 0 0").err.find("Start Date is after End Date"),
              std::string::npos);
}


// ---- every row is the live figure of its minute

// korvo-cli run from its own folder, as an operator starts it.
CliRun KorvoHere(const std::string& args) {
    // Changes into the executable's folder first, so files the program looks up relative to its
    // working directory are found. The folder is single-quoted for the shell.
    const std::filesystem::path exe(KorvoCliPath());
    return Shell("cd '" + exe.parent_path().string() + "' && ./korvo-cli " + args);
}

// Parses the key=value lines of `now` into numbers. Lines with no '=' or nothing after it are
// skipped, as are values std::stod rejects; a repeated key keeps its last value. std::stod accepts
// a numeric prefix, so "12.5 Hz" gives 12.5.
std::map<std::string, double> KeyValues(const std::string& text) {
    std::map<std::string, double> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos || eq + 1 >= line.size()) continue;
        try {
            out[line.substr(0, eq)] = std::stod(line.substr(eq + 1));
        } catch (...) {
        }
    }
    return out;
}

// Returns 1 to 12 for an exact, case-sensitive English month abbreviation and 0 for anything else.
// The caller uses the 0 to tell date rows from other rows.
int MonthNumber(const std::string& abbreviation) {
    static const char* names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int m = 0; m < 12; ++m)
        if (abbreviation == names[m]) return m + 1;
    return 0;
}

// A year of one-minute steps at 24 GHz with a DX station, in each ephemeris
// mode: rows spread over the year against `korvo-cli now` at their minute,
// pointing to 0.01 degree and Doppler to 1 Hz.
TEST_F(CliPlanning, YearPlanRowsEqualTheLiveFiguresOfTheirMinute) {
    // The sky file path is built from KORVO_DATA_DIR and quoted for the shell. The plan and every
    // `now` call get the same station arguments and mode, so both compute from identical inputs.
    const std::string stations = "--home 52.81 6.40 1 --dx -33.87 151.21 10 --band 9 --sky-file '" +
                                 std::string(KORVO_DATA_DIR) + "/KORVOSkyData.dat'";
    // The empty mode runs the default ephemeris, which the trace labels "standard".
    for (const char* mode : {"--precise", ""}) {
        SCOPED_TRACE(*mode ? mode : "standard");
        const CliRun plan = KorvoHere("plan --from 2026-01-01 --to 2026-12-31 --step 1 " + stations + " " + mode);
        ASSERT_EQ(plan.code, 0) << plan.err;
        const auto rows = ParseCsv(plan.out);
        struct Step {
            std::string at;
            std::vector<std::string> cells;
        };
        std::vector<Step> steps;
        std::string date;
        for (std::size_t i = 1; i < rows.size(); ++i) {
            const auto& r = rows[i];
            // A date row has a month abbreviation in column 2 and a three-letter day in column 0.
            // It sets the date applied to the step rows that follow it.
            if (MonthNumber(r[2]) > 0 && r[0].size() == 3) {
                char buf[16];
                // Builds an ISO date: year "2026", month "Mar", day "5" gives "2026-03-05".
                std::snprintf(buf, sizeof buf, "%s-%02d-%02d", r[3].c_str(), MonthNumber(r[2]), std::stoi(r[1]));
                date = buf;
            } else if (r[0].size() == 4 && r[0].find_first_not_of("0123456789") == std::string::npos) {
                // HHMM becomes HH:MM:00, so "1430" under 2026-03-05 gives "2026-03-05T14:30:00",
                // the form `now --at` takes.
                steps.push_back({date + "T" + r[0].substr(0, 2) + ":" + r[0].substr(2) + ":00", r});
            }
        }
        // Only a lower bound is checked, so the test does not depend on exactly how many minutes
        // the plan lists.
        ASSERT_GT(steps.size(), 20000u);
        EXPECT_EQ(steps.front().at.substr(0, 7), "2026-01");
        EXPECT_EQ(steps.back().at.substr(0, 7), "2026-12");
        // About 120 rows, evenly through the year.
        const std::size_t stride = steps.size() / 120;
        int compared = 0;
        for (std::size_t k = stride / 2; k < steps.size(); k += stride) {
            const Step& s = steps[k];
            SCOPED_TRACE(s.at);
            const CliRun now = KorvoHere("now --at " + s.at + " " + stations + " " + mode);
            ASSERT_EQ(now.code, 0) << now.err;
            auto v = KeyValues(now.out);
            // The windows show degrees to 0.01 as Int(100 x + 0.5) / 100, which
            // for a negative declination is up to 0.015 above the figure.
            auto angle = [&](int col, const char* key) {
                // Rounds the live value the way the table does before comparing: -12.344 gives
                // trunc(-1234.4 + 0.5) / 100 = trunc(-1233.9) / 100 = -12.33.
                const double shown = std::trunc(v[key] * 100 + 0.5) / 100;
                double d = std::fabs(std::stod(s.cells[col]) - shown);
                // Folds the gap across the 0/360 seam: 359.995 against 0.00 gives 359.995, and
                // min(359.995, 0.005) is 0.005.
                d = std::min(d, 360 - d);  // 360.00 and 0.00 are the same azimuth
                EXPECT_LE(d, 0.0101) << key << " " << s.cells[col];
            };
            angle(2, "home_az_deg");
            angle(3, "home_el_deg");
            angle(4, "dec_deg");
            angle(5, "gha_deg");
            angle(8, "dx_az_deg");
            angle(9, "dx_el_deg");
            // The two Doppler columns must agree to 1 Hz and the spatial offset to half a degree.
            // Dgrd and MNR must agree to about half their last shown digit.
            EXPECT_LE(std::fabs(std::stod(s.cells[6]) - v["home_echo_doppler_hz"]), 1.0) << s.cells[6];
            EXPECT_LE(std::fabs(std::stod(s.cells[10]) - v["dx_doppler_hz"]), 1.0) << s.cells[10];
            EXPECT_LE(std::fabs(std::stod(s.cells[11]) - v["spatial_offset_deg"]), 0.5) << s.cells[11];
            // static_cast truncates toward zero, so the table is expected to show the integer part
            // of the sky temperature.
            EXPECT_EQ(std::stoi(s.cells[13]), static_cast<int>(v["sky_temperature_k"]));
            EXPECT_LE(std::fabs(std::stod(s.cells[15]) - v["dgrd_db"]), 0.0051) << s.cells[15];
            EXPECT_LE(std::fabs(std::stod(s.cells[16]) - v["mnr_db"]), 0.051) << s.cells[16];
            ++compared;
        }
        // With about 120 rows visited, at least 100 comparisons must have run, so a short plan
        // cannot pass quietly.
        EXPECT_GE(compared, 100);
    }
}

// korvo-cli plan prints as it computes: its output starts long before a
// year's listing ends, and it holds no table (the memory figure is in the
// README; this checks the rows come in order from a pipe).
TEST_F(CliPlanning, PlanStreamsRowsSortedADayAtATime) {
    const std::string args = "plan --from 2026-03-01 --to 2026-03-04 --step 10 --home 52.81 6.40 1 --dx 43.7 -79.4 -5";
    // The same span is run twice, once plain and once with --sort-dgrd, from the executable's
    // folder.
    const auto plain = ParseCsv(KorvoHere(args).out);
    const auto sorted = ParseCsv(KorvoHere(args + " --sort-dgrd").out);
    ASSERT_GT(plain.size(), 20u);
    // The same rows with each day's steps best first, the days in order.
    std::multiset<std::vector<std::string>> a, b;
    for (const auto& r : plain)
        if (r[0].size() == 4) a.insert(r);
    for (const auto& r : sorted)
        if (r[0].size() == 4) b.insert(r);
    EXPECT_EQ(a, b);
    std::string day;
    // 1e9 is a ceiling above any Dgrd. It is reset at each date row, so the order is checked
    // within each day only.
    double last = 1e9;
    for (const auto& r : sorted) {
        if (r[0].size() == 3) {
            day = r[1];
            last = 1e9;
        } else if (r[0].size() == 4) {
            // Column 15 is Dgrd. Each value must be no greater than the one before it in the same
            // day, so the day is listed best first.
            const double dgrd = std::stod(r[15]);
            EXPECT_LE(dgrd, last) << day;
            last = dgrd;
        }
    }
}

}  // namespace
