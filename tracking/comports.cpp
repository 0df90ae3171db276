/*
 * Maps a port name to a device path. The name is trimmed and upper-cased, then looked up line by
 * line in the map file, then in the COM1 to COM4 defaults, and is otherwise returned as given. A
 * missing or unreadable file only skips the lookup.
 */
#include "tracking/comports.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace korvo {

namespace {

std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

}  // namespace

std::string ResolvePortDevice(const std::string& name, const std::string& mapFile) {
    const std::string key = Upper(Trim(name));
    std::ifstream in(mapFile);
    std::string line;
    while (in && std::getline(in, line)) {
        const std::string t = Trim(line);
        if (t.empty() || t[0] == ';' || t[0] == '#' || t[0] == '[') continue;
        const auto eq = t.find('=');
        if (eq == std::string::npos) continue;
        const std::string device = Trim(t.substr(eq + 1));
        // A line with an empty device is passed over, so a later line for the same name can still
        // count.
        if (Upper(Trim(t.substr(0, eq))) == key && !device.empty()) return device;
    }
    // COM3 gives '3' minus one, which is '2', so the result is /dev/ttyS2; COM5 and COM10 fall
    // through to the name itself.
    if (key.size() == 4 && key.compare(0, 3, "COM") == 0 && key[3] >= '1' && key[3] <= '4')
        return "/dev/ttyS" + std::string(1, char(key[3] - 1));
    return name;
}

}  // namespace korvo
