/*
 * Reads, checks and writes the remote station settings held in the global RemoteSettings.
 * ReadRemoteKey takes one key=value pair from the settings file and checks the value with the same
 * parsers used elsewhere (ParseListenAddress, CheckWatchdogSeconds), storing it only when it is
 * usable. RemoteSettingsText writes back just the keys that differ from a default-constructed
 * TRemoteSettings.
 */
#include "core/remotesettings.h"

#include <cctype>

namespace korvo {

TRemoteSettings RemoteSettings;

namespace {

// The key names as they appear in the settings file; reading and writing use the same constants,
// so the two sides stay matched.
constexpr const char* EnabledKey = "RemoteStation";
constexpr const char* ListenKey = "RemoteListen";
constexpr const char* WatchdogKey = "RemoteWatchdogSeconds";
constexpr const char* ActionKey = "RemoteWatchdogAction";

// At most nine digits, so std::stoi and std::stol on a string that passes here can never overflow;
// the empty string is refused.
bool AllDigits(const std::string& s) {
    if (s.empty() || s.size() > 9) return false;
    for (unsigned char c : s)
        if (!std::isdigit(c)) return false;
    return true;
}

// Four decimal parts 0..255, no leading zeros (which some readers take as octal).
bool Ipv4(const std::string& s, bool& loopback) {
    // first keeps the value of the first part, which alone decides loopback (127.x.x.x).
    int parts = 0;
    std::size_t pos = 0;
    int first = -1;
    while (parts < 4) {
        const std::size_t dot = s.find('.', pos);
        const std::string part = s.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos);
        // Each part is one to three digits, and a part of more than one digit may not start with
        // 0: "010" is refused, "0" is accepted.
        if (!AllDigits(part) || part.size() > 3 || (part.size() > 1 && part[0] == '0')) return false;
        const int v = std::stoi(part);
        if (v > 255) return false;
        if (first < 0) first = v;
        ++parts;
        if (dot == std::string::npos) break;
        pos = dot + 1;
    }
    loopback = first == 127;
    return parts == 4 && s.find('.', pos) == std::string::npos;
}

// Only a rough check: at most 45 characters of hex digits, colons and dots, with at least one
// colon; the text is not parsed further. Loopback is recognised only in the exact form "::1".
bool Ipv6(const std::string& s, bool& loopback) {
    if (s.empty() || s.size() > 45) return false;
    for (unsigned char c : s)
        if (!std::isxdigit(c) && c != ':' && c != '.') return false;
    if (s.find(':') == std::string::npos) return false;
    loopback = s == "::1";
    return true;
}

}  // namespace

std::optional<TListenAddress> ParseListenAddress(const std::string& text, std::string& error, bool anyPort) {
    TListenAddress a;
    std::string host, port;
    // A leading bracket marks IPv6, and a colon must follow the closing bracket directly. "[::1]"
    // is refused here; an empty port after the colon is refused later by the port check.
    if (!text.empty() && text[0] == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':') {
            error = "an IPv6 address is written in brackets, with the port after them: [::1]:8073";
            return std::nullopt;
        }
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
        if (!Ipv6(host, a.Loopback)) {
            error = "'" + host + "' is no IPv6 address";
            return std::nullopt;
        }
    } else {
        // The last colon splits host from port, so an unbracketed IPv6 address reaches the IPv4
        // check and is refused there.
        const std::size_t colon = text.rfind(':');
        if (colon == std::string::npos) {
            error = "'" + text + "' needs a port: HOST:PORT, for example 127.0.0.1:8073";
            return std::nullopt;
        }
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (host == "localhost") {
            host = "127.0.0.1";
            a.Loopback = true;
        } else if (!Ipv4(host, a.Loopback)) {
            error = "'" + host + "' is no IPv4 address (give the address to listen on, or localhost)";
            return std::nullopt;
        }
    }
    // Port 0 passes only when the caller asked for any free port. AllDigits runs before std::stol,
    // so the conversion cannot throw or overflow.
    const long first = anyPort ? 0 : 1;
    if (!AllDigits(port) || std::stol(port) < first || std::stol(port) > 65535) {
        error = "the port must be a number from " + std::to_string(first) + " to 65535";
        return std::nullopt;
    }
    a.Host = host;
    a.Port = static_cast<uint16_t>(std::stol(port));
    return a;
}

std::string CheckWatchdogSeconds(int64_t seconds) {
    if (seconds >= 0 && seconds <= MaxRemoteWatchdogSeconds) return {};
    return "The link watchdog must be 0 (off) to " + std::to_string(MaxRemoteWatchdogSeconds) + " seconds";
}

// nullopt for keys that are not remote keys, so the caller can try its own keys; on a bad value
// the stored setting keeps its previous value.
std::optional<bool> ReadRemoteKey(const std::string& key, const std::string& value) {
    TRemoteSettings& r = RemoteSettings;
    if (key == EnabledKey) {
        // Values are case-sensitive: only "On"/"Off" here and "Stop"/"Park" for the action are
        // accepted.
        if (value != "On" && value != "Off") return false;
        r.Enabled = value == "On";
    } else if (key == ListenKey) {
        std::string error;
        if (!ParseListenAddress(value, error)) return false;
        // The text is stored as written, not the parsed address, so "localhost:8073" stays in that
        // form.
        r.Listen = value;
    } else if (key == WatchdogKey) {
        if (!AllDigits(value) || !CheckWatchdogSeconds(std::stol(value)).empty()) return false;
        r.WatchdogSeconds = int32_t(std::stol(value));
    } else if (key == ActionKey) {
        if (value != "Stop" && value != "Park") return false;
        r.Action = value == "Park" ? WatchdogAction::Park : WatchdogAction::Stop;
    } else {
        return std::nullopt;
    }
    return true;
}

// none holds the defaults. Enabled is written only as On and Action only as Park, because Off and
// Stop are the defaults; with nothing changed the text is empty.
std::string RemoteSettingsText() {
    const TRemoteSettings& r = RemoteSettings;
    const TRemoteSettings none;
    std::string text;
    if (r.Enabled) text += std::string(EnabledKey) + "=On\n";
    if (r.Listen != none.Listen) text += std::string(ListenKey) + "=" + r.Listen + "\n";
    if (r.WatchdogSeconds != none.WatchdogSeconds)
        text += std::string(WatchdogKey) + "=" + std::to_string(r.WatchdogSeconds) + "\n";
    if (r.Action != none.Action) text += std::string(ActionKey) + "=Park\n";
    return text;
}

}  // namespace korvo
