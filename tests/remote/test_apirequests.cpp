// What the remote station's API accepts, before anything is done: command
// bodies (hostile ones included, and a short fuzz of them), the bearer
// token, Host and Origin, the listen address, and the token file.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QRandomGenerator>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "core/remotesettings.h"
#include "remote/apirequests.h"
#include "remote/remotetoken.h"
#include "tracking/coreapp_main.h"

using namespace korvo;
namespace fs = std::filesystem;

namespace {

// Each case lists the fields expected on success, or a part of the error on failure; 1.0 is taken
// as object 1, while 20.5, 99, -1e300 and a string are all refused.
TEST(ApiRequests, TrackBodies) {
    const struct {
        const char* body;
        bool ok;
        std::optional<bool> on;
        std::optional<int32_t> object;
        const char* error;  // a part of the message
    } cases[] = {
        {R"({"on": true})", true, true, {}, ""},
        {R"({"on": false, "object": 2})", true, false, 2, ""},
        {R"({"object": 107})", true, {}, 107, ""},
        {R"( {"object": 1.0} )", true, {}, 1, ""},
        {"", false, {}, {}, "say what to do"},
        {"{}", false, {}, {}, "say what to do"},
        {R"({"on": "yes"})", false, {}, {}, "'on' must be true or false"},
        {R"({"on": 1})", false, {}, {}, "'on' must be"},
        {R"({"object": 20.5})", false, {}, {}, "'object' must be"},
        {R"({"object": 99})", false, {}, {}, "'object' must be"},
        {R"({"object": -1e300})", false, {}, {}, "'object' must be"},
        {R"({"object": "1"})", false, {}, {}, "'object' must be"},
        {R"({"on": true, "force": true})", false, {}, {}, "unknown field 'force'"},
        {R"([true])", false, {}, {}, "must be a JSON object"},
        {R"({"on": true)", false, {}, {}, "no JSON"},
        {"\xff\xfe{}", false, {}, {}, "no JSON"},
        {"null", false, {}, {}, "JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        std::string error;
        const auto t = ParseTrackCommand(QByteArray(c.body), error);
        EXPECT_EQ(t.has_value(), c.ok) << error;
        if (t) {
            EXPECT_EQ(t->On, c.on);
            EXPECT_EQ(t->Object, c.object);
        } else {
            // A substring match, so the message may say more than the listed part.
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

TEST(ApiRequests, DopplerAndEmptyBodies) {
    std::string error;
    // dial_mhz 144.1 becomes DialHz 144100000, that is 144.1 x 1,000,000, so megahertz are turned
    // into whole hertz.
    auto d = ParseDopplerCommand(R"({"mode": "dx", "dial_mhz": 144.1})", error);
    ASSERT_TRUE(d) << error;
    EXPECT_EQ(*d->Mode, "dx");
    EXPECT_EQ(*d->DialHz, 144100000);
    // Refused: an unknown mode, negative hertz, both units at once, 1e400 (beyond a double), a
    // null mode, an empty object and an unknown field.
    for (const char* bad : {R"({"mode": "fast"})", R"({"dial_hz": -5})", R"({"dial_hz": 1, "dial_mhz": 1})",
                            R"({"dial_hz": 1e400})", R"({"mode": null})", R"({})", R"({"lock": true})"}) {
        EXPECT_FALSE(ParseDopplerCommand(bad, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
    // An empty body and a {} padded with spaces both count as no fields.
    EXPECT_TRUE(ParseEmptyCommand("", error));
    EXPECT_TRUE(ParseEmptyCommand(" {} ", error));
    EXPECT_FALSE(ParseEmptyCommand(R"({"now": true})", error));
    EXPECT_NE(error.find("takes no fields"), std::string::npos);
    // One byte over MaxCommandBodyBytes is refused even though the body is only spaces.
    EXPECT_FALSE(ParseEmptyCommand(QByteArray(MaxCommandBodyBytes + 1, ' '), error));
}

// Random bytes, and bodies cut and changed at random: every one is either a
// command or refused with a message; none crashes or hangs.
TEST(ApiRequests, ShortFuzzOfBodies) {
    // A fixed seed makes the 3000 bodies the same each run, so a failure can be reproduced.
    QRandomGenerator random(25);
    const QByteArray seeds[] = {R"({"on": true, "object": 1})", R"({"mode": "cfom", "dial_hz": 1296100000})",
                                R"({"on": false})", R"([[[[{"a":{"b":[1,2,{"c":null}]}}]]]])"};
    for (int i = 0; i < 3000; ++i) {
        QByteArray body = seeds[i % 4];
        const int edits = 1 + int(random.bounded(6));
        // One to six edits: overwrite a byte, delete 1 to 4 bytes, insert 1 to 8 copies of a
        // random byte, or cut off the tail; editing stops once the body is empty.
        for (int e = 0; e < edits && !body.isEmpty(); ++e) {
            const int at = int(random.bounded(body.size()));
            switch (random.bounded(4)) {
                case 0: body[at] = char(random.bounded(256)); break;
                case 1: body.remove(at, 1 + int(random.bounded(4))); break;
                case 2: body.insert(at, QByteArray(1 + int(random.bounded(8)), char(random.bounded(256)))); break;
                default: body.truncate(at); break;
            }
        }
        // Every tenth body is replaced by 0 to 2047 random bytes.
        if (i % 10 == 0) {
            body.resize(int(random.bounded(2048)));
            for (char& ch : body) ch = char(random.bounded(256));
        }
        std::string e1, e2, e3;
        const bool track = ParseTrackCommand(body, e1).has_value();
        const bool doppler = ParseDopplerCommand(body, e2).has_value();
        const bool empty = ParseEmptyCommand(body, e3);
        // Each parser must either accept the body or leave a non-empty error.
        EXPECT_TRUE(track || !e1.empty());
        EXPECT_TRUE(doppler || !e2.empty());
        EXPECT_TRUE(empty || !e3.empty());
    }
}

TEST(ApiRequests, TokensHostsAndOrigins) {
    // The scheme matches without regard to case and spaces are trimmed; another scheme or a
    // missing token gives "".
    EXPECT_EQ(BearerToken("Bearer abc"), "abc");
    EXPECT_EQ(BearerToken("bearer   abc  "), "abc");
    EXPECT_EQ(BearerToken("Basic abc"), "");
    EXPECT_EQ(BearerToken("Bearer"), "");

    // A token has 64 characters, and two calls give different tokens.
    const std::string t = NewRemoteToken();
    EXPECT_EQ(t.size(), 64u);
    EXPECT_TRUE(UsableToken(t));
    EXPECT_NE(NewRemoteToken(), t);
    EXPECT_TRUE(ConstantTimeEquals(t, t));
    // A length difference either way, or an empty side, gives false.
    EXPECT_FALSE(ConstantTimeEquals(t, t.substr(0, 63)));
    EXPECT_FALSE(ConstantTimeEquals(t, t + "0"));
    EXPECT_FALSE(ConstantTimeEquals("", t));
    std::string other = t;
    // Only the last character differs, so the whole string must be compared.
    other[63] = other[63] == 'a' ? 'b' : 'a';
    EXPECT_FALSE(ConstantTimeEquals(t, other));

    // Loopback names and addresses, with or without a port, and a LAN address pass; names that
    // only begin or end like a loopback name, an unclosed bracket, a three-part or out-of-range
    // address, and a port above 65535 or not a number are refused.
    for (const char* ok : {"127.0.0.1:8073", "localhost:9000", "LOCALHOST", "[::1]:8073", "192.168.1.20:8073"})
        EXPECT_TRUE(HostAllowed(ok)) << ok;
    for (const char* bad : {"", "evil.example:8073", "127.0.0.1.nip.io:8073", "localhost.evil:80", "[::1", "1.2.3:80",
                            "256.1.1.1:80", "127.0.0.1:99999", "127.0.0.1:x"})
        EXPECT_FALSE(HostAllowed(bad)) << bad;
    // A request with no Origin passes; otherwise the origin must match the Host, and "null" is
    // refused.
    EXPECT_TRUE(OriginAllowed("", "127.0.0.1:8073"));
    EXPECT_TRUE(OriginAllowed("http://localhost:9000", "localhost:9000"));
    EXPECT_FALSE(OriginAllowed("http://evil.example", "127.0.0.1:8073"));
    EXPECT_FALSE(OriginAllowed("null", "127.0.0.1:8073"));
}

TEST(ApiRequests, ListenAddresses) {
    const struct {
        const char* text;
        bool ok, loopback;
        const char* host;
        int port;
    } cases[] = {
        {"127.0.0.1:8073", true, true, "127.0.0.1", 8073}, {"localhost:80", true, true, "127.0.0.1", 80},
        {"0.0.0.0:8073", true, false, "0.0.0.0", 8073},     {"[::1]:8073", true, true, "::1", 8073},
        {"192.168.1.5:1", true, false, "192.168.1.5", 1},   {"127.0.0.1", false, false, "", 0},
        {"127.0.0.1:0", false, false, "", 0},              {"127.0.0.1:65536", false, false, "", 0},
        {"station.local:8073", false, false, "", 0},       {"010.0.0.1:80", false, false, "", 0},
        {"[::1]8073", false, false, "", 0},                {":8073", false, false, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        const auto a = ParseListenAddress(c.text, error);
        ASSERT_EQ(a.has_value(), c.ok) << error;
        if (!a) continue;
        EXPECT_EQ(a->Host, c.host);
        EXPECT_EQ(a->Port, c.port);
        EXPECT_EQ(a->Loopback, c.loopback);
    }
    std::string error;
    // The third argument allows port 0, which the station tests use to get a free port.
    EXPECT_TRUE(ParseListenAddress("127.0.0.1:0", error, true));
}

TEST(ApiRequests, TokenFileIsMadeOwnerOnlyAndOthersAreRefused) {
    // Cleared first, so the first load has to create the token file.
    const fs::path dir = fs::path(KORVO_BINARY_DIR) / "remote-token-test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "KORVORemote.token").string();
    std::string error;
    const auto made = LoadOrCreateRemoteToken(path, error);
    ASSERT_TRUE(made) << error;
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The new file is readable and writable by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600);
    EXPECT_EQ(LoadOrCreateRemoteToken(path, error), made);  // kept, not made again

    ::chmod(path.c_str(), 0644);
    // Once others can read the file, loading is refused, and the message names the chmod 600 that
    // fixes it.
    EXPECT_FALSE(LoadOrCreateRemoteToken(path, error));
    EXPECT_NE(error.find("chmod 600"), std::string::npos) << error;

    // The mode is 0600, so only the content ("secret") makes this token unusable.
    const std::string shortOne = (dir / "short.token").string();
    std::ofstream(shortOne) << "secret\n";
    ::chmod(shortOne.c_str(), 0600);
    EXPECT_FALSE(LoadOrCreateRemoteToken(shortOne, error));
    EXPECT_NE(error.find("no usable token"), std::string::npos) << error;

    // A folder, and a path whose parent folder does not exist, both fail.
    EXPECT_FALSE(LoadOrCreateRemoteToken(dir.string(), error));  // a folder
    EXPECT_FALSE(LoadOrCreateRemoteToken((dir / "missing" / "t").string(), error));
    fs::remove_all(dir);
}

}  // namespace
