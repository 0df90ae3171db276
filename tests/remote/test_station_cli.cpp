// korvo-cli station end to end, on 127.0.0.1 only: the status fields, each
// command with the token, the 401, 400, 403, 405 and 413 answers that change
// nothing, the WebSocket, the link watchdog, a radio through Hamlib's dummy
// rig, and an interface box (the rotator simulator on a pseudo terminal).
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QWebSocket>

#include "remote/station.h"
#include "tracking/coreapp_main.h"
#include "tracking/simrig.h"

using namespace korvo::test;

namespace {

// The moon stands at az 149.4, el 8.4 over the sample station (Dwingeloo).
const QString kMoonUp = QStringLiteral("2026-12-12T12:00:00");
// Below its horizon.
const QString kMoonDown = QStringLiteral("2026-12-12T20:00:00");

bool Tracking(const QJsonObject& s) { return s["tracking"].toObject()["on"].toBool(); }
QString AzMotor(const QJsonObject& s) { return s["antenna"].toObject()["az_motor"].toString(); }

TEST(StationCli, StatusHoldsTheFiguresOfTheInstant) {
    Station st;
    st.Start({"--at", kMoonUp});
    const QJsonObject s = st.Status();
    EXPECT_EQ(s["utc"].toString(), "2026-12-12T12:00:00Z");
    EXPECT_EQ(s["object"].toString(), "Moon");
    // The figures korvo-cli now gives for the same instant and home file.
    const CliRun now = Shell("cd '" + st.dir.path().toStdString() + "' && " + KorvoCliPath() +
                             " now --at 2026-12-12T12:00:00");
    ASSERT_EQ(now.code, 0) << now.err;
    auto key = [&](const std::string& k) {
        const auto at = now.out.find(k + "=");
        return std::stod(now.out.substr(at + k.size() + 1));
    };
    EXPECT_NEAR(s["home"].toObject()["az"].toDouble(), key("home_az_deg"), 0.006);
    EXPECT_NEAR(s["home"].toObject()["el"].toDouble(), key("home_el_deg"), 0.006);
    EXPECT_NEAR(s["dgrd_db"].toDouble(), key("dgrd_db"), 0.006);
    EXPECT_NEAR(s["doppler"].toObject()["echo_hz"].toDouble(), key("home_echo_doppler_hz"), 0.06);
    EXPECT_TRUE(s["dx"].isNull());
    EXPECT_TRUE(s["mnr_db"].isNull());
    // Demo keeps its antenna from the park position.
    const QJsonObject a = s["antenna"].toObject();
    EXPECT_EQ(a["az"].toDouble(), 180);
    EXPECT_EQ(a["el"].toDouble(), 0);
    EXPECT_EQ(AzMotor(s), "stopped");
    EXPECT_FALSE(Tracking(s));
    EXPECT_TRUE(s["doppler"].toObject()["mode"].isNull());  // no radio link
    EXPECT_TRUE(s["doppler"].toObject()["rx_hz"].isNull());
    EXPECT_EQ(s["period"].toObject()["now"].toString(), "transmit");
    EXPECT_EQ(st.Stop(), 0);
}

TEST(StationCli, CommandsWithTheTokenAndRefusalsThatChangeNothing) {
    Station st;
    st.Start({"--at", kMoonUp});
    const quint16 port = st.port;
    // Without the token, or with a wrong one: 401 and tracking stays off.
    EXPECT_EQ(Http(port, "POST", "/api/track", R"({"on": true})").status, 401);
    EXPECT_EQ(Http(port, "POST", "/api/track", R"({"on": true})", Bearer(std::string(64, 'a'))).status, 401);
    EXPECT_EQ(Http(port, "POST", "/api/park", {}, {{"Authorization", "Basic " + QByteArray::fromStdString(st.token)}})
                  .status,
              401);
    // Bad bodies: 400 with a message, nothing done.
    const HttpReply bad = st.Post("/api/track", R"({"on": tru)");
    EXPECT_EQ(bad.status, 400);
    EXPECT_NE(bad.Body().find("no JSON"), std::string::npos) << bad.Body();
    const HttpReply unknown = st.Post("/api/track", R"({"on": true, "speed": 9})");
    EXPECT_EQ(unknown.status, 400);
    EXPECT_NE(unknown.Body().find("unknown field 'speed'"), std::string::npos) << unknown.Body();
    EXPECT_EQ(st.Post("/api/park", R"({"now": 1})").status, 400);
    // Too large, the wrong method, a foreign Host or Origin, no such path.
    EXPECT_EQ(RawHttp(port, "POST /api/track HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100000\r\n\r\n{").status,
              413);
    EXPECT_EQ(Http(port, "GET", "/api/track").status, 405);
    EXPECT_EQ(RawHttp(port, "GET /api/status HTTP/1.1\r\nHost: evil.example\r\nConnection: close\r\n\r\n").status, 403);
    EXPECT_EQ(Http(port, "POST", "/api/track", R"({"on": true})",
                   {{"Authorization", "Bearer " + QByteArray::fromStdString(st.token)}, {"Origin", "http://evil.example"}})
                  .status,
              403);
    EXPECT_EQ(Http(port, "GET", "/api/nothing").status, 404);
    EXPECT_FALSE(Tracking(st.Status()));
    // No cross-origin access is ever granted.
    EXPECT_TRUE(Http(port, "GET", "/api/status", {}, {{"Origin", "http://evil.example"}})
                    .Header("Access-Control-Allow-Origin")
                    .isEmpty());

    // Track: the Demo antenna turns towards the moon.
    const HttpReply on = st.Post("/api/track", R"({"on": true})");
    EXPECT_EQ(on.status, 200) << on.Body();
    EXPECT_TRUE(st.StatusBecomes([](const QJsonObject& s) { return Tracking(s) && AzMotor(s) == "ccw"; }, 5000));
    EXPECT_TRUE(st.Status()["tracking"].toObject()["remote"].toBool());
    // Stop: both motors, tracking off, and the reason says who.
    const HttpReply stop = st.Post("/api/stop");
    EXPECT_EQ(stop.status, 200) << stop.Body();
    QJsonObject s = st.Status();
    EXPECT_FALSE(Tracking(s));
    EXPECT_EQ(AzMotor(s), "stopped");
    EXPECT_EQ(s["tracking"].toObject()["reason"].toString(), "Stopped over the remote link");
    // Park: the antenna goes back towards 180.
    EXPECT_EQ(st.Post("/api/park").status, 200);
    EXPECT_TRUE(st.StatusBecomes(
        [](const QJsonObject& s) { return s["tracking"].toObject()["parking"].toBool() && AzMotor(s) == "cw"; }, 5000));
    EXPECT_EQ(st.Post("/api/stop").status, 200);
    // Another object: the sun, followed with tracking off.
    const HttpReply sun = st.Post("/api/track", R"({"object": 2})");
    EXPECT_EQ(sun.status, 200) << sun.Body();
    EXPECT_EQ(st.Status()["object"].toString(), "Sun");
    // No radio was given.
    const HttpReply doppler = st.Post("/api/doppler", R"({"mode": "echo"})");
    EXPECT_EQ(doppler.status, 409);
    EXPECT_NE(doppler.Body().find("no radio link"), std::string::npos);
    EXPECT_EQ(st.Stop(), 0);
}

TEST(StationCli, TrackingBelowTheHorizonIsRefusedButStopAlwaysWorks) {
    Station st;
    st.Start({"--at", kMoonDown});
    const HttpReply on = st.Post("/api/track", R"({"on": true})");
    EXPECT_EQ(on.status, 409);
    EXPECT_NE(on.Body().find("below the horizon"), std::string::npos) << on.Body();
    EXPECT_FALSE(Tracking(st.Status()));
    EXPECT_EQ(st.Post("/api/stop", "anything at all").status, 200);
    EXPECT_EQ(st.Stop(), 0);
}

TEST(StationCli, WebSocketPushesTheStatusEachSecondAndRefusesOtherSites) {
    Station st;
    st.Start({"--at", kMoonUp});
    QWebSocket ws;
    QStringList messages;
    QObject::connect(&ws, &QWebSocket::textMessageReceived, [&](const QString& m) { messages << m; });
    ws.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/api/ws").arg(st.port)));
    ASSERT_TRUE(WaitFor([&] { return messages.size() >= 3; }, 8000)) << messages.size();
    EXPECT_EQ(QJsonDocument::fromJson(messages.last().toUtf8()).object()["object"].toString(), "Moon");
    // The token over the socket counts as a client heard.
    ws.sendTextMessage(QStringLiteral("{\"token\": \"%1\"}").arg(QString::fromStdString(st.token)));
    EXPECT_TRUE(st.StatusBecomes(
        [](const QJsonObject& s) { return s["link"].toObject()["heard_s_ago"].isDouble(); }, 3000));
    // A wrong token closes the socket.
    ws.sendTextMessage(QStringLiteral("{\"token\": \"wrong\"}"));
    EXPECT_TRUE(WaitFor([&] { return ws.state() == QAbstractSocket::UnconnectedState; }, 3000));

    QWebSocket foreign(QStringLiteral("http://evil.example"));
    bool connected = false;
    QObject::connect(&foreign, &QWebSocket::connected, [&] { connected = true; });
    foreign.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/api/ws").arg(st.port)));
    WaitFor([&] { return foreign.state() == QAbstractSocket::UnconnectedState && !connected; }, 3000);
    EXPECT_FALSE(connected);
    EXPECT_EQ(st.Stop(), 0);
}

TEST(StationCli, LinkWatchdogStopsRemoteTrackingWhenNoClientIsHeard) {
    Station st;
    st.Start({"--at", kMoonUp, "--watchdog", "2"});
    ASSERT_EQ(st.Post("/api/track", R"({"on": true})").status, 200);
    // Heard: an authenticated status request every half second keeps it on.
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(Tracking(st.Status(st.token)));
        WaitFor([] { return false; }, 500);
    }
    // Unheard (status without the token does not count): stopped, and said why.
    EXPECT_TRUE(st.StatusBecomes([](const QJsonObject& s) { return !Tracking(s); }, 6000));
    const QJsonObject s = st.Status();
    EXPECT_EQ(AzMotor(s), "stopped");
    EXPECT_NE(s["tracking"].toObject()["reason"].toString().indexOf("Link watchdog"), -1) << s["tracking"].toObject()["reason"].toString().toStdString();
    EXPECT_NE(s["message"].toObject()["text"].toString().indexOf("no authenticated client"), -1);
    EXPECT_EQ(st.Stop(), 0);
    EXPECT_NE(st.err.indexOf("Link watchdog"), -1) << st.err.toStdString();
}

TEST(StationCli, RadioThroughHamlibsDummyRig) {
    Station st;
    st.Start({"--at", kMoonUp, "--rig-model", "1", "--dial", "144.1", "--mode", "echo"});
    EXPECT_TRUE(st.StatusBecomes([](const QJsonObject& s) { return s["doppler"].toObject()["rx_hz"].isDouble(); },
                                 8000));
    QJsonObject d = st.Status()["doppler"].toObject();
    EXPECT_EQ(d["mode"].toString(), "echo");
    EXPECT_TRUE(d["on"].toBool());
    // Own echo: receive at dial + echo Doppler, transmit on the dial.
    EXPECT_NEAR(d["rx_hz"].toDouble() - 144100000, d["echo_hz"].toDouble(), 3);
    EXPECT_EQ(st.Post("/api/doppler", R"({"mode": "cfom"})").status, 200);
    EXPECT_EQ(st.Status()["doppler"].toObject()["mode"].toString(), "cfom");
    const HttpReply outOfBand = st.Post("/api/doppler", R"({"dial_mhz": 3.0})");
    EXPECT_EQ(outOfBand.status, 409) << outOfBand.Body();
    EXPECT_EQ(st.Status()["doppler"].toObject()["dial_hz"].toDouble(), 144100000);
    EXPECT_EQ(st.Post("/api/doppler", R"({"mode": "dx"})").status, 409);  // no DX station
    EXPECT_EQ(st.Post("/api/doppler", R"({"on": false})").status, 200);
    EXPECT_FALSE(st.Status()["doppler"].toObject()["on"].toBool());
    EXPECT_EQ(st.Stop(), 0);
}

TEST(StationCli, InterfaceBoxOnAPseudoTerminal) {
    BoxSim box;
    QTemporaryDir logs;
    box.Start({"--type", "digital", "--az", "140", "--el", "5", "--rate", "3"}, logs.path() + "/box.log");
    Station st;
    st.Start({"--at", kMoonUp, "--interface", "digital", "--device", box.device});
    // The box's reading, not the park position.
    EXPECT_TRUE(st.StatusBecomes(
        [](const QJsonObject& s) {
            return s["antenna"].isObject() && std::abs(s["antenna"].toObject()["az"].toDouble() - 140) < 0.5;
        },
        8000));
    ASSERT_EQ(st.Post("/api/track", R"({"on": true})").status, 200);
    EXPECT_TRUE(st.StatusBecomes([](const QJsonObject& s) { return AzMotor(s) == "cw"; }, 5000));
    ASSERT_EQ(st.Post("/api/stop").status, 200);
    EXPECT_EQ(AzMotor(st.Status()), "stopped");
    // The box was told: the last motor bytes on the wire are the stop of both.
    WaitFor([] { return false; }, 300);
    const BoxLog log = box.Motor();
    ASSERT_GE(log.motor.size(), 2u) << log.Text();
    EXPECT_EQ(log.motor[log.motor.size() - 2], 0x08) << log.Text();
    EXPECT_EQ(log.motor.back(), 0x10) << log.Text();
    EXPECT_EQ(st.Stop(), 0);
    box.Stop();
}

// A jammed mast: the box answers but the reading stays put while a motor
// runs. The stall guard stops both motors; the status says why, and remote
// tracking stays refused until a Stop has acknowledged it.
TEST(StationCli, StalledRotatorIsStoppedAndTrackingWaitsForAStop) {
    BoxSim box;
    QTemporaryDir logs;
    box.Start({"--type", "digital", "--az", "140", "--el", "5", "--rate", "3", "--fault", "stall"},
              logs.path() + "/box.log");
    Station st;
    st.Start({"--at", kMoonUp, "--interface", "digital", "--device", box.device});
    ASSERT_TRUE(st.StatusBecomes([](const QJsonObject& s) { return s["antenna"].isObject(); }, 8000));
    ASSERT_EQ(st.Post("/api/track", R"({"on": true})").status, 200);
    ASSERT_TRUE(st.StatusBecomes([](const QJsonObject& s) { return !Tracking(s); }, 10000));
    const QJsonObject s = st.Status();
    EXPECT_EQ(AzMotor(s), "stopped");
    const QString reason = s["tracking"].toObject()["reason"].toString();
    EXPECT_NE(reason.indexOf("stalled"), -1) << reason.toStdString();
    const HttpReply again = st.Post("/api/track", R"({"on": true})");
    EXPECT_EQ(again.status, 409);
    EXPECT_NE(again.Body().find("POST /api/stop"), std::string::npos) << again.Body();
    EXPECT_EQ(st.Post("/api/stop").status, 200);
    EXPECT_EQ(st.Post("/api/track", R"({"on": true})").status, 200);
    EXPECT_EQ(st.Post("/api/stop").status, 200);
    EXPECT_EQ(st.Stop(), 0);
    box.Stop();
}

}  // namespace
