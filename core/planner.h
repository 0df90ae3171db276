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
//   "Calculate":     RunPlanner(PlannerInputsFromShared(start, end, DxZoneKnown))
//   "Moon ... Rise/Set", "Sun ... Rise/Set":  RunRiseSet(body, inputs)
//   arrows:          StepUp/StepDown, ElevationUp/ElevationDown, SpatialUp/SpatialDown
//   then shows Status (StartAfterEndText in the yellow label) and the table.
#pragma once

#include <array>
#include <cstdint>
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
    // The home horizon mask (none: the plain horizon). A planner step is kept
    // only with the moon clear of it at home.
    const THorizonMask* HomeMask = nullptr;
};

// The increment and limits from PlannerSettings, DxSelected from DxStation
// and the mask of HomeHorizon when one is in use.
TPlannerInputs PlannerInputsFromShared(const TCalendarDate& start, const TCalendarDate& end, bool dxZoneKnown);

enum class PlanStatus {
    Done,
    StartAfterEnd,  // nothing computed; show StartAfterEndText
    StepBelowOne,   // nothing computed: an increment below 1 would never leave the first day
    TooManySteps,   // nothing computed: more than MaxPlanSteps steps; show TooManyStepsText
};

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

// "Calculate".
TPlanResult RunPlanner(const TPlannerInputs& in);

enum class RiseSetBody { Moon, Sun };
// "Moon ... Rise/Set" and "Sun ... Rise/Set": one-minute steps over the same
// dates (StepMinutes and the limits are not used).
TPlanResult RunRiseSet(RiseSetBody body, const TPlannerInputs& in);

// The planner's table with the steps of each day ordered by Dgrd, best
// (highest) first, ties and rows without a figure keeping their time order:
// each date row, an empty row, the day's steps; an empty row before each
// later date row. Tables without Step rows come back as they are.
TPlanTable SortedByDgrd(const TPlanTable& table);

// The new moon mark of a day: "NM" on the day of the new moon (UTC),
// "NM-2" two days before it, "NM+1" the day after; empty further than
// NewMoonMarkDays away. Works on the shared ephemeris fields and puts them back.
std::string NewMoonMark(ext dayNumber);

// The table as CSV: one line per row, all PlannerColumns cells, RFC 4180 quoting, CR LF.
std::string PlanTableCsv(const TPlanTable& table);

// The "Tk" warning (red text): the sun within the beam width of the moon in
// both azimuth and elevation, or within 0.5 degrees of it (an eclipse).
// Degrees; azimuths either side of north are compared across it.
bool SunNearMoon(ext sunAzDeg, ext sunElDeg, ext moonAzDeg, ext moonElDeg, ext beamWidthDeg);

// The arrows of the limits panel and their texts.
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
