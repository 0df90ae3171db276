// A real rigctld running Hamlib's dummy rig (model 1) on 127.0.0.1, and a
// plain client that asks it and turns its knob as another program (or the
// operator) would. Started with the rig's own PTT, so that "T 1" keys it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "rotctld.h"

namespace korvo::test {

class Rigctld : public HamlibDaemon {
public:
    explicit Rigctld(int port) : HamlibDaemon("rigctld", port, {"--set-conf=ptt_type=RIG"}) {}
};

// One command, its first reply line, once.
inline std::string RigAskOnce(int port, const std::string& command) {
    const int s = Connect(port);
    if (s < 0) return {};
    timeval t{2, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
    std::string reply;
    const std::string line = command + "\n";
    if (write(s, line.data(), line.size()) == ssize_t(line.size())) {
        char c;
        while (read(s, &c, 1) == 1 && c != '\n') reply += c;
    }
    close(s);
    return reply;
}

// One command, its first reply line ("" when rigctld does not answer). A new
// client is now and then let go unanswered while rigctld serves another: it
// is asked again.
inline std::string RigAsk(int port, const std::string& command) {
    for (int i = 0; i < 20; ++i) {
        const std::string reply = RigAskOnce(port, command);
        if (!reply.empty()) return reply;
        usleep(50000);
    }
    return {};
}

// The frequency a "f" or "i" question gives, 0 when there is none. rigctld
// may answer another client with an error while a split setting is under way
// (Hamlib switches VFOs for it): such an answer is asked again.
inline double RigFrequency(int port, const char* question) {
    for (int i = 0; i < 20; ++i) {
        const std::string reply = RigAsk(port, question);
        char* end = nullptr;
        const double f = std::strtod(reply.c_str(), &end);
        if (!reply.empty() && end && *end == 0) return f;
        usleep(50000);
    }
    return 0;
}

inline bool HaveRigctld() { return std::system("command -v rigctld >/dev/null 2>&1") == 0; }

// A test with its own rigctld at a free port.
class RigctldTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveRigctld()) GTEST_SKIP() << "rigctld (libhamlib-utils) is not installed";
        port = FreePort();
        daemon = std::make_unique<Rigctld>(port);
        ASSERT_TRUE(daemon->Start());
    }
    int port = 0;
    std::unique_ptr<Rigctld> daemon;
};

}  // namespace korvo::test
