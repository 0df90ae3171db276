// A plain HTTP/1.1 client for the remote station's tests: one request per
// connection, the event loop run while it waits (so an in-process server
// answers), and the raw bytes of a hostile request sent as they are.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QTcpSocket>
#include <string>

#include "waitfor.h"

namespace korvo::test {

struct HttpReply {
    int status = 0;  // 0: no answer (closed or timed out)
    QByteArray head, body;
    bool closed = false;  // the server closed the connection
    QByteArray Header(const QByteArray& name) const {
        for (const QByteArray& line : head.split('\n')) {
            const int colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower()) return line.mid(colon + 1).trimmed();
        }
        return {};
    }
    std::string Body() const { return body.toStdString(); }
};

// Sends `bytes` and reads until the server closes, a whole response has come
// (Content-Length), or the time is up.
inline HttpReply RawHttp(quint16 port, const QByteArray& bytes, int timeoutMs = 5000) {
    HttpReply r;
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!WaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, timeoutMs)) return r;
    socket.write(bytes);
    QByteArray all;
    auto complete = [&] {
        all += socket.readAll();
        const int end = all.indexOf("\r\n\r\n");
        if (end < 0) return false;
        const QByteArray head = all.left(end);
        qsizetype length = 0;
        for (const QByteArray& line : head.split('\n'))
            if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
        return all.size() >= end + 4 + length;
    };
    WaitFor([&] { return complete() || socket.state() == QAbstractSocket::UnconnectedState; }, timeoutMs);
    all += socket.readAll();
    r.closed = socket.state() == QAbstractSocket::UnconnectedState;
    const int end = all.indexOf("\r\n\r\n");
    if (!all.startsWith("HTTP/1.1 ") || end < 0) return r;
    r.head = all.left(end);
    r.body = all.mid(end + 4);
    r.status = all.mid(9, 3).toInt();
    return r;
}

inline HttpReply Http(quint16 port, const QByteArray& method, const QByteArray& path, const QByteArray& body = {},
                      const QList<QPair<QByteArray, QByteArray>>& headers = {}, int timeoutMs = 5000) {
    QByteArray req = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n";
    for (const auto& [name, value] : headers) req += name + ": " + value + "\r\n";
    if (!body.isEmpty() || method == "POST")
        req += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    req += "Connection: close\r\n\r\n" + body;
    return RawHttp(port, req, timeoutMs);
}

inline QList<QPair<QByteArray, QByteArray>> Bearer(const std::string& token) {
    return {{"Authorization", "Bearer " + QByteArray::fromStdString(token)}};
}

}  // namespace korvo::test
