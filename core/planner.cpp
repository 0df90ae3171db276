#include "core/planner.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <optional>

#include "core/doppler.h"
#include "core/emefigures.h"
#include "core/ephemeris.h"
#include "core/interpolation.h"
#include "core/moonview.h"
#include "core/precise.h"
#include "core/skytable.h"
#include "core/trackerranges.h"
#include "core/updatenow.h"
#include "core/worksave.h"

namespace korvo {

namespace {

constexpr int64_t MinutesPerDay = 1440;
constexpr const char* MonthAbbreviations[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Degrees with two decimals, padded on the left with blanks to six characters.
void SetAzimuthText(std::string& out, ext deg) {
    out.clear();
    AppendFixed(out, deg, 2);
    PadLeft(out, 6);
}

// Degrees with two decimals, a blank in front below 10.
void SetElevationText(std::string& out, ext deg) {
    out.clear();
    if (deg < 10) out += ' ';
    AppendFixed(out, deg, 2);
}

void SetFixedText(std::string& out, ext v, int decimals) {
    out.clear();
    AppendFixed(out, v, decimals);
}

void SetIntText(std::string& out, int64_t v, std::size_t width = 0) {
    char buf[24];
    const char* end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    out.assign(buf, static_cast<std::size_t>(end - buf));
    PadLeft(out, width);
}

// Doppler shifts in hertz: the integer part, right-aligned in 5 characters.
void SetDopplerText(std::string& out, ext hz) { SetIntText(out, static_cast<int64_t>(std::trunc(hz)), 5); }

void SetCell(TGridCell& cell, const char* text, TRgb background, TRgb font = RgbBlack) {
    cell.Text = text;
    cell.Background = background;
    cell.Font = font;
}

TPlanRow TitleRow(bool dxSelected) {
    TPlanRow row;
    row.Kind = PlanRowKind::Title;
    for (TGridCell& c : row.Cells) c.Background = RgbButtonFace;
    auto& c = row.Cells;
    SetCell(c[0], "UTC", RgbMoneyGreen);
    static constexpr const char* homeTitles[6] = {"Local", "HmAz", "HmEl", "Dec", "GHA", "HM-HM"};
    for (int i = 0; i < 6; ++i) SetCell(c[1 + i], homeTitles[i], RgbSkyBlue);
    if (dxSelected) {
        static constexpr const char* dxTitles[4] = {"DxLocal", "DxAz", "DxEl", "HM-DX"};
        for (int i = 0; i < 4; ++i) SetCell(c[7 + i], dxTitles[i], RgbAqua);
        c[11].Text = "Pol";
    } else {
        SetCell(c[8], "SunAz", RgbRed, RgbWhite);
        SetCell(c[9], "SunEl", RgbRed, RgbWhite);
    }
    c[12].Text = "dB";
    c[13].Text = "Tk";
    c[SkyBandColumn].Text = "Tk " + PlainNumberText(BandFrequencyMHz());
    c[DgrdColumn].Text = "Dgrd";
    if (dxSelected) c[MnrColumn].Text = "MNR";
    return row;
}

// Back to an empty row of the given kind, keeping the cells' capacity.
void ResetRow(TPlanRow& row, PlanRowKind kind) {
    row.Kind = kind;
    for (TGridCell& c : row.Cells) {
        c.Text.clear();
        c.Font = RgbBlack;
        c.Background = RgbWhite;
        c.Align = CellAlign::Centre;
    }
    row.DayNumber = 0;
    row.UtHours = 0;
    row.Dgrd = std::numeric_limits<ext>::quiet_NaN();
}

const TPlanRow& EmptyRow() {
    static const TPlanRow empty;
    return empty;
}

// The new moon marks of successive days: one search per lunation, as the
// new moon nearest to a day's noon stays the same for the 14 days either side.
class NewMoonMarks {
public:
    std::string Mark(ext dayNumber) {
        if (!(std::fabs(dayNumber + 0.5L - newMoon_) < 14)) newMoon_ = NearestNewMoon(dayNumber);
        if (!std::isfinite(newMoon_)) return {};
        const ext offset = dayNumber - std::floor(newMoon_);
        if (std::fabs(offset) > NewMoonMarkDays) return {};
        if (offset == 0) return "NM";
        return (offset > 0 ? "NM+" : "NM-") + std::to_string(static_cast<int>(std::fabs(offset)));
    }

private:
    // The instant (day number and fraction) of the new moon nearest to noon
    // of the day; NaN when the ephemeris gives no finite elongation.
    static ext NearestNewMoon(ext dayNumber) {
        const TSharedWorkGuard keep;
        // A listing's interpolation table holds the days of the listing only.
        const precise::TTableScope exact(nullptr);
        // Newton steps on the moon's elongation from the sun, from noon of the
        // day, converge on the nearest new moon in a few steps.
        constexpr ext SynodicDays = 29.530589L;
        ClockState.Millisecond = 0;
        ext t = dayNumber + 0.5L;
        for (int i = 0; i < 5; ++i) {
            ClockState.DayNumber = std::floor(t);
            ClockState.UtHours = (t - ClockState.DayNumber) * 24;
            MoonPosition();
            const ext moon = BodyPosition.EclLongitude;
            SunPosition();
            ext elongation = std::remainder(moon - BodyPosition.EclLongitude, TwoPi);
            if (!std::isfinite(elongation)) return std::numeric_limits<ext>::quiet_NaN();
            t -= elongation / TwoPi * SynodicDays;
        }
        return t;
    }

    ext newMoon_ = std::numeric_limits<ext>::quiet_NaN();
};

void FillDateRow(TPlanRow& row, ext dayNumber, NewMoonMarks* marks) {
    ResetRow(row, PlanRowKind::Date);
    const TCalendarDate date = DayNumberToDate(dayNumber);
    auto& c = row.Cells;
    c[0].Text = DayName(dayNumber);
    SetIntText(c[1].Text, date.Day);
    c[2].Text = (date.Month >= 1 && date.Month <= 12) ? MonthAbbreviations[date.Month - 1] : "";
    SetIntText(c[3].Text, date.Year);
    for (int i = 0; i < 4; ++i) c[i].Font = RgbBlue;
    if (marks) {
        c[NewMoonColumn].Text = marks->Mark(dayNumber);
        c[NewMoonColumn].Font = RgbRed;
    }
}

// The sun at home for the instant in ClockState: geocentric elevation and
// azimuth, radians.
void SunAtHome(ext& elevation, ext& azimuth, ext homeLat, ext homeLon) {
    SunPosition();
    EclipticToEquatorial();
    StationLatitude = homeLat;
    StationLongitude = homeLon;
    HourAngleElevation();
    AzimuthOf();
    elevation = BodyPosition.Elevation;
    azimuth = BodyPosition.Azimuth;
}

// Shared driver of both listings: the day loop, the date rows and the end.
// `step` handles one instant (ClockState.DayNumber, UtHours and GstHours are
// set) and returns the minutes to skip beyond the normal increment.
class DayStepper {
public:
    DayStepper(const TPlannerInputs& in, ext startDay, ext endDay, bool markNewMoon, const TPlanRowSink& sink,
               const TPlanControl& control)
        : in_(in), startDay_(startDay), endDay_(endDay), markNewMoon_(markNewMoon), sink_(sink), control_(control) {}

    template <typename Step>
    PlanStatus Run(const TPlanRow& title, int64_t stepMinutes, bool emptyRowBeforeDate, Step&& step) {
        const bool precise = in_.Ephemeris == EphemerisMode::Precise;
        ClockState.DayNumber = startDay_;
        // Whole minutes: the precise ephemeris would count the live clock's
        // milliseconds left in the shared clock.
        ClockState.Millisecond = 0;
        // The sidereal base stays the start year's for the whole listing.
        YearSiderealBase(in_.StartDate.Year, ClockState.YearDay0, ClockState.SiderealBase);
        sink_(title);
        DateRow(ClockState.DayNumber);

        // Whole minutes since 0 h of the current day: the remainder of the last
        // step of a day carries into the next without rounding drift.
        int64_t minute = 0;
        long daysDone = 0;
        for (;;) {
            const ext ut = static_cast<ext>(minute) / 60.0L;
            ClockState.UtHours = ut;
            // The precise mode's apparent sidereal time, as the live clock sets it.
            ClockState.GstHours =
                precise ? precise::GstHours(ClockState.DayNumber, ut, 0)
                        : GreenwichSiderealTime(ClockState.DayNumber, ClockState.YearDay0, ClockState.SiderealBase, ut);
            minute += step(ut) + stepMinutes;
            while (minute >= MinutesPerDay) {
                minute -= MinutesPerDay;
                ClockState.DayNumber += 1;
                if (emptyRowBeforeDate) sink_(EmptyRow());
                DateRow(ClockState.DayNumber);
                if (control_.DaysDone) control_.DaysDone->store(++daysDone, std::memory_order_relaxed);
                if (ClockState.DayNumber == endDay_ + 1) return PlanStatus::Done;
                if (control_.Cancel && control_.Cancel->load(std::memory_order_relaxed)) return PlanStatus::Cancelled;
            }
        }
    }

private:
    void DateRow(ext dayNumber) {
        FillDateRow(row_, dayNumber, markNewMoon_ ? &marks_ : nullptr);
        sink_(row_);
    }

    const TPlannerInputs& in_;
    ext startDay_, endDay_;
    bool markNewMoon_;
    const TPlanRowSink& sink_;
    const TPlanControl& control_;
    TPlanRow row_;
    NewMoonMarks marks_;
};

// One planner step's figures.
struct StepFigures {
    TMoonView Home, Dx;
    ext HomeEcho = 0, DxEcho = 0, Spatial = 0;
    ext SunEl = 0, SunAz = 0;
};

class PlannerRun {
public:
    PlannerRun(const TPlannerInputs& in, const TPlanRowSink& sink)
        : in_(in),
          sink_(sink),
          homeLat_(HomeLatitude),
          homeLon_(HomeLongitude),
          dxLat_(DxStation.DxLatitude),
          dxLon_(DxStation.DxLongitude),
          homeZone_(HomeStation.UtcZone),
          dxZone_(DxStation.UtcZone),
          summer_(HomeStation.SummerTime),
          beamWidth_(HomeStation.BeamWidth) {}

    // Returns the minutes to skip (always 0 for the planner).
    int64_t Step(ext ut) {
        StepFigures f;
        if (!Compute(f)) {
            inRun_ = false;
            return 0;
        }
        if (!inRun_) sink_(EmptyRow());  // a new run starts after one empty row
        inRun_ = true;
        WriteRow(f, ut);
        sink_(row_);
        return 0;
    }

private:
    // The moon for home and DX, the limits, and for a kept step the sky
    // temperature and the sun. False for a rejected step.
    bool Compute(StepFigures& f) {
        MoonPosition();
        EclipticToEquatorial();
        // The whole-degree part of the elevation must exceed the minimum.
        const ext homeElevation = StartMoonView(homeLat_, homeLon_);
        if (!(std::trunc(RadToDeg2(homeElevation)) > in_.MinHomeElevation)) return false;
        f.Home = FinishMoonView();
        f.HomeEcho = DopplerShiftHz(2 * f.Home.RangeRate, -Frequency);
        if (in_.DxSelected) {
            f.Dx = ViewMoonFrom(dxLat_, dxLon_);
            if (!(RadToDeg2(f.Dx.TopoElevation) > in_.MinDxElevation)) return false;
            f.DxEcho = DopplerShiftHz(f.Home.RangeRate + f.Dx.RangeRate, -Frequency);
            f.Spatial = SpatialOffsetFrom(f.Home.Parallactic, f.Dx.Parallactic);
            // Whole degrees, halves to the even neighbour.
            if (std::rint(std::fabs(f.Spatial)) > in_.MaxSpatialOffset) return false;
        }

        SkyLookupRaHours = RadToDeg2(f.Home.RightAscension / 15);
        SkyLookupDecDeg = RadToDeg2(f.Home.Declination);
        SkyTempLookup();
        SunAtHome(f.SunEl, f.SunAz, homeLat_, homeLon_);
        return true;
    }

    void WriteRow(const StepFigures& f, ext ut) {
        TPlanRow& row = row_;
        ResetRow(row, PlanRowKind::Step);
        row.DayNumber = ClockState.DayNumber;
        row.UtHours = ut;
        auto& c = row.Cells;
        const TLocalTimeTexts& t = TimesAt(ut);

        c[0].Text = t.Utc;
        c[0].Background = RgbMoneyGreen;
        c[1].Text = t.HomeDayMark;
        c[1].Text += t.Home;
        const ext homeAzDeg = RadToDeg2(f.Home.Azimuth), homeElDeg = RadToDeg2(f.Home.TopoElevation);
        SetAzimuthText(c[2].Text, homeAzDeg);
        SetElevationText(c[3].Text, homeElDeg);
        SetFixedText(c[4].Text, RadToDeg2(f.Home.Declination), 2);
        SetFixedText(c[5].Text, RadToDeg2(f.Home.Gha), 2);
        SetDopplerText(c[6].Text, f.HomeEcho);

        const ext sunElDeg = RadToDeg2(f.SunEl), sunAzDeg = RadToDeg2(f.SunAz);
        if (in_.DxSelected) {
            c[7].Text = in_.DxZoneKnown ? t.Dx : "----";
            SetAzimuthText(c[8].Text, RadToDeg2(f.Dx.Azimuth));
            SetElevationText(c[9].Text, RadToDeg2(f.Dx.TopoElevation));
            SetDopplerText(c[10].Text, f.DxEcho);
            SetIntText(c[11].Text, static_cast<int64_t>(std::rint(f.Spatial)));
        } else if (sunElDeg >= 0) {
            SetAzimuthText(c[8].Text, sunAzDeg);
            SetElevationText(c[9].Text, sunElDeg);
        }
        if (!in_.DxSelected) c[8].Font = c[9].Font = RgbRed;

        // Path loss against the closest distance: 0 or negative, never +0.00.
        const ext rho = f.Home.DistanceRatio;
        ext p = Round1(-10 * std::log10(rho * rho * rho * rho)) - 1.03L;
        if (p >= 0) p = -1e-8L;
        SetFixedText(c[12].Text, p, 2);

        SetIntText(c[13].Text, SkyTemperature);
        c[13].Font = SunNearMoon(sunAzDeg, sunElDeg, homeAzDeg, homeElDeg, beamWidth_) ? RgbRed : RgbBlack;

        const ext distanceKm = TopocentricMoonDistanceKm(rho, f.Home.Elevation);
        const TEmeFigures e = EmeFigures(SkyTemperature, distanceKm, f.Spatial);
        c[SkyBandColumn].Text = FigureText(e.SkyBandK, 0);
        c[SkyBandColumn].Font = c[13].Font;
        c[DgrdColumn].Text = FigureText(e.Dgrd, 2);
        if (in_.DxSelected) c[MnrColumn].Text = FigureText(e.Mnr, 1);
        row.Dgrd = e.Dgrd;
    }

    // The time texts depend only on the minute of the day (the zones stay
    // put during a run), so each minute's are made once for all the days.
    const TLocalTimeTexts& TimesAt(ext ut) {
        const auto minute = static_cast<std::size_t>(std::lround(static_cast<double>(ut * 60)));
        if (minute >= times_.size()) times_.resize(minute + 1);
        auto& slot = times_[minute];
        if (!slot) slot = LocalTimeStrings(ut, homeZone_, summer_, dxZone_);
        return *slot;
    }

    const TPlannerInputs& in_;
    const TPlanRowSink& sink_;
    // The stations as they were when the listing began.
    const ext homeLat_, homeLon_, dxLat_, dxLon_, homeZone_, dxZone_;
    const int32_t summer_;
    const ext beamWidth_;
    TPlanRow row_;
    bool inRun_ = false;
    std::vector<std::optional<TLocalTimeTexts>> times_;
};

class RiseSetRun {
public:
    RiseSetRun(RiseSetBody body, const TPlanRowSink& sink)
        : body_(body),
          sink_(sink),
          homeLat_(HomeLatitude),
          homeLon_(HomeLongitude),
          homeZone_(HomeStation.UtcZone),
          dxZone_(DxStation.UtcZone),
          summer_(HomeStation.SummerTime) {}

    // Returns the minutes to skip after an event, so that one rise or set
    // gives one row.
    int64_t Step(ext ut) {
        MoonPosition();
        EclipticToEquatorial();
        const TMoonView moon = ViewMoonFrom(homeLat_, homeLon_);
        ext sunEl, sunAz;
        SunAtHome(sunEl, sunAz, homeLat_, homeLon_);

        const bool isMoon = body_ == RiseSetBody::Moon;
        const ext el = RadToDeg2(isMoon ? moon.TopoElevation : sunEl);
        if (!(el >= 0.1L && el <= 0.25L)) return 0;

        TPlanRow& row = row_;
        ResetRow(row, PlanRowKind::Step);
        row.DayNumber = ClockState.DayNumber;
        row.UtHours = ut;
        auto& c = row.Cells;
        const TLocalTimeTexts t = LocalTimeStrings(ut, homeZone_, summer_, dxZone_);
        const ext azDeg = RadToDeg2(isMoon ? moon.Azimuth : sunAz);
        if (isMoon) {
            c[0].Text = "Moon";
            c[1].Text = moon.RangeRate < 0 ? "Rise" : "Set";  // an approaching moon is rising
            SetFixedText(c[6].Text, RadToDeg2(moon.Declination), 2);
        } else {
            c[0].Text = "Sun";
            c[1].Text = azDeg < 180 ? "Rise" : "Set";
            c[0].Font = c[1].Font = RgbRed;
        }
        c[2].Text = t.Utc;
        c[2].Background = RgbMoneyGreen;
        c[3].Text = t.HomeDayMark;
        c[3].Text += t.Home;
        SetAzimuthText(c[4].Text, azDeg);
        SetFixedText(c[5].Text, el, 2);
        sink_(row);
        return 80;
    }

private:
    RiseSetBody body_;
    const TPlanRowSink& sink_;
    const ext homeLat_, homeLon_, homeZone_, dxZone_;
    const int32_t summer_;
    TPlanRow row_;
};

// The date check and the size check shared by both listings; Done when the
// listing may run.
PlanStatus CheckRange(const TPlannerInputs& in, int64_t stepMinutes, ext& startDay, ext& endDay) {
    startDay = DayNumber(in.StartDate.Year, in.StartDate.Month, in.StartDate.Day);
    endDay = DayNumber(in.EndDate.Year, in.EndDate.Month, in.EndDate.Day);
    if (endDay < startDay) return PlanStatus::StartAfterEnd;
    if (stepMinutes < 1) return PlanStatus::StepBelowOne;
    const ext steps = (endDay - startDay + 1) * (MinutesPerDay / static_cast<ext>(stepMinutes));
    if (steps > MaxPlanSteps) return PlanStatus::TooManySteps;
    return PlanStatus::Done;
}

}  // namespace

TPlannerInputs PlannerInputsFromShared(const TCalendarDate& start, const TCalendarDate& end, bool dxZoneKnown) {
    TPlannerInputs in;
    in.StartDate = start;
    in.EndDate = end;
    in.StepMinutes = PlannerSettings.PlanStepMinutes;
    in.MinHomeElevation = PlannerSettings.MinHomeElevation;
    in.MinDxElevation = PlannerSettings.MinDxElevation;
    in.MaxSpatialOffset = PlannerSettings.MaxSpatialOffset;
    in.DxSelected = DxStation.DxSelected;
    in.DxZoneKnown = dxZoneKnown;
    in.Ephemeris = Ephemeris;
    return in;
}

PlanStatus PlanCheck(const TPlannerInputs& in, bool riseSet) {
    ext startDay, endDay;
    return CheckRange(in, riseSet ? 1 : in.StepMinutes, startDay, endDay);
}

long PlanDays(const TPlannerInputs& in) {
    ext startDay, endDay;
    if (CheckRange(in, std::max<int64_t>(in.StepMinutes, 1), startDay, endDay) != PlanStatus::Done) return 0;
    return static_cast<long>(endDay - startDay) + 1;
}

TPlanTable PlannerTitleTable(bool dxSelected, const TCalendarDate& date) {
    TPlanTable table;
    table.Rows.push_back(TitleRow(dxSelected));
    NewMoonMarks marks;
    FillDateRow(table.Rows.emplace_back(), DayNumber(date.Year, date.Month, date.Day), &marks);
    return table;
}

void AppendDgrdOrder(std::vector<int32_t>& order, std::size_t begin, std::size_t end,
                     const std::function<PlanRowKind(std::size_t)>& kind, const std::function<ext(std::size_t)>& dgrd,
                     bool& seenDate) {
    std::vector<int32_t> steps;
    auto flush = [&] {
        if (steps.empty()) return;
        // Best first; rows without a figure after the rest, in time order.
        std::stable_sort(steps.begin(), steps.end(), [&](int32_t a, int32_t b) {
            const ext da = dgrd(static_cast<std::size_t>(a)), db = dgrd(static_cast<std::size_t>(b));
            if (std::isnan(db)) return !std::isnan(da);
            return !std::isnan(da) && da > db;
        });
        order.push_back(-1);
        order.insert(order.end(), steps.begin(), steps.end());
        steps.clear();
    };
    for (std::size_t i = begin; i < end; ++i) {
        switch (kind(i)) {
            case PlanRowKind::Step: steps.push_back(static_cast<int32_t>(i)); break;
            case PlanRowKind::Separator: break;
            case PlanRowKind::Date:
                flush();
                if (seenDate) order.push_back(-1);
                seenDate = true;
                order.push_back(static_cast<int32_t>(i));
                break;
            case PlanRowKind::Title: order.push_back(static_cast<int32_t>(i)); break;
        }
    }
    flush();
}

TPlanTable SortedByDgrd(const TPlanTable& table) {
    std::vector<int32_t> order;
    bool seenDate = false;
    AppendDgrdOrder(
        order, 0, table.Rows.size(), [&](std::size_t i) { return table.Rows[i].Kind; },
        [&](std::size_t i) { return table.Rows[i].Dgrd; }, seenDate);
    TPlanTable out;
    out.Rows.reserve(order.size());
    for (int32_t i : order) out.Rows.push_back(i < 0 ? TPlanRow{} : table.Rows[static_cast<std::size_t>(i)]);
    return out;
}

void TDgrdSortingSink::operator()(const TPlanRow& row) {
    if (row.Kind == PlanRowKind::Date) Finish();
    day_.push_back(row);
}

void TDgrdSortingSink::Finish() {
    order_.clear();
    AppendDgrdOrder(
        order_, 0, day_.size(), [&](std::size_t i) { return day_[i].Kind; }, [&](std::size_t i) { return day_[i].Dgrd; },
        seenDate_);
    for (int32_t i : order_) next_(i < 0 ? EmptyRow() : day_[static_cast<std::size_t>(i)]);
    day_.clear();
}

std::string NewMoonMark(ext dayNumber) { return NewMoonMarks{}.Mark(dayNumber); }

namespace {

// What both listings share around their own steps: the checks, the shared
// records put back afterwards, and the ephemeris mode of the inputs, the
// precise one interpolated over each day.
template <typename Body>
PlanStatus RunListing(const TPlannerInputs& in, int64_t stepMinutes, Body&& body) {
    ext startDay, endDay;
    const PlanStatus status = CheckRange(in, stepMinutes, startDay, endDay);
    if (status != PlanStatus::Done) return status;
    const TSharedWorkGuard keep;
    const EphemerisMode liveMode = Ephemeris;
    Ephemeris = in.Ephemeris;
    TPreciseTable table;
    const precise::TTableScope interpolated(in.Ephemeris == EphemerisMode::Precise ? &table : nullptr);
    SourceIndex = 1;  // the sky lookup is for the moon, whatever the main window follows
    const PlanStatus result = body(startDay, endDay);
    Ephemeris = liveMode;
    return result;
}

}  // namespace

PlanStatus RunPlanner(const TPlannerInputs& in, const TPlanRowSink& sink, const TPlanControl& control) {
    return RunListing(in, in.StepMinutes, [&](ext startDay, ext endDay) {
        PlannerRun run(in, sink);
        return DayStepper(in, startDay, endDay, true, sink, control)
            .Run(TitleRow(in.DxSelected), in.StepMinutes, true, [&](ext ut) { return run.Step(ut); });
    });
}

PlanStatus RunRiseSet(RiseSetBody body, const TPlannerInputs& in, const TPlanRowSink& sink,
                      const TPlanControl& control) {
    return RunListing(in, 1, [&](ext startDay, ext endDay) {
        // The listing's title row: the planner's, with its own columns over it.
        TPlanRow title = TitleRow(in.DxSelected);
        auto& c = title.Cells;
        for (int i : {1, 2, 7, 9, 10}) c[i].Background = RgbButtonFace;
        for (int i : {0, 1, 7, 8, 9, 12, 13, SkyBandColumn, DgrdColumn, MnrColumn}) c[i].Text.clear();
        SetCell(c[2], "UTC", RgbMoneyGreen);
        SetCell(c[3], "Local", RgbSkyBlue);
        SetCell(c[4], "HmAz", RgbSkyBlue);
        SetCell(c[5], "HmEl", RgbSkyBlue);
        if (body == RiseSetBody::Moon) SetCell(c[6], "Dec", RgbSkyBlue);
        else SetCell(c[6], "", RgbButtonFace);
        RiseSetRun run(body, sink);
        return DayStepper(in, startDay, endDay, false, sink, control)
            .Run(title, 1, false, [&](ext ut) { return run.Step(ut); });
    });
}

namespace {

TPlanResult Collect(const std::function<PlanStatus(const TPlanRowSink&)>& run) {
    TPlanResult result;
    result.Status = run([&](const TPlanRow& row) { result.Table.Rows.push_back(row); });
    if (result.Status != PlanStatus::Done) result.Table.Rows.clear();
    return result;
}

}  // namespace

TPlanResult RunPlanner(const TPlannerInputs& in) {
    return Collect([&](const TPlanRowSink& sink) { return RunPlanner(in, sink); });
}

TPlanResult RunRiseSet(RiseSetBody body, const TPlannerInputs& in) {
    return Collect([&](const TPlanRowSink& sink) { return RunRiseSet(body, in, sink); });
}

void AppendPlanRowCsv(std::string& out, const TPlanRow& row) {
    for (int i = 0; i < PlannerColumns; ++i) {
        if (i) out += ',';
        AppendCsvField(out, row.Cells[i].Text);
    }
    out += "\r\n";
}

std::string PlanTableCsv(const TPlanTable& table) {
    std::string out;
    out.reserve(table.Rows.size() * 80);
    for (const TPlanRow& row : table.Rows) AppendPlanRowCsv(out, row);
    return out;
}

bool SunNearMoon(ext sunAzDeg, ext sunElDeg, ext moonAzDeg, ext moonElDeg, ext beamWidthDeg) {
    const ext dEl = std::fabs(sunElDeg - moonElDeg);
    ext dAz = std::fabs(sunAzDeg - moonAzDeg);
    if (dAz > 180) dAz = 360 - dAz;  // either side of north is close too
    return (dAz < beamWidthDeg && dEl < beamWidthDeg) || (dAz < 0.5L && dEl < 0.5L);
}

namespace {
// The arrows' rule: a value below 1 becomes 5; none goes beyond one step a day.
int32_t ArrowStep(int64_t minutes) {
    if (minutes < 1) return 5;
    return static_cast<int32_t>(std::min<int64_t>(minutes, static_cast<int64_t>(PlanStepRange.Hi)));
}
}  // namespace

int32_t StepUp(int32_t minutes) { return ArrowStep(int64_t(minutes) + (minutes < 5 ? 1 : 5)); }

int32_t StepDown(int32_t minutes) { return ArrowStep(int64_t(minutes) - (minutes > 5 ? 5 : 1)); }

ext ElevationUp(ext deg) { return deg + 0.5L; }
ext ElevationDown(ext deg) { return deg > 0 ? deg - 0.5L : 0; }

ext SpatialUp(ext deg) {
    deg += 5;
    return deg >= 90 ? 90 : deg;
}

ext SpatialDown(ext deg) {
    deg -= 5;
    return deg <= 5 ? 5 : deg;
}

std::string ElevationText(ext deg) { return FixedText(deg, 1); }
std::string SpatialText(ext deg) { return FixedText(deg, 0); }

namespace {

std::string PositionText(int32_t latDeg, int32_t latMin, int32_t latSec, const std::string& latLetter,
                         int32_t lonDeg, int32_t lonMin, int32_t lonSec, const std::string& lonLetter,
                         const char* beforeLonLetter) {
    return std::to_string(latDeg) + " : " + std::to_string(latMin) + " : " + std::to_string(latSec) + " : " +
           latLetter + "    " + std::to_string(lonDeg) + " : " + std::to_string(lonMin) + " : " +
           std::to_string(lonSec) + beforeLonLetter + lonLetter;
}

}  // namespace

std::string PlannerHomeStationText() { return HomeStation.CallSign + "  " + HomeStation.Location; }

std::string PlannerHomePositionText() {
    const THomeStation& h = HomeStation;
    return PositionText(h.LatDeg, h.LatMin, h.LatSec, h.LatHemisphere, h.LonDeg, h.LonMin, h.LonSec,
                        h.LonHemisphere, "  ");
}

std::string PlannerDxStationText() {
    if (!DxStation.DxSelected) return NotSelectedText;
    return DxStation.CallSign + "  " + DxStation.Location;
}

std::string PlannerDxPositionText() {
    if (!DxStation.DxSelected) return {};
    const TDxStation& d = DxStation;
    return PositionText(d.LatDeg, d.LatMin, d.LatSec, d.LatHemisphere, d.LonDeg, d.LonMin, d.LonSec,
                        d.LonHemisphere, " ");
}

}  // namespace korvo
