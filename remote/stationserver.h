// The remote station: a small HTTP server (Qt's own) with a status page, a
// JSON API and a WebSocket that pushes the status each second, for an
// operator in another room or reached through an SSH tunnel. Safety and
// security come first:
// - it listens where it is told (127.0.0.1 unless the operator says
//   otherwise); every request that changes anything carries the token
//   ("Authorization: Bearer <token>", compared in constant time), else 401
//   and nothing changes;
// - requests are small and few: bodies over a kilobyte, more than a few
//   dozen connections, idle or slow connections and too many requests a
//   second from one address are refused; bad JSON and unknown fields are
//   400; the Host must be an address or localhost and a browser's Origin
//   this server; no cross-origin access is granted;
// - commands go to the station's own decisions (IStationControl); a Stop
//   with the token is answered before any limit;
// - the link watchdog: while tracking that was switched on remotely runs and
//   no authenticated client has been heard for the set time, the station
//   stops (or parks) and says why.
#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>
#include <QWebSocket>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/remotesettings.h"
#include "core/stationstatus.h"
#include "remote/stationcontrol.h"

namespace korvo {

struct TStationServerConfig {
    TListenAddress Listen;
    std::string Token;
    int32_t WatchdogSeconds = 0;  // 0: no watchdog
    WatchdogAction Action = WatchdogAction::Stop;
    // Requests a second from one address, and the burst allowed.
    double RequestsPerSecond = 10, RequestBurst = 30;
};

// Limits of what one client may ask.
inline constexpr int MaxConnections = 32;
inline constexpr int MaxWebSockets = 8;
inline constexpr int MaxRequestBytes = 8192;  // request line, headers and body
inline constexpr int IdleConnectionMs = 10000;
inline constexpr double FailedAuthPerSecond = 0.5, FailedAuthBurst = 5;
inline constexpr int MaxWebSocketMessageBytes = 512;

// A bucket of requests that fills at `rate` a second up to `burst`.
class RateBucket {
public:
    RateBucket(double rate, double burst) : rate_(rate), burst_(burst), level_(burst) {}
    bool Take(qint64 nowMs);

private:
    double rate_, burst_, level_;
    qint64 lastMs_ = -1;
};

// The TCP side: a bounded number of connections, each with a bounded read
// buffer and closed when idle; a request whose declared body is too large
// is answered 413 before it is read.
class LimitedTcpServer : public QTcpServer {
    Q_OBJECT
public:
    explicit LimitedTcpServer(std::function<qint64()> nowMs, QObject* parent = nullptr)
        : QTcpServer(parent), nowMs_(std::move(nowMs)) {}
    // A complete request came on the socket (or it became a WebSocket).
    void NoteRequest(QTcpSocket* socket, bool upgraded);
    // Closes the connections idle for too long.
    void Sweep();
    int Open();

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void CheckHead(QTcpSocket* socket);
    struct Conn {
        QPointer<QTcpSocket> Socket;
        qint64 LastMs = 0;
        bool Upgraded = false;
    };
    std::function<qint64()> nowMs_;
    std::vector<Conn> conns_;
};

class StationServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    StationServer(IStationControl& control, TStationServerConfig config, QObject* parent = nullptr);
    ~StationServer() override;

    // Listens; false with the reason when the address cannot be had.
    bool Start(std::string& error);
    uint16_t Port() const;
    // Takes the status now and pushes it (the timer does so each second).
    void Refresh();
    const std::string& StatusJson() const { return json_; }
    // Runs when the watchdog acted (the message is already given).
    std::function<void(const std::string&)> OnWatchdog;

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct Reply {
        int Status = 200;
        QByteArray ContentType = "application/json";
        QByteArray Body;
        std::vector<std::pair<QByteArray, QByteArray>> Headers;
    };
    Reply Route(const QHttpServerRequest& request, bool authenticated, bool tokenGiven);
    Reply Command(const QString& path, const QByteArray& body);
    void Send(const QHttpServerRequest& request, QTcpSocket* socket, const Reply& reply);
    static Reply Error(int status, const std::string& message);
    Reply Page() const;
    void AcceptWebSockets();
    void WebSocketMessage(QWebSocket* ws, const QString& text);
    void CheckWatchdog();
    qint64 NowMs() const { return clock_.elapsed(); }

    IStationControl& control_;
    TStationServerConfig config_;
    QElapsedTimer clock_;
    LimitedTcpServer* tcp_ = nullptr;
    QTimer tick_;
    TNextWindowCache windows_;
    std::string json_;
    std::vector<std::unique_ptr<QWebSocket>> sockets_;
    std::map<QWebSocket*, std::pair<qint64, int>> wsRates_;  // second, messages in it
    std::map<QString, RateBucket> requests_, failures_;
    bool remoteTracking_ = false;
    qint64 lastHeardMs_ = -1;
    Reply refusal_;  // why handleRequest declined an upgrade
    QByteArray page_, pageCsp_;
};

}  // namespace korvo
