// Program settings that are not part of the 464-byte home data record: a
// small key=value file of their own in the working folder. Today it holds
// the choice of ephemeris ("Ephemeris=Standard" or "Ephemeris=Precise"), the
// receiver noise temperature ("ReceiverNoiseK=80", kelvin, 0..5000), the
// azel.dat switch ("AzelFile=Off" or "AzelFile=On"), the Hamlib rotator
// link, the radio's Doppler correction and the remote station
// (core/remotesettings.h).
#pragma once

#include <cstdint>
#include <string>

#include "core/doppler.h"
#include "core/state.h"

namespace korvo {

inline constexpr const char* AppSettingsFileName = "KORVOSettings.ini";

// The rotator driven through Hamlib instead of an interface box. The home
// record keeps its own interface type, so a program (or a record) that knows
// nothing of this file still works with the box types.
struct TRotatorLink {
    bool Hamlib = false;     // RotatorInterface=Hamlib (else "Box")
    int32_t Model = 0;       // HamlibModel: Hamlib's rotator model number; 0 = none chosen yet
    std::string Device;      // HamlibDevice: serial device path, or host:port for model 2
    int32_t Speed = 0;       // HamlibSpeed: serial bits per second, 0 = the model's own
};
extern TRotatorLink RotatorLink;

// The motor guards (see core/trackerranges.h for their ranges). The file
// holds them only when they differ from these defaults.
struct TMotorGuardSettings {
    int32_t StallSeconds = 2;    // GuardStallSeconds
    ext StallDegrees = 1;        // GuardStallDegrees
    int32_t MaxRunSeconds = 120;  // GuardMaxRunSeconds
    bool operator==(const TMotorGuardSettings&) const = default;
};
extern TMotorGuardSettings MotorGuards;
// Empty when the three values lie in their ranges, else what is wrong.
std::string CheckMotorGuards(const TMotorGuardSettings& g);

// Only the motor guards of a settings file (the rest of it untouched): for
// korvo-cli, which takes its other settings from its options. A missing
// file leaves the defaults; false (with a warning) for a damaged one.
bool LoadMotorGuards(const std::string& path = AppSettingsFileName);

// Range checks of the link settings, shared by the file, the window and the
// command line. Each returns an empty text when the value is usable.
std::string CheckRotatorModel(int64_t model);
std::string CheckRotatorDevice(const std::string& device);
std::string CheckRotatorSpeed(int64_t speed);

// How the windows name the ephemeris choice: "Precise Ephemeris", or the
// standard theory for what it is, "Classic Theory (Doppler ±50 m/s)".
const char* EphemerisCaption(EphemerisMode mode);

// The radio whose frequencies the Doppler correction sets, through Hamlib,
// and how. Whether the correction runs is not kept: it starts switched off.
struct TRigDoppler {
    int32_t Model = 1;      // RigModel: Hamlib's rig model number
    std::string Device;     // RigDevice: serial device path, or host:port for model 2
    int32_t Speed = 0;      // RigSpeed: serial bits per second, 0 = the model's own
    DopplerMode Mode = DopplerMode::Echo;  // DopplerMode: off, dx, echo or cfom
    ext DialHz = 0;         // DopplerDialHz: the dial, in an amateur band; 0 = not chosen yet
    bool Locked = false;    // DopplerLock=On: the radio's knob does not move the dial
    ext EverySeconds = 1;   // DopplerEverySeconds: 0.5..60
};
extern TRigDoppler RigDopplerSettings;
std::string CheckRigModel(int64_t model);
std::string CheckRigDevice(const std::string& device);
std::string CheckRigSpeed(int64_t speed);

enum class AppSettingsStatus {
    Loaded,   // read; every known key had a valid value
    Missing,  // no file: the defaults stand, nothing is said
    Damaged,  // unreadable or bad values: defaults for those, and a warning
};

// Reads the file into the shared state (Ephemeris, ReceiverNoiseK,
// AzelFileEnabled, RotatorLink, RigDopplerSettings, MotorGuards). Values missing from the file or not
// understood keep their defaults (the precise ephemeris, 80 K, no azel.dat,
// no Hamlib rotator);
// a damaged file is reported once through Messages().Warning. Unknown keys
// are remembered and written back by the next save.
AppSettingsStatus LoadAppSettings(const std::string& path = AppSettingsFileName);

// Writes the shared state (and the unknown keys last loaded) to the file,
// replacing it atomically. On failure the old file stays as it was, the
// operator is warned through Messages().Warning and false is returned.
bool SaveAppSettings(const std::string& path = AppSettingsFileName);

}  // namespace korvo
