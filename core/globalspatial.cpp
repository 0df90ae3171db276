/*
 * Builds the global spatial table one index per call. Pass sets the shared clock fields from the
 * window's own time and takes the moon's ecliptic position, computed afresh only at the home index
 * and replayed for the other indexes of the same cycle. It converts that position to equatorial
 * and hands it to the home, place or DX handler, which writes finished texts and colours into
 * grid_ or the two panels. The time follows the home clock until Shift freezes and moves it;
 * Restore lets it follow again.
 */
#include "core/globalspatial.h"

#include <cmath>
#include <cstdio>

#include "core/ephemeris.h"
#include "core/moonview.h"
#include "core/services.h"
#include "core/timebase.h"
#include "core/updatenow.h"
#include "core/worksave.h"

namespace korvo {

// Pass finds a place at position Index - 2, so the entries must stay in Index order with no gaps.
// Col is 0, 4, 8 or 12 and Row is 1..12, and each pair is used once. The 48 names therefore fill
// every name cell below the header row, and each place owns the three cells to the right of its
// name.
const std::array<TSpatialPlace, SpatialPlaceCount> SpatialPlaces = {{
    {2, "New York", 0, 1, 42, 40, 0, "N", 73, 49, 0, "W"},
    {3, "Argentina", 4, 1, 34, 40, 0, "S", 58, 30, 0, "W"},
    {4, "Florida", 0, 2, 30, 26, 0, "N", 84, 19, 30, "W"},
    {5, "Venezula", 4, 2, 10, 35, 34, "N", 66, 56, 30, "W"},
    {6, "Illinois", 0, 4, 39, 49, 0, "N", 89, 39, 0, "W"},
    {7, "Texas", 0, 3, 36, 10, 0, "N", 85, 50, 0, "W"},
    {8, "Brazil", 4, 3, 15, 47, 0, "S", 47, 55, 0, "W"},
    {9, "Ecuador", 4, 4, 0, 13, 0, "S", 78, 30, 0, "W"},
    {10, "Colorado", 0, 5, 39, 45, 0, "N", 105, 0, 0, "W"},
    {11, "Cuba", 4, 5, 23, 8, 0, "N", 82, 22, 0, "W"},
    {12, "California", 0, 6, 38, 32, 0, "N", 121, 30, 9, "W"},
    {13, "Mexico", 4, 6, 19, 24, 0, "N", 99, 9, 0, "W"},
    {14, "Washington", 0, 7, 47, 36, 0, "N", 122, 20, 0, "W"},
    {15, "Chile", 4, 7, 33, 30, 0, "S", 70, 40, 0, "W"},
    {16, "Alaska", 0, 8, 58, 20, 0, "N", 137, 27, 0, "W"},
    {17, "Paraguay", 4, 8, 25, 16, 0, "S", 57, 40, 0, "W"},
    {18, "Montreal VE2", 0, 9, 45, 30, 0, "N", 73, 36, 0, "W"},
    {19, "Honduras", 4, 9, 8, 46, 5, "N", 82, 27, 50, "W"},
    {20, "Regina VE5", 0, 10, 50, 30, 0, "N", 104, 38, 0, "W"},
    {21, "Hawii", 4, 10, 21, 19, 0, "N", 157, 50, 0, "W"},
    {22, "Vancover VE7", 0, 11, 49, 11, 0, "N", 123, 12, 0, "W"},
    {23, "New Calidonia", 4, 11, 22, 16, 0, "S", 166, 27, 0, "E"},
    {24, "Israel", 8, 12, 31, 46, 0, "N", 35, 14, 0, "E"},
    {25, "Aukland", 4, 12, 36, 55, 0, "S", 174, 45, 0, "E"},
    {26, "Greece", 12, 2, 37, 58, 0, "N", 23, 43, 0, "E"},
    {27, "Brisbane", 8, 1, 27, 28, 0, "S", 153, 8, 0, "E"},
    {28, "Italy", 12, 5, 41, 53, 0, "N", 12, 30, 0, "E"},
    {29, "Melbourne", 8, 2, 37, 49, 0, "S", 144, 58, 0, "E"},
    {30, "Spain", 12, 6, 40, 25, 0, "N", 3, 43, 0, "W"},
    {31, "Darwin", 8, 3, 12, 27, 0, "S", 130, 50, 0, "E"},
    {32, "France", 12, 8, 48, 52, 0, "N", 2, 20, 0, "E"},
    {33, "Perth", 8, 4, 31, 57, 0, "S", 115, 51, 0, "E"},
    {34, "London", 12, 10, 51, 28, 0, "N", 0, 27, 0, "W"},
    {35, "Philippines", 8, 5, 14, 37, 0, "N", 120, 58, 0, "E"},
    {36, "Glasgow", 12, 11, 55, 57, 0, "N", 3, 13, 0, "W"},
    {37, "Tokyo", 8, 6, 35, 40, 0, "N", 139, 45, 0, "E"},
    {38, "Berlin", 12, 7, 50, 44, 0, "N", 7, 5, 0, "E"},
    {39, "Sapporo", 8, 7, 43, 5, 0, "N", 141, 21, 0, "E"},
    {40, "Sweden", 12, 9, 59, 20, 0, "N", 18, 5, 0, "E"},
    {41, "Singapore", 8, 8, 1, 20, 0, "N", 130, 50, 0, "E"},
    {42, "Ukraine", 12, 3, 50, 26, 45, "N", 35, 52, 30, "E"},
    {43, "Hong Kong", 8, 9, 22, 15, 0, "N", 114, 10, 0, "E"},
    {44, "Moscow", 12, 4, 55, 45, 0, "N", 37, 42, 0, "E"},
    {45, "South Africa", 8, 11, 33, 56, 0, "S", 18, 28, 0, "E"},
    {46, "Iceland", 12, 12, 64, 9, 0, "N", 21, 58, 0, "W"},
    {47, "Botswana", 8, 10, 21, 8, 35, "S", 27, 32, 10, "E"},
    {48, "Egypt", 12, 1, 30, 3, 0, "N", 31, 15, 0, "E"},
    {49, "Newfoundland", 0, 12, 47, 20, 24, "N", 52, 25, 48, "W"},
}};

ext PlaceLatitude(const TSpatialPlace& p) { return DmsToRadians(p.LatDeg, p.LatMin, p.LatSec, p.LatLetter); }
ext PlaceLongitude(const TSpatialPlace& p) { return DmsToRadians(p.LonDeg, p.LonMin, p.LonSec, p.LonLetter); }

namespace {

// Az and El of a station panel, two decimals.
std::string PanelText(ext first, ext second, const char* between) {
    std::string s = "Az .. ";
    AppendFixed(s, first, 2);
    s += between;
    AppendFixed(s, second, 2);
    return s;
}

// The spatial offset as the table shows it: whole degrees while the moon is
// up at the place, with a blank in front of a one-digit figure; "---" else.
std::string SpatialCellText(ext offsetDeg, ext elevationDeg) {
    // Elevation at or below zero gives the dashes, and so does a NaN elevation, which fails the
    // comparison.
    if (!(elevationDeg > 0)) return "---";
    // rint rounds by the current mode, which is ties to even by default: 2.5 gives 2 and 3.5 gives
    // 4. -3.6 gives -4, shown as " -4" because any figure whose magnitude is below 10 gets a
    // leading blank.
    const long whole = std::lround(std::rint(offsetDeg));
    std::string s = (whole > -10 && whole < 10) ? " " : "";
    s += std::to_string(whole);
    return s;
}

// %02d pads to two digits only: 7 gives 07, while 123 or a negative value keeps all its
// characters.
void TwoDigits(std::string& s, int32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    s += buf;
}

}  // namespace

// Every cell starts money green. Row 0 is the header in button face, with no title above the name
// columns (col % 4 == 0); col 6, for example, takes titles[1], Elevation. The name cells are
// left-aligned in button face, and the value cells stay empty until a pass fills them.
TGlobalSpatial::TGlobalSpatial() {
    for (auto& row : grid_)
        for (TGridCell& c : row) c.Background = RgbMoneyGreen;
    static constexpr const char* titles[3] = {"Azimuth", "Elevation", "Spatial"};
    for (int col = 0; col < SpatialGridColumns; ++col) {
        TGridCell& c = grid_[0][col];
        c.Background = RgbButtonFace;
        if (col % 4 != 0) c.Text = titles[col % 4 - 1];
    }
    for (const TSpatialPlace& p : SpatialPlaces) {
        TGridCell& c = grid_[p.Row][p.Col];
        c.Text = p.Name;
        c.Background = RgbButtonFace;
        c.Align = CellAlign::Left;
    }
    homePanel_.Background = RgbSkyBlue;
    dxPanel_.Background = RgbMoneyGreen;
}

// Clearing shifted_ makes the first pass read the live clock. Starting at the home index makes
// that pass compute the cycle's moon before any place reuses it.
void TGlobalSpatial::Open() {
    running_ = true;
    shifted_ = false;
    SpatialComputing = true;
    next_ = SpatialHomeIndex;
}

void TGlobalSpatial::Close() {
    running_ = false;
    shifted_ = false;
    SpatialComputing = false;
}

// Only the hour and minute of local time are kept; timeRead_ tells Shift and Pass that time_ now
// holds a real instant.
void TGlobalSpatial::ReadClock() {
    const THomeClock c = ReadHomeClock();
    time_.Year = c.Utc.Year;
    time_.Month = c.Utc.Month;
    time_.Day = c.Utc.Day;
    time_.Hour = c.Utc.Hour;
    time_.Minute = c.Utc.Minute;
    time_.Second = c.Utc.Second;
    time_.LocalHour = c.Local.Hour;
    time_.LocalMinute = c.Local.Minute;
    timeRead_ = true;
}

bool TGlobalSpatial::Shift(int32_t minutes) {
    // While the window follows the clock, the shift starts from the present moment; once shifted,
    // successive shifts add up on the frozen time.
    if (!shifted_ || !timeRead_) ReadClock();
    // Working on a copy leaves time_ and shifted_ untouched when the result is refused.
    TSpatialTime t = time_;
    AddMinutes(t.Year, t.Month, t.Day, t.Hour, t.Minute, minutes);
    // Only dates the calendar routines compute exactly.
    if (!InCalendarRange(t.Year, t.Month, t.Day)) return false;
    // The local time only wraps within the day. The remainder keeps the sign of a negative sum, so
    // 00:05 shifted by -10 gives -5, then 1435 after adding 1440, which is 23:55.
    const int64_t local = (static_cast<int64_t>(t.LocalHour) * 60 + t.LocalMinute + minutes) % 1440;
    const int64_t ofDay = local < 0 ? local + 1440 : local;
    t.LocalHour = static_cast<int32_t>(ofDay / 60);
    t.LocalMinute = static_cast<int32_t>(ofDay % 60);
    time_ = t;
    shifted_ = true;
    return true;
}

int32_t TGlobalSpatial::Pass() {
    // A shifted window keeps its frozen time; otherwise every pass reads the clock, so the indexes
    // of one cycle see slightly different moments.
    if (!shifted_ || !timeRead_) ReadClock();
    const int32_t index = next_;
    // Indexes run 1, 2, ..., 50 and back to 1, so one cycle is 50 passes.
    next_ = index >= SpatialDxIndex ? SpatialHomeIndex : index + 1;

    const TSharedWorkGuard keep;
    TClockState& cs = ClockState;
    // The shared clock fields are overwritten from the window's time on every pass, shifted or
    // not.
    cs.Year = static_cast<uint16_t>(time_.Year);
    cs.Month = static_cast<uint16_t>(time_.Month);
    cs.Day = static_cast<uint16_t>(time_.Day);
    cs.Hour = static_cast<uint16_t>(time_.Hour);
    cs.Minute = static_cast<uint16_t>(time_.Minute);
    cs.Second = static_cast<uint16_t>(time_.Second);
    ComputeClockFields();

    TBodyPosition& b = BodyPosition;
    // The moon is computed at the home index, or on the first pass when no cycle has stored one
    // yet, and kept for the indexes that follow.
    if (index == SpatialHomeIndex || !haveMoon_) {
        MoonPosition();
        moonLongitude_ = b.LastEclLongitude;
        moonLatitude_ = b.LastEclLatitude;
        moonAnomaly_ = b.MoonMeanAnomaly;
        haveMoon_ = true;
    } else {
        // The cycle's moon, whatever ran on the shared fields in between.
        b.LastEclLongitude = moonLongitude_;
        b.LastEclLatitude = moonLatitude_;
        b.MoonMeanAnomaly = moonAnomaly_;
    }
    EclipticToEquatorial();

    if (index == SpatialHomeIndex) HandleHome();
    else if (index == SpatialDxIndex) HandleDx();
    else HandlePlace(SpatialPlaces[static_cast<std::size_t>(index - 2)]);
    SpatialIndex = index;
    return index;
}

void TGlobalSpatial::HandleHome() {
    const TMoonView home = ViewMoonFrom(HomeLatitude, HomeLongitude);
    // MountType 2 shows declination and GHA instead of azimuth and elevation, still under the Az
    // and El labels of PanelText.
    const bool polar = HomeStation.MountType == 2;
    homePanel_.Text = polar ? PanelText(RadToDeg2(home.Declination), RadToDeg2(home.Gha), "    El .. ")
                            : PanelText(RadToDeg2(home.Azimuth), RadToDeg2(home.TopoElevation), "    El .. ");
    const bool below = RadToDeg2(home.TopoElevation) < 0;
    homePanel_.Background = below ? RgbGrey : RgbSkyBlue;
    homePanel_.Font = below ? RgbWhite : RgbBlack;
}

void TGlobalSpatial::HandlePlace(const TSpatialPlace& place) {
    // The home view is needed at every place, since the spatial offset compares the two
    // parallactic angles.
    const TMoonView home = ViewMoonFrom(HomeLatitude, HomeLongitude);
    const TMoonView there = ViewMoonFrom(PlaceLatitude(place), PlaceLongitude(place));
    const ext offset = SpatialOffsetFrom(home.Parallactic, there.Parallactic);
    const ext elDeg = RadToDeg2(there.TopoElevation);

    auto& row = grid_[place.Row];
    TGridCell& az = row[place.Col + 1];
    TGridCell& el = row[place.Col + 2];
    TGridCell& sp = row[place.Col + 3];
    az.Text.clear();
    AppendFixed(az.Text, RadToDeg2(there.Azimuth), 1);
    // One decimal, padded to six characters: 45.3 becomes "  45.3" and 123.4 becomes " 123.4".
    PadLeft(az.Text, 6);
    el.Text.clear();
    AppendFixed(el.Text, elDeg, 1);
    sp.Text = SpatialCellText(offset, elDeg);
    // At an elevation of exactly zero the background stays green, while SpatialCellText already
    // shows dashes.
    const TRgb background = elDeg < 0 ? RgbGrey : RgbMoneyGreen;
    az.Background = el.Background = sp.Background = background;
}

void TGlobalSpatial::HandleDx() {
    if (!DxStation.DxSelected) {
        // The colours are reset here so that a panel greyed by an earlier DX below the horizon
        // does not stay grey once the station is deselected.
        dxPanel_.Text = DxNotSelectedText;
        dxPanel_.Background = RgbMoneyGreen;
        dxPanel_.Font = RgbBlack;
        return;
    }
    const TMoonView home = ViewMoonFrom(HomeLatitude, HomeLongitude);
    const TMoonView dx = ViewMoonFrom(DxStation.DxLatitude, DxStation.DxLongitude);
    const ext offset = SpatialOffsetFrom(home.Parallactic, dx.Parallactic);
    const ext elDeg = RadToDeg2(dx.TopoElevation);
    dxPanel_.Text = PanelText(RadToDeg2(dx.Azimuth), elDeg, " El .. ");
    dxPanel_.Text += "  Spatial .. ";
    dxPanel_.Text += SpatialCellText(offset, elDeg);
    const bool below = elDeg < 0;
    dxPanel_.Background = below ? RgbGrey : RgbMoneyGreen;
    dxPanel_.Font = below ? RgbWhite : RgbBlack;
}

std::string TGlobalSpatial::LocalTimeText() const {
    std::string s = "Local Time .. ";
    TwoDigits(s, time_.LocalHour);
    s += ':';
    TwoDigits(s, time_.LocalMinute);
    return s;
}

std::string TGlobalSpatial::UtcTimeText() const {
    std::string s = "UTC Time .. ";
    TwoDigits(s, time_.Hour);
    s += ':';
    TwoDigits(s, time_.Minute);
    s += ':';
    TwoDigits(s, time_.Second);
    return s;
}

std::string TGlobalSpatial::UtcDateText() const {
    std::string s;
    TwoDigits(s, time_.Day);
    s += '/';
    TwoDigits(s, time_.Month);
    s += '/';
    s += std::to_string(time_.Year);
    return s;
}

}  // namespace korvo
