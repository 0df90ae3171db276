// The planner and the moon and sun rise/set listing: for a range of whole UTC
// days they step through each day, compute the moon (and sun) for the home and
// DX stations with the shared ephemeris routines, and fill a result table of
// finished cells (text and colours) that the planner window only displays.
//
// Inputs come from the shared records as the window has them: HomeStation
// (zone, summer time, beam width), HomeLatitude/HomeLongitude, DxStation
// (DxLatitude, DxLongitude, UtcZone), Frequency and the sky table; the dates,
// increment, limits and the DX flags from TPlannerInputs. Every shared field
// the computation works on is restored when it returns, so the live display
// goes on from where it was.
//
// A window's order of calls:
//   activation / "Clear Data Base":  PlannerTitleTable(dxSelected, startDate)
//   "Calculate":     RunPlanner(PlannerInputsFromShared(start, end, DxZoneKnown), sink, control)
//   "Moon ... Rise/Set", "Sun ... Rise/Set":  RunRiseSet(body, inputs)
//   arrows:          StepUp/StepDown, ElevationUp/ElevationDown, SpatialUp/SpatialDown
//   then shows Status (StartAfterEndText in the yellow label) and the table.
//
// The engines hand their rows one at a time to a sink, in table order, so a
// caller keeps them as it likes: korvo-cli prints each at once, the window
// packs them into a TPlanStore (core/planstore.h), tests take a TPlanTable.
// A listing may run on a worker thread: while it runs it has the shared
// working records (ClockState, BodyPosition, the station pair, the sky
// lookup) to itself, which holds because the windows that compute live
// figures are stopped while the planner is open.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/gridcell.h"
#include "core/horizonmask.h"
#include "core/state.h"
#include "core/timebase.h"

namespace korvo {

inline constexpr int PlannerColumns = 17;
// Pixel widths of the planner table's columns.
inline constexpr std::array<int, PlannerColumns> PlannerColumnWidths = {48, 49, 45, 47, 45, 44, 50, 46, 51,
                                                                        47, 44, 46, 41, 40, 56, 44, 40};
// The columns after "Tk": the sky temperature at the band ("Tk 144"), the
// degradation ("Dgrd", dB) and, with a DX station, the polarisation mismatch
// loss ("MNR", dB). The date row carries the new moon mark in its own column.
inline constexpr int SkyBandColumn = 14;
inline constexpr int DgrdColumn = 15;
inline constexpr int MnrColumn = 16;
inline constexpr int NewMoonColumn = 4;
// With a horizon mask the rise/set listing gives, beside each rise or set at
// the horizon, when the body clears the mask (or goes behind it): UTC, its
// azimuth and elevation there; "----" when it does not in that pass.
inline constexpr int MaskUtcColumn = 7;
inline constexpr int MaskAzColumn = 8;
inline constexpr int MaskElColumn = 9;
// How far from a rise or set the crossing of the mask is looked for, minutes.
inline constexpr int MaskSearchMinutes = 720;
// Days this close to the new moon's day are marked: the sun is near the moon.
inline constexpr int NewMoonMarkDays = 3;

inline constexpr const char* StartAfterEndText = "Start Date is after End Date";
inline constexpr const char* NotSelectedText = "Not selected";
inline constexpr const char* DateFormatInfoText =
    "Set Computer Date format to dd/MM/yyyy\r\rWindows XP\rControl Panel/Regional and Language Settings/\r"
    "Regional Options/Customize/Date\rset as follows ...\rShort date format .... dd/MM/yyyy\r"
    "Separator         .... /";

enum class PlanRowKind : uint8_t {
    Title,      // row 0, the column titles
    Date,       // day name, day, month abbreviation, year
    Separator,  // an empty row: before a run, and before each later date row
    Step,       // one kept step (planner) or one rise/set event
};

struct TPlanRow {
    PlanRowKind Kind = PlanRowKind::Separator;
    std::array<TGridCell, PlannerColumns> Cells;
    // The instant of a Step row (day number and UT hours); 0 for other rows.
    ext DayNumber = 0;
    ext UtHours = 0;
    // The degradation of a planner Step row, dB; NaN where there is none.
    ext Dgrd = std::numeric_limits<ext>::quiet_NaN();
};

struct TPlanTable {
    std::vector<TPlanRow> Rows;
};

struct TPlannerInputs {
    TCalendarDate StartDate, EndDate;  // UTC dates
    int32_t StepMinutes = 5;           // below 1 the planner does not run
    ext MinHomeElevation = 0;          // degrees
    ext MinDxElevation = 0;            // degrees
    ext MaxSpatialOffset = 90;         // degrees
    bool DxSelected = false;
    bool DxZoneKnown = false;  // false: DX local time shows "----"
    // The theory the listing uses. The precise one is interpolated over each
    // day from a dozen exact instants (core/interpolation.h); every row equals
    // the live figures of that minute in the same mode.
    EphemerisMode Ephemeris = EphemerisMode::Standard;
    // The home horizon mask (empty: the plain horizon), a copy, as a listing
    // may run beside the windows. A planner step is kept only with the moon
    // clear of it at home; the rise/set listing gives where it clears it.
    THorizonMask HomeMask;
};

// The increment and limits from PlannerSettings, DxSelected from DxStation,
// the ephemeris mode in use and the mask of HomeHorizon when one is in use.
TPlannerInputs PlannerInputsFromShared(const TCalendarDate& start, const TCalendarDate& end, bool dxZoneKnown);

enum class PlanStatus {
    Done,
    StartAfterEnd,  // nothing computed; show StartAfterEndText
    StepBelowOne,   // nothing computed: an increment below 1 would never leave the first day
    TooManySteps,   // nothing computed: more than MaxPlanSteps steps; show TooManyStepsText
    Cancelled,      // stopped through TPlanControl::Cancel; the rows so far were handed over
};

// Receives a listing's rows in table order; the row is valid for the call only.
using TPlanRowSink = std::function<void(const TPlanRow&)>;

// For a listing on a worker thread: another thread may set Cancel (the
// listing stops at the next day) and read DaysDone of Days.
struct TPlanControl {
    std::atomic<bool>* Cancel = nullptr;
    std::atomic<long>* DaysDone = nullptr;
};

// Whether a listing of `in` would run (Done) or what refuses it, without
// computing; riseSet checks the rise/set listing (always one-minute steps).
PlanStatus PlanCheck(const TPlannerInputs& in, bool riseSet = false);
// The number of days a listing of `in` covers (0 when it would not run).
long PlanDays(const TPlannerInputs& in);

// A listing of more steps than this would take gigabytes; it is refused.
inline constexpr long MaxPlanSteps = 1000000;
inline constexpr const char* TooManyStepsText = "Too many steps: choose fewer days or a larger increment";

struct TPlanResult {
    PlanStatus Status = PlanStatus::Done;
    TPlanTable Table;  // empty unless Done
};

// The title row and the date row of `date`, as activation and "Clear Data
// Base" write them.
TPlanTable PlannerTitleTable(bool dxSelected, const TCalendarDate& date);

// "Calculate": the rows go to `sink` as they are made.
PlanStatus RunPlanner(const TPlannerInputs& in, const TPlanRowSink& sink, const TPlanControl& control = {});
// The same, kept in a table.
TPlanResult RunPlanner(const TPlannerInputs& in);

enum class RiseSetBody { Moon, Sun };
// "Moon ... Rise/Set" and "Sun ... Rise/Set": one-minute steps over the same
// dates (StepMinutes and the limits are not used).
PlanStatus RunRiseSet(RiseSetBody body, const TPlannerInputs& in, const TPlanRowSink& sink,
                      const TPlanControl& control = {});
TPlanResult RunRiseSet(RiseSetBody body, const TPlannerInputs& in);

// The planner's table with the steps of each day ordered by Dgrd, best
// (highest) first, ties and rows without a figure keeping their time order:
// each date row, an empty row, the day's steps; an empty row before each
// later date row. Tables without Step rows come back as they are.
TPlanTable SortedByDgrd(const TPlanTable& table);

// The order behind SortedByDgrd for rows [begin, end) of any row container:
// appends the indexes of the rows in sorted order to `order`, -1 for an
// empty row. `seenDate` carries over between calls, so that a listing can
// be sorted a day at a time (each call then begins with a date row).
void AppendDgrdOrder(std::vector<int32_t>& order, std::size_t begin, std::size_t end,
                     const std::function<PlanRowKind(std::size_t)>& kind,
                     const std::function<ext(std::size_t)>& dgrd, bool& seenDate);

// A sink that passes the rows on with each day's steps ordered by Dgrd, as
// SortedByDgrd orders a table; it holds one day. Finish() hands over the
// last day.
class TDgrdSortingSink {
public:
    explicit TDgrdSortingSink(TPlanRowSink next) : next_(std::move(next)) {}
    void operator()(const TPlanRow& row);
    void Finish();

private:
    TPlanRowSink next_;
    std::vector<TPlanRow> day_;
    std::vector<int32_t> order_;
    bool seenDate_ = false;
};

// The new moon mark of a day: "NM" on the day of the new moon (UTC),
// "NM-2" two days before it, "NM+1" the day after; empty further than
// NewMoonMarkDays away. Works on the shared ephemeris fields and puts them back.
std::string NewMoonMark(ext dayNumber);

// The table as CSV: one line per row, all PlannerColumns cells, RFC 4180 quoting, CR LF.
std::string PlanTableCsv(const TPlanTable& table);
// One row of it, appended to out.
void AppendPlanRowCsv(std::string& out, const TPlanRow& row);

// The "Tk" warning (red text): the sun within the beam width of the moon in
// both azimuth and elevation, or within 0.5 degrees of it (an eclipse).
// Degrees; azimuths either side of north are compared across it.
bool SunNearMoon(ext sunAzDeg, ext sunElDeg, ext moonAzDeg, ext moonElDeg, ext beamWidthDeg);

// The arrows of the limits panel and their texts. The increment's arrows give
// 1..1440 minutes whatever they start from.
int32_t StepUp(int32_t minutes);
int32_t StepDown(int32_t minutes);
ext ElevationUp(ext deg);
ext ElevationDown(ext deg);
ext SpatialUp(ext deg);
ext SpatialDown(ext deg);
std::string ElevationText(ext deg);  // one decimal
std::string SpatialText(ext deg);    // no decimals

// The station panels: call sign, two blanks, location; and the position as
// "37 : 49 : 0 : S    144 : 58 : 0  E" (home) or with one blank before the E/W
// letter (DX). The DX texts are NotSelectedText and empty without a DX station.
std::string PlannerHomeStationText();
std::string PlannerHomePositionText();
std::string PlannerDxStationText();
std::string PlannerDxPositionText();

}  // namespace korvo
