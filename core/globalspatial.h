// The global spatial table: the moon's azimuth and elevation at 48 fixed
// places and the spatial polarisation offset between the home station and
// each of them, for the present moment or for a moment shifted by whole
// minutes; and the moon at home and at the selected DX station.
//
// The engine keeps the window's table (16 x 13 finished cells), the two
// station panels and the window's own date and time; the window only shows
// them. A window's order of calls:
//   opening:        Open()               (sets SpatialComputing for the main window)
//   its loop:       while Running(): process pending events; Pass(); show Cell()s,
//                   HomePanel(), DxPanel() and the three time texts
//   the buttons:    Shift(-10), Shift(+10), Shift(-60), Shift(+60), Restore()
//   closing:        Close()
// Each Pass handles one index and leaves it in SpatialIndex (1 = home, 2..49
// the places, 50 = the DX station, which the main window reads as its DX
// hand-over); the whole table is refreshed every 50 passes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/gridcell.h"
#include "core/state.h"

namespace korvo {

struct TSpatialPlace {
    int32_t Index;  // 2..49, the order of computation
    const char* Name;
    int32_t Col, Row;  // the name's cell; the values follow in Col+1..Col+3
    int32_t LatDeg, LatMin, LatSec;
    const char* LatLetter;
    int32_t LonDeg, LonMin, LonSec;
    const char* LonLetter;
};

inline constexpr int SpatialPlaceCount = 48;
inline constexpr int SpatialGridColumns = 16;
inline constexpr int SpatialGridRows = 13;
inline constexpr int SpatialHomeIndex = 1;
inline constexpr int SpatialDxIndex = 50;
inline constexpr int SpatialNameColumnWidth = 80;
inline constexpr int SpatialValueColumnWidth = 60;
inline constexpr int SpatialRowHeight = 15;
inline constexpr const char* DxNotSelectedText = "Dx Station not selected   ";

// In index order (index 2 first).
extern const std::array<TSpatialPlace, SpatialPlaceCount> SpatialPlaces;
ext PlaceLatitude(const TSpatialPlace& p);   // radians, north positive
ext PlaceLongitude(const TSpatialPlace& p);  // radians, east positive

// The window's own instant: UTC date and time, home local hour and minute.
struct TSpatialTime {
    int32_t Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
    int32_t LocalHour = 0, LocalMinute = 0;
};

class TGlobalSpatial {
public:
    TGlobalSpatial();

    void Open();
    void Close();
    bool Running() const { return running_; }

    // One pass of the loop: the clock (unless shifted), then one index.
    // Returns the index handled.
    int32_t Pass();

    // Shifts the window's time by whole minutes (carrying into hours and the
    // UTC date; the local time wraps) and stops following the clock.
    // A shift that would leave the years 1901..2099 is refused (false).
    bool Shift(int32_t minutes);
    // Follow the clock again from the next pass on.
    void Restore() { shifted_ = false; }
    bool Shifted() const { return shifted_; }

    const TSpatialTime& Time() const { return time_; }
    std::string LocalTimeText() const;  // "Local Time .. 14:05"
    std::string UtcTimeText() const;    // "UTC Time .. 04:05:09"
    std::string UtcDateText() const;    // "01/03/2008"

    const TGridCell& Cell(int col, int row) const { return grid_[row][col]; }
    const TGridCell& HomePanel() const { return homePanel_; }  // Panel20
    const TGridCell& DxPanel() const { return dxPanel_; }      // Panel1

private:
    void ReadClock();
    void HandleHome();
    void HandlePlace(const TSpatialPlace& place);
    void HandleDx();

    std::array<std::array<TGridCell, SpatialGridColumns>, SpatialGridRows> grid_;
    TGridCell homePanel_, dxPanel_;
    TSpatialTime time_;
    bool timeRead_ = false;
    bool shifted_ = false;
    bool running_ = false;
    int32_t next_ = SpatialHomeIndex;
    // The moon of the current cycle (computed at index 1).
    bool haveMoon_ = false;
    ext moonLongitude_ = 0, moonLatitude_ = 0, moonAnomaly_ = 0;
};

}  // namespace korvo
