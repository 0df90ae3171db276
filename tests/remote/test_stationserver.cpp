// The remote station's server against hostile clients, in process on
// 127.0.0.1: malformed and oversized requests, a short fuzz of the request
// parser, the request rate, and that nothing reaches the station without the
// token while Stop with it always does.
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "remote/httpclient.h"
#include "remote/stationserver.h"
#include "tracking/coreapp_main.h"

using namespace korvo;
using namespace korvo::test;

namespace {

// A station that counts what it is told.
struct CountingStation : IStationControl {
    // Each override counts its calls; Changes sums them, so a test can tell whether any request
    // reached the station at all.
    int stops = 0, parks = 0, tracks = 0, dopplers = 0;
    TStationInputs Inputs() override { return {}; }
    TCommandResult Stop(const std::string&) override {
        ++stops;
        return {200, "stopped"};
    }
    TCommandResult Park(const std::string&) override {
        ++parks;
        return {200, "parking"};
    }
    TCommandResult Track(std::optional<bool>, std::optional<int32_t>) override {
        ++tracks;
        return {200, "tracking"};
    }
    // Doppler answers 409, yet the call is still counted, so even a refused Doppler command counts
    // as a change.
    TCommandResult Doppler(std::optional<bool>, const std::optional<std::string>&, std::optional<ext>) override {
        ++dopplers;
        return {409, "no radio"};
    }
    int Changes() const { return stops + parks + tracks + dopplers; }
};

// The token appears verbatim in the test requests, so the fuzz test can check whether a changed
// request still carried it.
const std::string kToken(64, 'k');

class StationServerTest : public ::testing::Test {
protected:
    // The defaults of a million requests per second and the same burst keep rate limiting out of
    // every test but the rate test. Port 0 lets the system pick the port, which is read back once
    // Start has succeeded.
    void Start(double rate = 1e6, double burst = 1e6) {
        TStationServerConfig c;
        std::string error;
        c.Listen = *ParseListenAddress("127.0.0.1:0", error, true);
        c.Token = kToken;
        c.RequestsPerSecond = rate;
        c.RequestBurst = burst;
        server = std::make_unique<StationServer>(station, c);
        ASSERT_TRUE(server->Start(error)) << error;
        port = server->Port();
    }
    // Used after each hostile request to show that the server still answers an ordinary status
    // request.
    bool Alive() { return Http(port, "GET", "/api/status").status == 200; }
    CountingStation station;
    std::unique_ptr<StationServer> server;
    quint16 port = 0;
};

TEST_F(StationServerTest, HostileRequestsAreRefusedAndTheServerStaysUp) {
    Start();
    const QByteArray host = "Host: 127.0.0.1\r\n";
    const QByteArray auth = "Authorization: Bearer " + QByteArray::fromStdString(kToken) + "\r\n";
    const struct {
        const char* what;
        QByteArray bytes;
        // A status of 0 means the connection closed with no answer; for such cases any refusal or
        // a close is accepted.
        int status;  // 0: closed without an answer is right too
    } cases[] = {
        {"garbage", "GARBAGE\r\n\r\n", 0},
        {"no version", "GET /api/status\r\n\r\n", 0},
        {"binary", QByteArray("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11), 0},
        {"no host", "GET /api/status HTTP/1.1\r\n\r\n", 403},
        {"declared huge body", "POST /api/stop HTTP/1.1\r\n" + host + auth + "Content-Length: 99999999999\r\n\r\n",
         413},
        {"chunked body", "POST /api/track HTTP/1.1\r\n" + host + auth + "Transfer-Encoding: chunked\r\n\r\n5\r\n{}{}{\r\n0\r\n\r\n",
         411},
        {"long path", "GET /" + QByteArray(6000, 'a') + " HTTP/1.1\r\n" + host + "\r\n", 404},
        {"nul in path", QByteArray("GET /api/st\0atus HTTP/1.1\r\n", 27) + host + "\r\n", 0},
        {"token in the query", "POST /api/park?token=" + QByteArray::fromStdString(kToken) + " HTTP/1.1\r\n" + host +
                                   "Content-Length: 0\r\n\r\n",
         401},
        {"token twice", "POST /api/park HTTP/1.1\r\n" + host + auth + "Authorization: Bearer x\r\nContent-Length: 0\r\n\r\n",
         401},
        {"deep JSON", "POST /api/track HTTP/1.1\r\n" + host + auth + "Content-Length: 1000\r\n\r\n" + QByteArray(500, '[') +
                          QByteArray(500, ']'),
         400},
        {"options", "OPTIONS /api/stop HTTP/1.1\r\n" + host + "Origin: http://evil.example\r\n\r\n", 405},
        {"websocket elsewhere", "GET /api/status HTTP/1.1\r\n" + host +
                                    "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: "
                                    "dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n",
         404},
    };
    // Each case uses a fresh connection with a three second timeout, so a request the server only
    // waits on ends as status 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const HttpReply r = RawHttp(port, c.bytes, 3000);
        if (c.status) EXPECT_EQ(r.status, c.status) << r.Body();
        else EXPECT_TRUE(r.status >= 400 || r.status == 0) << r.status;
        EXPECT_TRUE(Alive());
    }
    // Several cases carry the right token (the declared huge body, the chunked body, the token
    // twice, the deep JSON), yet none of them may reach the station.
    EXPECT_EQ(station.Changes(), 0);
}

// Valid requests changed at random: the server answers or closes each, and
// a change reaches the station only for a command that carried the token.
TEST_F(StationServerTest, ShortFuzzOfTheRequestParser) {
    Start();
    // The fixed seed makes the same 120 requests on every run, so a failure repeats.
    QRandomGenerator random(2025);
    const QByteArray seeds[] = {
        "POST /api/track HTTP/1.1\r\nHost: 127.0.0.1:8073\r\nAuthorization: Bearer " +
            QByteArray::fromStdString(kToken) + "\r\nContent-Length: 12\r\n\r\n{\"on\": true}",
        "GET /api/status HTTP/1.1\r\nHost: localhost\r\nConnection: keep-alive\r\n\r\n",
        "POST /api/park HTTP/1.1\r\nHost: [::1]:80\r\nAuthorization: Bearer " + QByteArray::fromStdString(kToken) +
            "\r\nOrigin: http://[::1]:80\r\nContent-Length: 2\r\n\r\n{}",
    };
    int answered = 0;
    for (int i = 0; i < 120; ++i) {
        QByteArray req = seeds[i % 3];
        // bounded(4) gives 0 to 3, so each request gets 1 to 4 edits.
        const int edits = 1 + int(random.bounded(4));
        for (int e = 0; e < edits; ++e) {
            // The shortest seed is long enough that four removals of at most six bytes each never
            // empty it, so bounded always gets a positive size.
            const int at = int(random.bounded(req.size()));
            // Case 0 overwrites one byte, case 1 removes 1 to 6 bytes, and the default inserts 1
            // to 40 copies of one random byte.
            switch (random.bounded(3)) {
                case 0: req[at] = char(random.bounded(256)); break;
                case 1: req.remove(at, 1 + int(random.bounded(6))); break;
                default: req.insert(at, QByteArray(1 + int(random.bounded(40)), char(random.bounded(256)))); break;
            }
        }
        const int before = station.Changes();
        // One second is enough for an answer; a request the parser keeps waiting on, such as one
        // whose body is shorter than its Content-Length, ends as status 0.
        const HttpReply r = RawHttp(port, req, 1000);
        if (r.status) ++answered;
        if (station.Changes() != before) {
            EXPECT_EQ(r.status, 200) << req.toStdString();
            EXPECT_TRUE(req.contains(QByteArray::fromStdString(kToken))) << req.toStdString();
        }
    }
    // At least some changed requests must still get an answer, which shows the edits do not always
    // break the request.
    EXPECT_GT(answered, 0);
    EXPECT_TRUE(Alive());
}

TEST_F(StationServerTest, RequestRateIsBoundedButStopWithTheTokenIsNot) {
    // One request per second with a burst of 5: of 12 quick status requests about 5 pass, and one
    // more if a token is refilled meanwhile, so at least 6 get 429.
    Start(1, 5);
    int limited = 0;
    for (int i = 0; i < 12; ++i) limited += Http(port, "GET", "/api/status").status == 429;
    EXPECT_GE(limited, 6);
    // Park with the right token is limited like any request while the bucket is empty, and it
    // never reaches the station.
    EXPECT_EQ(Http(port, "POST", "/api/park", {}, Bearer(kToken)).status, 429);
    EXPECT_EQ(station.parks, 0);
    // Stop with the right token passes although the bucket is still empty.
    const HttpReply stop = Http(port, "POST", "/api/stop", {}, Bearer(kToken));
    EXPECT_EQ(stop.status, 200) << stop.Body();
    EXPECT_EQ(station.stops, 1);
    // Wrong tokens are held back sooner still.
    int wrong = 0;
    // Only one of eight requests with a wrong token has to be held back, but none of them may
    // reach the station: stops stays at 1.
    for (int i = 0; i < 8; ++i) wrong += Http(port, "POST", "/api/stop", {}, Bearer(std::string(64, 'x'))).status == 429;
    EXPECT_GE(wrong, 1);
    EXPECT_EQ(station.stops, 1);
}

TEST_F(StationServerTest, ThePageComesWithAStrictPolicy) {
    Start();
    const HttpReply r = Http(port, "GET", "/");
    ASSERT_EQ(r.status, 200);
    EXPECT_TRUE(r.Header("Content-Type").startsWith("text/html"));
    const QByteArray csp = r.Header("Content-Security-Policy");
    EXPECT_TRUE(csp.contains("default-src 'none'")) << csp.toStdString();
    EXPECT_TRUE(csp.contains("script-src 'sha256-")) << csp.toStdString();
    EXPECT_TRUE(r.body.contains("id=\"stop\""));
    EXPECT_EQ(r.Header("X-Frame-Options"), "DENY");
}

}  // namespace
