/*
 * Checks the remote API's request bodies and headers before anything acts on them. ObjectOf is the
 * common gate for bodies: a size limit, an empty body taken as {}, a JSON object, and only field
 * names from the command's list. Each Parse function then checks the type and range of its fields
 * and fills a command whose fields are each optional. A command that asks for nothing is refused.
 * BearerToken, HostAllowed and OriginAllowed judge the header values.
 */
#include "remote/apirequests.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <cctype>
#include <cmath>

#include "core/sourcefigures.h"

namespace korvo {

namespace {

// The dial is checked against this after conversion to hertz, so it bounds 'dial_hz' and
// 'dial_mhz' alike.
constexpr ext MaxDialHz = 300e9L;  // beyond every amateur band

// The body as a JSON object with no field outside `known`.
std::optional<QJsonObject> ObjectOf(const QByteArray& body, std::initializer_list<const char*> known,
                                    std::string& error) {
    // The size is checked before parsing: a 1025-byte body is refused unread.
    if (body.size() > MaxCommandBodyBytes) {
        error = "the request body is larger than " + std::to_string(MaxCommandBodyBytes) + " bytes";
        return std::nullopt;
    }
    // A body of only whitespace counts as {}. A command that needs a field then fails at its "say
    // what to do" check.
    if (body.trimmed().isEmpty()) return QJsonObject{};
    QJsonParseError pe{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &pe);
    if (pe.error != QJsonParseError::NoError) {
        error = "the body is no JSON: " + pe.errorString().toStdString() + " at byte " + std::to_string(pe.offset);
        return std::nullopt;
    }
    if (!doc.isObject()) {
        error = "the body must be a JSON object";
        return std::nullopt;
    }
    const QJsonObject o = doc.object();
    // Each key is compared with each known name. The message cuts an unknown key to 40 characters
    // and lists the known names: with {"on","object"}, the key "of" gives "unknown field 'of'
    // (known: on, object)".
    for (auto it = o.begin(); it != o.end(); ++it) {
        bool ok = false;
        for (const char* k : known) ok = ok || it.key() == QLatin1String(k);
        if (!ok) {
            std::string list;
            for (const char* k : known) list += std::string(list.empty() ? "" : ", ") + k;
            error = "unknown field '" + it.key().left(40).toStdString() + "'" +
                    (list.empty() ? std::string(": this command takes no fields") : " (known: " + list + ")");
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace

// The empty list refuses every field, while an empty body or {} passes.
bool ParseEmptyCommand(const QByteArray& body, std::string& error) { return ObjectOf(body, {}, error).has_value(); }

std::optional<TTrackCommand> ParseTrackCommand(const QByteArray& body, std::string& error) {
    const auto o = ObjectOf(body, {"on", "object"}, error);
    if (!o) return std::nullopt;
    TTrackCommand c;
    if (o->contains(QLatin1String("on"))) {
        const QJsonValue v = o->value(QLatin1String("on"));
        if (!v.isBool()) {
            error = "'on' must be true or false";
            return std::nullopt;
        }
        c.On = v.toBool();
    }
    if (o->contains(QLatin1String("object"))) {
        const QJsonValue v = o->value(QLatin1String("object"));
        const double d = v.toDouble(std::nan(""));
        if (!v.isDouble() || !std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 1e6 ||
            TrackableName(int32_t(d)).empty()) {
            error = "'object' must be the number of a trackable object: 1 moon, 2 sun, 3..18 the radio sources, "
                    "19 the user position, 100..107 the planets";
            return std::nullopt;
        }
        c.Object = int32_t(d);
    }
    // !c.On tests whether 'on' was given, not its value, so {"on": false} alone is a valid
    // command.
    if (!c.On && !c.Object) {
        error = "say what to do: {\"on\": true|false} and/or {\"object\": N}";
        return std::nullopt;
    }
    return c;
}

std::optional<TDopplerCommand> ParseDopplerCommand(const QByteArray& body, std::string& error) {
    const auto o = ObjectOf(body, {"on", "mode", "dial_hz", "dial_mhz"}, error);
    if (!o) return std::nullopt;
    TDopplerCommand c;
    if (o->contains(QLatin1String("on"))) {
        if (!o->value(QLatin1String("on")).isBool()) {
            error = "'on' must be true or false";
            return std::nullopt;
        }
        c.On = o->value(QLatin1String("on")).toBool();
    }
    if (o->contains(QLatin1String("mode"))) {
        const QString m = o->value(QLatin1String("mode")).toString();
        // toString gives an empty text for a value that is not a string, hence the isString check.
        // Modes match exactly: "DX" is refused.
        if (!o->value(QLatin1String("mode")).isString() ||
            !(m == QLatin1String("off") || m == QLatin1String("dx") || m == QLatin1String("echo") ||
              m == QLatin1String("cfom"))) {
            error = "'mode' must be \"off\", \"dx\", \"echo\" or \"cfom\"";
            return std::nullopt;
        }
        c.Mode = m.toStdString();
    }
    // Both units together are refused, even when they give the same frequency.
    const bool hz = o->contains(QLatin1String("dial_hz")), mhz = o->contains(QLatin1String("dial_mhz"));
    if (hz && mhz) {
        error = "give the dial once: 'dial_hz' or 'dial_mhz'";
        return std::nullopt;
    }
    if (hz || mhz) {
        const QJsonValue v = o->value(QLatin1String(hz ? "dial_hz" : "dial_mhz"));
        // 'dial_mhz' 144.1 becomes 144100000 Hz, rounded to whole hertz. 300001 MHz exceeds
        // MaxDialHz and is refused.
        const ext dial = ext(v.toDouble(std::nan(""))) * (hz ? 1 : 1e6L);
        if (!v.isDouble() || !std::isfinite(double(dial)) || dial <= 0 || dial > MaxDialHz) {
            error = "the dial frequency must be a positive number of hertz ('dial_hz') or megahertz ('dial_mhz')";
            return std::nullopt;
        }
        c.DialHz = std::round(dial);
    }
    if (!c.On && !c.Mode && !c.DialHz) {
        error = "say what to do: {\"on\": true|false}, {\"mode\": ...} and/or {\"dial_hz\": ...}";
        return std::nullopt;
    }
    return c;
}

// The scheme matches in any case and needs one space before the token. "bearer abc " gives "abc",
// while "Bearer" alone or "Basic abc" gives an empty text.
std::string BearerToken(const QByteArray& authorization) {
    const QByteArray v = authorization.trimmed();
    if (v.size() < 7 || v.left(7).toLower() != "bearer ") return {};
    return v.mid(7).trimmed().toStdString();
}

bool HostAllowed(const QByteArray& host) {
    const QByteArray h = host.trimmed().toLower();
    QByteArray name = h, port;
    // A bracketed name is an IPv6 address: only hex digits, ':' and '.' may be inside, and what
    // follows ']' is the port part.
    if (h.startsWith('[')) {
        const int close = h.indexOf(']');
        if (close < 0) return false;
        name = h.mid(1, close - 1);
        port = h.mid(close + 1);
        if (name.isEmpty()) return false;
        for (char c : name)
            if (!(std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.')) return false;
    } else {
        // The split is at the last colon, so an unbracketed "::1" leaves a name that fails the
        // four-part test below.
        const int colon = h.lastIndexOf(':');
        if (colon >= 0) {
            name = h.left(colon);
            port = h.mid(colon);
        }
        if (name != "localhost") {
            // Four decimal parts: an address, not a name.
            const QList<QByteArray> parts = name.split('.');
            if (parts.size() != 4) return false;
            for (const QByteArray& part : parts) {
                bool ok = false;
                const int v = part.toInt(&ok);
                if (!ok || part.isEmpty() || part.size() > 3 || v < 0 || v > 255) return false;
            }
        }
    }
    if (port.isEmpty()) return true;
    bool ok = false;
    const int p = port.mid(1).toInt(&ok);
    // The port part must be ':' and a number in 1..65535. "localhost:" and "[::1]x" are refused.
    return port[0] == ':' && ok && p >= 1 && p <= 65535;
}

bool OriginAllowed(const QByteArray& origin, const QByteArray& host) {
    if (origin.isEmpty()) return true;
    return origin.trimmed().toLower() == "http://" + host.trimmed().toLower();
}

}  // namespace korvo
