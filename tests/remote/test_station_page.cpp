// The status page in a headless Chromium (Debian `chromium`), driven over
// its DevTools protocol: the page shows the live figures of korvo-cli
// station, and its Stop button stops the antenna. Skipped when no Chromium
// is installed (scripts/install-deps.sh does not install it: it is large).
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QStandardPaths>
#include <QWebSocket>

#include "remote/station.h"
#include "tracking/coreapp_main.h"

using namespace korvo::test;

namespace {

// One DevTools connection: commands and their answers, by id.
class DevTools {
public:
    bool Open(const QString& url) {
        connect();
        socket_.open(QUrl(url));
        return WaitFor([&] { return socket_.state() == QAbstractSocket::ConnectedState; }, 10000);
    }
    QJsonObject Call(const QString& method, const QJsonObject& params = {}, const QString& session = {}) {
        const int id = ++lastId_;
        QJsonObject msg{{"id", id}, {"method", method}, {"params", params}};
        if (!session.isEmpty()) msg["sessionId"] = session;
        socket_.sendTextMessage(QString::fromUtf8(QJsonDocument(msg).toJson(QJsonDocument::Compact)));
        WaitFor([&] { return answers_.contains(id); }, 10000);
        return answers_.take(id)["result"].toObject();
    }
    // A JavaScript expression's value in the page, as text.
    QString Eval(const QString& session, const QString& expression) {
        const QJsonObject r = Call("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}}, session);
        return r["result"].toObject()["value"].toVariant().toString();
    }

private:
    void connect() {
        QObject::connect(&socket_, &QWebSocket::textMessageReceived, [this](const QString& text) {
            const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
            if (o.contains("id")) answers_[o["id"].toInt()] = o;
        });
    }
    QWebSocket socket_;
    int lastId_ = 0;
    QHash<int, QJsonObject> answers_;
};

TEST(StationPage, ShowsTheLiveFiguresAndItsStopButtonStopsTheAntenna) {
    QString chromium = QStandardPaths::findExecutable("chromium");
    if (chromium.isEmpty()) chromium = QStandardPaths::findExecutable("chromium-browser");
    if (chromium.isEmpty()) GTEST_SKIP() << "no chromium installed (apt-get install chromium)";

    Station st;
    st.Start({"--at", "2026-12-12T12:00:00"});
    QTemporaryDir profile;
    QProcess browser;
    browser.start(chromium, {"--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
                             "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=0",
                             "--user-data-dir=" + profile.path(), "about:blank"});
    ASSERT_TRUE(browser.waitForStarted(10000));
    QString endpoint;
    static const QRegularExpression listening(QStringLiteral("DevTools listening on (ws://127\\.0\\.0\\.1:[0-9]+/\\S+)"));
    QByteArray said;
    ASSERT_TRUE(WaitFor(
        [&] {
            said += browser.readAllStandardError();
            const auto m = listening.match(QString::fromUtf8(said));
            if (m.hasMatch()) endpoint = m.captured(1);
            return !endpoint.isEmpty();
        },
        30000))
        << said.toStdString();
    DevTools dev;
    ASSERT_TRUE(dev.Open(endpoint));
    // The page with the token in its address, as an operator may bookmark it.
    const QString page = QStringLiteral("http://127.0.0.1:%1/#token=%2").arg(st.port).arg(QString::fromStdString(st.token));
    const QString target = dev.Call("Target.createTarget", {{"url", page}})["targetId"].toString();
    ASSERT_FALSE(target.isEmpty());
    const QString session =
        dev.Call("Target.attachToTarget", {{"targetId", target}, {"flatten", true}})["sessionId"].toString();
    ASSERT_FALSE(session.isEmpty());

    // The live figures arrive over the WebSocket.
    EXPECT_TRUE(WaitFor([&] { return dev.Eval(session, "document.getElementById('link').textContent") == "live"; },
                        15000));
    EXPECT_TRUE(WaitFor(
        [&] { return dev.Eval(session, "document.getElementById('utc').textContent") == "2026-12-12T12:00:00Z"; },
        10000));
    EXPECT_EQ(dev.Eval(session, "document.getElementById('object').textContent"), "Moon");
    const QJsonObject s = st.Status();
    const QString home = QString::number(s["home"].toObject()["az"].toDouble(), 'f', 2) + " / " +
                         QString::number(s["home"].toObject()["el"].toDouble(), 'f', 2);
    EXPECT_EQ(dev.Eval(session, "document.getElementById('home').textContent"), home);
    // The token was taken from the address and removed from it.
    EXPECT_EQ(dev.Eval(session, "location.hash"), "");

    // Tracking runs (switched on with the page's own button), then Stop.
    dev.Eval(session, "document.getElementById('track').click()");
    EXPECT_TRUE(st.StatusBecomes(
        [](const QJsonObject& s) {
            return s["tracking"].toObject()["on"].toBool() && s["antenna"].toObject()["az_motor"] == "ccw";
        },
        8000));
    EXPECT_TRUE(WaitFor(
        [&] { return dev.Eval(session, "document.getElementById('motors').textContent").startsWith("az ccw"); },
        5000));
    dev.Eval(session, "document.getElementById('stop').click()");
    EXPECT_TRUE(WaitFor(
        [&] {
            return dev.Eval(session, "document.getElementById('result').textContent") == "both motors were stopped";
        },
        5000))
        << dev.Eval(session, "document.getElementById('result').textContent").toStdString();
    const QJsonObject after = st.Status();
    EXPECT_FALSE(after["tracking"].toObject()["on"].toBool());
    EXPECT_EQ(after["antenna"].toObject()["az_motor"].toString(), "stopped");
    EXPECT_EQ(after["tracking"].toObject()["reason"].toString(), "Stopped over the remote link");

    browser.terminate();
    if (!browser.waitForFinished(10000)) browser.kill();
    EXPECT_EQ(st.Stop(), 0);
}

}  // namespace
