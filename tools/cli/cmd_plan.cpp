// korvo-cli plan and riseset: the planner window's table and its moon and sun
// rise/set listings as CSV, every row of the table in order.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "core/emefigures.h"
#include "core/planner.h"
#include "core/skytable.h"
#include "core/trackerranges.h"
#include "tools/cli/cli.h"

namespace korvo::cli {
namespace {

// Only the year, month and day of the parsed reading are kept. Any time of day the parser reports
// is dropped.
TCalendarDate DateOption(Args& a, const char* what) {
    const ClockReading r = ParseDate(a.Next(what));
    return {r.Year, r.Month, r.Day};
}

// Options shared by both commands; the rest go to `extra`.
struct ListingOptions {
    StationOptions station;
    std::optional<TCalendarDate> from, to;
    std::optional<std::string> skyFile;

    // The order of the checks decides which option wins. `extra` is tried before StationOptions,
    // so a command's own options take precedence. It returns true only when it consumed an
    // argument, and a false result falls through to the station options and then to the error.
    template <typename Extra>
    void Read(Args& a, Extra&& extra) {
        while (!a.Empty()) {
            if (a.Take("--from")) from = DateOption(a, "start date");
            else if (a.Take("--to")) to = DateOption(a, "end date");
            else if (a.Take("--sky-file")) skyFile = a.Next("sky file");
            else if (a.Take("--tr")) ReceiverNoiseK = ReceiverNoiseOption(a);
            else if (!extra(a) && !station.TakeOption(a)) throw UsageError("unknown option '" + a.Peek() + "'");
        }
        // Both dates are checked only after the loop, so they may appear anywhere among the
        // options. The station is applied before the sky table is read.
        if (!from || !to) throw UsageError("--from and --to are required");
        station.Apply();
        // The sky temperature column reads the table of the working folder.
        ReadSkyOption(skyFile);
    }

    // Starts from the shared planner settings for the two dates and whether a DX station was
    // given. Without a home file it then replaces the stored step and limits with fixed defaults.
    TPlannerInputs Inputs() const {
        TPlannerInputs in = PlannerInputsFromShared(*from, *to, station.DxGiven);
        if (!station.HomeFile) {
            // No home data file: no stored limits, so nothing is held back.
            in.StepMinutes = 5;
            in.MinHomeElevation = 0;
            in.MinDxElevation = 0;
            in.MaxSpatialOffset = 90;
        } else if (in.StepMinutes < 1) {
            in.StepMinutes = 5;  // the arrows' rule for a value below 1
        }
        return in;
    }
};

// Writes each row as it comes, so that a year's listing needs no more memory
// than a week's.
class CsvWriter {
public:
    void operator()(const TPlanRow& row) {
        AppendPlanRowCsv(buffer_, row);
        // The buffer is written once it reaches 65536 bytes (1 << 16), so it grows at most one row
        // past that size.
        if (buffer_.size() >= 1 << 16) Flush();
    }
    void Flush() {
        std::fwrite(buffer_.data(), 1, buffer_.size(), stdout);
        buffer_.clear();
    }

private:
    std::string buffer_;
};

// Runs a listing into standard output. The checks come before any row, so a
// refused listing prints nothing.
int Stream(const std::function<PlanStatus(const TPlanRowSink&)>& run, bool sortDgrd = false) {
    CsvWriter csv;
    // When sorting is asked for, rows reach `csv` only through `sorted`, and its Finish is called
    // once the run ends. Without sorting, `sorted` is built but never fed.
    TDgrdSortingSink sorted([&](const TPlanRow& row) { csv(row); });
    const PlanStatus status = sortDgrd ? run([&](const TPlanRow& row) { sorted(row); })
                                       : run([&](const TPlanRow& row) { csv(row); });
    if (sortDgrd) sorted.Finish();
    // Flushing comes after Finish, so rows passed on by Finish are written too. It also comes
    // before the status is examined, so whatever the sinks received is written before any error is
    // thrown.
    csv.Flush();
    switch (status) {
        case PlanStatus::StartAfterEnd: throw UsageError(StartAfterEndText);
        case PlanStatus::StepBelowOne: throw UsageError("the increment must be at least 1 minute");
        case PlanStatus::TooManySteps: throw UsageError(TooManyStepsText);
        // A cancelled run is treated like a finished one: it returns 0 with the rows already
        // written.
        case PlanStatus::Cancelled:
        case PlanStatus::Done: break;
    }
    return 0;
}

// Zero is accepted; only values below 0 are refused.
long double NonNegative(Args& a, const char* what) {
    const long double v = a.NextNumber(what);
    if (v < 0) throw UsageError(std::string(what) + " must not be negative");
    return v;
}

int RunPlan(Args& a) {
    ListingOptions opts;
    std::optional<int32_t> step;
    std::optional<long double> minHome, minDx, maxOffset;
    bool sortDgrd = false;
    opts.Read(a, [&](Args& w) {
        if (w.Take("--step")) {
            step = w.NextInt("increment");
            // Both bounds are tested: below 1 is refused outright, and the rest must lie in
            // PlanStepRange. The message states 1..1440.
            if (*step < 1 || !PlanStepRange.Holds(*step))
                throw UsageError("the increment must be 1..1440 minutes");
        } else if (w.Take("--min-home-el")) {
            minHome = NonNegative(w, "minimum home elevation");
        } else if (w.Take("--min-dx-el")) {
            minDx = NonNegative(w, "minimum DX elevation");
        } else if (w.Take("--sort-dgrd")) {
            sortDgrd = true;
        } else if (w.Take("--max-offset")) {
            maxOffset = NonNegative(w, "largest spatial offset");
        } else {
            return false;
        }
        return true;
    });
    TPlannerInputs in = opts.Inputs();
    // Values given on the command line override whatever Inputs() chose, including the defaults
    // used without a home file; for example, "--step 10" without a home file gives 10 rather than
    // 5.
    if (step) in.StepMinutes = *step;
    if (minHome) in.MinHomeElevation = *minHome;
    if (minDx) in.MinDxElevation = *minDx;
    if (maxOffset) in.MaxSpatialOffset = *maxOffset;
    return Stream([&](const TPlanRowSink& sink) { return RunPlanner(in, sink); }, sortDgrd);
}

int RunRiseSetCommand(Args& a) {
    const std::string which = a.Next("moon or sun");
    if (which != "moon" && which != "sun") throw UsageError("want moon or sun, not '" + which + "'");
    ListingOptions opts;
    // riseset has no options of its own. The lambda declines every argument, so each one goes to
    // the station options or to the unknown-option error.
    opts.Read(a, [](Args&) { return false; });
    const TPlannerInputs in = opts.Inputs();
    const RiseSetBody body = which == "moon" ? RiseSetBody::Moon : RiseSetBody::Sun;
    return Stream([&](const TPlanRowSink& sink) { return RunRiseSet(body, in, sink); });
}

const Register plan({"plan",
                     "plan --from YYYY-MM-DD --to YYYY-MM-DD [--step MIN] [--min-home-el DEG] [--min-dx-el DEG] "
                     "[--max-offset DEG] [--home-file FILE | --home LAT LON ZONE] [--dx LAT LON ZONE] [--band N|MHZ] "
                     "[--sky-file FILE] [--tr K] [--sort-dgrd] [--ephemeris standard|precise]   (without a home file: step 5, limits 0, 0 "
                     "and 90)",
                     RunPlan});

const Register riseset({"riseset",
                        "riseset moon|sun --from YYYY-MM-DD --to YYYY-MM-DD [--home-file FILE | --home LAT LON "
                        "ZONE] [--dx LAT LON ZONE] [--ephemeris standard|precise]",
                        RunRiseSetCommand});

}  // namespace
}  // namespace korvo::cli
