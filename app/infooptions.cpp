/*
 * Answers the help and version options on standard output before any display or window is created.
 * kHelp holds the whole help text, and AnswerInfoOption scans the command line for either option.
 */
#include "app/infooptions.h"

#include <cstdio>
#include <cstring>

#include "core/version.h"

namespace korvo {

namespace {

// The layout is the one help2man reads for the manual page.
const char* const kHelp = R"(Usage: korvo [OPTION]...
KORVO ZELPHAR, for amateur-radio earth-moon-earth (moonbounce) operators:
where the moon, sun, planets and radio sources stand for a home and a DX
station, the echo and path Doppler, the spatial polarisation offset, the sky
temperature, a planner of moon windows, and an antenna rotator driven over a
serial port or through Hamlib. korvo-cli gives the same figures for scripts.

SIGINT, SIGTERM and SIGHUP stop both rotator motors before the program quits.

Options:
  -h, --help            print this help and exit
  -v, --version         print the version and exit
  --import FILE         start with the stations of the workbook FILE (.xls)
                        imported into the data base table, not yet saved;
                        prints "FILE: N stations imported" when it worked

The Qt options (-platform NAME, -style NAME and the like) are taken too.

Files:
The program reads and writes one folder. Started from a folder that holds
EMEHome.DAT, ZELPHAR.ini or KORVOSettings.ini, it works there. Otherwise it
works in $XDG_DATA_HOME/korvo (~/.local/share/korvo) and fills that folder
from the shipped copies (share/korvo of the installation), never overwriting
a file; one message names the folder and what was copied or is missing.

  EMEHome.DAT           the home station and all settings (464 bytes)
  ZELPHAR.ini           the DX station data base
  KORVOSettings.ini     settings kept outside the home record
  KORVOSkyData.dat      the sky temperature table
  KORVOSkyMap.bmp       the sky map picture
  ComPorts.ini          which serial device each port name opens (optional)
  azel.dat              pointing and Doppler for rotator programs, written
                        while its switch is on

Environment:
  XDG_DATA_HOME         the base of the per-user data folder (default:
                        ~/.local/share)
  TZ                    the computer's time zone; the figures are computed in
                        UTC from the system clock whatever the zone
)";

}  // namespace

// Scans every argument after the program name in order, and the first help or version option wins:
// "korvo --version --help" prints only the version. Matching is exact, so "-hv" or "--help=x" are
// not recognised. Because every argument is scanned, "--import -h" also prints the help.
std::optional<int> AnswerInfoOption(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (!std::strcmp(argv[i], "--version") || !std::strcmp(argv[i], "-v")) {
            std::printf("korvo %s\n", KorvoVersion());
            return 0;
        }
    }
    // No info option was given: the caller goes on to a normal start, and all other arguments are
    // left to it.
    return std::nullopt;
}

}  // namespace korvo
