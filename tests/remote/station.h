// korvo-cli station as an operator starts it: the built binary, in a working
// folder that holds the shipped data files (as scripts/run.sh makes ./run),
// listening on a free loopback port; its token read from the file it made.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <string>

#include "cli_run.h"
#include "remote/httpclient.h"
#include "waitfor.h"

namespace korvo::test {

// A working folder with the shipped files (the sample home data is Demo).
inline void FillWorkingFolder(const QString& dir) {
    for (const QString& name : QDir(QStringLiteral(KORVO_DATA_DIR)).entryList(QDir::Files))
        QFile::copy(QStringLiteral(KORVO_DATA_DIR) + "/" + name, dir + "/" + name);
}

struct Station {
    QTemporaryDir dir;
    QProcess process;
    quint16 port = 0;
    std::string token;
    QByteArray out, err;

    void Start(const QStringList& extra) {
        ASSERT_TRUE(dir.isValid());
        FillWorkingFolder(dir.path());
        process.setWorkingDirectory(dir.path());
        process.start(QString::fromStdString(KorvoCliPath()),
                      QStringList{"station", "--listen", "127.0.0.1:0", "--for", "120"} + extra);
        ASSERT_TRUE(process.waitForStarted(5000));
        static const QRegularExpression serving(QStringLiteral("serving http://127\\.0\\.0\\.1:([0-9]+)/"));
        ASSERT_TRUE(WaitFor(
            [&] {
                Read();
                return serving.match(QString::fromUtf8(out)).hasMatch() ||
                       process.state() == QProcess::NotRunning;
            },
            15000))
            << "no serving line; stderr: " << err.toStdString();
        const auto m = serving.match(QString::fromUtf8(out));
        ASSERT_TRUE(m.hasMatch()) << "stdout: " << out.toStdString() << " stderr: " << err.toStdString();
        port = quint16(m.captured(1).toUInt());
        QFile t(dir.path() + "/KORVORemote.token");
        ASSERT_TRUE(t.open(QIODevice::ReadOnly));
        token = t.readAll().trimmed().toStdString();
        ASSERT_EQ(token.size(), 64u);
    }
    void Read() {
        out += process.readAllStandardOutput();
        err += process.readAllStandardError();
    }
    // Ends it as an operator would (SIGTERM); its exit status.
    int Stop() {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(10000)) process.kill();
            process.waitForFinished(3000);
        }
        Read();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    ~Station() { Stop(); }

    QJsonObject Status(const std::string& withToken = {}) {
        const HttpReply r = Http(port, "GET", "/api/status", {}, withToken.empty() ? QList<QPair<QByteArray, QByteArray>>{}
                                                                                    : Bearer(withToken));
        EXPECT_EQ(r.status, 200) << r.Body();
        return QJsonDocument::fromJson(r.body).object();
    }
    HttpReply Post(const QByteArray& path, const QByteArray& body = {}) {
        return Http(port, "POST", path, body, Bearer(token));
    }
    // Waits until the status satisfies `done`, asking five times a second
    // (well inside the server's request rate).
    bool StatusBecomes(const std::function<bool(const QJsonObject&)>& done, int ms) {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            if (done(Status())) return true;
            if (clock.elapsed() > ms) return false;
            WaitFor([] { return false; }, 200);
        }
    }
};

}  // namespace korvo::test
