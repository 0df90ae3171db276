/*
 * Keeps the home station settings as fixed-layout binary records and moves them between files and
 * the shared state. ForEachField is the single table of offsets, record members and shared
 * globals. ToBytes and FromBytes walk it with the Put and Get overloads, while RecordFromShared
 * and RecordToShared walk it with plain copies. Loading reads the last record of a file and
 * refuses it if ImpossibleHomeField names a field, before any shared state changes; otherwise it
 * copies the record in and recomputes the derived home values. Saving writes the shared state as
 * one record through WriteFileAtomically.
 */
#include "core/homedata.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <type_traits>

#include "core/atomicfile.h"
#include "core/cp1252.h"
#include "core/extended.h"
#include "core/services.h"
#include "core/timebase.h"
#include "core/trackerranges.h"

namespace korvo {

namespace fs = std::filesystem;

namespace {

const char* const kNotHomeData =
    "The file you selected is not a Home Data type File.\r"
    "         Please choose a correct file.\r\r"
    "        EMEHome.dat is the default file.";

// LoadHomeData sets this to the working folder of that moment; while it is empty, HomeDataPath
// uses the working folder of each call.
std::string rememberedFolder;

// Where a field sits in the file; capacity is used by texts only.
struct Slot {
    std::size_t offset;
    // A text takes capacity + 1 bytes, a length byte followed by the characters, so Location at 0
    // with capacity 15 ends at byte 15 and CallSign starts at 16.
    std::size_t capacity = 0;
};

// The one table of the record: offset, record member and shared cell of
// every stored field. Serialising and copying both walk it, so the layout and
// the owners are written down once.
template <class Rec, class Fn>
void ForEachField(Rec& r, Fn&& f) {
    // Each line gives the slot, the record member and the shared value it mirrors. Rec is const
    // for ToBytes and RecordToShared and non-const for FromBytes and RecordFromShared, and the
    // member's type picks the Put and Get overloads. Offsets follow the sizes Put writes: 4 bytes
    // for int32_t, 1 for uint8_t and 10 for ext. Bytes that no slot covers are left zero on write
    // and ignored on read.
    f(Slot{0, 15}, r.Location, HomeStation.Location);
    f(Slot{16, 8}, r.CallSign, HomeStation.CallSign);
    f(Slot{25, 8}, r.PortName, SerialSettings.PortName);
    f(Slot{34, 1}, r.LatHemisphere, HomeStation.LatHemisphere);
    f(Slot{36, 1}, r.LonHemisphere, HomeStation.LonHemisphere);
    f(Slot{38, 1}, r.SequenceShown, HomeStation.SequenceShown);
    f(Slot{40, 1}, r.ClockMode, HomeStation.ClockMode);
    f(Slot{48}, r.TerAz, Tracker.TerAz);
    f(Slot{58}, r.TerEl, Tracker.TerEl);
    f(Slot{68}, r.PulseAz, Tracker.PulseAz);
    f(Slot{78}, r.PulseEl, Tracker.PulseEl);
    // CalSpare[i] sits at 88, 98, 108 and 118, ten bytes apart.
    for (std::size_t i = 0; i < 4; ++i) f(Slot{88 + 10 * i}, r.CalSpare[i], Tracker.CalSpare[i]);
    f(Slot{128}, r.AutoTrackExt128, Tracker.AutoTrackExt128);
    f(Slot{138}, r.PulsePolarity, Tracker.PulsePolarity);
    f(Slot{148}, r.LatDeg, HomeStation.LatDeg);
    f(Slot{152}, r.LatMin, HomeStation.LatMin);
    f(Slot{156}, r.LonDeg, HomeStation.LonDeg);
    f(Slot{160}, r.LonMin, HomeStation.LonMin);
    f(Slot{164}, r.LatSec, HomeStation.LatSec);
    f(Slot{168}, r.LonSec, HomeStation.LonSec);
    for (std::size_t i = 0; i < 2; ++i)
        f(Slot{172 + 4 * i}, r.AutoTrackInt172[i], Tracker.AutoTrackInt172[i]);
    f(Slot{180}, r.BandIndex, HomeStation.BandIndex);
    f(Slot{184}, r.AutoTrackInt184, Tracker.AutoTrackInt184);
    f(Slot{188}, r.InterfaceType, Tracker.InterfaceType);
    f(Slot{192}, r.TrackingWindow, Tracker.TrackingWindow);
    f(Slot{196}, r.SummerTime, HomeStation.SummerTime);
    f(Slot{200}, r.MountType, HomeStation.MountType);
    f(Slot{204}, r.TxPeriod, HomeStation.TxPeriod);
    f(Slot{208}, r.TxSequence, HomeStation.TxSequence);
    f(Slot{212}, r.TxPhase, ClockState.TxPhase);
    f(Slot{216}, r.El_Delay, Tracker.El_Delay);
    f(Slot{220}, r.Az_Delay, Tracker.Az_Delay);
    f(Slot{224}, r.ParkAz, Tracker.ParkAz);
    f(Slot{228}, r.ParkEl, Tracker.ParkEl);
    f(Slot{232}, r.CWStop, Tracker.CWStop);
    f(Slot{236}, r.CCWStop, Tracker.CCWStop);
    f(Slot{240}, r.ElUpEndstop, Tracker.ElUpEndstop);
    f(Slot{244}, r.ElDownEndStop, Tracker.ElDownEndStop);
    for (std::size_t i = 0; i < 2; ++i)
        f(Slot{248 + 4 * i}, r.AutoTrackInt248[i], Tracker.AutoTrackInt248[i]);
    f(Slot{256}, r.DtrIndex, SerialSettings.DtrIndex);
    f(Slot{260}, r.RtsIndex, SerialSettings.RtsIndex);
    f(Slot{264}, r.XonXoffIndex, SerialSettings.XonXoffIndex);
    f(Slot{268}, r.PlanStepMinutes, PlannerSettings.PlanStepMinutes);
    f(Slot{272}, r.BaudIndex, SerialSettings.BaudIndex);
    f(Slot{276}, r.DataBitsIndex, SerialSettings.DataBitsIndex);
    f(Slot{280}, r.StopBitsIndex, SerialSettings.StopBitsIndex);
    f(Slot{284}, r.ParityIndex, SerialSettings.ParityIndex);
    // One byte each, at 288..295.
    for (std::size_t i = 0; i < 8; ++i) f(Slot{288 + i}, r.Options[i], SerialSettings.Options[i]);
    f(Slot{296}, r.MinHomeElevation, PlannerSettings.MinHomeElevation);
    f(Slot{306}, r.MinDxElevation, PlannerSettings.MinDxElevation);
    f(Slot{316}, r.MaxSpatialOffset, PlannerSettings.MaxSpatialOffset);
    f(Slot{326}, r.Az5, Tracker.Az5);
    f(Slot{336}, r.Az0Set, Tracker.Az0Set);
    f(Slot{346}, r.El5, Tracker.El5);
    f(Slot{356}, r.El0Set, Tracker.El0Set);
    f(Slot{366}, r.AutoTrackExt366, Tracker.AutoTrackExt366);
    f(Slot{376}, r.AzIndicatorSet, Tracker.AzIndicatorSet);
    f(Slot{386}, r.ElIndicatorSet, Tracker.ElIndicatorSet);
    f(Slot{396}, r.UtcZone, HomeStation.UtcZone);
    f(Slot{406}, r.BeamWidth, HomeStation.BeamWidth);
    f(Slot{416}, r.UserRaH, UserPosition.UserRaH);
    f(Slot{420}, r.UserRaM, UserPosition.UserRaM);
    f(Slot{424}, r.UserRaS, UserPosition.UserRaS);
    f(Slot{428}, r.UserDecD, UserPosition.UserDecD);
    f(Slot{432}, r.UserDecM, UserPosition.UserDecM);
    f(Slot{436}, r.UserDecS, UserPosition.UserDecS);
    f(Slot{440}, r.DigitalTimer, Tracker.DigitalTimer);
    f(Slot{444}, r.PulseTimer, Tracker.PulseTimer);
    f(Slot{448}, r.AnalogTimer, Tracker.AnalogTimer);
    f(Slot{452}, r.ClockTimer, Tracker.ClockTimer);
    f(Slot{456}, r.TrackMode, Tracker.TrackMode);
}

// The text is converted to code page 1252 before it is cut, so capacity counts stored bytes, not
// UTF-8 bytes; a 20-character location is stored as its first 15.
void Put(uint8_t* at, std::size_t capacity, const std::string& text) {
    std::string bytes = Utf8ToCp1252(text);
    if (bytes.size() > capacity) bytes.resize(capacity);
    at[0] = static_cast<uint8_t>(bytes.size());
    std::memcpy(at + 1, bytes.data(), bytes.size());
}
// Little-endian two's complement through uint32_t: -1 is stored as FF FF FF FF.
void Put(uint8_t* at, std::size_t, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(u >> (8 * i));
}
void Put(uint8_t* at, std::size_t, uint8_t v) { at[0] = v; }
void Put(uint8_t* at, std::size_t, ext v) { PutExtended(at, v); }

void Get(const uint8_t* at, std::size_t capacity, std::string& text) {
    // A length byte above the capacity, as in a damaged file, is clamped, so at most capacity
    // bytes of the slot are read: a length of 200 at Location reads 15.
    const std::size_t n = std::min<std::size_t>(at[0], capacity);
    text = Cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(at + 1), n));
}
void Get(const uint8_t* at, std::size_t, int32_t& v) {
    uint32_t u = 0;
    // Built from the highest byte down, the inverse of Put.
    for (int i = 3; i >= 0; --i) u = (u << 8) | at[i];
    v = static_cast<int32_t>(u);
}
void Get(const uint8_t* at, std::size_t, uint8_t& v) { v = at[0]; }
void Get(const uint8_t* at, std::size_t, ext& v) { v = GetExtended(at); }

std::string CurrentFolder() {
    std::error_code ec;
    const fs::path p = fs::current_path(ec);
    // Falls back to "." when the working folder cannot be found.
    return ec ? std::string(".") : p.string();
}

std::string InFolder(const std::string& folder) {
    return (fs::path(folder) / HomeDataFileName).string();
}

// Reads a file and reports what went wrong; true with the record when it loaded.
bool ReadReporting(const std::string& path, bool defaultFile, HomeDataRecord& record) {
    // Nothing is written to record unless the file reads and passes every field check, so the
    // caller's record is left as it was on every false return.
    HomeDataReadResult r = ReadHomeDataRecord(path);
    switch (r.Status) {
        case HomeDataReadStatus::Ok: {
            // A record with any impossible field is refused whole; only the first such field is
            // named.
            const std::string bad = ImpossibleHomeField(r.Record);
            if (!bad.empty()) {
                Messages().Warning("The home data file " + path + " holds an impossible " + bad +
                                   "\rNothing was loaded from it");
                return false;
            }
            record = std::move(r.Record);
            return true;
        }
        case HomeDataReadStatus::NotFound:
            // A missing default file is said once, until it is found again.
            if (!(defaultFile && HomeDataMissing)) Messages().Warning("File not found");
            // This flag is set on each miss of the default file and cleared by LoadDefault on
            // success, so the warning returns only after the file has been found once.
            if (defaultFile) HomeDataMissing = true;
            return false;
        case HomeDataReadStatus::BadSize:
            Messages().Information("File size in bytes: " + std::to_string(r.Size));
            return false;
        case HomeDataReadStatus::ReadError:
            Messages().Error("Could not read " + path + ": " + r.Error);
            return false;
    }
    // Reached only for a status the switch does not list.
    return false;
}

// Serves both the start-up file and a file given to LoadHomeDataFile, so both share the once-only
// missing-file warning.
bool LoadDefault(const std::string& path) {
    HomeDataRecord record;
    if (!ReadReporting(path, true, record)) return false;
    RecordToShared(record);
    HomeDataMissing = false;
    return true;
}

}  // namespace

HomeDataBytes HomeDataRecord::ToBytes() const {
    HomeDataBytes bytes{};
    // bytes starts all zero, so the tail of each text slot beyond its length, and every uncovered
    // byte, is written as zero.
    ForEachField(*this, [&bytes](Slot s, const auto& v, const auto&) {
        Put(bytes.data() + s.offset, s.capacity, v);
    });
    return bytes;
}

HomeDataRecord HomeDataRecord::FromBytes(const HomeDataBytes& bytes) {
    HomeDataRecord r;
    ForEachField(r, [&bytes](Slot s, auto& v, const auto&) {
        Get(bytes.data() + s.offset, s.capacity, v);
    });
    return r;
}

std::string ImpossibleHomeField(const HomeDataRecord& r) {
    // Returns an empty string when every check passes; otherwise it returns "name (value)" for the
    // first failing check in the order below, for example "MountType (5)".
    std::string bad;
    auto check = [&bad](const char* name, auto v, bool ok) {
        // Once a failure is recorded, later checks are skipped so that it is not overwritten.
        if (!bad.empty() || ok) return;
        std::ostringstream text;
        text << name << " (" << v << ")";
        bad = text.str();
    };
    auto within = [](auto v, auto lo, auto hi) { return v >= lo && v <= hi; };
    check("UtcZone", r.UtcZone, ValidZone(r.UtcZone));
    check("SummerTime", r.SummerTime, within(r.SummerTime, 0, 1));
    // Positions whole: each field, and the angle within 90° or 180°.
    auto dms = [](int32_t d, int32_t m, int32_t s) {
        // Shown as "d m s", for example "52 30 0".
        return std::to_string(d) + " " + std::to_string(m) + " " + std::to_string(s);
    };
    check("latitude", dms(r.LatDeg, r.LatMin, r.LatSec), LatitudeDmsHolds(r.LatDeg, r.LatMin, r.LatSec));
    check("longitude", dms(r.LonDeg, r.LonMin, r.LonSec), LongitudeDmsHolds(r.LonDeg, r.LonMin, r.LonSec));
    check("BandIndex", r.BandIndex, within(r.BandIndex, 0, 9));
    check("MountType", r.MountType, within(r.MountType, 0, 2));
    check("TxPeriod", r.TxPeriod, within(r.TxPeriod, 0, 3));
    check("TxSequence", r.TxSequence, within(r.TxSequence, 0, 2));
    check("TxPhase", r.TxPhase, within(r.TxPhase, 0, 2));
    check("InterfaceType", r.InterfaceType, within(r.InterfaceType, 0, 3));
    check("TrackingWindow", r.TrackingWindow, within(r.TrackingWindow, 0, 5));
    // The tracker: the ranges the auto-track and serial set-up windows accept.
    auto range = [&check](const char* name, auto v, TRange ok) { check(name, v, ok.Holds(ext(v))); };
    // The range helper widens each value to ext for TRange::Holds, so int32_t and ext fields share
    // one helper.
    range("TerAz", r.TerAz, AzimuthTargetRange);
    range("TerEl", r.TerEl, ElevationTargetRange);
    range("ParkAz", r.ParkAz, AzimuthTargetRange);
    range("ParkEl", r.ParkEl, ElevationTargetRange);
    range("CWStop", r.CWStop, AzimuthStopRange);
    range("CCWStop", r.CCWStop, AzimuthStopRange);
    range("ElUpEndstop", r.ElUpEndstop, ElevationStopRange);
    range("ElDownEndStop", r.ElDownEndStop, ElevationStopRange);
    range("Az5", r.Az5, AzimuthStopRange);
    range("Az0Set", r.Az0Set, AzimuthStopRange);
    range("El5", r.El5, ElevationStopRange);
    range("El0Set", r.El0Set, ElevationStopRange);
    range("AzIndicatorSet", r.AzIndicatorSet, AzimuthOffsetRange);
    range("ElIndicatorSet", r.ElIndicatorSet, ElevationOffsetRange);
    range("PulseAz", r.PulseAz, PulsesPerDegreeRange);
    range("PulseEl", r.PulseEl, PulsesPerDegreeRange);
    check("PulsePolarity", r.PulsePolarity, r.PulsePolarity == 0 || r.PulsePolarity == 1);
    range("Az_Delay", r.Az_Delay, InhibitDelayRange);
    range("El_Delay", r.El_Delay, InhibitDelayRange);
    range("DigitalTimer", r.DigitalTimer, TimerRange);
    range("PulseTimer", r.PulseTimer, TimerRange);
    range("AnalogTimer", r.AnalogTimer, TimerRange);
    range("ClockTimer", r.ClockTimer, TimerRange);
    check("TrackMode", r.TrackMode, within(r.TrackMode, 0, 2));
    range("PlanStepMinutes", r.PlanStepMinutes, PlanStepRange);
    // The user RA/Dec position.
    check("UserRaH", r.UserRaH, within(r.UserRaH, 0, 23));
    check("UserRaM", r.UserRaM, within(r.UserRaM, 0, 59));
    check("UserRaS", r.UserRaS, within(r.UserRaS, 0, 59));
    check("UserDecD", r.UserDecD, within(r.UserDecD, -90, 90));
    check("UserDecM", r.UserDecM, within(r.UserDecM, 0, 59));
    check("UserDecS", r.UserDecS, within(r.UserDecS, 0, 59));
    // The serial port: list indexes and option ticks.
    range("BaudIndex", r.BaudIndex, BaudIndexRange);
    range("DataBitsIndex", r.DataBitsIndex, DataBitsIndexRange);
    range("StopBitsIndex", r.StopBitsIndex, StopBitsIndexRange);
    range("ParityIndex", r.ParityIndex, ParityIndexRange);
    range("DtrIndex", r.DtrIndex, LineControlIndexRange);
    range("RtsIndex", r.RtsIndex, LineControlIndexRange);
    range("XonXoffIndex", r.XonXoffIndex, XonXoffIndexRange);
    // Printed as int so that a uint8_t value shows as a number rather than as a character.
    for (uint8_t option : r.Options) check("serial option", int(option), option <= 1);
    // Every extended value must at least be a number.
    const std::pair<const char*, ext> reals[] = {
        {"TerAz", r.TerAz},
        {"TerEl", r.TerEl},
        {"PulseAz", r.PulseAz},
        {"PulseEl", r.PulseEl},
        {"calibration value at 88", r.CalSpare[0]},
        {"calibration value at 98", r.CalSpare[1]},
        {"calibration value at 108", r.CalSpare[2]},
        {"calibration value at 118", r.CalSpare[3]},
        {"auto track value at 128", r.AutoTrackExt128},
        {"PulsePolarity", r.PulsePolarity},
        {"MinHomeElevation", r.MinHomeElevation},
        {"MinDxElevation", r.MinDxElevation},
        {"MaxSpatialOffset", r.MaxSpatialOffset},
        {"Az5", r.Az5},
        {"Az0Set", r.Az0Set},
        {"El5", r.El5},
        {"El0Set", r.El0Set},
        {"auto track value at 366", r.AutoTrackExt366},
        {"AzIndicatorSet", r.AzIndicatorSet},
        {"ElIndicatorSet", r.ElIndicatorSet},
        {"BeamWidth", r.BeamWidth},
    };
    // The finiteness list also covers fields with no range check, such as the calibration values,
    // the minimum elevations and BeamWidth.
    for (const auto& [name, v] : reals) check(name, v, std::isfinite(v));
    return bad;
}

HomeDataRecord RecordFromShared() {
    HomeDataRecord r;
    // Copies every shared value as it is; texts are cut only when written, by Put.
    ForEachField(r, [](Slot, auto& v, const auto& shared) { v = shared; });
    return r;
}

void RecordToShared(const HomeDataRecord& record) {
    ForEachField(record, [](Slot s, const auto& v, auto& shared) {
        // Texts are passed through CutTo with their slot's capacity; other values are copied as
        // they are.
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>)
            shared = CutTo(v, s.capacity);
        else
            shared = v;
    });
    // The derived values are computed after the copy because they read the HomeStation fields just
    // written.
    HomeLatitude = DmsToRadians(HomeStation.LatDeg, HomeStation.LatMin, HomeStation.LatSec,
                                HomeStation.LatHemisphere);
    HomeLongitude = DmsToRadians(HomeStation.LonDeg, HomeStation.LonMin, HomeStation.LonSec,
                                 HomeStation.LonHemisphere);
    SetSeasonText();
    SelectBand();
    WorkingZone = HomeStation.UtcZone;
}

HomeDataReadResult ReadHomeDataRecord(const std::string& path) {
    HomeDataReadResult r;
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    // A file that is there but cannot be read is reported with its reason, not as missing.
    if (!fs::is_regular_file(st)) {
        // A directory or any other existing path that is not a regular file is a ReadError; a path
        // that does not exist is NotFound.
        r.Status = fs::exists(st) ? HomeDataReadStatus::ReadError : HomeDataReadStatus::NotFound;
        r.Error = ec ? ec.message() : std::string("not a regular file");
        return r;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        r.Status = HomeDataReadStatus::ReadError;
        r.Error = std::strerror(errno);
        return r;
    }
    r.Size = fs::file_size(path, ec);
    if (ec) {
        r.Status = HomeDataReadStatus::ReadError;
        r.Error = ec.message();
        return r;
    }
    // An empty file, or one whose size is not a whole number of records, is refused before
    // anything is read: a file of 2.5 records gives BadSize with the size reported.
    if (r.Size == 0 || r.Size % HomeDataRecordSize != 0) {
        r.Status = HomeDataReadStatus::BadSize;
        return r;
    }
    // Records follow each other without a header and the last one counts.
    HomeDataBytes bytes{};
    // The last record starts Size - HomeDataRecordSize bytes in, so a file of three records yields
    // the third.
    in.seekg(static_cast<std::streamoff>(r.Size - HomeDataRecordSize));
    in.read(reinterpret_cast<char*>(bytes.data()), HomeDataRecordSize);
    if (!in) {
        r.Status = HomeDataReadStatus::ReadError;
        // A short read, as when the file shrank after its size was taken, is reported as ending
        // early when no errno is set.
        r.Error = errno != 0 ? std::strerror(errno) : "the file ended early";
        return r;
    }
    r.Record = HomeDataRecord::FromBytes(bytes);
    r.Status = HomeDataReadStatus::Ok;
    return r;
}

bool WriteHomeDataRecord(const std::string& path, const HomeDataRecord& record, std::string& error) {
    const HomeDataBytes bytes = record.ToBytes();
    return WriteFileAtomically(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}

bool LoadHomeData() {
    // The folder is remembered here, so a later change of the working folder does not move where
    // SaveHomeData writes until LoadHomeData is called again.
    rememberedFolder = CurrentFolder();
    return LoadDefault(InFolder(rememberedFolder));
}

bool LoadHomeDataFile(const std::string& path) { return LoadDefault(path); }

bool SaveHomeData() { return SaveHomeDataAs(HomeDataPath()); }

bool LoadHomeDataFrom(const std::string& path) {
    HomeDataRecord record;
    // Passed false as a non-default file: a missing file is warned about every time, and
    // HomeDataMissing is left alone.
    if (!ReadReporting(path, false, record)) return false;
    // The only sign of a foreign file is a latitude letter other than N or S.
    if (record.LatHemisphere != "N" && record.LatHemisphere != "S") {
        Messages().Warning(kNotHomeData);
        return false;
    }
    RecordToShared(record);
    return true;
}

bool SaveHomeDataAs(const std::string& path) {
    std::string error;
    // The record is built from the shared state at the moment of saving.
    if (WriteHomeDataRecord(path, RecordFromShared(), error)) return true;
    Messages().Error("Could not save " + path + ": " + error);
    return false;
}

std::string HomeDataFolder() { return rememberedFolder; }

std::string HomeDataPath() {
    // Falls back to the working folder while rememberedFolder is empty.
    return InFolder(rememberedFolder.empty() ? CurrentFolder() : rememberedFolder);
}

}  // namespace korvo
