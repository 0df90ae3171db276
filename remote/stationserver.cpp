/*
 * Serves the station's remote HTTP API, its status page and its status WebSockets.
 * LimitedTcpServer accepts each TCP connection first: it caps their number, peeks at each request
 * head to refuse oversized or chunked bodies, and aborts idle ones; it then hands the socket to
 * StationServer. StationServer rate-limits each request by address, routes it, and sends any
 * command to the IStationControl it was given. A one-second timer runs Refresh, which sweeps idle
 * connections, runs the link watchdog, rebuilds json_ and pushes it to every WebSocket. Start must
 * succeed before requests arrive; /api/status and every command reply read the json_ that Refresh
 * last built.
 */
#include "remote/stationserver.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrl>
#include <algorithm>

#include "core/services.h"
#include "remote/apirequests.h"
#include "remote/remotetoken.h"

// Q_INIT_RESOURCE declares a function in the global namespace, so it is called from this function
// outside namespace korvo; the constructor calls it before it opens :/korvo/station.html.
static void InitRemoteResources() { Q_INIT_RESOURCE(remote); }

namespace korvo {

namespace {

using Method = QHttpServerRequest::Method;

// A refused request says so in JSON, as every answer of the API does.
QByteArray ErrorBody(const std::string& message) {
    // The body is always one JSON object of the form {"error": <message>}, with the message quoted
    // by JsonString.
    return QByteArray::fromStdString("{\"error\":" + JsonString(message) + "}");
}

// Gives the text of the status line for the replies RefuseRaw writes by hand; any code not listed
// here gets "Error".
const char* ReasonPhrase(int status) {
    switch (status) {
        case 200: return "OK";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 409: return "Conflict";
        case 411: return "Length Required";
        case 413: return "Payload Too Large";
        case 429: return "Too Many Requests";
        case 501: return "Not Implemented";
        case 503: return "Service Unavailable";
        default: return "Error";
    }
}

// Written straight to a socket whose request the HTTP server will not see.
void RefuseRaw(QTcpSocket* socket, int status, const std::string& message) {
    // Every readyRead receiver is dropped, both CheckHead and the HTTP server's reader, so no
    // further bytes of this request are parsed while the refusal goes out.
    QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
    const QByteArray body = ErrorBody(message);
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + " " + ReasonPhrase(status) +
                     "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
                     "\r\nConnection: close\r\n\r\n" + body;
    socket->write(out);
    // The socket closes once the pending reply has been written; the caller decides who deletes
    // it.
    socket->disconnectFromHost();
}

}  // namespace

// ------------------------------------------------------------------ limits

bool RateBucket::Take(qint64 nowMs) {
    // The bucket refills by elapsed seconds times rate, capped at burst, and the first call skips
    // the refill because it starts full. Example with rate 10 and burst 30: thirty requests at
    // once empty it, so the 31st is refused; 100 ms later the level is 0 + 0.1 × 10 = 1, and one
    // request passes.
    if (lastMs_ >= 0) level_ = std::min(burst_, level_ + double(nowMs - lastMs_) / 1000.0 * rate_);
    lastMs_ = nowMs;
    if (level_ < 1) return false;
    level_ -= 1;
    return true;
}

// Every socket is parented to this server, so it is deleted with the server at the latest.
void LimitedTcpServer::incomingConnection(qintptr descriptor) {
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // Open() first drops entries whose sockets are gone, so only live connections count. With 32
    // open, the 33rd gets a raw 503 and never reaches the HTTP server; it deletes itself once it
    // has disconnected.
    if (Open() >= MaxConnections) {
        RefuseRaw(socket, 503, "too many connections");
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        return;
    }
    // A request never takes more memory than this: a larger one stalls and
    // its connection is closed as idle.
    socket->setReadBufferSize(MaxRequestBytes);
    // Connected before the HTTP server's own reader, so it sees each head first.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { CheckHead(socket); });
    // The idle clock starts at connect time, so a client that connects and sends nothing is
    // aborted by Sweep like any other idle connection.
    conns_.push_back({socket, nowMs_(), false});
    // The HTTP server bound to this TCP server picks the socket up from here.
    addPendingConnection(socket);
}

// A Conn's QPointer becomes null when its socket is deleted; those entries are erased here, and
// the count that remains is returned.
int LimitedTcpServer::Open() {
    conns_.erase(std::remove_if(conns_.begin(), conns_.end(), [](const Conn& c) { return c.Socket.isNull(); }),
                 conns_.end());
    return int(conns_.size());
}

// peek leaves the bytes in the buffer, so the HTTP server still reads the whole request. The head
// is lowered so header names match in any case, and the regex requires a preceding CRLF, so only a
// header line can match, never the request line.
void LimitedTcpServer::CheckHead(QTcpSocket* socket) {
    // Only at the start of a request: within one the server holds a transaction.
    if (socket->isTransactionStarted()) return;
    const QByteArray head = socket->peek(MaxRequestBytes).toLower();
    static const QRegularExpression length(QStringLiteral("\r\ncontent-length:[ \t]*([0-9]+)"));
    const auto m = length.match(QString::fromLatin1(head));
    // A length of more than nine digits is refused without converting it; otherwise anything over
    // 4096 bytes is refused. For example, "Content-Length: 5000" gets 413, while 4096 passes on to
    // the server.
    if (m.hasMatch() && (m.captured(1).size() > 9 || m.captured(1).toLongLong() > 4 * 1024))
        RefuseRaw(socket, 413, "the request body is too large");
    else if (head.contains("\r\ntransfer-encoding:"))
        RefuseRaw(socket, 411, "give the body with a Content-Length");
}

// Each request resets the connection's idle time. Upgraded is only ever set, never cleared, so
// once a connection has become a WebSocket, Sweep leaves it alone.
void LimitedTcpServer::NoteRequest(QTcpSocket* socket, bool upgraded) {
    for (Conn& c : conns_)
        if (c.Socket == socket) {
            c.LastMs = nowMs_();
            c.Upgraded = c.Upgraded || upgraded;
        }
}

// Refresh calls this once a second, so a connection silent for more than IdleConnectionMs (10 s)
// is aborted between 10 and about 11 s after its last request; the trailing Open() prunes entries
// whose sockets are already gone.
void LimitedTcpServer::Sweep() {
    const qint64 now = nowMs_();
    for (Conn& c : conns_)
        if (!c.Socket.isNull() && !c.Upgraded && now - c.LastMs > IdleConnectionMs) c.Socket->abort();
    Open();
}

// ------------------------------------------------------------------ server

StationServer::StationServer(IStationControl& control, TStationServerConfig config, QObject* parent)
    : QAbstractHttpServer(parent), control_(control), config_(std::move(config)) {
    // Must run before the page is opened from the resource.
    InitRemoteResources();
    clock_.start();
    QFile page(QStringLiteral(":/korvo/station.html"));
    // If the resource cannot be opened, page_ stays empty and the page is served empty.
    if (page.open(QIODevice::ReadOnly)) page_ = page.readAll();
    // The page's one script is allowed by its hash, nothing else runs.
    const int open = page_.indexOf("<script>"), close = page_.indexOf("</script>");
    const QByteArray script = open >= 0 && close > open ? page_.mid(open + 8, close - open - 8) : QByteArray();
    pageCsp_ = "default-src 'none'; script-src 'sha256-" +
               QCryptographicHash::hash(script, QCryptographicHash::Sha256).toBase64() +
               "'; style-src 'unsafe-inline'; connect-src 'self' ws: wss:; img-src 'self' data:; "
               "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
    // Upgrades that handleRequest let through arrive here as new WebSocket connections.
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &StationServer::AcceptWebSockets);
    // tick_ is started only by Start, so nothing refreshes before the server listens.
    connect(&tick_, &QTimer::timeout, this, &StationServer::Refresh);
}

StationServer::~StationServer() {
    // Dropping each socket's connections to this server keeps its disconnected lambda, which edits
    // sockets_ and wsRates_, from running while those members are being destroyed.
    for (auto& ws : sockets_) ws->disconnect(this);
}

bool StationServer::Start(std::string& error) {
    // The TCP server takes its time from this server's own clock, so idle times and rate buckets
    // share one time base.
    tcp_ = new LimitedTcpServer([this] { return NowMs(); }, this);
    if (!tcp_->listen(QHostAddress(QString::fromStdString(config_.Listen.Host)), config_.Listen.Port)) {
        error = "cannot listen on " + config_.Listen.Host + ":" + std::to_string(config_.Listen.Port) + ": " +
                tcp_->errorString().toStdString();
        // After a failed listen tcp_ is null again, so Port() reports 0 and Refresh skips the
        // sweep.
        delete tcp_;
        tcp_ = nullptr;
        return false;
    }
    // Hands the listening TCP server to QAbstractHttpServer, which reads requests from the sockets
    // it passes on.
    bind(tcp_);
    // An immediate Refresh fills json_ when the figures are free, so /api/status need not answer
    // 503 until the first tick.
    Refresh();
    tick_.start(1000);
    return true;
}

uint16_t StationServer::Port() const { return tcp_ ? tcp_->serverPort() : 0; }

// The sweep and the watchdog run even when the figures are busy; only the status rebuild is
// skipped.
void StationServer::Refresh() {
    if (tcp_) tcp_->Sweep();
    CheckWatchdog();
    // A listing that has the shared records leaves the last status standing.
    if (!control_.FiguresFree()) return;
    TStationInputs in = control_.Inputs();
    // When tracking is off at the station, for whatever reason, the remote flag is cleared too, so
    // the watchdog stops watching.
    if (!in.Tracking.On) remoteTracking_ = false;
    in.Tracking.Remote = remoteTracking_;
    // windows_ is kept across calls as the cache TakeStationStatus uses.
    json_ = StationStatusJson(TakeStationStatus(in, windows_));
    // What the link itself knows: the watchdog and when a client was last heard.
    json_.pop_back();
    json_ += ",\"link\":{\"watchdog_s\":" + std::to_string(config_.WatchdogSeconds) + ",\"watchdog_action\":\"" +
             (config_.Action == WatchdogAction::Park ? "park" : "stop") + "\",\"heard_s_ago\":" +
             (lastHeardMs_ < 0 ? std::string("null") : std::to_string((NowMs() - lastHeardMs_) / 1000)) + "}}";
    const QString text = QString::fromStdString(json_);
    // Every accepted WebSocket gets the same text, whether or not it has sent a token.
    for (auto& ws : sockets_) ws->sendTextMessage(text);
}

void StationServer::CheckWatchdog() {
    // Acts only when a watchdog time is set and the tracking now running was switched on over the
    // link.
    if (config_.WatchdogSeconds <= 0 || !remoteTracking_) return;
    const qint64 silent = NowMs() - lastHeardMs_;
    // A last-heard time of -1 (no client ever heard) counts as silent. Example with 30 s: silent
    // 29000 ms returns here; 31000 ms goes on to act.
    if (lastHeardMs_ >= 0 && silent < qint64(config_.WatchdogSeconds) * 1000) return;
    // Clearing the flag first makes the watchdog act once, not on every later tick.
    remoteTracking_ = false;
    const bool park = config_.Action == WatchdogAction::Park;
    const std::string why = "Link watchdog: no authenticated client was heard for " +
                            std::to_string(config_.WatchdogSeconds) + " s while remote tracking ran: " +
                            (park ? "the antenna parks" : "both motors were stopped");
    // Stop always runs first; Park follows only for the park action. Neither result is checked.
    control_.Stop(why);
    if (park) control_.Park(why);
    Messages().Warning(why);
    if (OnWatchdog) OnWatchdog(why);
}

// ---------------------------------------------------------------- requests

StationServer::Reply StationServer::Error(int status, const std::string& message) {
    Reply r;
    r.Status = status;
    r.Body = ErrorBody(message);
    return r;
}

StationServer::Reply StationServer::Page() const {
    Reply r;
    r.ContentType = "text/html; charset=utf-8";
    r.Body = page_;
    // Only the page carries the CSP that lets its hashed script run.
    r.Headers.push_back({"Content-Security-Policy", pageCsp_});
    return r;
}

// Returning false for an upgrade leaves the request to missingHandler, which sends refusal_;
// returning true lets the upgrade go ahead, and the socket then arrives through
// newWebSocketConnection.
bool StationServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    const bool upgrade = request.value("upgrade").toLower() == "websocket";
    // Every request, upgrade or not, resets the connection's idle time.
    if (tcp_) tcp_->NoteRequest(socket, false);
    if (upgrade) {
        // The WebSocket of the status; a page of another site may not open it.
        refusal_ = {};
        if (!HostAllowed(request.value("host"))) refusal_ = Error(403, "this server is reached by its address");
        else if (!OriginAllowed(request.value("origin"), request.value("host")))
            refusal_ = Error(403, "WebSockets from other sites are refused");
        else if (request.url().path() != QLatin1String("/api/ws")) refusal_ = Error(404, "no WebSocket here");
        else if (sockets_.size() >= MaxWebSockets) refusal_ = Error(503, "too many WebSocket clients");
        if (refusal_.Status != 200) return false;
        // The connection is marked upgraded before the switch, so Sweep will not abort it as idle.
        if (tcp_) tcp_->NoteRequest(socket, true);
        return true;
    }
    const std::string token = BearerToken(request.value("authorization"));
    // A request with no token never counts as authenticated.
    const bool authenticated = !token.empty() && ConstantTimeEquals(token, config_.Token);
    const QString key = request.remoteAddress().toString();
    const qint64 now = NowMs();
    // Any authenticated request, even a GET of the status, keeps the watchdog quiet.
    if (authenticated) lastHeardMs_ = now;
    const bool stop = request.method() == Method::Post && request.url().path() == QLatin1String("/api/stop");
    // Stop with the token is never held up by a limit.
    if (!(stop && authenticated)) {
        // Past 256 addresses the whole map is cleared, so every address starts again with a full
        // bucket.
        if (requests_.size() > 256) requests_.clear();
        // A new address gets a full bucket with the configured rate and burst. With the defaults
        // of 10 a second and a burst of 30, a burst of 31 requests gets 429 on the last one.
        if (!requests_.try_emplace(key, config_.RequestsPerSecond, config_.RequestBurst).first->second.Take(now)) {
            Reply r = Error(429, "too many requests: slow down");
            r.Headers.push_back({"Retry-After", "1"});
            Send(request, socket, r);
            return true;
        }
        // A wrong token takes from both buckets. With 0.5 a second and a burst of 5, five wrong
        // tokens in a row reach Route and get 401; the sixth gets 429, and one more is allowed
        // every 2 s, as the Retry-After says.
        if (!token.empty() && !authenticated) {
            if (failures_.size() > 256) failures_.clear();
            if (!failures_.try_emplace(key, FailedAuthPerSecond, FailedAuthBurst).first->second.Take(now)) {
                Reply r = Error(429, "too many wrong tokens: wait");
                r.Headers.push_back({"Retry-After", "2"});
                Send(request, socket, r);
                return true;
            }
        }
    }
    // Whether a token was given only chooses the wording of a 401.
    Send(request, socket, Route(request, authenticated, !token.empty()));
    return true;
}

// Since handleRequest returns true for every plain request, only declined upgrades are expected
// here; with no refusal stored, the answer is 404.
void StationServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    Send(request, socket, refusal_.Status != 200 ? refusal_ : Error(404, "not found"));
    // Cleared so a later call does not reuse this refusal.
    refusal_ = {};
}

// The checks run in order: Host, path, method, Origin, token, body size. Example: an
// unauthenticated GET of /api/stop gets 405, not 401.
StationServer::Reply StationServer::Route(const QHttpServerRequest& request, bool authenticated, bool tokenGiven) {
    if (!HostAllowed(request.value("host"))) return Error(403, "this server is reached by its address or localhost");
    const QString path = request.url().path();
    const Method method = request.method();
    static const QStringList commands = {QStringLiteral("/api/stop"), QStringLiteral("/api/park"),
                                         QStringLiteral("/api/track"), QStringLiteral("/api/doppler")};
    if (path == QLatin1String("/") || path == QLatin1String("/index.html")) {
        if (method != Method::Get) return Error(405, "GET only");
        return Page();
    }
    if (path == QLatin1String("/api/status")) {
        if (method != Method::Get) return Error(405, "GET only");
        // json_ stays empty until a Refresh has found the figures free.
        if (json_.empty()) return Error(503, "the station is starting: ask again in a second");
        Reply r;
        r.Body = QByteArray::fromStdString(json_);
        return r;
    }
    // A plain HTTP request to the WebSocket path gets 400.
    if (path == QLatin1String("/api/ws")) return Error(400, "open /api/ws as a WebSocket");
    if (!commands.contains(path)) return Error(404, "not found");
    if (method != Method::Post) {
        Reply r = Error(405, "POST only");
        r.Headers.push_back({"Allow", "POST"});
        return r;
    }
    if (!OriginAllowed(request.value("origin"), request.value("host")))
        return Error(403, "requests from pages of other sites are refused");
    if (!authenticated) {
        Reply r = Error(401, tokenGiven ? "wrong token: nothing was changed"
                                        : "this needs the token (Authorization: Bearer ...): nothing was changed");
        r.Headers.push_back({"WWW-Authenticate", "Bearer realm=\"korvo\""});
        return r;
    }
    // The size limit applies only after authentication; CheckHead has already refused any body
    // declared over 4096 bytes.
    if (request.body().size() > MaxCommandBodyBytes) return Error(413, "the request body is too large");
    return Command(path, request.body());
}

StationServer::Reply StationServer::Command(const QString& path, const QByteArray& body) {
    std::string error;
    TCommandResult result;
    if (path == QLatin1String("/api/stop")) {
        // Stop takes any body: nothing may keep it from working.
        remoteTracking_ = false;
        result = control_.Stop("Stopped over the remote link");
    } else if (path == QLatin1String("/api/park")) {
        // Park takes only a body ParseEmptyCommand accepts, and a malformed one changes nothing.
        if (!ParseEmptyCommand(body, error)) return Error(400, error);
        remoteTracking_ = false;
        result = control_.Park("Parked over the remote link");
    } else if (path == QLatin1String("/api/track")) {
        const auto c = ParseTrackCommand(body, error);
        if (!c) return Error(400, error);
        result = control_.Track(c->On, c->Object);
        // The remote flag changes only when the station accepted the command and it gave "on":
        // true sets it, false clears it, and a change of object alone leaves it as it was.
        if (result.Status == 200 && c->On) remoteTracking_ = *c->On;
    } else {
        const auto c = ParseDopplerCommand(body, error);
        if (!c) return Error(400, error);
        result = control_.Doppler(c->On, c->Mode, c->DialHz);
    }
    // The status is rebuilt at once, so the reply and the WebSocket push show the command's
    // effect; if the figures are busy, json_ stays as it was.
    Refresh();
    // A refusal keeps the station's own status code (409) and reason.
    if (result.Status != 200) return Error(result.Status, result.Message);
    Reply r;
    // A successful reply embeds the whole status object under "status".
    r.Body = QByteArray::fromStdString("{\"ok\":true,\"message\":" + JsonString(result.Message) +
                                       ",\"status\":" + json_ + "}");
    return r;
}

// Every reply carries the same no-store, nosniff, no-frame and no-referrer headers, then the
// reply's own headers; Content-Length is always the body's size.
void StationServer::Send(const QHttpServerRequest& request, QTcpSocket* socket, const Reply& reply) {
    QHttpServerResponder responder = makeResponder(request, socket);
    responder.writeStatusLine(QHttpServerResponder::StatusCode(reply.Status));
    responder.writeHeader("Content-Type", reply.ContentType);
    responder.writeHeader("Content-Length", QByteArray::number(reply.Body.size()));
    responder.writeHeader("Cache-Control", "no-store");
    responder.writeHeader("X-Content-Type-Options", "nosniff");
    responder.writeHeader("X-Frame-Options", "DENY");
    responder.writeHeader("Referrer-Policy", "no-referrer");
    for (const auto& [name, value] : reply.Headers) responder.writeHeader(name, value);
    responder.writeBody(reply.Body);
}

// -------------------------------------------------------------- WebSockets

void StationServer::AcceptWebSockets() {
    while (hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> ws = nextPendingWebSocketConnection();
        if (!ws) break;
        // The count is checked again here, because several upgrades can be waiting at once after
        // each passed handleRequest's check.
        if (sockets_.size() >= MaxWebSockets) {
            ws->close(QWebSocketProtocol::CloseCodeTooMuchData, QStringLiteral("too many clients"));
            continue;
        }
        QWebSocket* raw = ws.get();
        // A text or frame over 512 bytes is refused by the socket itself.
        raw->setMaxAllowedIncomingMessageSize(MaxWebSocketMessageBytes);
        raw->setMaxAllowedIncomingFrameSize(MaxWebSocketMessageBytes);
        connect(raw, &QWebSocket::textMessageReceived, this,
                [this, raw](const QString& text) { WebSocketMessage(raw, text); });
        // Only text messages are understood; any binary message closes the socket.
        connect(raw, &QWebSocket::binaryMessageReceived, this, [raw](const QByteArray&) {
            raw->close(QWebSocketProtocol::CloseCodeDatatypeNotSupported, QStringLiteral("text only"));
        });
        connect(raw, &QWebSocket::disconnected, this, [this, raw] {
            // The socket's rate entry goes with it, so wsRates_ holds only open sockets.
            wsRates_.erase(raw);
            for (auto it = sockets_.begin(); it != sockets_.end(); ++it)
                if (it->get() == raw) {
                    // The socket is released from its unique_ptr and deleted later, not deleted
                    // inside its own disconnected signal.
                    it->release()->deleteLater();
                    sockets_.erase(it);
                    break;
                }
        });
        // A new client gets the last status at once, not on the next tick.
        if (!json_.empty()) raw->sendTextMessage(QString::fromStdString(json_));
        // The socket is stored only after its connections are made, so Refresh never pushes to a
        // socket without handlers.
        sockets_.push_back(std::move(ws));
    }
}

// A client says who it is, and that it is still there: {"token": "..."}.
void StationServer::WebSocketMessage(QWebSocket* ws, const QString& text) {
    // Messages are counted per whole second of the server clock. A sixth message within one second
    // closes the socket, while five at 1.9 s and five more at 2.1 s all pass, because the count
    // resets when the second changes.
    const qint64 second = NowMs() / 1000;
    auto& [at, count] = wsRates_[ws];
    count = at == second ? count + 1 : 1;
    at = second;
    if (count > 5) {
        ws->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("too many messages"));
        return;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    const QJsonObject o = doc.object();
    // The only accepted message is an object with exactly one key, "token", holding a string;
    // anything else closes the socket.
    if (!doc.isObject() || o.size() != 1 || !o.value(QLatin1String("token")).isString()) {
        ws->close(QWebSocketProtocol::CloseCodeProtocolError, QStringLiteral("send {\"token\": \"...\"} only"));
        return;
    }
    if (!ConstantTimeEquals(o.value(QLatin1String("token")).toString().toStdString(), config_.Token)) {
        ws->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("wrong token"));
        return;
    }
    // A correct token is the client's sign of life: it keeps the link watchdog from acting, just
    // as an authenticated HTTP request does.
    lastHeardMs_ = NowMs();
}

}  // namespace korvo
