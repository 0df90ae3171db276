// The remote station's settings, kept in KORVOSettings.ini beside the other
// program settings: whether the program serves its status page and API
// (off by default), where it listens, and the link watchdog.
//   RemoteStation=On
//   RemoteListen=127.0.0.1:8073
//   RemoteWatchdogSeconds=30
//   RemoteWatchdogAction=Park
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace korvo {

inline constexpr const char* DefaultRemoteListen = "127.0.0.1:8073";
// The file that holds the token, in the working folder, owner-only.
inline constexpr const char* RemoteTokenFileName = "KORVORemote.token";
inline constexpr int32_t MaxRemoteWatchdogSeconds = 3600;

enum class WatchdogAction { Stop, Park };

struct TRemoteSettings {
    bool Enabled = false;
    std::string Listen = DefaultRemoteListen;
    int32_t WatchdogSeconds = 0;  // 0: no watchdog
    WatchdogAction Action = WatchdogAction::Stop;
};
extern TRemoteSettings RemoteSettings;

// HOST:PORT as the operator writes it: an IPv4 address, "localhost", or an
// IPv6 address in brackets ("[::1]:8073"), and a port 1..65535. Names other
// than localhost are refused: the address says which network is served.
struct TListenAddress {
    std::string Host;  // without brackets
    uint16_t Port = 0;
    bool Loopback = false;
};
// The address, or the reason in words. With `anyPort`, port 0 asks for any
// free one (korvo-cli prints the port it got).
std::optional<TListenAddress> ParseListenAddress(const std::string& text, std::string& error,
                                                 bool anyPort = false);
std::string CheckWatchdogSeconds(int64_t seconds);

// The settings file's side (core/appsettings.cpp): one key, read into
// RemoteSettings; nullopt when the key is not one of these, false when its
// value is not usable.
std::optional<bool> ReadRemoteKey(const std::string& key, const std::string& value);
// The keys that differ from the defaults, "key=value\n" lines.
std::string RemoteSettingsText();

}  // namespace korvo
