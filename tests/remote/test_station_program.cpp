// The built program with "Remote" on in its settings file, started as
// operators start it (from its working folder, offscreen): it serves the
// status and takes Stop with the token.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QTcpServer>

#include "remote/station.h"
#include "tracking/coreapp_main.h"

using namespace korvo::test;

namespace {

TEST(StationProgram, ServesItsStatusAndTakesStop) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FillWorkingFolder(dir.path());
    // The probe listens on port 0 so the system picks a free local port; leaving the block closes
    // the probe, so the port is free again before the program is told to listen on it.
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    QFile settings(dir.path() + "/KORVOSettings.ini");
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    // The settings file must be in the working folder before the start, since the program is
    // started from that folder and reads it there.
    settings.write("RemoteStation=On\nRemoteListen=127.0.0.1:" + QByteArray::number(port) + "\n");
    settings.close();

    QProcess korvo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Offscreen lets the program run without a display, and HOME points into the temporary folder
    // as well, so anything the program looks up under HOME comes from there.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", dir.path());
    korvo.setProcessEnvironment(env);
    korvo.setWorkingDirectory(dir.path());
    korvo.start(QStringLiteral(KORVO_PATH), {});
    ASSERT_TRUE(korvo.waitForStarted(10000));
    HttpReply r;
    // Each poll allows one second per request and all of them 30 seconds. The assignment inside
    // the lambda keeps the last reply for the checks below, and the program's error output is
    // printed if it never answers.
    ASSERT_TRUE(WaitFor([&] { return (r = Http(port, "GET", "/api/status", {}, {}, 1000)).status == 200; }, 30000))
        << korvo.readAllStandardError().toStdString();
    const QJsonObject s = QJsonDocument::fromJson(r.body).object();
    EXPECT_EQ(s["object"].toString(), "Moon") << r.Body();
    EXPECT_TRUE(s["home"].toObject()["az"].isDouble());

    QFile tokenFile(dir.path() + "/KORVORemote.token");
    ASSERT_TRUE(tokenFile.open(QIODevice::ReadOnly));
    // The program writes this file by the time it serves the status. Trimming drops a trailing
    // newline, which would otherwise become part of the bearer token.
    const std::string token = tokenFile.readAll().trimmed().toStdString();
    // Without an Authorization header Stop is refused; with the file's token it is taken, and the
    // answer carries the new status with the reason.
    EXPECT_EQ(Http(port, "POST", "/api/stop").status, 401);
    r = Http(port, "POST", "/api/stop", {}, Bearer(token));
    EXPECT_EQ(r.status, 200) << r.Body();
    EXPECT_EQ(QJsonDocument::fromJson(r.body).object()["status"].toObject()["tracking"].toObject()["reason"].toString(),
              "Stopped over the remote link");

    korvo.terminate();
    if (!korvo.waitForFinished(10000)) korvo.kill();
}

}  // namespace
