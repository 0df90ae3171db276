/*
 * Reads and writes the program's settings file of key=value lines. ReadSettingsLines splits a file
 * into trimmed key and value pairs, and LoadAppSettings first puts every setting it owns back to
 * its default, then hands each pair to the reader for its group. A value that cannot be used marks
 * the file damaged and leaves that setting as it was, while a key nobody knows is kept in
 * unknownLines. SaveAppSettings writes only the keys that differ from their defaults, then the
 * remote keys and the kept unknown lines, so those lines last only from one LoadAppSettings to the
 * next save. The Check functions return an empty string for a usable value and otherwise the
 * message to show.
 */
#include "core/appsettings.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "core/atomicfile.h"
#include "core/azelfile.h"
#include "core/emefigures.h"
#include "core/horizonmask.h"
#include "core/movemoments.h"
#include "core/remotesettings.h"
#include "core/services.h"
#include "core/state.h"
#include "core/trackerranges.h"

namespace korvo {

namespace {

// A settings file is a few lines; anything far larger is not ours.
constexpr std::size_t MaxSettingsBytes = 64 * 1024;
// These are the key names as written to the left of '='. If one is renamed, the old files' lines
// for it end up in unknownLines and are written back, not read.
constexpr const char* EphemerisKey = "Ephemeris";
constexpr const char* ReceiverNoiseKey = "ReceiverNoiseK";
constexpr const char* AzelFileKey = "AzelFile";
constexpr const char* InterfaceKey = "RotatorInterface";
constexpr const char* ModelKey = "HamlibModel";
constexpr const char* DeviceKey = "HamlibDevice";
constexpr const char* SpeedKey = "HamlibSpeed";
constexpr const char* HorizonMaskKey = "HorizonMask";
constexpr const char* MoveAntennaKey = "MoveAntenna";
constexpr const char* PrePositionKey = "PrePosition";
constexpr const char* RigModelKey = "RigModel";
constexpr const char* RigDeviceKey = "RigDevice";
constexpr const char* RigSpeedKey = "RigSpeed";
constexpr const char* DopplerModeKey = "DopplerMode";
constexpr const char* DialKey = "DopplerDialHz";
constexpr const char* LockKey = "DopplerLock";
constexpr const char* EveryKey = "DopplerEverySeconds";
constexpr const char* StallSecondsKey = "GuardStallSeconds";
constexpr const char* StallDegreesKey = "GuardStallDegrees";
constexpr const char* MaxRunKey = "GuardMaxRunSeconds";

// key=value lines of keys this version does not know, kept for the next save.
std::vector<std::string> unknownLines;

// Strips only spaces and tabs, at both ends; an all-blank string gives an empty one. For example "
// a b\t" becomes "a b".
std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// Any mode other than Precise is written as "Standard".
const char* ModeText(EphemerisMode m) { return m == EphemerisMode::Precise ? "Precise" : "Standard"; }

// A plain decimal number.
bool ParseDecimal(const std::string& value, ext& out) {
    // from_chars in fixed format rejects exponents such as "1e3", a leading '+', and trailing
    // text: for "12.5 K", ptr stops at the space and does not reach end. The value passes through
    // double before it widens to ext.
    double v = 0;
    const char* end = value.data() + value.size();
    const auto [ptr, ec] = std::from_chars(value.data(), end, v, std::chars_format::fixed);
    if (ec != std::errc() || ptr != end) return false;
    out = v;
    return true;
}

// A plain decimal number in the range.
bool ParseFixed(const std::string& value, TRange range, ext& out) {
    // out is left unchanged on failure, so the caller's earlier or default value stays.
    ext v = 0;
    if (!ParseDecimal(value, v) || !range.Holds(v)) return false;
    out = v;
    return true;
}

// Kelvin in 0..MaxReceiverNoiseK, a plain decimal number.
bool ParseReceiverNoise(const std::string& value, ext& out) {
    // The bounds are written as a negated conjunction, so a value failing either one is rejected
    // and out is left unchanged.
    ext v = 0;
    if (!ParseDecimal(value, v) || !(v >= 0 && v <= MaxReceiverNoiseK)) return false;
    out = v;
    return true;
}

// A load calls this at most once, after all lines are read, however many of them were bad.
void WarnDamaged(const std::string& path) {
    Messages().Warning("The settings file " + path +
                       " is damaged\rThe standard settings are used until they are saved again");
}

// A whole number in the text, or nothing.
bool WholeNumber(const std::string& text, int64_t& value) {
    // The 12-character cap keeps v below 10^12, so the loop cannot overflow int64_t. There is no
    // '+' and no spaces, and a lone "-" is rejected. For example "-42" gives i=1, v=42 and
    // value=-42.
    if (text.empty() || text.size() > 12) return false;
    std::size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    value = text[0] == '-' ? -v : v;
    return true;
}

// Reads one rotator link key; false when the value is not usable.
bool ReadLinkKey(const std::string& key, const std::string& value, TRotatorLink& link) {
    // A key outside the four link keys falls through and returns true; LoadAppSettings only passes
    // keys that IsLinkKey accepts. The model and speed checks bound n, so the int32_t narrowing
    // keeps the value.
    int64_t n = 0;
    if (key == InterfaceKey) {
        // Only the exact words are accepted; "hamlib" counts as damaged.
        if (value != "Hamlib" && value != "Box") return false;
        link.Hamlib = value == "Hamlib";
    } else if (key == ModelKey) {
        if (!WholeNumber(value, n) || !CheckRotatorModel(n).empty()) return false;
        link.Model = int32_t(n);
    } else if (key == DeviceKey) {
        if (!CheckRotatorDevice(value).empty()) return false;
        link.Device = value;
    } else if (key == SpeedKey) {
        if (!WholeNumber(value, n) || !CheckRotatorSpeed(n).empty()) return false;
        link.Speed = int32_t(n);
    }
    return true;
}

// A file name on one line, of a sane length.
bool PlainPath(const std::string& path) {
    // Rejects every control byte, tab and newline included, and DEL. Bytes from 0x80 up pass, so
    // UTF-8 names are kept.
    if (path.size() > 4096) return false;
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

bool IsLinkKey(const std::string& key) {
    return key == InterfaceKey || key == ModelKey || key == DeviceKey || key == SpeedKey;
}

bool IsGuardKey(const std::string& key) {
    return key == StallSecondsKey || key == StallDegreesKey || key == MaxRunKey;
}

// Reads one guard key; false when the value is not usable.
bool ReadGuardKey(const std::string& key, const std::string& value, TMotorGuardSettings& g) {
    // The stall amount is a decimal read through ParseFixed; the two times must be whole numbers
    // within their ranges. Any other key reaches the final else and returns false.
    int64_t n = 0;
    if (key == StallDegreesKey) {
        return ParseFixed(value, StallAmountRange, g.StallDegrees);
    }
    if (!WholeNumber(value, n)) return false;
    if (key == StallSecondsKey && StallTimeRange.Holds(ext(n))) g.StallSeconds = int32_t(n);
    else if (key == MaxRunKey && MaxRunTimeRange.Holds(ext(n))) g.MaxRunSeconds = int32_t(n);
    else return false;
    return true;
}

// Missing is kept apart from Damaged so that starting without a file gives no warning.
enum class FileRead { Missing, Read, Damaged };

// The key=value lines of a settings file, in order; comments and blank lines
// left out. Damaged: unreadable, too large, binary or a line without a key.
FileRead ReadSettingsLines(const std::string& path, std::vector<std::pair<std::string, std::string>>& lines) {
    std::error_code ec;
    // If the existence check itself fails, ec is set, so the file counts as damaged, not missing.
    if (!std::filesystem::exists(path, ec) && !ec) return FileRead::Missing;
    std::string text;
    // damaged stays true unless the path is a regular file within MaxSettingsBytes that opened. A
    // directory or an oversized file is thus Damaged and has no lines.
    bool damaged = true;
    if (std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) <= MaxSettingsBytes && !ec) {
        std::ifstream in(path, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // An ifstream that failed to open is neither good nor at eof, so it counts as damaged.
        damaged = !in.good() && !in.eof();
    }
    // A NUL byte marks a binary file. Clearing the text means none of its lines is used.
    if (text.find('\0') != std::string::npos) damaged = true;
    if (damaged) text.clear();

    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        // This steps past the newline. On a last line without one, end equals size, so pos passes
        // size and the loop ends.
        pos = end + 1;
        // Drops the '\r' of CRLF files.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#' || trimmed[0] == ';') continue;
        const auto eq = trimmed.find('=');
        // A line without '=', or with an empty key such as "=5" or " =5", marks the file damaged.
        // Reading goes on, so the later good lines still apply. An empty value ("a=") is accepted
        // here.
        if (eq == std::string::npos || eq == 0) {
            damaged = true;
            continue;
        }
        // Only the first '=' splits, so "a=b=c" gives key "a" and value "b=c".
        lines.emplace_back(Trim(trimmed.substr(0, eq)), Trim(trimmed.substr(eq + 1)));
    }
    return damaged ? FileRead::Damaged : FileRead::Read;
}

// Reads one key of the radio's Doppler correction; false when the value is
// not usable, nullopt when the key is not one of them.
std::optional<bool> ReadRigKey(const std::string& key, const std::string& value, TRigDoppler& rig) {
    // This has three outcomes: nullopt means not a radio key, false means an unusable value, and
    // true means the value was applied. LoadAppSettings tests whether the optional holds a value
    // before it reads the bool.
    int64_t n = 0;
    ext v = 0;
    if (key == RigModelKey) {
        if (!WholeNumber(value, n) || !CheckRigModel(n).empty()) return false;
        rig.Model = int32_t(n);
    } else if (key == RigDeviceKey) {
        if (!CheckRigDevice(value).empty()) return false;
        rig.Device = value;
    } else if (key == RigSpeedKey) {
        if (!WholeNumber(value, n) || !CheckRigSpeed(n).empty()) return false;
        rig.Speed = int32_t(n);
    } else if (key == DopplerModeKey) {
        const auto mode = ParseDopplerMode(value);
        if (!mode) return false;
        rig.Mode = *mode;
    } else if (key == DialKey) {
        if (!ParseDecimal(value, v) || !CheckDialHz(v).empty()) return false;
        rig.DialHz = v;
    } else if (key == LockKey) {
        if (value != "On" && value != "Off") return false;
        rig.Locked = value == "On";
    } else if (key == EveryKey) {
        if (!ParseDecimal(value, v) || !CheckDopplerEvery(v).empty()) return false;
        rig.EverySeconds = v;
    } else {
        return std::nullopt;
    }
    return true;
}

std::string RigText(const TRigDoppler& rig) {
    const TRigDoppler none;
    std::string text;
    // The model, device and speed are written together once any of them differs from the default.
    // The other keys are written only when they differ, and the lock only when it is On.
    if (rig.Model != none.Model || !rig.Device.empty() || rig.Speed != none.Speed) {
        text += std::string(RigModelKey) + "=" + std::to_string(rig.Model) + "\n";
        text += std::string(RigDeviceKey) + "=" + rig.Device + "\n";
        text += std::string(RigSpeedKey) + "=" + std::to_string(rig.Speed) + "\n";
    }
    if (rig.Mode != none.Mode) text += std::string(DopplerModeKey) + "=" + DopplerModeWord(rig.Mode) + "\n";
    if (rig.DialHz != none.DialHz) text += std::string(DialKey) + "=" + PlainNumberText(rig.DialHz) + "\n";
    if (rig.Locked) text += std::string(LockKey) + "=On\n";
    if (rig.EverySeconds != none.EverySeconds)
        text += std::string(EveryKey) + "=" + PlainNumberText(rig.EverySeconds) + "\n";
    return text;
}

std::string CheckModel(int64_t model, const char* what) {
    // For example 1 and 99999 pass, while 0 and 100000 get the message.
    if (model >= 1 && model <= 99999) return {};
    return std::string("The Hamlib ") + what + " model must be a number from 1 to 99999";
}

std::string CheckDevice(const std::string& device, const char* what) {
    // Any length from zero up to 200 passes, so an empty device name is accepted.
    if (device.size() > 200) return std::string("The ") + what + " device name is longer than 200 characters";
    for (unsigned char c : device)
        if (c < 0x20 || c == 0x7f) return std::string("The ") + what + " device name holds a control character";
    return {};
}

std::string CheckSpeed(int64_t speed, const char* what) {
    // For example 0 and 9600 pass, while 30 gets the message.
    if (speed == 0 || (speed >= 50 && speed <= 4000000)) return {};
    return std::string("The ") + what + " serial speed must be 0 (the model's own) or 50 to 4000000";
}

}  // namespace

TRotatorLink RotatorLink;
TRigDoppler RigDopplerSettings;
TMotorGuardSettings MotorGuards;

std::string CheckMotorGuards(const TMotorGuardSettings& g) {
    // The checks run in this order and return the first failing message.
    if (!StallTimeRange.Holds(ext(g.StallSeconds))) return "The stall time must be 1 to 60 s";
    if (!StallAmountRange.Holds(g.StallDegrees)) return "The stall and wrong-way amount must be 0.2 to 20°";
    if (!MaxRunTimeRange.Holds(ext(g.MaxRunSeconds))) return "The maximum run time must be 10 to 3600 s";
    return {};
}

bool LoadMotorGuards(const std::string& path) {
    // The guards go back to their defaults first. A missing file returns true with defaults, and a
    // bad value keeps the default for that key. Keys that are not guard keys are ignored.
    MotorGuards = TMotorGuardSettings{};
    std::vector<std::pair<std::string, std::string>> lines;
    bool damaged = ReadSettingsLines(path, lines) == FileRead::Damaged;
    for (const auto& [key, value] : lines)
        if (IsGuardKey(key) && !ReadGuardKey(key, value, MotorGuards)) damaged = true;
    if (damaged) WarnDamaged(path);
    return !damaged;
}

const char* EphemerisCaption(EphemerisMode mode) {
    return mode == EphemerisMode::Precise ? "Precise Ephemeris" : "Classic Theory (Doppler \u00b150 m/s)";
}

std::string CheckRotatorModel(int64_t model) { return CheckModel(model, "rotator"); }
std::string CheckRotatorDevice(const std::string& device) { return CheckDevice(device, "rotator"); }
std::string CheckRotatorSpeed(int64_t speed) { return CheckSpeed(speed, "rotator"); }
std::string CheckRigModel(int64_t model) { return CheckModel(model, "rig"); }
std::string CheckRigDevice(const std::string& device) { return CheckDevice(device, "radio"); }
std::string CheckRigSpeed(int64_t speed) { return CheckSpeed(speed, "radio"); }

AppSettingsStatus LoadAppSettings(const std::string& path) {
    // Everything is reset before the file is read. A missing file therefore returns with every
    // setting at its default and nothing left from an earlier load.
    unknownLines.clear();
    Ephemeris = EphemerisMode::Precise;
    ReceiverNoiseK = DefaultReceiverNoiseK;
    AzelFileEnabled = false;
    RotatorLink = TRotatorLink{};
    HomeHorizon.Path.clear();
    MoveMoments = TMoveMoments{};
    PrePositionAtRise = false;
    RigDopplerSettings = TRigDoppler{};
    RemoteSettings = TRemoteSettings{};
    MotorGuards = TMotorGuardSettings{};
    std::vector<std::pair<std::string, std::string>> lines;
    const FileRead read = ReadSettingsLines(path, lines);
    // Missing returns before any warning.
    if (read == FileRead::Missing) return AppSettingsStatus::Missing;
    bool damaged = read == FileRead::Damaged;
    for (const auto& [key, value] : lines) {
        // The pairs are applied in file order, so for a repeated key the last usable value wins. A
        // bad value only sets damaged and keeps the earlier value. Keys are tried against the
        // fixed keys, then the radio, guard and remote readers, before being kept as unknown.
        if (key == EphemerisKey) {
            if (value == "Precise") Ephemeris = EphemerisMode::Precise;
            else if (value == "Standard") Ephemeris = EphemerisMode::Standard;
            else damaged = true;
        } else if (key == ReceiverNoiseKey) {
            if (!ParseReceiverNoise(value, ReceiverNoiseK)) damaged = true;
        } else if (key == AzelFileKey) {
            if (value == "On") AzelFileEnabled = true;
            else if (value == "Off") AzelFileEnabled = false;
            else damaged = true;
        } else if (IsLinkKey(key)) {
            if (!ReadLinkKey(key, value, RotatorLink)) damaged = true;
        } else if (key == HorizonMaskKey) {
            // The mask file itself is read (and judged) by LoadHomeHorizon.
            if (!PlainPath(value)) damaged = true;
            else HomeHorizon.Path = value;
        } else if (key == MoveAntennaKey) {
            if (!ParseMoveMoments(value, MoveMoments).empty()) damaged = true;
        } else if (key == PrePositionKey) {
            if (value == "On") PrePositionAtRise = true;
            else if (value == "Off") PrePositionAtRise = false;
            else damaged = true;
        } else if (const auto rigRead = ReadRigKey(key, value, RigDopplerSettings)) {
            if (!*rigRead) damaged = true;
        } else if (IsGuardKey(key)) {
            if (!ReadGuardKey(key, value, MotorGuards)) damaged = true;
        } else if (const auto remote = ReadRemoteKey(key, value)) {
            if (!*remote) damaged = true;
        } else {
            // The line is stored trimmed, so any spaces around '=' in the file are not kept.
            unknownLines.push_back(key + "=" + value);
        }
    }
    // Values from usable lines stay applied; only the warning and the returned status differ from
    // Loaded.
    if (damaged) {
        WarnDamaged(path);
        return AppSettingsStatus::Damaged;
    }
    return AppSettingsStatus::Loaded;
}

bool SaveAppSettings(const std::string& path) {
    // Ephemeris is always written, even at its default of Precise.
    std::string text = std::string(EphemerisKey) + "=" + ModeText(Ephemeris) + "\n";
    // Keys at their defaults are left out, so that a file from before they
    // existed reads back the same.
    if (ReceiverNoiseK != DefaultReceiverNoiseK)
        text += std::string(ReceiverNoiseKey) + "=" + PlainNumberText(ReceiverNoiseK) + "\n";
    if (AzelFileEnabled) text += std::string(AzelFileKey) + "=On\n";
    // The link keys appear once the operator has touched them.
    const TRotatorLink& link = RotatorLink;
    const TRotatorLink none;
    // Once the link is Hamlib or any of its fields differs, the interface, device and speed are
    // written, and the model only when it differs from the default.
    if (link.Hamlib || link.Model != none.Model || link.Device != none.Device || link.Speed != none.Speed) {
        text += std::string(InterfaceKey) + "=" + (link.Hamlib ? "Hamlib" : "Box") + "\n";
        if (link.Model != none.Model) text += std::string(ModelKey) + "=" + std::to_string(link.Model) + "\n";
        text += std::string(DeviceKey) + "=" + link.Device + "\n";
        text += std::string(SpeedKey) + "=" + std::to_string(link.Speed) + "\n";
    }
    // An empty path means no horizon mask and writes no key.
    if (!HomeHorizon.Path.empty()) text += std::string(HorizonMaskKey) + "=" + HomeHorizon.Path + "\n";
    if (MoveMoments != TMoveMoments{}) text += std::string(MoveAntennaKey) + "=" + MoveMomentsText(MoveMoments) + "\n";
    if (PrePositionAtRise) text += std::string(PrePositionKey) + "=On\n";
    text += RigText(RigDopplerSettings);
    const TMotorGuardSettings& g = MotorGuards;
    const TMotorGuardSettings standard;
    if (g.StallSeconds != standard.StallSeconds) text += std::string(StallSecondsKey) + "=" + std::to_string(g.StallSeconds) + "\n";
    if (g.StallDegrees != standard.StallDegrees)
        text += std::string(StallDegreesKey) + "=" + PlainNumberText(g.StallDegrees) + "\n";
    if (g.MaxRunSeconds != standard.MaxRunSeconds) text += std::string(MaxRunKey) + "=" + std::to_string(g.MaxRunSeconds) + "\n";
    text += RemoteSettingsText();
    // The unknown lines go last, in the order they were read.
    for (const std::string& line : unknownLines) text += line + "\n";
    std::string error;
    // If the write fails, the error text it filled in is shown and false is returned.
    if (WriteFileAtomically(path, text, error)) return true;
    Messages().Warning("The settings could not be saved to " + path + "\r" + error);
    return false;
}

}  // namespace korvo
