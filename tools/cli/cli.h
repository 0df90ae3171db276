// Shared pieces of korvo-cli: the command registry, argument reading and the
// station/instant options that most commands take.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/services.h"
#include "core/state.h"

namespace korvo::cli {

// Bad arguments: main() prints the message on one line and exits with 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Args {
public:
    explicit Args(std::vector<std::string> words) : words_(std::move(words)) {}
    bool Empty() const { return pos_ >= words_.size(); }
    const std::string& Peek() const { return words_[pos_]; }
    std::string Next(const char* what);
    long double NextNumber(const char* what);
    int32_t NextInt(const char* what);
    // Takes the flag if it is next; flags may come in any order.
    bool Take(const char* flag);
    void ExpectEnd();

private:
    std::vector<std::string> words_;
    std::size_t pos_ = 0;
};

long double ParseNumber(const std::string& text, const char* what);
int32_t ParseInt(const std::string& text, const char* what);
// "YYYY-MM-DD" or "YYYY-MM-DDTHH:MM:SS" (UTC), in the years 1901..2099.
ClockReading ParseInstant(const std::string& text);
ClockReading ParseDate(const std::string& text);

// The station, instant and source options of `now` and its relatives.
struct StationOptions {
    std::optional<std::string> HomeFile;
    bool HomeGiven = false;
    long double HomeLat = 0, HomeLon = 0, HomeZone = 0;
    bool DxGiven = false;
    long double DxLat = 0, DxLon = 0, DxZone = 0;
    std::optional<int32_t> Band, Mount, Source;
    // --ephemeris standard|precise (--precise is the same as the latter).
    EphemerisMode Ephem = EphemerisMode::Precise;
    // Reads one option if the next word is one of them.
    bool TakeOption(Args& a);
    // Loads the home station (file or position), the DX station and the
    // overrides into the shared records. Throws UsageError on a bad file.
    void Apply() const;
};

// While it lives, the core's clock stands still at the given UTC instant (the
// home clock mode becomes "U"), or reads this computer's clock as the program
// does, in the home record's clock mode, when none is given.
class InstantClock {
public:
    // `runs`: the clock starts at the instant and runs on in real time
    // (rehearsing a moving source), instead of standing still.
    explicit InstantClock(const std::optional<std::string>& at, bool runs = false);
    ~InstantClock();
    InstantClock(const InstantClock&) = delete;
    InstantClock& operator=(const InstantClock&) = delete;

private:
    // The instant plus the time since it was set.
    class RunningClock : public IClock {
    public:
        ClockReading Now() override;
        ClockReading Start;
        int64_t StartMs = 0;
    };
    FixedClock fixed_;
    RunningClock running_;
    SystemClock system_;
};

std::string Fixed(long double v, int decimals);

// The sky table behind the sky figures: --sky-file, or KORVOSkyData.dat of the
// working folder when there is one. A file that cannot be used whole (missing
// when named, the wrong size, an impossible value) is a UsageError, never a
// table of zeros. True when a table was read.
bool ReadSkyOption(const std::optional<std::string>& skyFile);

// --band: a band number 1..9 or the band's frequency in MHz (144, 1296 ...).
int32_t ParseBand(const std::string& text);
// What the band numbers mean, for the help.
std::string BandHelp();

// The value of --tr: the receiver noise temperature in kelvin, 0..5000.
long double ReceiverNoiseOption(Args& a);
// "digital", "pulse", "analog" or "demo" to the interface type number.
int32_t ParseInterface(const std::string& text);

struct Command {
    const char* Name;
    const char* Usage;
    int (*Run)(Args& args);
};
// Commands register themselves from their own files.
struct Register {
    explicit Register(const Command& c);
};
const std::vector<Command>& Commands();

}  // namespace korvo::cli
