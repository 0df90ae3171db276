// What the remote station's API accepts, checked before anything is done:
// the bodies of the commands (JSON objects with known fields of the right
// type and range only), the bearer token of a request, and the Host and
// Origin a browser sends. Every refusal carries a message for the 400 answer.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <string>

#include "core/state.h"

namespace korvo {

// A command body larger than this is refused unread (413).
inline constexpr int MaxCommandBodyBytes = 1024;

struct TTrackCommand {
    std::optional<bool> On;
    std::optional<int32_t> Object;  // a trackable object code (moon 1, sun 2 ... planets 100..107)
};
struct TDopplerCommand {
    std::optional<bool> On;           // the correction switched on or off
    std::optional<std::string> Mode;  // "off", "dx", "echo", "cfom"
    std::optional<ext> DialHz;        // "dial_hz", or "dial_mhz" in MHz
};

// Each returns the command, or nothing with the reason in `error`. An empty
// body counts as {} for the commands that need no fields (stop, park).
bool ParseEmptyCommand(const QByteArray& body, std::string& error);
std::optional<TTrackCommand> ParseTrackCommand(const QByteArray& body, std::string& error);
std::optional<TDopplerCommand> ParseDopplerCommand(const QByteArray& body, std::string& error);

// The token of an "Authorization: Bearer <token>" header value; empty when
// the header is of another kind.
std::string BearerToken(const QByteArray& authorization);

// A Host header that names this server by address or as localhost (any
// port: an SSH tunnel may forward another one), never by another name, so
// that a page of another site whose name was pointed here (DNS rebinding)
// gets no answer.
bool HostAllowed(const QByteArray& host);
// An Origin header (sent by browsers with WebSockets and POSTs) that is this
// server itself, or none at all (curl, scripts).
bool OriginAllowed(const QByteArray& origin, const QByteArray& host);

}  // namespace korvo
