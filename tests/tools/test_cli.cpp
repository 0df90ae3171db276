// The built korvo-cli: the live figures for an instant, the home file and
// station commands, and its answers to bad arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <vector>

#include "cli_run.h"

namespace {

std::map<std::string, std::string> KeyValues(const std::string& out) {
    std::map<std::string, std::string> kv;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) kv[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return kv;
}

class Cli : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(KorvoCliPath())) GTEST_SKIP() << "korvo-cli not built";
    }
};

}  // namespace

TEST_F(Cli, NowAtTheWorkedInstant) {
    const CliRun r = Korvo("now --at 2006-01-01T00:00:00 --home 0 0 0 --sky-file " KORVO_DATA_DIR "/KORVOSkyData.dat");
    ASSERT_EQ(r.code, 0) << r.err;
    auto kv = KeyValues(r.out);
    for (const char* key : {"utc", "gst_hours", "day_number", "ra_hours", "dec_deg", "gha_deg", "home_az_deg",
                            "home_el_deg", "dx_az_deg", "dx_el_deg", "home_range_rate", "dx_range_rate",
                            "home_echo_doppler_hz", "dx_doppler_hz", "home_parallactic_deg", "dx_parallactic_deg",
                            "spatial_offset_deg", "moon_distance_ratio", "point_axis1_deg", "point_axis2_deg",
                            "sky_temperature_k", "frequency_mhz"})
        EXPECT_TRUE(kv.count(key)) << key;
    EXPECT_EQ(kv["utc"], "2006-01-01T00:00:00");
    EXPECT_EQ(kv["day_number"], "9498");
    EXPECT_NEAR(std::stod(kv["dec_deg"]), -26.380, 0.001);
    EXPECT_NEAR(std::stod(kv["gst_hours"]), 6.700432, 1e-6);
    EXPECT_GT(std::stoi(kv["sky_temperature_k"]), 0);
    // Two-decimal display figures.
    EXPECT_EQ(kv["point_axis2_deg"].size() - kv["point_axis2_deg"].find('.'), 3u);
}

TEST_F(Cli, DxSourceBandAndMount) {
    const CliRun moon = Korvo("now --at 2024-03-15T18:30:00 --home 52 5 1 --dx -33.9 151.2 10 --band 8");
    ASSERT_EQ(moon.code, 0) << moon.err;
    auto kv = KeyValues(moon.out);
    EXPECT_EQ(kv["frequency_mhz"], "10000");
    EXPECT_NE(kv["home_az_deg"], kv["dx_az_deg"]);
    const double rr = std::stod(kv["home_range_rate"]);
    EXPECT_NEAR(std::stod(kv["home_echo_doppler_hz"]), 2 * rr * -10e9 / 3e8, 1e-3);

    const CliRun polar = Korvo("now --at 2024-03-15T18:30:00 --home 52 5 1 --mount 2 --source 8");
    auto pk = KeyValues(polar.out);
    EXPECT_NEAR(std::stod(pk["dec_deg"]), 40.59, 1e-9);
    EXPECT_EQ(pk["point_axis2_deg"], "40.59");
}

TEST_F(Cli, HomeFileRoundTrip) {
    const auto file = std::filesystem::temp_directory_path() / ("korvo-cli-home-" + std::to_string(::getpid()) + ".dat");
    CliRun r = Korvo("home-save " + file.string() + " --home -33.5 151.25 10 --call VK2XYZ --location Sydney");
    ASSERT_EQ(r.code, 0) << r.err;
    r = Korvo("home-show " + file.string());
    auto kv = KeyValues(r.out);
    EXPECT_EQ(kv["call_sign"], "VK2XYZ");
    EXPECT_EQ(kv["latitude"], "33 30 0 S");
    EXPECT_EQ(kv["longitude"], "151 15 0 E");
    const CliRun a = Korvo("now --at 2024-01-01T00:00:00 --home-file " + file.string());
    const CliRun b = Korvo("now --at 2024-01-01T00:00:00 --home -33.5 151.25 10");
    EXPECT_EQ(KeyValues(a.out)["home_az_deg"], KeyValues(b.out)["home_az_deg"]);
    std::filesystem::remove(file);
}

TEST_F(Cli, StationsAsCsv) {
    const CliRun r = Korvo("stations " KORVO_DATA_DIR "/ZELPHAR.ini");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')).find("Location"), 0u);
    EXPECT_NE(r.out.find("Toronto,VE3XQZ,-5,"), std::string::npos);
}

// Every file the stations command cannot use: status 2, nothing on standard
// output, one line on standard error naming the file and the reason. The two
// workbooks are fuzzed copies of dxlist.xls: one crashes the workbook library,
// one reads as a sheet of empty cells.
TEST_F(Cli, StationsRefusesEveryUnusableFile) {
    const std::string notStations = (std::filesystem::temp_directory_path() /
                                     ("korvo_not_stations_" + std::to_string(::getpid()) + ".ini")).string();
    std::ofstream(notStations) << "just some text\nwith two lines\n";
    const std::string cellsInAFormatWithoutCells = notStations + ".old.ini";
    std::ofstream(cellsInAFormatWithoutCells) << "[Grid]\r\nAbout=v0.43\r\n[Value]\r\n0 1=100Perth\r\n";
    const struct {
        std::string file, why;
    } cases[] = {
        {notStations, "holds no station table"},
        {cellsInAFormatWithoutCells, "holds no station"},
        {std::filesystem::temp_directory_path().string(), "is a folder"},
        {"/dev/null", "holds no station table"},
        {KORVO_FIXTURES_DIR "/dxlist-crashes-reader.xls", "crashed the workbook library"},
        {KORVO_FIXTURES_DIR "/dxlist-empty-sheet.xls", "holds no station"},
    };
    for (const auto& c : cases)
        for (const char* flag : {"", "--csv "}) {
            const CliRun r = Korvo(std::string("stations ") + flag + c.file);
            EXPECT_EQ(r.code, 2) << c.file;
            EXPECT_TRUE(r.out.empty()) << c.file;
            EXPECT_NE(r.err.find(c.file), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(c.why), std::string::npos) << c.file << ": " << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
    std::filesystem::remove(notStations);
    std::filesystem::remove(cellsInAFormatWithoutCells);
}

// --csv keeps the row numbers: line n is row n, empty rows as empty lines.
TEST_F(Cli, StationsCsvKeepsRowNumbers) {
    const CliRun plain = Korvo("stations " KORVO_FIXTURES_DIR "/dxlist.xls");
    const CliRun rows = Korvo("stations --csv " KORVO_FIXTURES_DIR "/dxlist.xls");
    ASSERT_EQ(rows.code, 0) << rows.err;
    EXPECT_NE(rows.err.find("2 cells outside the table"), std::string::npos) << rows.err;
    std::vector<std::string> lines;
    for (size_t p = 0, e; (e = rows.out.find("\r\n", p)) != std::string::npos; p = e + 2)
        lines.push_back(rows.out.substr(p, e - p));
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[1].rfind("Sydney,", 0), 0u);
    EXPECT_EQ(lines[5].rfind(",,0.3,", 0), 0u) << lines[5];
    EXPECT_LE(plain.out.size(), rows.out.size());
}

TEST_F(Cli, BadArgumentsGiveOneLineAndStatus2) {
    struct Case {
        const char* args;
        const char* needle;
    } cases[] = {
        {"now --at 2006-13-01T00:00:00 --home 0 0 0", "bad instant"},
        {"now --home 0 0", "missing"},
        {"now --home 91 0 0 --at 2006-01-01T00:00:00", "latitude"},
        {"now --home 0 0 0 --band 10", "band"},
        {"now --home 0 0 0 --bogus", "unknown option"},
        {"now --home-file /nonexistent/EMEHome.DAT", "/nonexistent/EMEHome.DAT"},
        {"now --home 0 0 0 --sky-file /nonexistent/sky.dat", "/nonexistent/sky.dat"},
        {"stations /nonexistent/ZELPHAR.ini", "/nonexistent/ZELPHAR.ini"},
        {"frobnicate", "unknown command"},
    };
    for (const Case& c : cases) {
        const CliRun r = Korvo(c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_NE(r.err.find(c.needle), std::string::npos) << c.args << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << c.args;
    }
}
