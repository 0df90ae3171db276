// A stand-in for rotctld on 127.0.0.1 that the tests start in their own
// process: it speaks the rotctld network protocol as Hamlib's network model
// (2) uses it, turns a pretend antenna towards the last "P" at a set speed,
// and misbehaves on request: positions and ranges that cannot be true, a
// refused set-position, an error for every position asked after the first
// move, silence, an antenna that runs on past where it was sent. It keeps
// every line it was sent, and counts the connections.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "rotctld.h"

namespace korvo::test {

struct FakeRotctldScript {
    // The range told on "\dump_state".
    std::string MinAz = "-180.000000", MaxAz = "450.000000", MinEl = "0.000000", MaxEl = "90.000000";
    double Az = 0, El = 0;        // where the pretend antenna starts
    double DegPerSecond = 10;     // how fast it turns
    std::string Position;         // a fixed answer to "p" ("nan\nnan\n"); empty: the antenna's own
    bool RefuseSet = false;       // "P" answers "RPRT -1", as rotctld does for a value out of range
    bool FailPositionAfterMove = false;  // once a "P" has come, every "p" answers "RPRT -1"
    int SilentAfterMs = -1;       // from then on nothing is answered (-1: never)
    bool RunsOn = false;          // a "P" sets the antenna turning that way, and it never stops by itself
};

class FakeRotctld {
public:
    explicit FakeRotctld(FakeRotctldScript script) : script_(std::move(script)), az_(script_.Az), el_(script_.El) {
        listen_ = socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in a = Loopback(0);
        socklen_t len = sizeof a;
        if (bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(listen_, 8) == 0 &&
            getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port_ = ntohs(a.sin_port);
        started_ = std::chrono::steady_clock::now();
        thread_ = std::thread([this] { Serve(); });
    }
    ~FakeRotctld() {
        quit_ = true;
        thread_.join();
        for (const Client& c : clients_) close(c.fd);
        close(listen_);
    }

    int Port() const { return port_; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
    int Connections() const { return connections_; }
    std::vector<std::string> Lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    // The commands that move or stop the antenna ("P ...", "S", "M ...", "K"), in order.
    std::vector<std::string> MotionCommands() const {
        std::vector<std::string> out;
        for (const std::string& l : Lines())
            if (!l.empty() && (l[0] == 'P' || l[0] == 'S' || l[0] == 'M' || l[0] == 'K')) out.push_back(l);
        return out;
    }
    std::pair<double, double> Where() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return {az_, el_};
    }

private:
    struct Client {
        int fd;
        std::string in;
    };

    double SinceStart() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    }

    void Turn(double dt) {
        const double step = script_.DegPerSecond * dt;
        auto towards = [&](double& v, double to, double& dir) {
            if (dir == 0) return;
            if (script_.RunsOn) {
                v += dir * step;
                return;
            }
            if (std::fabs(to - v) <= step) {
                v = to;
                dir = 0;
            } else {
                v += (to > v ? 1 : -1) * step;
            }
        };
        towards(az_, toAz_, azDir_);
        towards(el_, toEl_, elDir_);
    }

    std::string Answer(const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(line);
        char text[128];
        if (line == "\\dump_state")
            return "1\n2\nmin_az=" + script_.MinAz + "\nmax_az=" + script_.MaxAz + "\nmin_el=" + script_.MinEl +
                   "\nmax_el=" + script_.MaxEl + "\nsouth_zero=0\nrot_type=AzEl\ndone\n";
        if (line == "p" || line == "\\get_pos") {
            if (script_.FailPositionAfterMove && moved_) return "RPRT -1\n";
            if (!script_.Position.empty()) return script_.Position;
            std::snprintf(text, sizeof text, "%.2f\n%.2f\n", az_, el_);
            return text;
        }
        if (line[0] == 'P') {
            double az = 0, el = 0;
            if (std::sscanf(line.c_str() + 1, "%lf %lf", &az, &el) != 2) return "RPRT -1\n";
            if (script_.RefuseSet) return "RPRT -1\n";
            moved_ = true;
            toAz_ = az;
            toEl_ = el;
            azDir_ = az > az_ ? 1 : az < az_ ? -1 : 0;
            elDir_ = el > el_ ? 1 : el < el_ ? -1 : 0;
            return "RPRT 0\n";
        }
        if (line == "S") {
            azDir_ = elDir_ = 0;
            return "RPRT 0\n";
        }
        if (line[0] == 'M' || line[0] == 'K') {
            moved_ = true;
            return "RPRT 0\n";
        }
        if (line[0] == '_' || line == "\\get_info") return "Stand-in rotator\n";
        return "RPRT -4\n";
    }

    void Serve() {
        auto last = std::chrono::steady_clock::now();
        while (!quit_) {
            std::vector<pollfd> fds{{listen_, POLLIN, 0}};
            for (const Client& c : clients_) fds.push_back({c.fd, POLLIN, 0});
            poll(fds.data(), fds.size(), 10);
            const auto now = std::chrono::steady_clock::now();
            {
                std::lock_guard<std::mutex> lock(mutex_);
                Turn(std::chrono::duration<double>(now - last).count());
            }
            last = now;
            if (fds[0].revents & POLLIN) {
                const int fd = accept(listen_, nullptr, nullptr);
                if (fd >= 0) {
                    clients_.push_back({fd, {}});
                    ++connections_;
                }
            }
            const bool silent = script_.SilentAfterMs >= 0 && SinceStart() * 1000 >= script_.SilentAfterMs;
            for (std::size_t i = 1; i < fds.size(); ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                Client& c = clients_[i - 1];
                char buf[512];
                const ssize_t n = read(c.fd, buf, sizeof buf);
                if (n <= 0) {
                    close(c.fd);
                    c.fd = -1;
                    continue;
                }
                c.in.append(buf, std::size_t(n));
                for (std::size_t end; (end = c.in.find('\n')) != std::string::npos;) {
                    std::string line = c.in.substr(0, end);
                    c.in.erase(0, end + 1);
                    if (!line.empty() && line.back() == '\r') line.pop_back();
                    if (line.empty()) continue;
                    const std::string reply = Answer(line);
                    if (!silent && write(c.fd, reply.data(), reply.size()) < 0) break;
                }
            }
            std::erase_if(clients_, [](const Client& c) { return c.fd < 0; });
        }
    }

    FakeRotctldScript script_;
    int listen_ = -1, port_ = 0;
    std::atomic<bool> quit_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;
    std::vector<Client> clients_;
    std::chrono::steady_clock::time_point started_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    double az_, el_, toAz_ = 0, toEl_ = 0, azDir_ = 0, elDir_ = 0;
    bool moved_ = false;
};

}  // namespace korvo::test
