// The built korvo-cli: the live figures for an instant, the home file and
// station commands, and its answers to bad arguments.
#include <gtest/gtest.h>

#include <map>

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

// A saved record has every tracker setting it needs; korvo-cli track
// follows the moon with it (Demo here, no box needed).
TEST_F(Cli, HomeSaveWritesATrackerThatTracks) {
    const auto file = std::filesystem::temp_directory_path() / ("korvo-cli-track-" + std::to_string(::getpid()) + ".dat");
    CliRun r = Korvo("home-save " + file.string() +
                     " --home 52.8125 6.3961 1 --interface digital --pulses 100 50 --park 90 10 --az-stops 5 355"
                     " --el-stops 1 89 --poll-ms 200 --clock-ms 150 --window 2");
    ASSERT_EQ(r.code, 0) << r.err;
    auto kv = KeyValues(Korvo("home-show " + file.string()).out);
    EXPECT_EQ(kv["interface_type"], "0");
    EXPECT_EQ(kv["pulses_az"], "100.0");
    EXPECT_EQ(kv["pulses_el"], "50.0");
    EXPECT_EQ(kv["park"], "90 10");
    EXPECT_EQ(kv["az_stops"], "5 355");
    EXPECT_EQ(kv["el_stops"], "1 89");
    EXPECT_EQ(kv["poll_ms"], "200 200 200");
    EXPECT_EQ(kv["clock_ms"], "150");
    EXPECT_EQ(kv["tracking_window"], "2");
    if (Korvo("--help").out.find("track") == std::string::npos) {
        std::filesystem::remove(file);
        GTEST_SKIP() << "korvo-cli built without the rotator core";
    }
    r = Korvo("track --home-file " + file.string() + " --interface demo --for 1.5 --at 2026-12-12T16:30:00");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("2026-12-12T16:30:00Z target az 210.29 el 9.19 antenna az "), std::string::npos) << r.out;
    const CliRun bad = Korvo("track --home-file " + file.string() + " --device /dev/korvo-no-such-device");
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.err.find("/dev/korvo-no-such-device"), std::string::npos) << bad.err;
    std::filesystem::remove(file);
}

TEST_F(Cli, StationsAsCsv) {
    const CliRun r = Korvo("stations " KORVO_DATA_DIR "/ZELPHAR.ini");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')).find("Location"), 0u);
    EXPECT_NE(r.out.find("Toronto,VE3XQZ,-5,"), std::string::npos);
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
        {"home-save /tmp/korvo-never.dat --home 0 0 0 --park 1230 0", "park and end stop azimuths"},
        {"home-save /tmp/korvo-never.dat --home 0 0 0 --el-stops 0 95", "elevations must be 0..90"},
        {"home-save /tmp/korvo-never.dat --home 0 0 0 --poll-ms 0", "poll interval"},
        {"home-save /tmp/korvo-never.dat --home 0 0 0 --pulses 0 10", "pulses per degree"},
        {"home-save /tmp/korvo-never.dat --home 0 0 0 --interface rs232", "interface must be"},
    };
    for (const Case& c : cases) {
        const CliRun r = Korvo(c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_NE(r.err.find(c.needle), std::string::npos) << c.args << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << c.args;
    }
}
