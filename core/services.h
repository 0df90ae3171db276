// The few things the core needs from the outside world, behind small
// interfaces so that tests and tools can stand in for them: the computer
// clock, the operating system's daylight saving state, and the modal
// message boxes through which the operator is told and asked things.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvo {

// One reading of the computer clock: the UTC date and time of day, and the
// offset of the operating system's local wall clock from it at that instant
// (wall clock = UTC + UtcOffsetMinutes). A clock that knows no time zone
// leaves OffsetKnown false, and its wall clock is the UTC reading itself.
struct ClockReading {
    uint16_t Year = 0, Month = 0, Day = 0;
    uint16_t Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
    int32_t UtcOffsetMinutes = 0;
    bool OffsetKnown = false;
};

class IClock {
public:
    virtual ~IClock() = default;
    // The computer clock in UTC, at 1 ms resolution, with the local offset.
    virtual ClockReading Now() = 0;
};

// This computer's clock: UTC from the real-time clock, whatever TZ says, and
// the offset of its local wall clock.
class SystemClock : public IClock {
public:
    ClockReading Now() override;
};

// A clock that stands still at a set reading, optionally stepping on each read.
class FixedClock : public IClock {
public:
    explicit FixedClock(ClockReading r = {}) : reading_(r) {}
    ClockReading Now() override;
    void Set(const ClockReading& r) { reading_ = r; }
    // Milliseconds added after each read (0 = frozen).
    void SetStep(int64_t ms) { stepMs_ = ms; }
    void Advance(int64_t ms);
    // The injected time zone: the wall clock runs this many minutes ahead of UTC.
    void SetUtcOffset(int32_t minutes) {
        reading_.UtcOffsetMinutes = minutes;
        reading_.OffsetKnown = true;
    }

private:
    ClockReading reading_;
    int64_t stepMs_ = 0;
};

IClock& Clock();
void SetClock(IClock* clock);  // nullptr restores the system clock

enum class TimeZoneState { Standard, Daylight, Undefined, Failed };

class ITimeZoneQuery {
public:
    virtual ~ITimeZoneQuery() = default;
    virtual TimeZoneState Query() = 0;
};

class SystemTimeZoneQuery : public ITimeZoneQuery {
public:
    TimeZoneState Query() override;
};

ITimeZoneQuery& TimeZone();
void SetTimeZoneQuery(ITimeZoneQuery* q);  // nullptr restores the system query

// Modal message boxes. Texts are the system's own; "\r" separates lines.
class IMessageService {
public:
    enum class Answer { Yes, No, Cancel };
    virtual ~IMessageService() = default;
    // Confirmation with Yes and No buttons; true for Yes.
    virtual bool Confirm(const std::string& text) = 0;
    // A question with Yes, No and Cancel; closing the box is Cancel. Without
    // a box of its own a service answers Cancel, which changes nothing.
    virtual Answer Ask(const std::string& text) {
        (void)text;
        return Answer::Cancel;
    }
    virtual void Warning(const std::string& text) = 0;      // OK button
    virtual void Information(const std::string& text) = 0;  // OK button
    virtual void Error(const std::string& text) = 0;        // the standard error box
};

// A message box text as one line for a terminal: each run of line breaks
// (with the indent after it) becomes ". " (or a blank after a sentence end).
std::string OneLine(const std::string& text);

// Writes every message to standard error, one line each, and answers No
// (tools without windows).
class StderrMessageService : public IMessageService {
public:
    bool Confirm(const std::string& text) override;
    void Warning(const std::string& text) override;
    void Information(const std::string& text) override;
    void Error(const std::string& text) override;
};

// Records every message and answers confirmations from a queue (tests).
class RecordingMessageService : public IMessageService {
public:
    struct Entry {
        char kind;  // 'C' confirm, 'A' ask, 'W' warning, 'I' information, 'E' error
        std::string text;
    };
    bool Confirm(const std::string& text) override;
    Answer Ask(const std::string& text) override;
    void Warning(const std::string& text) override { log.push_back({'W', text}); }
    void Information(const std::string& text) override { log.push_back({'I', text}); }
    void Error(const std::string& text) override { log.push_back({'E', text}); }
    // 'Y' or 'N' per confirmation, 'Y', 'N' or 'C' per question, taken in
    // order; with none left a confirmation is No and a question Cancel.
    std::string answers;
    std::vector<Entry> log;
};

IMessageService& Messages();
void SetMessageService(IMessageService* s);  // nullptr restores the stderr service

}  // namespace korvo
