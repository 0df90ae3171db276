// Program settings that are not part of the 464-byte home data record: a
// small key=value file of their own in the working folder. Today it holds
// the choice of ephemeris ("Ephemeris=Standard" or "Ephemeris=Precise"), the
// receiver noise temperature ("ReceiverNoiseK=80", kelvin, 0..5000) and the
// azel.dat switch ("AzelFile=Off" or "AzelFile=On").
#pragma once

#include <string>

namespace korvo {

inline constexpr const char* AppSettingsFileName = "KORVOSettings.ini";

enum class AppSettingsStatus {
    Loaded,   // read; every known key had a valid value
    Missing,  // no file: the defaults stand, nothing is said
    Damaged,  // unreadable or bad values: defaults for those, and a warning
};

// Reads the file into the shared state (Ephemeris, ReceiverNoiseK,
// AzelFileEnabled). Values missing from the file or not understood keep their
// defaults (the standard ephemeris, 80 K, no azel.dat);
// a damaged file is reported once through Messages().Warning. Unknown keys
// are remembered and written back by the next save.
AppSettingsStatus LoadAppSettings(const std::string& path = AppSettingsFileName);

// Writes the shared state (and the unknown keys last loaded) to the file,
// replacing it atomically. On failure the old file stays as it was, the
// operator is warned through Messages().Warning and false is returned.
bool SaveAppSettings(const std::string& path = AppSettingsFileName);

}  // namespace korvo
