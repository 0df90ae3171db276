// The ways a rotator behind rotctld can misbehave, as a table that the
// auto-track window's loop and korvo-cli track are both run against: what
// the operator must be told, how soon, and what the rotator may be sent.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "fakerotctld.h"

namespace korvo::test {

struct HamlibFaultCase {
    const char* name;
    FakeRotctldScript script;
    bool endsTracking;   // the motors are stopped, tracking ends and the operator is told
    const char* told;    // what the telling says (a part of it)
    double withinSeconds;  // how soon, from the start
};

inline void PrintTo(const HamlibFaultCase& c, std::ostream* os) { *os << c.name; }

inline FakeRotctldScript Script(void (*edit)(FakeRotctldScript&)) {
    FakeRotctldScript s;
    edit(s);
    return s;
}

inline std::vector<HamlibFaultCase> HamlibFaultCases() {
    return {
        {"PositionNanForever", Script([](FakeRotctldScript& s) { s.Position = "nan\nnan\n"; }), true,
         "cannot be true: azimuth nan, elevation nan", 9},
        {"ElevationInfAndRangeNan", Script([](FakeRotctldScript& s) {
             s.MinEl = s.MaxEl = "nan";
             s.Position = "171.08\ninf\n";
         }),
         true, "elevation inf", 9},
        {"AzimuthNoRotatorHas", Script([](FakeRotctldScript& s) { s.Position = "720.00\n10.00\n"; }), true,
         "azimuth 720.00", 9},
        {"SetPositionRefused", Script([](FakeRotctldScript& s) { s.RefuseSet = true; }), true,
         "refused to go to azimuth", 5},
        {"SilentAfterOneSecond", Script([](FakeRotctldScript& s) { s.SilentAfterMs = 1000; }), true,
         "No position from the Hamlib rotator for 5 seconds", 10},
        {"PositionErrorOnceMoving", Script([](FakeRotctldScript& s) { s.FailPositionAfterMove = true; }), true,
         "No position from the Hamlib rotator for 5 seconds", 10},
        // A range that cannot be true is not used: the operator's end stops hold.
        {"ElevationRangeNan", Script([](FakeRotctldScript& s) { s.MinEl = s.MaxEl = "nan"; }), false, "", 0},
    };
}

// Every target the rotator was sent is a number inside the range it told
// (elevation: the operator's 0..90 where its own range was nonsense).
inline std::string BadTarget(const FakeRotctld& fake) {
    for (const std::string& line : fake.MotionCommands()) {
        if (line[0] != 'P') continue;
        double az = 0, el = 0;
        if (std::sscanf(line.c_str() + 1, "%lf %lf", &az, &el) != 2 || !std::isfinite(az) || !std::isfinite(el) ||
            az < -180 || az > 450 || el < 0 || el > 90)
            return line;
    }
    return {};
}

// After a fault the last word the rotator heard was a stop; a rotator whose
// position failed once it moved was not sent anywhere again.
inline void ExpectEndedWithAStop(const HamlibFaultCase& c, const FakeRotctld& fake) {
    const std::vector<std::string> motion = fake.MotionCommands();
    ASSERT_FALSE(motion.empty());
    EXPECT_EQ(motion.back(), "S") << "the last word to the rotator";
    if (c.script.FailPositionAfterMove) {
        int sets = 0;
        for (const std::string& m : motion) sets += m[0] == 'P';
        EXPECT_EQ(sets, 1) << "no set-position after the link broke";
        // Opened again after 0.25, 0.5, 1, 2 s pauses, not every 0.25 s.
        EXPECT_LE(fake.Connections(), 6);
    }
}

}  // namespace korvo::test
