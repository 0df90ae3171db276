// The remote station in the program: off by default, switched on and off in
// the home station set-up (kept in KORVOSettings.ini), serving the status of
// the windows' own station and carrying out Stop and Park through the
// auto-track screen.
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <fstream>
#include <sstream>

#include "../remote/httpclient.h"
#include "../widgets/qapp_main.h"
#include "app/remotestation.h"
#include "core/appsettings.h"
#include "core/remotesettings.h"
#include "main/homesetupwindow.h"
#include "window_fixture.h"

namespace korvo::test {
namespace {

// Listening on port 0 lets the system pick a free port. The probe server closes on return, so the
// test can listen on that port itself.
quint16 FreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Reads the whole file into a string; a file that cannot be opened gives an empty one.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class RemoteStationTest : public WindowsTest {
protected:
    void TearDown() override {
        WindowsTest::TearDown();
        // RemoteSettings is global, so it is reset after each test to keep the next one off by
        // default.
        RemoteSettings = TRemoteSettings{};
    }
};

TEST_F(RemoteStationTest, OffByDefaultSwitchedOnInTheHomeSetUpAndKept) {
    EXPECT_FALSE(RemoteSettings.Enabled);
    EXPECT_FALSE(windows->Remote->Running());
    const quint16 port = FreePort();
    // Set before the switch, so the server binds to this free port.
    RemoteSettings.Listen = "127.0.0.1:" + std::to_string(port);
    TForm3& setup = *windows->Form3;
    setup.FormActivate();
    EXPECT_EQ(setup.RemoteButton->text(), "Remote Off");
    setup.RemoteButton->click();
    EXPECT_EQ(setup.RemoteButton->text(), "Remote On");
    ASSERT_TRUE(windows->Remote->Running());
    // Both keys must appear on adjacent lines, with the chosen port.
    EXPECT_NE(ReadFile(AppSettingsFileName).find("RemoteStation=On\nRemoteListen=127.0.0.1:" + std::to_string(port)),
              std::string::npos)
        << ReadFile(AppSettingsFileName);
    // The token was made owner-only in the working folder.
    std::string token = ReadFile(RemoteTokenFileName);
    // Trailing newlines are stripped before the length is checked: the token must be 64
    // characters.
    token.erase(token.find_last_not_of("\n") + 1);
    ASSERT_EQ(token.size(), 64u);
    // Masking with perms::all compares only the permission bits: owner read and write, nothing for
    // group or others.
    EXPECT_EQ(fs::status(RemoteTokenFileName).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    HttpReply r = Http(port, "GET", "/api/status");
    ASSERT_EQ(r.status, 200);
    QJsonObject s = QJsonDocument::fromJson(r.body).object();
    // The status reports the fixture clock's time as UTC.
    EXPECT_EQ(s["utc"].toString(), "2026-12-12T16:30:00Z");
    EXPECT_EQ(s["object"].toString(), "Moon");
    EXPECT_TRUE(s["antenna"].isNull());  // the auto-track screen has not run yet

    // Park through the auto-track screen: it opens, and the Demo antenna moves.
    EXPECT_EQ(Http(port, "POST", "/api/park").status, 401);
    r = Http(port, "POST", "/api/park", {}, Bearer(token));
    EXPECT_EQ(r.status, 200) << r.Body();
    EXPECT_TRUE(AutoTrackScreenActive);
    EXPECT_TRUE(windows->AutoTrack->Drive.State().ParkMoveActive);
    r = Http(port, "POST", "/api/stop", {}, Bearer(token));
    EXPECT_EQ(r.status, 200) << r.Body();
    EXPECT_FALSE(windows->AutoTrack->Drive.State().ParkMoveActive);
    s = QJsonDocument::fromJson(Http(port, "GET", "/api/status").body).object();
    EXPECT_EQ(s["tracking"].toObject()["reason"].toString(), "Stopped over the remote link");
    EXPECT_TRUE(s["antenna"].isObject());

    setup.RemoteButton->click();
    EXPECT_EQ(setup.RemoteButton->text(), "Remote Off");
    EXPECT_FALSE(windows->Remote->Running());
    // Status 0 within the 1000 ms timeout means nothing answers on the port any more.
    EXPECT_EQ(Http(port, "GET", "/api/status", {}, {}, 1000).status, 0);
    // Switching off removes the key from the settings file.
    EXPECT_EQ(ReadFile(AppSettingsFileName).find("RemoteStation"), std::string::npos);
}

TEST_F(RemoteStationTest, AnAddressThatCannotBeHadIsSaidAndTheSwitchStaysOff) {
    QTcpServer taken;
    // Holding the port makes the server's listen fail on the same address.
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    RemoteSettings.Listen = "127.0.0.1:" + std::to_string(taken.serverPort());
    windows->Form3->FormActivate();
    windows->Form3->RemoteButton->click();
    EXPECT_EQ(windows->Form3->RemoteButton->text(), "Remote Off");
    // The failure leaves the setting off, and a message names the address that could not be used.
    EXPECT_FALSE(RemoteSettings.Enabled);
    ASSERT_FALSE(messages.log.empty());
    EXPECT_NE(messages.log.back().text.find("The remote station cannot start: cannot listen on 127.0.0.1:"),
              std::string::npos)
        << messages.log.back().text;
}

}  // namespace
}  // namespace korvo::test
