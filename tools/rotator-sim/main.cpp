// korvo-rotator-sim: behaves like the antenna rotator interface box on a pseudo
// terminal, for tests and for trying the auto-track screen without hardware.
//
//   korvo-rotator-sim --type digital|pulse|analog [--az DEG] [--el DEG]
//               [--rate DEG_PER_S] [--pulses PER_DEG] [--log FILE]
//               [--az0 DEG --az5 DEG --el0 DEG --el5 DEG] [--timeout SECONDS]
//               [--fault silent|late|truncated|random|unplug|stall|reversed
//                [--fault-after SECONDS] [--late-ms MS]] [--coast SECONDS] [--log-times]
//
// A fault makes the box misbehave from --fault-after seconds on, so that the
// host's handling can be rehearsed: it stops answering (the motors go on
// obeying), answers --late-ms late, answers one byte short, answers with
// random bytes, vanishes as an unplugged adapter does, freezes its position
// while a motor runs (a jammed mast, a blown fuse, a stuck sensor), or turns
// each motor the other way (CW and CCW wired the wrong way round). With
// --coast a motor runs on at full speed for that long after each stop.
//
// The first line on standard output is the device to open (e.g. /dev/pts/5);
// point a port name at it in ComPorts.ini. The simulated antenna turns at the
// given rate while the last motor command says run, and each position poll is
// answered with the box's reply bytes. Every byte received is logged.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/version.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;
void OnSignal(int) { stopRequested = 1; }

enum class BoxType { Digital, Pulse, Analog };
enum class Fault { None, Silent, Late, Truncated, Random, Unplug, Stall, Reversed };

struct Options {
    BoxType type = BoxType::Digital;
    double az = 0, el = 0;      // degrees
    double rate = 2;            // degrees per second
    double pulses = 10;         // pulses per degree (pulse box)
    double az0 = 0, az5 = 360;  // analog scaling: degrees at 0 V and +5 V
    double el0 = 0, el5 = 90;
    double timeout = 0;         // seconds, 0 = run until signalled
    Fault fault = Fault::None;
    double faultAfter = 0;      // seconds
    double lateMs = 95;
    double coast = 0;           // seconds a motor runs on after a stop
    bool logTimes = false;      // a "time S.SSS" line before each motor command
    std::string log;
};

// The layout is the one help2man reads for the manual page.
const char* const kHelp = R"(Usage: korvo-rotator-sim [OPTION]...
Behaves like the KORVO ZELPHAR rotator interface box on a pseudo terminal: the
first line on standard output is the device to open (point a port name at it
in ComPorts.ini). The simulated antenna turns while the last motor command
says run, and the position polls are answered with the box's reply bytes.
It stops on Ctrl-C or SIGTERM.

Options:
  --type digital|pulse|analog
                        which interface box to imitate (default: digital)
  --az DEG, --el DEG    the antenna's start position; elevation stays within
                        0..90 (default: 0 0)
  --rate DEG_PER_S      turning speed while a motor runs (default: 2)
  --pulses PER_DEG      pulses per degree of the pulse box (default: 10)
  --az0 DEG, --az5 DEG  the analog box's azimuth at 0 V and +5 V (default: 0,
                        360)
  --el0 DEG, --el5 DEG  the analog box's elevation at 0 V and +5 V (default: 0,
                        90)
  --log FILE            log every byte received and every reply (default: none)
  --timeout SECONDS     quit by itself after this time (default: never)
  --fault silent|late|truncated|random|unplug|stall|reversed
                        misbehave: stop answering (the motors still obey),
                        answer --late-ms late, answer one byte short, answer
                        with random bytes, vanish like a pulled USB adapter,
                        keep the position frozen while a motor runs (a jammed
                        mast), or turn each motor the other way (CW and CCW
                        wired the wrong way round) (default: none)
  --fault-after SECONDS when the fault begins (default: 0)
  --late-ms MS          how late a late box answers (default: 95)
  --coast SECONDS       a motor runs on at full speed for this long after
                        each stop (default: 0)
  --log-times           a "time S.SSS" line before each motor command in the
                        log
  -h, --help            print this help and exit
  -v, --version         print the version and exit
)";

[[noreturn]] void Usage(const char* why) {
    if (!why) {
        std::fputs(kHelp, stdout);
        std::exit(0);
    }
    std::fprintf(stderr, "korvo-rotator-sim: %s (try korvo-rotator-sim --help)\n", why);
    std::exit(2);
}

double Number(const char* flag, const char* text) {
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(v)) {
        std::fprintf(stderr, "korvo-rotator-sim: %s needs a number, not \"%s\"\n", flag, text);
        std::exit(2);
    }
    return v;
}

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--help" || flag == "-h") Usage(nullptr);
        if (flag == "--version" || flag == "-v") {
            std::printf("korvo-rotator-sim %s\n", korvo::KorvoVersion());
            std::exit(0);
        }
        if (flag == "--log-times") {
            o.logTimes = true;
            continue;
        }
        if (i + 1 >= argc) Usage(("missing value after " + flag).c_str());
        const char* value = argv[++i];
        if (flag == "--type") {
            const std::string t = value;
            if (t == "digital") o.type = BoxType::Digital;
            else if (t == "pulse") o.type = BoxType::Pulse;
            else if (t == "analog") o.type = BoxType::Analog;
            else Usage("--type must be digital, pulse or analog");
        } else if (flag == "--az") o.az = Number("--az", value);
        else if (flag == "--el") o.el = Number("--el", value);
        else if (flag == "--rate") o.rate = Number("--rate", value);
        else if (flag == "--pulses") o.pulses = Number("--pulses", value);
        else if (flag == "--az0") o.az0 = Number("--az0", value);
        else if (flag == "--az5") o.az5 = Number("--az5", value);
        else if (flag == "--el0") o.el0 = Number("--el0", value);
        else if (flag == "--el5") o.el5 = Number("--el5", value);
        else if (flag == "--timeout") o.timeout = Number("--timeout", value);
        else if (flag == "--log") o.log = value;
        else if (flag == "--fault-after") o.faultAfter = Number("--fault-after", value);
        else if (flag == "--late-ms") o.lateMs = Number("--late-ms", value);
        else if (flag == "--coast") o.coast = Number("--coast", value);
        else if (flag == "--fault") {
            const std::string f = value;
            if (f == "silent") o.fault = Fault::Silent;
            else if (f == "late") o.fault = Fault::Late;
            else if (f == "truncated") o.fault = Fault::Truncated;
            else if (f == "random") o.fault = Fault::Random;
            else if (f == "unplug") o.fault = Fault::Unplug;
            else if (f == "stall") o.fault = Fault::Stall;
            else if (f == "reversed") o.fault = Fault::Reversed;
            else Usage("--fault must be silent, late, truncated, random, unplug, stall or reversed");
        }
        else Usage(("unknown flag " + flag).c_str());
    }
    if (o.rate < 0 || o.pulses <= 0 || o.timeout < 0 || o.faultAfter < 0 || o.lateMs < 0 || o.coast < 0)
        Usage("rate, pulses, timeout, coast and fault times must not be negative");
    if (o.az5 == o.az0 || o.el5 == o.el0) Usage("the analog ranges must not be empty");
    return o;
}

class Box {
public:
    explicit Box(const Options& o) : o_(o), az_(Wrap360(o.az)), el_(ClampEl(o.el)) {}

    // Advance the antenna by dt seconds of motor time. A stalled box's
    // motors run without moving anything; a motor that was stopped runs on
    // for the coast time.
    void Move(double dt, bool stalled, bool reversed) {
        const double step = o_.rate * dt;
        const int sign = reversed ? -1 : 1;
        const int az = azDir_ != 0 ? azDir_ : azCoast_ > 0 ? azLast_ : 0;
        const int el = elDir_ != 0 ? elDir_ : elCoast_ > 0 ? elLast_ : 0;
        azCoast_ = std::max(0.0, azCoast_ - dt);
        elCoast_ = std::max(0.0, elCoast_ - dt);
        if (stalled) return;
        if (az != 0) {
            az_ = Wrap360(az_ + sign * az * step);
            azTravel_ += step;
        }
        if (el != 0) {
            const double before = el_;
            el_ = ClampEl(el_ + sign * el * step);
            elTravel_ += std::fabs(el_ - before);
        }
    }

    // One received byte; returns the reply to send, if any.
    std::vector<unsigned char> Receive(unsigned char b) {
        std::vector<unsigned char> reply;
        switch (b) {
            case 0x09: Run(azDir_, azLast_, azCoast_, +1); break;
            case 0x0A: Run(azDir_, azLast_, azCoast_, -1); break;
            case 0x08: Stop(azDir_, azLast_, azCoast_); break;
            case 0x12: Run(elDir_, elLast_, elCoast_, +1); break;
            case 0x11: Run(elDir_, elLast_, elCoast_, -1); break;
            case 0x10: Stop(elDir_, elLast_, elCoast_); break;
            default: break;
        }
        if (o_.type == BoxType::Digital && b == 0xE0) reply = DigitalReply();
        if (o_.type == BoxType::Pulse && last_ == 0x97 && b == 0x96)
            reply = {Level(elTravel_), Level(azTravel_)};
        if (o_.type == BoxType::Analog && last_ == 0x96 && b == 0x97)
            reply = {Reading(el_, o_.el0, o_.el5), Reading(az_, o_.az0, o_.az5)};
        last_ = b;
        return reply;
    }

private:
    static void Run(int& dir, int& last, double& coast, int to) {
        dir = last = to;
        coast = 0;
    }
    void Stop(int& dir, int& last, double& coast) const {
        if (dir != 0) {
            last = dir;
            coast = o_.coast;
        }
        dir = 0;
    }
    static double Wrap360(double a) {
        a = std::fmod(a, 360.0);
        return a < 0 ? a + 360.0 : a;
    }
    static double ClampEl(double e) { return e < 0 ? 0 : e > 90 ? 90 : e; }

    // Packed decimal digits: tens and units of the azimuth in byte 1, hundreds
    // and tenths in byte 2; tens and units of the elevation in byte 3, tenths in 4.
    std::vector<unsigned char> DigitalReply() const {
        const long a = std::lround(az_ * 10) % 3600;
        const long e = std::lround(el_ * 10) % 1000;
        const auto pack = [](long high, long low) { return static_cast<unsigned char>((high << 4) | low); };
        return {pack(a / 10 % 10, a / 100 % 10), pack(a / 1000, a % 10), pack(e / 10 % 10, e / 100),
                pack(0, e % 10)};
    }

    // A pulse line is high for the second half of each pulse period of travel.
    unsigned char Level(double travel) const {
        const double phase = travel * o_.pulses - std::floor(travel * o_.pulses);
        return phase >= 0.5 ? 255 : 0;
    }

    static unsigned char Reading(double value, double at0, double at5) {
        const double r = std::round((value - at0) / (at5 - at0) * 255);
        return static_cast<unsigned char>(r < 0 ? 0 : r > 255 ? 255 : r);
    }

    Options o_;
    double az_, el_;
    double azTravel_ = 0, elTravel_ = 0;
    int azDir_ = 0, elDir_ = 0;
    int azLast_ = 0, elLast_ = 0;        // the way each motor last ran
    double azCoast_ = 0, elCoast_ = 0;   // seconds of run-on left
    unsigned char last_ = 0;
};

bool WriteAll(int fd, const std::vector<unsigned char>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) done += std::size_t(n);
        else if (n < 0 && (errno == EAGAIN || errno == EINTR)) poll(nullptr, 0, 1);
        else return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const Options opt = Parse(argc, argv);

    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::perror("korvo-rotator-sim: pseudo terminal");
        return 1;
    }
    const char* slaveName = ptsname(master);
    if (!slaveName) {
        std::perror("korvo-rotator-sim: ptsname");
        return 1;
    }
    const std::string device = slaveName;
    // Holding the slave open keeps the master readable while no client is
    // attached, and a raw line passes every byte (0x0A included) unchanged.
    const int slave = open(device.c_str(), O_RDWR | O_NOCTTY);
    if (slave < 0) {
        std::perror("korvo-rotator-sim: open slave");
        return 1;
    }
    termios tio{};
    if (tcgetattr(slave, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(slave, TCSANOW, &tio);
    }
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

    FILE* log = nullptr;
    if (!opt.log.empty()) {
        log = std::fopen(opt.log.c_str(), "w");
        if (!log) {
            std::perror(("korvo-rotator-sim: " + opt.log).c_str());
            return 1;
        }
    }

    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    std::printf("%s\n", device.c_str());
    std::fflush(stdout);

    Box box(opt);
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto last = start;
    int status = 0;
    bool faultOn = false;
    unsigned seed = 12345;
    struct Due {
        Clock::time_point at;
        std::vector<unsigned char> bytes;
    };
    std::vector<Due> late;  // replies held back, in order
    while (!stopRequested) {
        pollfd p{master, POLLIN, 0};
        const int ready = poll(&p, 1, 2);
        const auto now = Clock::now();
        const bool motionFault = faultOn && (opt.fault == Fault::Stall || opt.fault == Fault::Reversed);
        box.Move(std::chrono::duration<double>(now - last).count(), motionFault && opt.fault == Fault::Stall,
                 motionFault && opt.fault == Fault::Reversed);
        last = now;
        const double elapsed = std::chrono::duration<double>(now - start).count();
        if (opt.timeout > 0 && elapsed >= opt.timeout) break;
        if (opt.fault != Fault::None && !faultOn && elapsed >= opt.faultAfter) {
            faultOn = true;
            if (log) {
                std::fprintf(log, "fault on\n");
                std::fflush(log);
            }
            if (opt.fault == Fault::Unplug) break;
        }
        while (!late.empty() && late.front().at <= now) {
            if (!WriteAll(master, late.front().bytes)) status = 1;
            late.erase(late.begin());
        }
        if (ready <= 0 || !(p.revents & POLLIN)) continue;
        unsigned char buf[256];
        const ssize_t n = read(master, buf, sizeof buf);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) {
            status = 1;
            break;
        }
        for (ssize_t i = 0; i < n; ++i) {
            // Motor commands carry the time they came, for the inhibit checks.
            if (log && opt.logTimes && (buf[i] == 0x08 || buf[i] == 0x09 || buf[i] == 0x0A || (buf[i] >= 0x10 && buf[i] <= 0x12)))
                std::fprintf(log, "time %.3f\n", elapsed);
            if (log) std::fprintf(log, "rx 0x%02X\n", buf[i]);
            auto reply = box.Receive(buf[i]);
            if (reply.empty()) continue;
            if (faultOn) {
                if (opt.fault == Fault::Silent) continue;
                if (opt.fault == Fault::Truncated) reply.pop_back();
                if (opt.fault == Fault::Random)
                    for (unsigned char& r : reply) r = static_cast<unsigned char>(rand_r(&seed) >> 7);
            }
            if (log) {
                std::fprintf(log, "tx");
                for (unsigned char r : reply) std::fprintf(log, " 0x%02X", r);
                std::fprintf(log, "\n");
            }
            if (faultOn && opt.fault == Fault::Late) {
                late.push_back({now + std::chrono::microseconds(long(opt.lateMs * 1000)), reply});
                continue;
            }
            if (!WriteAll(master, reply)) status = 1;
        }
        if (log) std::fflush(log);
    }
    if (log) std::fclose(log);
    close(slave);
    close(master);
    return status;
}
