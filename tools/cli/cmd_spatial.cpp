// korvo-cli spatial: one full cycle of the global spatial table for an
// instant, as CSV (the 13 table rows, then the home and DX panels).
#include <cstdio>

#include "core/globalspatial.h"
#include "tools/cli/cli.h"

namespace korvo::cli {
namespace {

int RunSpatial(Args& a) {
    StationOptions opts;
    std::optional<std::string> at;
    std::optional<int32_t> shift;
    while (!a.Empty()) {
        if (a.Take("--at")) at = a.Next("instant");
        else if (a.Take("--shift")) shift = a.NextInt("minutes");
        else if (!opts.TakeOption(a)) throw UsageError("unknown option '" + a.Peek() + "'");
    }
    opts.Apply();
    const InstantClock clock(at);

    TGlobalSpatial spatial;
    // Open comes before Shift and Pass, and Close is called on both exits, including the failed
    // shift before the throw.
    spatial.Open();
    // Shift returns false when moving the instant by the given minutes would leave the years
    // 1901..2099. The command then refuses it.
    if (shift && !spatial.Shift(*shift)) {
        spatial.Close();
        throw UsageError("--shift " + std::to_string(*shift) + " leaves the years 1901..2099");
    }
    // Pass runs SpatialDxIndex times before Close. The cells and panels are read only after Close.
    for (int i = 0; i < SpatialDxIndex; ++i) spatial.Pass();
    spatial.Close();

    std::string out;
    // Writes the given cells as one CSV record. Each cell goes through AppendCsvField, and the
    // record ends with "\r\n", like the grid rows above.
    auto line = [&out](std::initializer_list<const std::string*> cells) {
        bool first = true;
        for (const std::string* c : cells) {
            if (!first) out += ',';
            first = false;
            AppendCsvField(out, *c);
        }
        out += "\r\n";
    };
    for (int row = 0; row < SpatialGridRows; ++row) {
        bool first = true;
        for (int col = 0; col < SpatialGridColumns; ++col) {
            if (!first) out += ',';
            first = false;
            AppendCsvField(out, spatial.Cell(col, row).Text);
        }
        out += "\r\n";
    }
    const std::string date = spatial.UtcDateText(), utcText = spatial.UtcTimeText(),
                      local = spatial.LocalTimeText();
    line({&date, &utcText, &local});
    line({&spatial.HomePanel().Text});
    line({&spatial.DxPanel().Text});
    // The whole output is built in memory and written with a single fwrite.
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

const Register reg({"spatial",
                    "spatial [--at YYYY-MM-DDTHH:MM:SS] [--shift MIN] [--home-file FILE | --home LAT LON ZONE] "
                    "[--dx LAT LON ZONE] [--mount 1|2] [--ephemeris standard|precise]",
                    RunSpatial});

}  // namespace
}  // namespace korvo::cli
