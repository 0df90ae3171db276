// A real rotctld running Hamlib's dummy rotator (model 1) on 127.0.0.1 at a
// free port, for the tests that reach it through the network model (2), and
// a plain client that asks it where the rotator stands.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvo::test {

inline sockaddr_in Loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    return a;
}

inline int Connect(int port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = Loopback(port);
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return s;
    close(s);
    return -1;
}

inline int FreePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = Loopback(0);  // any free port
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

inline bool Accepts(int port) {
    const int s = Connect(port);
    if (s < 0) return false;
    close(s);
    return true;
}

// Where the rotator stands, asked as any other rotctld client would ("p").
inline std::optional<std::pair<double, double>> AskPosition(int port) {
    const int s = Connect(port);
    if (s < 0) return std::nullopt;
    timeval t{2, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
    std::string reply;
    if (write(s, "p\n", 2) == 2) {
        char buf[256];
        for (ssize_t n; reply.find('\n') == reply.rfind('\n') && (n = read(s, buf, sizeof buf)) > 0;)
            reply.append(buf, std::size_t(n));
    }
    close(s);
    double az = 0, el = 0;
    if (std::sscanf(reply.c_str(), "%lf %lf", &az, &el) != 2) return std::nullopt;
    return std::make_pair(az, el);
}

// A Hamlib daemon (rotctld, rigctld) on 127.0.0.1 at the given port, with
// the dummy model 1 and any further arguments.
class HamlibDaemon {
public:
    HamlibDaemon(std::string program, int port, std::vector<std::string> extra = {})
        : program_(std::move(program)), port_(port), extra_(std::move(extra)) {}
    ~HamlibDaemon() { Kill(); }
    bool Start() {
        pid_ = fork();
        if (pid_ == 0) {
            std::vector<std::string> words = {program_, "-m", "1", "-T", "127.0.0.1", "-t", std::to_string(port_)};
            words.insert(words.end(), extra_.begin(), extra_.end());
            std::vector<char*> argv;
            for (std::string& w : words) argv.push_back(w.data());
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        for (int i = 0; i < 100; ++i) {
            if (Accepts(port_)) return true;
            usleep(30000);
        }
        return false;
    }
    void Kill() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    std::string program_;
    int port_;
    std::vector<std::string> extra_;
    pid_t pid_ = -1;
};

class Rotctld : public HamlibDaemon {
public:
    explicit Rotctld(int port) : HamlibDaemon("rotctld", port) {}
};

inline bool HaveRotctld() { return std::system("command -v rotctld >/dev/null 2>&1") == 0; }

}  // namespace korvo::test
