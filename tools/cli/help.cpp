// Every help text of korvo-cli. Options are listed with their ranges and
// defaults; a description starts at column 24, on the option's own line when
// the option leaves room, else on the next line (the manual page generator
// reads this layout).
#include "tools/cli/help.h"

#include <string>
#include <vector>

#include "core/version.h"
#include "tools/cli/cli.h"

namespace korvo::cli {
namespace {

// The options of StationOptions, taken by every command that computes for a
// station.
const std::string kStation = R"(  --home-file FILE      the home station and its settings from a home data file
                        (default: EMEHome.DAT of the working folder)
  --home LAT LON ZONE   the home station at a position instead: LAT -90..90
                        and LON -180..180 in signed decimal degrees (north and
                        east positive), ZONE in hours east of UTC, -23.5..23.5
  --dx LAT LON ZONE     a DX station at a position, ranges as for --home
                        (default: none)
  --band N              the band, 1..9: 1 = 50 MHz, 2 = 144 MHz, 3 = 432 MHz,
                        4 = 1296 MHz, 5 = 2304 MHz, 6 = 3300 MHz,
                        7 = 5600 MHz, 8 = 10 GHz, 9 = 24 GHz, or the band's
                        frequency in MHz (144, 1296, 10368 ...) (default: the
                        home file's band; 2 with --home)
  --mount 1|2           1 = azimuth/elevation, 2 = polar (default: the home
                        file's mount; 1 with --home)
  --source N            the followed object: 1 = moon, 2 = sun, 3..18 = the
                        radio sources, 19 = the typed-in R.A./Dec position,
                        100..107 = Mercury to Pluto (default: 1)
  --ephemeris standard|precise
                        precise: the ERFA ephemeris; standard: the classic
                        theory, Doppler off by up to about 50 m/s
                        (default: precise; --precise is the same)
)";

// The --at text of now, spatial and sources. At 24 characters, "--at YYYY-MM-DDTHH:MM:SS" leaves
// no room before column 24, so its description goes on the next line. Track, doppler and station
// write their own --at lines, because there the instant stands the clock still instead of picking
// one moment to compute.
const std::string kAt = R"(  --at YYYY-MM-DDTHH:MM:SS
                        the UTC instant, 1901-01-01T00:00:00 to
                        2099-12-31T23:59:59 (default: this computer's clock,
                        read in the home file's clock mode)
)";

// Every range and default in these fragments is plain text: nothing here reads the values the
// commands use. A changed default or range in the computing code must therefore be changed here by
// hand. The sky options appear in now and plan, after the station options.
const std::string kSky = R"(  --sky-file FILE       the sky temperature table (default: KORVOSkyData.dat
                        of the working folder; without one the sky figures
                        are empty)
  --tr K                the receiver noise temperature, 0..5000 kelvin
                        (default: 80)
)";

// The day range comes first in plan's and riseset's option lists, right after their descriptions,
// since both usage lines name --from and --to before [OPTION].
const std::string kDates = R"(  --from YYYY-MM-DD     the first UTC day, 1901-01-01..2099-12-31 (required)
  --to YYYY-MM-DD       the last UTC day, not before --from (required)
)";

// The mask as now, plan and riseset describe it. Track writes its own --horizon line, because
// there the mask serves only --pre-position. The raw string lets the quoted "azimuth elevation"
// stand without escapes, as in every fragment.
const std::string kHorizon = R"(  --horizon FILE        the home horizon mask: one "azimuth elevation" pair a
                        line, degrees, # comments (default: none, the plain
                        horizon)
)";

// Appended last to all thirteen pages, so each page ends with the -h line and a newline.
const std::string kHelp = R"(  -h, --help            print this help and exit
)";

// One command's help page. Name and Summary point at string literals, which last for the whole
// program, so Find can return pointers to entries without copying anything.
struct HelpText {
    // Must equal the name the command registers under: Find pairs pages with commands only by this
    // string.
    const char* Name;
    const char* Summary;  // one line for the command list
    // A std::string, not a literal, because most pages are joined at run time from their own text
    // and the shared fragments above.
    std::string Text;
};

// Builds the table on the first call, as a function-local static, and returns the same vector
// afterwards, so pointers into it stay valid for the rest of the program. The order here only sets
// the order Find searches; the overview and --help-all list commands in the order Commands()
// gives.
const std::vector<HelpText>& Texts() {
    // Some pages restate values set in the command files and must be kept in step by hand. The
    // stations page's 10 second limit is WorkbookSeconds. Track's exit statuses 1 and 3 are
    // kExitCannotOpen and kExitSilentBox, and its 2 for an unusable home file is RunTrack's return
    // when LoadMotorGuards fails. The rule that rotator model 1 needs no --rot-file is the one
    // RotatorOptions::Check enforces.
    static const std::vector<HelpText> texts = {
        {"now", "the main window's figures for one UTC instant",
         R"(Usage: korvo-cli now [OPTION]...

Prints the main window's figures for one UTC instant as key=value lines: the
times, the home and DX pointing, R.A., declination, GHA, the echo and DX
Doppler, the spatial offset, the sky temperature and, for the moon, the band
figures (sky at the band, Dgrd, MNR); with --horizon, the mask at the
object's home azimuth (home_mask_deg) and whether the object is clear of
it, behind it or below the horizon (home_visibility).

)" + kAt + kStation + kSky + kHorizon + kHelp},

        {"plan", "the planner table as CSV",
         R"(Usage: korvo-cli plan --from YYYY-MM-DD --to YYYY-MM-DD [OPTION]...

Prints the planner table as CSV, row for row as the planner window shows it:
the moments when the moon is usable from home and the DX station (without a
DX station, the sun). With --horizon a moment is usable at home only with the
moon above the lowest home elevation and clear of the mask at its azimuth.

)" + kDates + R"(  --step MIN            the increment in whole minutes, 1 or more (default:
                        the one of --home-file, else 5)
  --min-home-el DEG     the lowest home elevation, 0 or more (default: the one
                        of --home-file, else 0)
  --min-dx-el DEG       the lowest DX elevation, 0 or more (default: the one
                        of --home-file, else 0)
  --max-offset DEG      the largest spatial offset, 0 or more (default: the
                        one of --home-file, else 90)
  --sort-dgrd           each day's rows best Dgrd first (default: time order)
)" + kStation + kSky + kHorizon + kHelp},

        {"riseset", "the moon or sun rise/set listing as CSV",
         R"(Usage: korvo-cli riseset moon|sun --from YYYY-MM-DD --to YYYY-MM-DD [OPTION]...

Prints the rise and set times of the moon or the sun at the home and the DX
station as CSV, as the planner's "Rise/Set" listings show them. With
--horizon three more columns give, for each rise, when the body clears the
mask (for each set, when it goes behind it), with its azimuth and elevation
there; "----" when it does not in that pass.

)" + kDates + kStation + kHorizon + kHelp},

        {"spatial", "the global spatial table as CSV",
         R"(Usage: korvo-cli spatial [OPTION]...

Prints the global spatial table as CSV: the moon and the spatial offset from
home at 48 places, then the date and time and the home and DX panels.

)" + kAt + R"(  --shift MIN           move the instant by whole minutes, as the window's
                        time buttons do; the result must stay within
                        1901..2099 (default: 0)
)" + kStation + kHelp},

        {"sources", "every object of the tracking sources table as CSV",
         R"(Usage: korvo-cli sources [OPTION]...

Prints every object of the tracking sources table as CSV: the moon, the sun,
the 16 radio sources, the typed-in position and the planets, with azimuth,
elevation, R.A., declination and GHA, and for the planets distance, light
time, echo delay, path loss and phase.

)" + kAt + kStation + kHelp},

        {"locator", "the grid square of a position, or the centre of a square",
         R"(Usage: korvo-cli locator LAT LON
  or:  korvo-cli locator GRID

Prints the six-character grid square of a position (LAT -90..90, LON
-180..180, signed decimal degrees, north and east positive), or the centre of
a grid square given like QF22le.

)" + kHelp},

        {"distance", "distance and bearings between two positions",
         R"(Usage: korvo-cli distance LAT1 LON1 LAT2 LON2 [--miles]

Prints the distance on the earth ellipsoid and the direct and reverse bearing
between two positions (latitudes -90..90, longitudes -180..180, signed decimal
degrees, north and east positive).

  --miles               the distance in miles (default: kilometres)
)" + kHelp},

        {"stations", "a station data base or workbook as CSV",
         R"(Usage: korvo-cli stations [--csv] FILE

Prints a station data base (a ZELPHAR.ini file) or the first worksheet of an
.xls workbook as CSV, one line per filled row. A file it cannot use exits
with status 2 and the reason; a workbook is read in a child process with a
10 second limit.

  --csv                 line n is row n, empty rows as empty lines (default:
                        filled rows only)
)" + kHelp},

        {"home-save", "write a new home data file",
         R"(Usage: korvo-cli home-save FILE --home LAT LON ZONE [OPTION]...

Writes a new 464-byte home data file (replacing FILE whole) with the station
and tracker settings given; every tracker setting has a default that can
track.

  --home LAT LON ZONE   the station: LAT -90..90 and LON -180..180 in signed
                        decimal degrees (north and east positive), ZONE in
                        hours east of UTC, -23.5..23.5 (required)
  --call CALL           the call sign, up to 8 characters (default: N0CALL)
  --location TEXT       the location, up to 15 characters (default: Home)
  --clock U|L           the clock mode, U = UTC, L = local (default: U)
  --summer 0|1          summer time, 0 = winter, 1 = summer (default: 0)
  --band N              the band, 1..9 or its frequency in MHz (see korvo-cli
                        now --help; default: 2)
  --mount 1|2           1 = azimuth/elevation, 2 = polar (default: 1)
  --interface digital|analog|pulse|demo
                        the interface type (default: demo)
  --port NAME           the port name, 1 to 8 characters; ComPorts.ini maps
                        it to a device (default: COM1)
  --poll-ms MS          the poll interval, 1..10000 ms (default: 250)
  --clock-ms MS         the cycle interval, 1..10000 ms (default: 250)
  --window 0..5         the tracking window: 0 = absolute, 1 = 0.1, 2 = 0.2,
                        3 = 0.5, 4 = 1, 5 = 5 degrees (default: 3)
  --pulses AZ EL        pulses per degree, above 0 up to 100000 (default:
                        10 10)
  --park AZ EL          the park position, azimuth 0..360, elevation 0..90
                        (default: 180 0)
  --az-stops CCW CW     the azimuth end stops, -180..540, CCW below CW
                        (default: 0 360; an overlapping rotator: -90 450)
  --el-stops DOWN UP    the elevation end stops, -90..180, DOWN below UP
                        (default: 0 90)
  --delay AZ EL         the motor inhibit after a stop, 0..60 seconds
                        (default: 2 2)
  --analog-range AZ0 AZ5 EL0 EL5
                        the Analog box's degrees at 0 V and +5 V, azimuth
                        -180..540, elevation -90..180 (default: 0 360 0 90)
  --stall SECONDS DEGREES
                        the stall and wrong-way guard: a motor commanded for
                        SECONDS (1..60) without the reading moving DEGREES
                        (0.2..20) stops both axes; kept in KORVOSettings.ini
                        beside FILE (default: 2 1)
  --max-run SECONDS     the longest continuous run of a motor, 10..3600
                        (default: 120)
  --az-offset DEG       the pointing offset of the azimuth, -360..360: the
                        true direction is the rotator's reading plus it, for
                        readings and moves alike; end stops stay in the
                        rotator's own degrees (default: 0)
  --el-offset DEG       the pointing offset of the elevation, -90..90
                        (default: 0)
)" + kHelp},

        {"home-show", "the main fields of a home data file",
         R"(Usage: korvo-cli home-show FILE

Prints the main fields of a home data file as key=value lines.

)" + kHelp},

        {"doppler", "keep a radio on frequency through Hamlib, without a desktop",
         R"(Usage: korvo-cli doppler [OPTION]...

Corrects a radio's receive and transmit frequencies for the EME Doppler
through Hamlib's rig control, and prints one status line a second (UTC,
Doppler, receive and transmit frequencies). After --for seconds, or on
SIGINT, SIGTERM or SIGHUP, it exits 0; a radio that cannot be reached exits
1, bad options 2, a radio that stops answering 3.

  --home-file FILE      the home station (default: EMEHome.DAT of the working
                        folder)
  --home LAT LON ZONE   the home station at a position instead (as for
                        korvo-cli now)
  --dx LAT LON ZONE     the DX station (needed for --mode dx)
  --rig-model N         Hamlib's rig model, 1..99999 (required; rigctl -l
                        lists them; 2 = rigctld over the network)
  --rig-file PATH|HOST:PORT
                        the serial device, or the rigctld address for model 2
                        (required except for model 1)
  --rig-speed BAUD      the serial speed, 0 = the model's own (default: 0)
  --dial MHZ            the dial frequency, inside an amateur band (required)
  --mode off|echo|cfom|dx
                        off: receive and transmit on the dial; echo: receive
                        at dial + own echo Doppler; cfom: constant frequency
                        on the moon, receive at dial + half the echo Doppler,
                        transmit at dial - half; dx: receive at dial + DX
                        path Doppler, transmit at dial - DX path Doppler
                        (required)
  --every SECONDS       the correction interval, 0.5..60 (default: 1)
  --lock                keep the dial: a turn of the radio's knob is undone
  --for SECONDS         stop after this time; 0 runs until stopped (default: 0)
  --at YYYY-MM-DDTHH:MM:SS
                        stand the clock still at this UTC instant, for
                        rehearsals (default: this computer's clock)
  --ephemeris standard|precise
                        as for korvo-cli now (default: precise)
)" + kHelp},
        {"track", "follow a source with the antenna, without a desktop",
         R"(Usage: korvo-cli track [OPTION]...

Follows a source with the antenna, using the tracker settings of the home
file and the auto-track window's own rotator core (decisions, reply watchdog,
end stops, stall, wrong-way and run-time guards, stops on every way out).
Prints one line a second. After --for seconds, or on SIGINT, SIGTERM, SIGHUP
or SIGQUIT, it stops both motors and exits 0; SIGTSTP stops both motors
before the process is suspended. A box that stops answering, a guard that
trips or a refused Hamlib command exits 3, a port or rotator that cannot be
opened 1, a home file that cannot track 2.

  --home-file FILE      the station and tracker settings (default: EMEHome.DAT
                        of the working folder)
  --interface digital|analog|pulse|demo|hamlib
                        the interface type (default: the home file's)
  --device PATH         the serial device of the box (default: the device the
                        home file's port name stands for, see ComPorts.ini)
  --source N            the followed object, as for korvo-cli now (default: 1,
                        the moon)
  --for SECONDS         stop after this time, up to 10000000; 0 runs until
                        stopped (default: 0)
  --at YYYY-MM-DDTHH:MM:SS
                        stand the clock still at this UTC instant, for
                        rehearsals (default: this computer's clock)
  --from YYYY-MM-DDTHH:MM:SS
                        start the clock at this UTC instant and let it run,
                        for rehearsals against korvo-rotator-sim
  --ephemeris standard|precise
                        precise: the ERFA ephemeris; standard: the classic
                        theory, Doppler off by up to about 50 m/s
                        (default: precise; --precise is the same)
  --move-in any|tx|A-B  when auto tracking may move the antenna: any time, in
                        the home station's transmit periods (the home file's
                        period and sequence), or in UTC seconds A to B of each
                        minute, 0..59 (55-5 runs over the full minute); outside
                        them the motors are held stopped, stops are never held
                        (default: any)
  --horizon FILE        the home horizon mask, for --pre-position (default:
                        none, the plain horizon)
  --pre-position        while the source is behind the mask or below the
                        horizon, wait where it will first clear the mask, at
                        the mask's elevation there (default: off)
  --rot-model N         with --interface hamlib: Hamlib's rotator model,
                        1..99999 (required; rotctl -l lists them)
  --rot-file PATH|HOST:PORT
                        with --interface hamlib: the serial device, or the
                        rotctld address for model 2 (required except for
                        model 1)
  --rot-speed BAUD      with --interface hamlib: the serial speed, 50..4000000,
                        0 = the model's own (default: 0)
)" + kHelp},
        {"station", "serve the station's status page and HTTP API, without a desktop",
         R"(Usage: korvo-cli station [OPTION]...

Drives the rotator as track does (the same rotator options and decisions) but
starts nothing by itself: it serves a status page (GET /), the status as JSON
(GET /api/status, and each second over the WebSocket GET /api/ws) and the
commands POST /api/stop, /api/park, /api/track and /api/doppler, which need
"Authorization: Bearer TOKEN". The token is made at random on first use and
kept owner-only in the token file. After --for seconds, or on SIGINT, SIGTERM
or SIGHUP, it stops both motors and exits 0; an address that cannot be
listened on, an unusable token file or a port that cannot be opened exit 1,
bad options 2.

  --home-file FILE      the station and tracker settings (default: EMEHome.DAT
                        of the working folder); the sky table and the token
                        file are looked for in its folder
  --listen HOST:PORT    where to listen: an IPv4 address, localhost or
                        [IPv6] and a port 1..65535, 0 = any free one
                        (default: 127.0.0.1:8073); the first line printed
                        says where it serves;
                        reach it from elsewhere through an SSH tunnel
  --token-file FILE     the token (default: KORVORemote.token beside the home
                        file, made owner-only when missing; a file others may
                        read is refused)
  --watchdog SECONDS    while tracking switched on over the API runs and no
                        client with the token was heard for this long, stop
                        (or park), 0..3600, 0 = off (default: 0)
  --watchdog-action stop|park
                        what the watchdog does (default: stop)
  --interface digital|analog|pulse|demo|hamlib
                        the interface type (default: the home file's)
  --device PATH         the serial device of the box (default: the device the
                        home file's port name stands for, see ComPorts.ini)
  --source N            the object followed at first, as for korvo-cli now
                        (default: 1, the moon)
  --for SECONDS         stop after this time, up to 10000000; 0 runs until
                        stopped (default: 0)
  --at YYYY-MM-DDTHH:MM:SS
                        stand the clock still at this UTC instant, for
                        rehearsals (default: this computer's clock)
  --precise             the precise ephemeris (default: the standard one)
  --rot-model N, --rot-file PATH|HOST:PORT, --rot-speed BAUD
                        with --interface hamlib, as for korvo-cli track
  --rig-model N, --rig-file PATH|HOST:PORT, --rig-speed BAUD, --dial MHZ,
  --mode off|echo|cfom|dx, --every SECONDS, --lock
                        a radio whose Doppler correction runs from the start
                        and follows POST /api/doppler, as for korvo-cli
                        doppler (default: no radio)
)" + kHelp},
    };
    // Returned by const reference, so every caller reads the one table and none copies it.
    return texts;
}

// Searches the pages in table order for an exact, case-sensitive match; a name that appeared twice
// would only ever find its first page. Returns nullptr for any name without a page, such as a
// registered command left out of Texts, and each caller has its own answer for that.
const HelpText* Find(const std::string& name) {
    // The comparison is std::string against a C string, so it compares contents, not pointers.
    for (const HelpText& t : Texts())
        if (name == t.Name) return &t;
    // No page for this name: PrintOverview then shows the Usage string, and PrintCommandHelp
    // reports false.
    return nullptr;
}

}  // namespace

// Prints the top-level help to the stream the caller chooses: a fixed header, one line per
// command, then the global options and the exit-status rule for bad arguments.
void PrintOverview(std::FILE* to) {
    // fputs copies the header as it is, so no % in it could be read as a format. The header ends
    // with "Commands:", and the loop below continues straight after it.
    std::fputs(R"(Usage: korvo-cli COMMAND [OPTION]...
  or:  korvo-cli COMMAND --help
The scriptable face of KORVO ZELPHAR, the moonbounce (EME) operator's
program: every figure its windows show, for any instant, as text or CSV, and
headless antenna tracking.

Commands:
)",
               to);
    // The list follows Commands(), not Texts(). A command without a page is still listed, with its
    // Usage string in place of a summary, and a page whose name no command has never appears.
    for (const Command& c : Commands()) {
        // Each command is looked up by its registered name; the short summary replaces the longer
        // Usage string only when a page exists.
        const HelpText* t = Find(c.Name);
        // %-20s pads each name to 20 columns, so after the two-space indent and the two-space gap
        // the summary starts at column 2 + 20 + 2 = 24, the column option descriptions use. For
        // example, "stations", at 8 characters, gets 12 spaces of padding. A name longer than 20
        // characters is not cut: it pushes its summary further right.
        std::fprintf(to, "  %-20s  %s\n", c.Name, t ? t->Summary : c.Usage);
    }
    // Begins with a newline, leaving a blank line between the command list and the options block.
    std::fputs(R"(
Options:
  -h, --help            print this help and exit; after a command, that
                        command's help
  --help-all            print the help of every command and exit
  -v, --version         print the version and exit

Bad arguments give a one-line message on standard error and exit status 2.
)",
               to);
}

// Prints one command's page exactly as Texts built it, adding nothing; the page's own last
// newline, from kHelp, ends the output. Returns false and prints nothing when the name has no
// page, leaving the fallback to the caller.
bool PrintCommandHelp(const std::string& name, std::FILE* to) {
    const HelpText* t = Find(name);
    // Nothing is written for an unknown name, so the caller can still print its own message to the
    // same stream.
    if (!t) return false;
    std::fputs(t->Text.c_str(), to);
    return true;
}

// Prints the overview, then every command's section for the manual page generator: each command
// gets a "*Command NAME*" heading line after a blank line, in Commands() order.
void PrintAllHelp(std::FILE* to) {
    PrintOverview(to);
    // Walks Commands() again rather than Texts(), so the sections match the command list printed
    // just above, name for name and in the same order.
    for (const Command& c : Commands()) {
        // A custom section of the manual page for each command.
        std::fprintf(to, "\n*Command %s*\n", c.Name);
        // A command without a page still gets a section, holding only a usage line built from its
        // Usage string, so the manual leaves out no listed command.
        if (!PrintCommandHelp(c.Name, to)) std::fprintf(to, "Usage: korvo-cli %s\n", c.Usage);
    }
}

// Prints one line, the program name and the string KorvoVersion returns, and nothing else.
void PrintVersion(std::FILE* to) {
    // The version comes only from KorvoVersion; no help text in this file states it, so none of
    // them needs changing for a new version.
    std::fprintf(to, "korvo-cli %s\n", KorvoVersion());
}

}  // namespace korvo::cli
