/*
 * Reads, writes and tests the choice of when the antenna may move, kept in the global MoveMoments.
 * ParseMoveMoments turns settings or typed text into a TMoveMoments, and MoveMomentsText writes
 * the settings form back. MoveAllowedAt checks an instant against the choice. MoveAllowedNow feeds
 * it the time of day from ClockState.
 */
#include "core/movemoments.h"

#include <cctype>

#include "core/timebase.h"

namespace korvo {

TMoveMoments MoveMoments;

namespace {

// One or two digits with a value up to 59. "", "5a", "123" and "60" fail, and out is then left
// unchanged.
bool Second(const std::string& text, int32_t& out) {
    if (text.empty() || text.size() > 2) return false;
    int32_t v = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        v = v * 10 + (c - '0');
    }
    if (v > 59) return false;
    out = v;
    return true;
}

}  // namespace

std::string ParseMoveMoments(const std::string& text, TMoveMoments& out) {
    if (text == "any" || text == "Any") {
        out = {};
        return {};
    }
    if (text == "tx" || text == "Transmit") {
        out = {TMoveMoments::Kind::Transmit, 0, 59};
        return {};
    }
    const auto dash = text.find('-');
    TMoveMoments m{TMoveMoments::Kind::Seconds, 0, 0};
    // The text is split at its first dash and both halves must parse. "55-5" gives From 55, To 5;
    // "5" and "-5" fail, leaving out unchanged.
    if (dash == std::string::npos || !Second(text.substr(0, dash), m.From) || !Second(text.substr(dash + 1), m.To))
        return "the moments to move must be any, tx or seconds A-B of each minute (0..59), not '" + text + "'";
    out = m;
    return {};
}

std::string MoveMomentsText(const TMoveMoments& m) {
    switch (m.When) {
        case TMoveMoments::Kind::Any: return "Any";
        case TMoveMoments::Kind::Transmit: return "Transmit";
        case TMoveMoments::Kind::Seconds: break;
    }
    return std::to_string(m.From) + "-" + std::to_string(m.To);
}

bool MoveAllowedAt(const TMoveMoments& m, int64_t utcMs, const THomeStation& home) {
    switch (m.When) {
        case TMoveMoments::Kind::Any: return true;
        case TMoveMoments::Kind::Transmit: return TxPhaseAt(utcMs, home.TxPeriod, home.TxSequence) == 1;
        case TMoveMoments::Kind::Seconds: break;
    }
    // C++ keeps the dividend's sign in %, so a negative remainder is moved into 0..59; -1000 ms
    // gives 59.
    int64_t second = (utcMs / 1000) % 60;
    if (second < 0) second += 60;
    if (m.From <= m.To) return second >= m.From && second <= m.To;
    // "55-5" allows seconds 55..59 and 0..5.
    return second >= m.From || second <= m.To;  // over the full minute
}

bool MoveAllowedNow(const TMoveMoments& m) {
    const TClockState& c = ClockState;
    // Only the time of day counts: the periods divide a day.
    const int64_t ms = ((int64_t(c.Hour) * 60 + c.Minute) * 60 + c.Second) * 1000 + c.Millisecond;
    return MoveAllowedAt(m, ms, HomeStation);
}

}  // namespace korvo
