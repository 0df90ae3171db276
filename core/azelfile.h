// azel.dat: the small text file that rotator programs written for WSJT-X
// read, so that they can follow this program. Four lines, rewritten whole
// (atomically) once a second while the setting is on:
//   HH:MM:SS,AAA.A,EEE.E,Moon
//   HH:MM:SS,AAA.A,EEE.E,Sun
//   HH:MM:SS,AAA.A,EEE.E,Source
//   MHz,DxDop,dDx/dt,SelfDop,dSelf/dt,Doppler,R
// UTC, home azimuth and elevation in degrees; the Source line is the followed
// object when it is neither the moon nor the sun, else zeros. Dopplers in
// whole hertz, each with its rate in hertz per minute; then the Doppler in
// use (DX with a DX station selected, else the echo) and T in the home
// transmit period, R otherwise.
#pragma once

#include <cstdint>
#include <string>

#include "core/state.h"

namespace korvo {

inline constexpr const char* AzelFileName = "azel.dat";

// The setting (KORVOSettings.ini), off by default.
extern bool AzelFileEnabled;

struct TAzelFigures {
    int32_t Hour = 0, Minute = 0, Second = 0;  // UTC
    ext MoonAz = 0, MoonEl = 0, SunAz = 0, SunEl = 0;  // degrees
    bool SourceShown = false;
    ext SourceAz = 0, SourceEl = 0;
    ext FrequencyMHz = 0;
    bool DxSelected = false;
    ext DxDoppler = 0, DxRate = 0;      // Hz, Hz per minute
    ext EchoDoppler = 0, EchoRate = 0;  // Hz, Hz per minute
    bool Transmit = false;
};

// The figures for the instant in ClockState (UTC fields), the home and DX
// stations, Frequency and SourceIndex. Every shared record it works on is
// put back before it returns.
TAzelFigures ComputeAzelFigures();

// The file's four lines, "\n" line ends.
std::string AzelFileText(const TAzelFigures& f);

// Writes the file for the instant in ClockState when the setting is on and
// the UTC second differs from the one last written. A failed write warns the
// operator once; the next success re-arms the warning.
class TAzelWriter {
public:
    explicit TAzelWriter(std::string path = AzelFileName) : path_(std::move(path)) {}
    // True when the file was written on this call.
    bool Tick();
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    int64_t lastSecond_ = -1;
    bool warned_ = false;
};

}  // namespace korvo
