/*
 * Implements the outside-world services: a system clock reading UTC with the local offset, a fixed
 * clock for tests that can step on each read, the system daylight saving query, and message
 * services that print to standard error or record messages. Each service is reached through a
 * global pointer returned by Clock(), TimeZone() or Messages(). The matching setter installs a
 * replacement, and nullptr puts the system instance back.
 */
#include "core/services.h"

#include <chrono>
#include <ctime>
#include <iostream>
#include <string_view>

namespace korvo {

ClockReading SystemClock::Now() {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    const std::time_t t = ts.tv_sec;
    const long ms = ts.tv_nsec / 1000000;
    std::tm tm{};
    gmtime_r(&t, &tm);
    std::tm local{};
    ClockReading r;
    // The wall clock's offset as the operating system has it now (summer time included).
    if (localtime_r(&t, &local)) {
        // tm_gmtoff is seconds east of UTC, so a zone two hours ahead gives 7200 / 60 = 120. When
        // localtime_r fails, OffsetKnown stays false.
        r.UtcOffsetMinutes = static_cast<int32_t>(local.tm_gmtoff / 60);
        r.OffsetKnown = true;
    }
    r.Year = static_cast<uint16_t>(tm.tm_year + 1900);
    r.Month = static_cast<uint16_t>(tm.tm_mon + 1);
    r.Day = static_cast<uint16_t>(tm.tm_mday);
    r.Hour = static_cast<uint16_t>(tm.tm_hour);
    r.Minute = static_cast<uint16_t>(tm.tm_min);
    r.Second = static_cast<uint16_t>(tm.tm_sec);
    r.Millisecond = static_cast<uint16_t>(ms);
    return r;
}

// The reading is returned before stepping: with a 1000 ms step, the first read gives the set time
// and the second one second later.
ClockReading FixedClock::Now() {
    const ClockReading r = reading_;
    if (stepMs_ != 0) Advance(stepMs_);
    return r;
}

// Goes through the std::chrono calendar types, so carries into the next day, month or year come
// out right: 23:59:59.900 on 31 December plus 200 ms gives 00:00:00.100 on 1 January. floor also
// handles negative steps. The offset fields are left unchanged.
void FixedClock::Advance(int64_t ms) {
    using namespace std::chrono;
    const sys_days day = year_month_day{year{reading_.Year}, month{reading_.Month}, std::chrono::day{reading_.Day}};
    const auto t = day + hours{reading_.Hour} + minutes{reading_.Minute} + seconds{reading_.Second} +
                   milliseconds{reading_.Millisecond} + milliseconds{ms};
    const sys_days d2 = floor<days>(t);
    const year_month_day ymd{d2};
    const hh_mm_ss<milliseconds> tod{floor<milliseconds>(t - d2)};
    reading_.Year = static_cast<uint16_t>(int(ymd.year()));
    reading_.Month = static_cast<uint16_t>(unsigned(ymd.month()));
    reading_.Day = static_cast<uint16_t>(unsigned(ymd.day()));
    reading_.Hour = static_cast<uint16_t>(tod.hours().count());
    reading_.Minute = static_cast<uint16_t>(tod.minutes().count());
    reading_.Second = static_cast<uint16_t>(tod.seconds().count());
    reading_.Millisecond = static_cast<uint16_t>(tod.subseconds().count());
}

namespace {
// The system instances live for the whole program and are the fallbacks the setters restore.
SystemClock systemClock;
IClock* currentClock = &systemClock;
SystemTimeZoneQuery systemTimeZone;
ITimeZoneQuery* currentTimeZone = &systemTimeZone;
StderrMessageService stderrMessages;
IMessageService* currentMessages = &stderrMessages;
}  // namespace

IClock& Clock() { return *currentClock; }
void SetClock(IClock* clock) { currentClock = clock ? clock : &systemClock; }

TimeZoneState SystemTimeZoneQuery::Query() {
    // Makes the C library reread the time zone setting, so a change since the last query is seen.
    tzset();
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    if (!localtime_r(&now, &tm)) return TimeZoneState::Failed;
    if (tm.tm_isdst > 0) return TimeZoneState::Daylight;
    if (tm.tm_isdst < 0) return TimeZoneState::Failed;
    // Standard time now: a zone that keeps no daylight saving all year has none defined.
    bool anyDst = false;
    // Probes noon on the 15th of each month of the current year with tm_isdst -1, so mktime
    // decides whether daylight saving applies; one such month is enough to answer Standard.
    for (int month = 0; month < 12 && !anyDst; ++month) {
        std::tm probe{};
        probe.tm_year = tm.tm_year;
        probe.tm_mon = month;
        probe.tm_mday = 15;
        probe.tm_hour = 12;
        probe.tm_isdst = -1;
        std::mktime(&probe);
        anyDst = probe.tm_isdst > 0;
    }
    return anyDst ? TimeZoneState::Standard : TimeZoneState::Undefined;
}

ITimeZoneQuery& TimeZone() { return *currentTimeZone; }
void SetTimeZoneQuery(ITimeZoneQuery* q) { currentTimeZone = q ? q : &systemTimeZone; }

// Example: "Disk full\r\r  Try again" gives "Disk full. Try again", and after "Stop?" only the
// blank is added. Breaks at the start or end of the text are dropped, together with the blanks
// before them.
std::string OneLine(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '\r' && text[i] != '\n') {
            out += text[i++];
            continue;
        }
        // A run of breaks and the indent after it becomes one sentence gap.
        while (i < text.size() && (text[i] == '\r' || text[i] == '\n' || text[i] == ' ' || text[i] == '\t')) ++i;
        while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
        if (out.empty() || i >= text.size()) continue;
        if (std::string_view(".:;!?").find(out.back()) == std::string_view::npos) out += '.';
        out += ' ';
    }
    return out;
}

// Prints the text with a note and answers No, so a tool without windows never confirms anything on
// its own.
bool StderrMessageService::Confirm(const std::string& text) {
    std::cerr << OneLine(text) << " [answered No]\n";
    return false;
}
void StderrMessageService::Warning(const std::string& text) { std::cerr << OneLine(text) << '\n'; }
void StderrMessageService::Information(const std::string& text) { std::cerr << OneLine(text) << '\n'; }
void StderrMessageService::Error(const std::string& text) { std::cerr << OneLine(text) << '\n'; }

bool RecordingMessageService::Confirm(const std::string& text) {
    log.push_back({'C', text});
    // With the queue empty a confirmation is No. Otherwise the front answer is used up, and any
    // character other than Y or y counts as No.
    if (answers.empty()) return false;
    const char a = answers.front();
    answers.erase(answers.begin());
    return a == 'Y' || a == 'y';
}

IMessageService::Answer RecordingMessageService::Ask(const std::string& text) {
    log.push_back({'A', text});
    // Uses the same queue as Confirm: Y/y is Yes, N/n is No, and any other character or an empty
    // queue is Cancel.
    if (answers.empty()) return Answer::Cancel;
    const char a = answers.front();
    answers.erase(answers.begin());
    return a == 'Y' || a == 'y' ? Answer::Yes : a == 'N' || a == 'n' ? Answer::No : Answer::Cancel;
}

IMessageService& Messages() { return *currentMessages; }
void SetMessageService(IMessageService* s) { currentMessages = s ? s : &stderrMessages; }

}  // namespace korvo
