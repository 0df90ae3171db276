// The home data record: every persistent setting of the home station, the
// antenna tracker, the serial port, the planner and the user RA/Dec position,
// as one fixed 464-byte record. The default file "EMEHome.DAT" in the working
// folder holds one; the user may save and load further copies under any name.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/state.h"

namespace korvo {

inline constexpr std::size_t HomeDataRecordSize = 464;
inline constexpr const char* HomeDataFileName = "EMEHome.DAT";

using HomeDataBytes = std::array<uint8_t, HomeDataRecordSize>;

// The record in memory. Texts are UTF-8 here and Windows-1252 in the file,
// cut to their capacity when written. The comments give the file offsets.
struct HomeDataRecord {
    std::string Location;       // 0, capacity 15
    std::string CallSign;       // 16, capacity 8
    std::string PortName;       // 25, capacity 8
    std::string LatHemisphere;  // 34, capacity 1
    std::string LonHemisphere;  // 36, capacity 1
    std::string SequenceShown;  // 38, capacity 1
    std::string ClockMode;      // 40, capacity 1
    ext TerAz = 0, TerEl = 0, PulseAz = 0, PulseEl = 0;  // 48, 58, 68, 78
    ext CalSpare[4] = {0, 0, 0, 0};                      // 88..127
    ext AutoTrackExt128 = 0;                             // 128
    ext PulsePolarity = 0;                               // 138
    int32_t LatDeg = 0, LatMin = 0;                      // 148, 152
    int32_t LonDeg = 0, LonMin = 0;                      // 156, 160
    int32_t LatSec = 0, LonSec = 0;                      // 164, 168
    int32_t AutoTrackInt172[2] = {0, 0};                 // 172, 176
    int32_t BandIndex = 0;                               // 180
    int32_t AutoTrackInt184 = 0;                         // 184
    int32_t InterfaceType = 0;                           // 188
    int32_t TrackingWindow = 0;                          // 192
    int32_t SummerTime = 0;                              // 196
    int32_t MountType = 0;                               // 200
    int32_t TxPeriod = 0;                                // 204
    int32_t TxSequence = 0;                              // 208
    int32_t TxPhase = 0;                                 // 212
    int32_t El_Delay = 0, Az_Delay = 0;                  // 216, 220
    int32_t ParkAz = 0, ParkEl = 0;                      // 224, 228
    int32_t CWStop = 0, CCWStop = 0;                     // 232, 236
    int32_t ElUpEndstop = 0, ElDownEndStop = 0;          // 240, 244
    int32_t AutoTrackInt248[2] = {0, 0};                 // 248, 252
    int32_t DtrIndex = 0, RtsIndex = 0, XonXoffIndex = 0;  // 256, 260, 264
    int32_t PlanStepMinutes = 0;                           // 268
    int32_t BaudIndex = 0, DataBitsIndex = 0;              // 272, 276
    int32_t StopBitsIndex = 0, ParityIndex = 0;            // 280, 284
    uint8_t Options[8] = {0, 0, 0, 0, 0, 0, 0, 0};         // 288..295
    ext MinHomeElevation = 0, MinDxElevation = 0;          // 296, 306
    ext MaxSpatialOffset = 0;                              // 316
    ext Az5 = 0, Az0Set = 0, El5 = 0, El0Set = 0;          // 326, 336, 346, 356
    ext AutoTrackExt366 = 0;                               // 366
    ext AzIndicatorSet = 0, ElIndicatorSet = 0;            // 376, 386
    ext UtcZone = 0;                                       // 396
    ext BeamWidth = 0;                                     // 406
    int32_t UserRaH = 0, UserRaM = 0, UserRaS = 0;         // 416, 420, 424
    int32_t UserDecD = 0, UserDecM = 0, UserDecS = 0;      // 428, 432, 436
    int32_t DigitalTimer = 0, PulseTimer = 0;              // 440, 444
    int32_t AnalogTimer = 0, ClockTimer = 0;               // 448, 452
    int32_t TrackMode = 0;                                 // 456

    // The file image; gaps and the bytes after each text are zero.
    HomeDataBytes ToBytes() const;
    // Gaps are ignored; a text length above its capacity is cut to it.
    static HomeDataRecord FromBytes(const HomeDataBytes& bytes);

    // Field by field by value (so -0.0 equals 0.0; compare ToBytes() for bits).
    bool operator==(const HomeDataRecord&) const = default;
};

// The check of a whole home record that every load runs, and the one that
// windows run on a candidate record (RecordFromShared() with the edited
// fields changed) before they apply or save it: the first impossible value as
// "Name (value)", empty when the record may be used. Checked: every extended
// value (finite), UtcZone (-23.5..23.5), SummerTime (0/1), the latitude and
// longitude as whole angles ("latitude (90 59 59)": at most 90° and 180°,
// minutes and seconds 0..59), PlanStepMinutes (0..1440), BandIndex (0..9), MountType (0..2), TxPeriod (0..3), TxSequence and
// TxPhase (0..2), InterfaceType (0..3), TrackingWindow (0..5), TrackMode (0..2),
// the tracker's positions, end stops, analog scale, offsets, pulses per degree,
// polarity (0/1), delays and timers (core/trackerranges.h), the user RA/Dec
// (0..23 h, -90..90°, minutes and seconds 0..59) and the serial list indexes
// and options (0/1). The values stored without further use are not checked.
std::string ImpossibleHomeField(const HomeDataRecord& record);

// The record from / into the shared records. RecordToShared also derives
// HomeLatitude and HomeLongitude, runs SetSeasonText and SelectBand and copies
// UtcZone into WorkingZone, as every load does.
HomeDataRecord RecordFromShared();
void RecordToShared(const HomeDataRecord& record);

// ---- files without messages or shared state (tools, tests) ----
enum class HomeDataReadStatus {
    Ok,
    NotFound,  // no file of that name (a file that cannot be read is a ReadError)
    BadSize,   // empty, or not a whole number of records
    ReadError,
};
struct HomeDataReadResult {
    HomeDataReadStatus Status = HomeDataReadStatus::NotFound;
    std::uintmax_t Size = 0;  // file size in bytes (when it opened)
    std::string Error;        // the OS's reason for NotFound / ReadError
    HomeDataRecord Record;    // the last record of the file (when Ok)
};
HomeDataReadResult ReadHomeDataRecord(const std::string& path);
// Replaces the file with the one record, atomically; error gets the reason.
bool WriteHomeDataRecord(const std::string& path, const HomeDataRecord& record, std::string& error);

// ---- the loads and saves of the windows (messages through Messages()) ----

// The default file in the current folder, which is remembered for
// SaveHomeData. Missing: "File not found" (warning, unless HomeDataMissing
// says it was reported already) and HomeDataMissing set;
// a size that is no whole number of records: "File size in bytes: N"
// (information); a record with an impossible value: a warning naming the
// field. In every case the shared records keep their values.
bool LoadHomeData();
// The same for a given file, without touching the remembered folder.
bool LoadHomeDataFile(const std::string& path);
// The shared records to the default file of the remembered folder (the
// current folder when nothing was loaded yet). A failure is reported as an
// error naming the file and the reason, and the old file stays whole.
bool SaveHomeData();
// A user-chosen file. Besides the checks of LoadHomeDataFile, a record whose
// latitude letter is not "N" or "S" is refused with a warning.
bool LoadHomeDataFrom(const std::string& path);
bool SaveHomeDataAs(const std::string& path);

// The folder remembered by the last LoadHomeData (empty before the first).
std::string HomeDataFolder();
// The default file's full name in the remembered folder.
std::string HomeDataPath();

}  // namespace korvo
