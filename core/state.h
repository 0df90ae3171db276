// The process-wide records every window works on. There is no message passing
// between windows: each reads these records, computes, and writes results back.
// All real quantities are 80-bit extended values; angles are radians inside the
// computation and degrees only for display.
#pragma once

#include <cstdint>
#include <string>

namespace korvo {

using ext = long double;

// Shared constants (fixed; InitSharedState leaves them as they are).
inline constexpr ext TwoPi = 6.283185307179586476925286766559L;
inline constexpr ext HalfPi = 1.5707963267948966192313216916398L;
inline constexpr ext Pi = 3.1415926535897932384626433832795L;
inline constexpr ext DegPerRad = 57.295779513082320876798154814105L;
inline constexpr ext RadPerDeg = 0.017453292519943295769236907684886L;
inline constexpr ext CosObliquity = 0.91746406L;
inline constexpr ext SinObliquity = 0.397818675L;

struct THomeStation {
    std::string Location;       // at most 15 characters
    std::string CallSign;       // at most 8
    std::string LatHemisphere;  // "N" / "S"
    std::string LonHemisphere;  // "E" / "W"
    int32_t LatDeg = 0, LatMin = 0, LatSec = 0;
    int32_t LonDeg = 0, LonMin = 0, LonSec = 0;
    ext UtcZone = 0;            // hours, east positive
    int32_t SummerTime = 0;     // 0 winter, 1 summer
    int32_t BandIndex = 0;      // 1..9
    int32_t MountType = 0;      // 1 Az/El, 2 polar
    int32_t TxPeriod = 0;       // 0..3
    int32_t TxSequence = 0;     // 1 or 2
    std::string SequenceShown;  // "Y" / "N"
    std::string ClockMode;      // "U" / "L"
    ext BeamWidth = 0;          // degrees
};

struct TDxStation {
    std::string Location;       // at most 15
    std::string CallSign;       // at most 8
    ext UtcZone = 0;
    std::string GridSquare;     // at most 6
    int32_t LatDeg = 0, LatMin = 0, LatSec = 0;
    std::string LatHemisphere;
    int32_t LonDeg = 0, LonMin = 0, LonSec = 0;
    std::string LonHemisphere;
    ext DxLatitude = 0, DxLongitude = 0;  // radians
    bool DxSelected = false;
};

// The DX station as handed over between windows (written by the DX selection,
// read by the main window, the global spatial and auto track windows).
struct TDxHandOver {
    ext Latitude = 0, Longitude = 0, UtcZone = 0;
    std::string Location;
    std::string HomeLatLetter, HomeLonLetter;
    bool NewDxForPlanner = false;
};

struct TClockState {
    uint16_t Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
    ext UtHours = 0;
    ext DayNumber = 0;     // D, days from 1980 January 0.0
    ext YearDay0 = 0;      // D0
    ext SiderealBase = 0;  // B, hours
    ext GstHours = 0;
    // UTC texts: day, month, hour, minute, second with two digits; year with four.
    std::string DayText, MonthText, YearText, HourText, MinuteText, SecondText;
    // Home local date and time texts.
    std::string LocalDayText, LocalMonthText, LocalYearText;
    std::string LocalHourText, LocalMinuteText, LocalSecondText;
    uint16_t LocalMonth = 0;  // month number of the home local date
    ext MinuteTens = 0, MinuteUnits = 0, SecondTens = 0, SecondUnits = 0;
    int32_t TxPhase = 0;   // 1 first period, 2 second
    std::string SeasonText;  // "Winter" / "Summer"
    // What the clock stage remembers between ticks: the last UTC instant (ms
    // from 1970) for the period boundaries, the system's last offset for a
    // summer-time change, and whether a zone mismatch was reported.
    int64_t LastTickMs = 0;
    bool HaveLastTick = false;
    bool SyncedAtLastTick = false;  // PeriodSynced as the last tick left it
    int32_t LastSystemOffset = 0;
    bool HaveSystemOffset = false;
    bool ZoneMismatchReported = false;
};

struct TBodyPosition {
    ext DaysSinceEpoch = 0;
    ext EclLongitude = 0, EclLatitude = 0;
    ext SunMeanAnomaly = 0, MoonMeanAnomaly = 0;
    ext LastEclLongitude = 0, LastEclLatitude = 0;
    ext RightAscension = 0, Declination = 0;
    ext GreenwichHourAngle = 0, LocalHourAngle = 0;
    ext Elevation = 0, Azimuth = 0;
    ext ParallacticAngle = 0;
    ext MoonDistanceRatio = 0;
    ext TopoElevation = 0;
    ext RangeRate = 0;  // m/s, written by MoonDoppler
};

// EME path figures of the followed source (angles in radians unless "Deg").
struct TPathFigures {
    ext HomeElevation = 0, HomeAzimuth = 0;
    ext DxElevation = 0, DxAzimuth = 0;
    ext DxDeclination = 0, DxGha = 0;
    ext HomeRangeRate = 0, DxRangeRate = 0;
    ext HomeEchoDoppler = 0, DxDoppler = 0;
    ext HomeParallactic = 0, DxParallactic = 0;
    ext SpatialOffsetDeg = 0;
    ext PointAxis1Deg = 0, PointAxis2Deg = 0;
    ext HomeMoonDistanceKm = 0;  // home station to the moon (topocentric)
};

// Tracker settings stored in the home data record, and its working cells.
struct TTrackerSettings {
    ext TerAz = 0, TerEl = 0, PulseAz = 0, PulseEl = 0;
    ext CalSpare[4] = {0, 0, 0, 0};   // stored and restored without further use
    ext AutoTrackExt128 = 0;          // stored and restored without further use
    ext PulsePolarity = 0;
    int32_t AutoTrackInt172[2] = {0, 0};
    int32_t AutoTrackInt184 = 0;
    int32_t InterfaceType = 0;        // 0 Digital, 1 Pulse, 2 Analog, 3 Demo
    int32_t TrackingWindow = 0;       // 0..5
    int32_t El_Delay = 0, Az_Delay = 0;
    int32_t ParkAz = 0, ParkEl = 0;
    int32_t CWStop = 0, CCWStop = 0, ElUpEndstop = 0, ElDownEndStop = 0;
    int32_t AutoTrackInt248[2] = {0, 0};
    ext Az5 = 0, Az0Set = 0, El5 = 0, El0Set = 0;
    ext AutoTrackExt366 = 0;
    ext AzIndicatorSet = 0, ElIndicatorSet = 0;
    int32_t DigitalTimer = 0, PulseTimer = 0, AnalogTimer = 0, ClockTimer = 0;
    int32_t TrackMode = 0;            // 0 ahead, 1 exact, 2 behind
};

struct TTrackerWork {
    ext WindowWidth = 0;                    // degrees
    ext AzWindow = 0, ElWindow = 0;         // the four working cells that
    ext AzWindowSet = 0, ElWindowSet = 0;   // InitSharedState fills from WindowWidth
    int32_t CalAzWork = 0, CalElWork = 0;   // pulse calibration integers x 100
    // Antenna position in hundredths of a degree (counted, polled or simulated).
    ext AzPosition = 0, ElPosition = 0;
};

struct TSerialSettings {
    std::string PortName;  // at most 8
    int32_t DtrIndex = 0, RtsIndex = 0, XonXoffIndex = 0;
    int32_t BaudIndex = 0, DataBitsIndex = 0, StopBitsIndex = 0, ParityIndex = 0;
    uint8_t Options[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};

struct TPlannerSettings {
    int32_t PlanStepMinutes = 0;
    ext MinHomeElevation = 0, MinDxElevation = 0, MaxSpatialOffset = 0;
};

struct TUserPosition {
    int32_t UserRaH = 0, UserRaM = 0, UserRaS = 0;
    int32_t UserDecD = 0, UserDecM = 0, UserDecS = 0;
    ext UserRaHours = 0, UserDecDeg = 0;
};

// One-shot start-up flags: cleared by InitSharedState so that each window's
// next update repeats its start-up work.
struct TStartupFlags {
    bool MainStarted = false;
    bool AutoTrackStarted = false;
    bool SkyStarted = false;
    bool SourcesStarted = false;
    bool SpatialStarted = false;
    bool PlannerStarted = false;
};

// Which ephemeris feeds the moon and sun steps.
enum class EphemerisMode { Standard, Precise };

// ---- the shared records ----
extern THomeStation HomeStation;
extern ext HomeLatitude, HomeLongitude;  // radians, north and east positive
extern TDxStation DxStation;
extern TDxHandOver DxHandOver;
extern TClockState ClockState;
extern TBodyPosition BodyPosition;
extern TPathFigures PathFigures;
extern TTrackerSettings Tracker;
extern TTrackerWork TrackerWork;
extern TSerialSettings SerialSettings;
extern TPlannerSettings PlannerSettings;
extern TUserPosition UserPosition;
extern TStartupFlags StartupFlags;

extern ext StationLatitude, StationLongitude;  // the observing station's pair
extern ext WorkingZone;                        // copy of UtcZone for other windows
extern int32_t SourceIndex;
extern std::string SourceName;
extern ext Frequency;           // hertz, stored negative
extern int32_t SkyTemperature;  // kelvin at the band's scale
extern int32_t SkyX, SkyY;
extern int32_t ClockFrozen;     // 1: UpdateNow returns at once
extern bool PeriodSynced;       // a transmit period boundary has passed
extern bool HomeDataMissing;
extern int32_t SpatialIndex;    // place index of the global spatial window; 50 = DX hand-over
extern bool SpatialComputing;   // the global spatial window is running its loop
extern bool AutoTrackScreenActive;
extern bool PlanetChosen;
extern bool SexagesimalDisplay;
extern bool DistanceInKm;
extern EphemerisMode Ephemeris;

// ---- numeric routines ----
ext RadToDeg2(ext x);
ext Round1(ext x);
ext FracFloor(ext x);
ext WrapTwoPi(ext x);
ext TanOf(ext x);
ext Atan2Safe(ext y, ext x);
// Degrees, minutes, seconds and a hemisphere letter to signed radians
// ("S", "s", "W", "w" negate).
ext DmsToRadians(int32_t deg, int32_t min, int32_t sec, const std::string& letter);
// Cut a text to at most n characters (UTF-8 aware), as the short strings do.
std::string CutTo(const std::string& s, std::size_t n);

void SelectBand();
// The next band up or down the table (wrapping round), selected.
void StepBand(bool up);
void SetSeasonText();
void InitSharedState();
// Clears every shared record back to its zeroed start-up state (tests, tools).
void ResetSharedState();

struct TBand {
    int32_t Index;
    ext Frequency;
};
extern const TBand BandTable[9];

}  // namespace korvo
