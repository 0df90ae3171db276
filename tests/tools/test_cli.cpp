// The built korvo-cli: the live figures for an instant, the home file and
// station commands, and its answers to bad arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <vector>

#include "cli_run.h"

namespace {

// Splits the output at line breaks and, for each line holding an '=', stores the text before the
// first '=' as the key and the rest as the value, so "a=b=c" gives key "a" with value "b=c". Lines
// without '=' are dropped, a repeated key keeps its last value, and a line such as "dx_az_deg="
// yields a key with an empty value, which the tests below use to tell "present but empty" from
// "absent".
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

// Fixture for every test in this file; the tests only drive the built program through Korvo() and
// read its exit code, standard output and standard error.
class Cli : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip raised in SetUp stops the test body from running, so a tree without the program
        // reports skipped tests rather than failures.
        if (!std::filesystem::exists(KorvoCliPath())) GTEST_SKIP() << "korvo-cli not built";
    }
};

}  // namespace

// Pins one instant at a home of 0 0 0: every listed key must be printed, and the date, day number,
// declination and sidereal time must match fixed figures.
TEST_F(Cli, NowAtTheWorkedInstant) {
    const CliRun r = Korvo("now --at 2006-01-01T00:00:00 --home 0 0 0 --ephemeris standard --sky-file " KORVO_DATA_DIR "/KORVOSkyData.dat");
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
    const CliRun moon = Korvo("now --at 2024-03-15T18:30:00 --home 52 5 1 --dx -33.9 151.2 10 --band 8 --ephemeris standard");
    ASSERT_EQ(moon.code, 0) << moon.err;
    auto kv = KeyValues(moon.out);
    EXPECT_EQ(kv["frequency_mhz"], "10000");
    EXPECT_NE(kv["home_az_deg"], kv["dx_az_deg"]);
    const double rr = std::stod(kv["home_range_rate"]);
    // Band 8 gives 10000 MHz, so the expected echo Doppler is 2 * rr * -10e9 / 3e8; for rr = 1
    // that is -66.67 within 0.001.
    EXPECT_NEAR(std::stod(kv["home_echo_doppler_hz"]), 2 * rr * -10e9 / 3e8, 1e-3);

    // No exit code is checked here; with --mount 2 the second pointing axis must print the same
    // figure as the declination of source 8.
    const CliRun polar = Korvo("now --at 2024-03-15T18:30:00 --home 52 5 1 --mount 2 --source 8");
    auto pk = KeyValues(polar.out);
    EXPECT_NEAR(std::stod(pk["dec_deg"]), 40.59, 1e-9);
    EXPECT_EQ(pk["point_axis2_deg"], "40.59");
}

TEST_F(Cli, HomeFileRoundTrip) {
    // The process id in the name keeps parallel runs of the suite from sharing a file.
    const auto file = std::filesystem::temp_directory_path() / ("korvo-cli-home-" + std::to_string(::getpid()) + ".dat");
    CliRun r = Korvo("home-save " + file.string() + " --home -33.5 151.25 10 --call VK2XYZ --location Sydney");
    ASSERT_EQ(r.code, 0) << r.err;
    r = Korvo("home-show " + file.string());
    auto kv = KeyValues(r.out);
    EXPECT_EQ(kv["call_sign"], "VK2XYZ");
    // A signed decimal position comes back as degrees, minutes, seconds and a hemisphere letter:
    // -33.5 becomes "33 30 0 S".
    EXPECT_EQ(kv["latitude"], "33 30 0 S");
    EXPECT_EQ(kv["longitude"], "151 15 0 E");
    // Reading the saved record and giving the same position on the command line must yield the
    // same home azimuth, so the file round-trips the position.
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
    // Pulses per degree are shown with one decimal, and the single --poll-ms value is shown three
    // times.
    EXPECT_EQ(kv["pulses_az"], "100.0");
    EXPECT_EQ(kv["pulses_el"], "50.0");
    EXPECT_EQ(kv["park"], "90 10");
    EXPECT_EQ(kv["az_stops"], "5 355");
    EXPECT_EQ(kv["el_stops"], "1 89");
    EXPECT_EQ(kv["poll_ms"], "200 200 200");
    EXPECT_EQ(kv["clock_ms"], "150");
    EXPECT_EQ(kv["tracking_window"], "2");
    // The file is removed before skipping because GTEST_SKIP returns from the test at once.
    if (Korvo("--help").out.find("track") == std::string::npos) {
        std::filesystem::remove(file);
        GTEST_SKIP() << "korvo-cli built without the rotator core";
    }
    // The pinned target azimuth and elevation, 210.29 and 9.19, are the moon figures that the
    // sources grid shows for the same instant and station.
    r = Korvo("track --home-file " + file.string() + " --interface demo --for 1.5 --at 2026-12-12T16:30:00 --ephemeris standard");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("2026-12-12T16:30:00Z target az 210.29 el 9.19 antenna az "), std::string::npos) << r.out;
    // An unopenable device is a run-time failure with status 1, distinct from the status 2 used
    // for refused arguments, and the message must name the device.
    const CliRun bad = Korvo("track --home-file " + file.string() + " --device /dev/korvo-no-such-device");
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.err.find("/dev/korvo-no-such-device"), std::string::npos) << bad.err;
    // A Hamlib rotator: the dummy (model 1) needs no device and no pulses.
    r = Korvo("track --home-file " + file.string() + " --interface hamlib --rot-model 1 --for 1.5 --at 2026-12-12T16:30:00 --ephemeris standard");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("2026-12-12T16:30:00Z target az 210.29 el 9.19 antenna az "), std::string::npos) << r.out;
    const struct {
        const char* options;
        const char* says;
    } refused[] = {
        {" --interface hamlib --rot-file 127.0.0.1:4533", "--rot-model"},
        {" --interface hamlib --rot-model 2 --rot-file 127.0.0.1:4533 --device /dev/ttyS0", "--rot-file"},
        {" --interface pulse --rot-model 2", "--interface hamlib"},
        {" --interface demo --device /dev/ttyS0", "--device needs a box"},
    };
    // Each contradictory option set is refused with status 2 before anything runs, and the message
    // must name the option at fault.
    for (const auto& c : refused) {
        const CliRun no = Korvo("track --home-file " + file.string() + c.options);
        EXPECT_EQ(no.code, 2) << c.options;
        EXPECT_NE(no.err.find(c.says), std::string::npos) << no.err;
    }
    // A Demo record drives no box: a device for it is a mistake, not ignored.
    ASSERT_EQ(Korvo("home-save " + file.string() + " --home 52.8125 6.3961 1").code, 0);
    const CliRun demo = Korvo("track --home-file " + file.string() + " --device /dev/ttyS0 --for 1");
    EXPECT_EQ(demo.code, 2);
    EXPECT_NE(demo.err.find("--device needs a box: the interface is Demo"), std::string::npos) << demo.err;
    std::filesystem::remove(file);
}

// The header row must start the output with "Location", and the Toronto row must appear comma
// separated.
TEST_F(Cli, StationsAsCsv) {
    const CliRun r = Korvo("stations " KORVO_DATA_DIR "/ZELPHAR.ini");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')).find("Location"), 0u);
    EXPECT_NE(r.out.find("Toronto,VE3XQZ,-5,"), std::string::npos);
}

// Band 2 is 144 MHz, and the sky file supplies the temperature the band figures start from.
TEST_F(Cli, BandFiguresOfTheMoonPath) {
    const std::string at = "now --at 2024-03-15T18:30:00 --home 52 5 1 --dx 40.7 -74 -5 --band 2 --sky-file " KORVO_DATA_DIR
                           "/KORVOSkyData.dat";
    const CliRun r = Korvo(at + " --tr 50");
    ASSERT_EQ(r.code, 0) << r.err;
    auto kv = KeyValues(r.out);
    const double sky432 = std::stod(kv["sky_temperature_k"]);
    // Scales the sky temperature from 432 to 144 MHz with exponent -2.55 above a 2.7 K floor; for
    // a sky432 of 12.7 this gives 2.7 + 10 * 3^2.55, about 167.4 K.
    const double sky = 2.7 + (sky432 - 2.7) * std::pow(144 / 432.0, -2.55);
    EXPECT_NEAR(std::stod(kv["sky_temperature_band_k"]), sky, 1e-4);
    const double km = std::stod(kv["home_moon_distance_km"]);
    EXPECT_GT(km, 350000);
    EXPECT_LT(km, 410000);
    // 13 * (408/144)^2.6 comes to about 195 K; it is the reference the sky term is measured
    // against.
    const double tmin = 13 * std::pow(408 / 144.0, 2.6);
    EXPECT_EQ(kv["receiver_noise_k"], "50");
    // The degradation is zero when the sky equals that reference and the moon is 356903 km away;
    // each doubling of the distance takes about 12 dB more through the 40 log10 term.
    EXPECT_NEAR(std::stod(kv["dgrd_db"]), -10 * std::log10((sky + 50) / (tmin + 50)) - 40 * std::log10(km / 356903), 1e-4);
    const double offset = std::stod(kv["spatial_offset_deg"]) * M_PI / 180;
    // The floor of 0.0562 caps the loss at about 25 dB: an offset of 0 gives 0 dB, and an offset
    // of 45 degrees makes cos 90 zero and hits the cap.
    EXPECT_NEAR(std::stod(kv["mnr_db"]), -20 * std::log10(std::max(std::fabs(std::cos(2 * offset)), 0.0562)), 1e-4);

    // The default receiver is 80 K, a noisier receiver feels the sky less.
    auto dflt = KeyValues(Korvo(at).out);
    // With 80 K instead of 50 K the ratio (sky + T) / (tmin + T) moves toward 1, so at this
    // instant the degradation is expected to come out larger.
    EXPECT_EQ(dflt["receiver_noise_k"], "80");
    EXPECT_GT(std::stod(dflt["dgrd_db"]), std::stod(kv["dgrd_db"]));
    // Without a sky table or for another source the figures stay empty.
    auto noSky = KeyValues(Korvo("now --at 2024-03-15T18:30:00 --home 52 5 1 --dx 40.7 -74 -5 --band 2").out);
    EXPECT_EQ(noSky["sky_temperature_band_k"], "");
    EXPECT_EQ(noSky["dgrd_db"], "");
    EXPECT_FALSE(noSky["mnr_db"].empty());
    // For source 8 instead of the moon, both moon path figures are left empty.
    auto source = KeyValues(Korvo(at + " --source 8").out);
    EXPECT_EQ(source["dgrd_db"], "");
    EXPECT_EQ(source["mnr_db"], "");
}

// Every file the stations command cannot use: status 2, nothing on standard
// output, one line on standard error naming the file and the reason. The two
// workbooks are fuzzed copies of dxlist.xls: one crashes the workbook library,
// one reads as a sheet of empty cells.
TEST_F(Cli, StationsRefusesEveryUnusableFile) {
    // Every refused file must come with its path and its reason, whether or not --csv is given.
    const std::string notStations = (std::filesystem::temp_directory_path() /
                                     ("korvo_not_stations_" + std::to_string(::getpid()) + ".ini")).string();
    std::ofstream(notStations) << "just some text\nwith two lines\n";
    const std::string cellsInAFormatWithoutCells = notStations + ".old.ini";
    // An ini file laid out as a grid of cells, used to check that such a layout alone does not
    // count as a station list.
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
    // Every file is run twice, plain and with --csv, so both output paths refuse it in the same
    // way.
    for (const auto& c : cases)
        for (const char* flag : {"", "--csv "}) {
            const CliRun r = Korvo(std::string("stations ") + flag + c.file);
            EXPECT_EQ(r.code, 2) << c.file;
            EXPECT_TRUE(r.out.empty()) << c.file;
            EXPECT_NE(r.err.find(c.file), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(c.why), std::string::npos) << c.file << ": " << r.err;
            // Exactly one newline in the error output, so a message spread over several lines
            // fails.
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
    std::filesystem::remove(notStations);
    std::filesystem::remove(cellsInAFormatWithoutCells);
}

// --csv keeps the row numbers: line n is row n, empty rows as empty lines.
TEST_F(Cli, StationsCsvKeepsRowNumbers) {
    // Both runs read the same workbook, so the plain output can be compared in size with the CSV.
    const CliRun plain = Korvo("stations " KORVO_FIXTURES_DIR "/dxlist.xls");
    const CliRun rows = Korvo("stations --csv " KORVO_FIXTURES_DIR "/dxlist.xls");
    ASSERT_EQ(rows.code, 0) << rows.err;
    // A successful run still reports on standard error the cells that lie outside the table.
    EXPECT_NE(rows.err.find("2 cells outside the table"), std::string::npos) << rows.err;
    std::vector<std::string> lines;
    // Cuts the CSV at each "\r\n"; text after the last line ending is not collected.
    for (size_t p = 0, e; (e = rows.out.find("\r\n", p)) != std::string::npos; p = e + 2)
        lines.push_back(rows.out.substr(p, e - p));
    ASSERT_GE(lines.size(), 6u);
    // rfind(x, 0) == 0 tests that a line starts with x; row 1 must be Sydney and row 5 must begin
    // with two empty cells.
    EXPECT_EQ(lines[1].rfind("Sydney,", 0), 0u);
    EXPECT_EQ(lines[5].rfind(",,0.3,", 0), 0u) << lines[5];
    // The CSV keeps empty rows as empty lines, so the plain listing can be no longer than it.
    EXPECT_LE(plain.out.size(), rows.out.size());
}

// Each bad argument must give status 2, a message containing the expected words, exactly one line
// of error, and nothing on standard output.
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
        {"now --home 0 0 0 --tr -1", "receiver noise"},
        {"now --home 0 0 0 --tr 6000", "receiver noise"},
        {"now --at 1900-12-31T23:59:59 --home 0 0 0", "1901-01-01..2099-12-31"},
        {"now --at 2100-01-01T00:00:00 --home 0 0 0", "1901-01-01..2099-12-31"},
        {"plan --from 2099-12-31 --to 2100-01-01 --home 0 0 0 --dx 0 0 0", "2100-01-01"},
        {"now --at 2006-01-01T00:00:00 --home 0 0 24", "zone"},
        {"now --at 2006-01-01T00:00:00 --home 0 0 0 --dx 0 0 1e10", "zone"},
        {"now --at 2006-01-01T00:00:00 --home 0 0 0 --source 20", "source"},
        {"spatial --at 2006-01-01T00:00:00 --home 0 0 0 --shift 2147483647", "--shift"},
        {"spatial --at 2006-01-01T00:00:00 --home 0 0 0 --shift -60000000", "--shift"},
        {"home-save /tmp/x.dat --home 0 0 0 --clock X", "clock"},
        {"home-save /tmp/x.dat --home 0 0 0 --summer 2", "summer"},
        {"home-save /tmp/korvo-never.dat --home 0 0 0 --park 1230 0", "park azimuth must be 0..360"},
        {"home-save /tmp/korvo-never.dat --home 0 0 0 --park 0 95", "park elevation 0..90"},
        {"home-save /tmp/korvo-never.dat --home 0 0 0 --az-stops -90 541", "end stop azimuths must be -180..540"},
        {"home-save /tmp/korvo-never.dat --home 0 0 0 --el-stops 0 181", "end stop elevations must be -90..180"},
        {"home-save /tmp/korvo-never.dat --home 0 0 0 --delay 61 0", "inhibit delays"},
        {"home-save /tmp/korvo-never.dat --home 0 0 0 --analog-range -400 360 0 90", "analog range"},
        {"home-save /tmp/korvo-never.dat --home 0 0 0 --poll-ms 0", "poll interval"},
        {"home-save /tmp/korvo-never.dat --home 0 0 0 --pulses 0 10", "pulses per degree"},
        {"home-save /tmp/korvo-never.dat --home 0 0 0 --interface rs232", "interface must be"},
        {"now --home 0 0 0 --band 145", "1 = 50 MHz"},
        {"now --home 0 0 0 --band 0", "band must be 1..9 or a band's frequency in MHz"},
        {"now --home 90.0001 0 0", "latitude must be -90..90"},
        {"locator JN5", "bad grid square"},
        {"locator JS58", "bad grid square"},
        {"locator 91 0", "latitude must be -90..90"},
        {"plan --from 2024-01-01 --to 2024-01-01 --home 0 0 0 --step 1441", "increment must be 1..1440"},
    };
    // The cases cover both ends of several ranges: the first and last accepted dates, receiver
    // noise below 0 and above the limit, a latitude just past 90, and a shift at the largest
    // 32-bit int.
    for (const Case& c : cases) {
        const CliRun r = Korvo(c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_NE(r.err.find(c.needle), std::string::npos) << c.args << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << c.args;
    }
}

// A sky table that cannot be used whole is an error, not a table of zeros.
TEST_F(Cli, ARefusedSkyFileIsAnError) {
    // A private folder holds the sky files made here, and remove_all clears it at the end.
    const auto dir = std::filesystem::temp_directory_path() / ("korvo-cli-sky-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string shortFile = (dir / "short.dat").string(), badValue = (dir / "bad.dat").string();
    std::ofstream(shortFile, std::ios::binary) << std::string(1000, '\1');
    // The file has the right length and is zero except for four bytes at offset 400, so its size
    // passes and only that one entry is out of range.
    std::string bytes(1550064, '\0');
    bytes[400] = bytes[401] = bytes[402] = bytes[403] = '\x7F';  // 2139062143 K
    std::ofstream(badValue, std::ios::binary) << bytes;
    const struct {
        std::string args, says;
    } cases[] = {
        {"now --at 2024-03-15T18:30:00 --home 52 5 1 --sky-file " + shortFile, "is 1000 bytes, not 1550064"},
        {"now --at 2024-03-15T18:30:00 --home 52 5 1 --sky-file " + badValue, "impossible value (2139062143 K"},
        {"plan --from 2024-03-15 --to 2024-03-15 --home 52 5 1 --sky-file " + shortFile, "is 1000 bytes"},
        {"now --home 0 0 0 --sky-file /nonexistent/sky.dat", "/nonexistent/sky.dat was not found"},
    };
    // The plan command must refuse the short file as the now command does, and no message may
    // contain a carriage return.
    for (const auto& c : cases) {
        const CliRun r = Korvo(c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_TRUE(r.out.empty()) << c.args;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.err.find('\r'), std::string::npos) << r.err;
    }
    std::filesystem::remove_all(dir);
}

// Without a DX station there are no DX figures: the keys stay, empty.
TEST_F(Cli, NoDxFiguresWithoutADxStation) {
    // The same instant and home are run with and without a DX station.
    const std::string at = "now --at 2024-03-15T18:30:00 --home 52 5 1";
    auto alone = KeyValues(Korvo(at).out);
    auto withDx = KeyValues(Korvo(at + " --dx 40.7 -74 -5").out);
    for (const char* key : {"dx_local", "dx_az_deg", "dx_el_deg", "dx_range_rate", "dx_doppler_hz",
                            "dx_parallactic_deg", "spatial_offset_deg", "mnr_db"}) {
        ASSERT_TRUE(alone.count(key)) << key;
        EXPECT_EQ(alone[key], "") << key;
        EXPECT_FALSE(withDx[key].empty()) << key;
    }
    // Home figures must not change when a DX station is added, so the DX work leaves the home
    // computation alone.
    for (const char* key : {"home_az_deg", "home_el_deg", "home_echo_doppler_hz", "home_moon_distance_km"}) {
        EXPECT_FALSE(alone[key].empty()) << key;
        EXPECT_EQ(alone[key], withDx[key]) << key;
    }
}

// Four-character squares (and two-character fields) give their centre;
// --band takes the frequency in MHz as well as the band number.
TEST_F(Cli, LocatorsAndBandsAsOperatorsGiveThem) {
    // Each square is expected at its centre; for JN58, J and 5 give longitude 9 * 20 - 180 + 5 * 2
    // + 1 = 11, and N and 8 give latitude 13 * 10 - 90 + 8 + 0.5 = 48.5.
    const struct {
        const char *grid, *says;
    } squares[] = {
        {"JN58", "JN58 48.500000 11.000000 (48 30 0 N, 11 0 0 E)"},
        {"jn58", "JN58 48.500000 11.000000"},
        {"JN", "JN 45.000000 10.000000 (45 0 0 N, 10 0 0 E)"},
        {"FN20", "FN20 40.500000 -75.000000 (40 30 0 N, 75 0 0 W)"},
        {"qf22LE", "QF22le -37.812500 144.958333"},
        {"AA00", "AA00 -89.500000 -179.000000"},
        {"RR99", "RR99 89.500000 179.000000"},
    };
    // Lower-case input is accepted and printed back in upper case, and a six-character locator
    // prints its last pair in lower case; AA00 and RR99 test the two corners of the grid.
    for (const auto& c : squares) {
        const CliRun r = Korvo(std::string("locator ") + c.grid);
        EXPECT_EQ(r.code, 0) << c.grid << ": " << r.err;
        EXPECT_EQ(r.out.rfind(c.says, 0), 0u) << c.grid << ": " << r.out;
    }
    // A value from 1 to 9 is a band number, and a larger value is taken as MHz when it is a band's
    // frequency; 10 and 145 are refused in the bad-argument test above.
    for (const auto& [band, mhz] : {std::pair{"2", "144"}, {"144", "144"}, {"1296", "1296"}, {"9", "24000"},
                                    {"10000", "10000"}}) {
        const CliRun r = Korvo(std::string("now --at 2024-03-15T18:30:00 --home 52 5 1 --band ") + band);
        EXPECT_EQ(r.code, 0) << band << ": " << r.err;
        EXPECT_EQ(KeyValues(r.out)["frequency_mhz"], mhz) << band;
    }
    const CliRun help = Korvo("now --help");
    EXPECT_NE(help.out.find("1 = 50 MHz, 2 = 144 MHz, 3 = 432 MHz"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("9 = 24 GHz, or the band's"), std::string::npos) << help.out;
}

// Zones are shown as operators write them, never rounded to one decimal.
TEST_F(Cli, HomeShowPrintsTheZoneAsStored) {
    // Each zone is saved and read back through home-show: quarter hours stay as written, and whole
    // hours print with no decimals.
    const auto file = std::filesystem::temp_directory_path() / ("korvo-cli-zone-" + std::to_string(::getpid()) + ".dat");
    for (const auto& [zone, shown] : {std::pair{"5.75", "5.75"}, {"-3.5", "-3.5"}, {"12.75", "12.75"}, {"10", "10"},
                                      {"0", "0"}}) {
        ASSERT_EQ(Korvo("home-save " + file.string() + " --home 27.7 85.3 " + zone).code, 0) << zone;
        EXPECT_EQ(KeyValues(Korvo("home-show " + file.string()).out)["utc_zone"], shown) << zone;
    }
    std::filesystem::remove(file);
}

// Local time is UTC plus the zone: 12:00 with -3.5 gives 08:30, 12:00 with +5.75 gives 17:45, and
// 23:48 with +12.75 gives 12:33 on the next day.
TEST_F(Cli, LocalTimesOfBothStations) {
    struct Case {
        const char *at, *home, *dx, *homeLocal, *dxLocal;
    } cases[] = {
        {"2024-01-10T12:00:00", "47 -52.7 -3.5", "27.7 85.3 5.75", "2024-01-10T08:30:00", "2024-01-10T17:45:00"},
        {"2024-01-10T23:48:00", "-44 -176.5 12.75", "47 -52.7 -3.5", "2024-01-11T12:33:00", "2024-01-10T21:18:00"},
        {"1901-01-01T00:00:00", "0 0 -9.5", "0 0 14", "1900-12-31T14:30:00", "1901-01-01T14:00:00"},
    };
    // The third case sits on the first accepted instant, and the home local time before it, on
    // 1900-12-31, is still printed.
    for (const Case& c : cases) {
        const CliRun r = Korvo(std::string("now --at ") + c.at + " --home " + c.home + " --dx " + c.dx);
        ASSERT_EQ(r.code, 0) << r.err;
        auto kv = KeyValues(r.out);
        EXPECT_EQ(kv["utc"], c.at);
        EXPECT_EQ(kv["home_local"], c.homeLocal) << c.home;
        EXPECT_EQ(kv["dx_local"], c.dxLocal) << c.dx;
    }
}

// Without --at the clock is read as the program reads it: the system's UTC in
// "U" mode whatever the computer's zone, the wall clock with the home zone in "L".
TEST_F(Cli, ClockModesOfTheHomeRecord) {
    // The home files are saved and read back to check the clock mode and the summer setting,
    // before any TZ change.
    const auto dir = std::filesystem::temp_directory_path() / ("korvo-cli-clock-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string utcFile = (dir / "u.dat").string(), localFile = (dir / "l.dat").string();
    ASSERT_EQ(Korvo("home-save " + utcFile + " --home 40.7 -74 -5").code, 0);
    ASSERT_EQ(Korvo("home-save " + localFile + " --home 27.7 85.3 5.75 --clock L --summer 0").code, 0);
    auto shown = KeyValues(Korvo("home-show " + localFile).out);
    EXPECT_EQ(shown["clock_mode"], "L");
    EXPECT_EQ(shown["summer_time"], "0");

    // The old value is copied out, because the pointer returned by getenv may no longer hold it
    // once setenv is called.
    const char* oldTz = std::getenv("TZ");
    const std::string saved = oldTz ? oldTz : "";
    // Minutes past midnight in UTC, read from this process's own clock.
    auto utcNow = [] {
        const std::time_t t = std::time(nullptr);
        std::tm tm{};
        gmtime_r(&t, &tm);
        return tm.tm_hour * 60 + tm.tm_min;
    };
    // Reads hours at characters 11-12 and minutes at 14-15 of an ISO instant;
    // "2024-01-10T08:30:00" gives 510.
    auto minutesOf = [](const std::string& iso) { return std::stoi(iso.substr(11, 2)) * 60 + std::stoi(iso.substr(14, 2)); };
    struct Case { const char *tz, *file; } cases[] = {
        {"America/New_York", utcFile.c_str()}, {"Europe/Amsterdam", utcFile.c_str()},
        {"Asia/Kathmandu", localFile.c_str()},
    };
    // The UTC-mode file must give UTC under two different zones, and the local-mode file with zone
    // 5.75 must give UTC when TZ is set to Kathmandu.
    for (const Case& c : cases) {
        ::setenv("TZ", c.tz, 1);
        // Reading the clock before and after the run allows the run to cross a minute boundary;
        // either minute is accepted.
        const int before = utcNow();
        const CliRun r = Korvo(std::string("now --home-file ") + c.file);
        const int after = utcNow();
        ASSERT_EQ(r.code, 0) << r.err;
        const int got = minutesOf(KeyValues(r.out)["utc"]);
        EXPECT_TRUE(got == before || got == after) << c.tz << " " << KeyValues(r.out)["utc"];
    }
    // Restores or removes TZ so that later tests in this process see the zone they started with.
    if (oldTz) ::setenv("TZ", saved.c_str(), 1);
    else ::unsetenv("TZ");
    std::filesystem::remove_all(dir);
}
