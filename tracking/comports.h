// Port names to devices. The program offers "COM1" to "COM4"; on this system
// they stand for /dev/ttyS0 to /dev/ttyS3 unless the optional file
// "ComPorts.ini" in the working folder points a name elsewhere, e.g.
//   COM1=/dev/ttyUSB0
// so that USB adapters and pseudo terminals can be used.
#pragma once

#include <string>

namespace korvo {

inline constexpr const char* kComPortsFile = "ComPorts.ini";

// The device path for a port name. Lines of the map file are NAME=DEVICE;
// blank lines, lines starting with ';' or '#' and section headers are skipped;
// names compare without regard to case and the first line for a name counts.
// A name that neither the file nor the defaults know is returned unchanged, so
// a full device path can be given directly.
std::string ResolvePortDevice(const std::string& name, const std::string& mapFile = kComPortsFile);

}  // namespace korvo
