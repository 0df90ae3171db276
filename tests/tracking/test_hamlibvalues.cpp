// What a Hamlib rotator says is checked before use: its range, its positions
// and the targets sent to it; its failures in plain words.
#include <gtest/gtest.h>

#include <hamlib/rig.h>

#include <cerrno>
#include <cmath>
#include <limits>

#include "tracking/hamlibdrive.h"
#include "tracking/hamlibvalues.h"

using namespace korvo;

namespace {
// Neither value can be a real rotator position or range end, so both must be refused wherever they
// appear.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
}  // namespace

// Each range is checked as an azimuth range and as an elevation range. 0..90 and 0..180 pass as
// both, 0..360 only as azimuth, and -400..900 as neither.
TEST(HamlibValues, ARangeIsUsedOnlyWhenItCanBeTrue) {
    const struct {
        const char* name;
        double lo, hi;
        bool az, el;  // usable as an azimuth range, as an elevation range
    } cases[] = {
        {"a plain circle", 0, 360, true, false},
        {"the dummy's -180..450", -180, 450, true, false},
        {"elevation 0..90", 0, 90, true, true},
        {"flip-over elevation 0..180", 0, 180, true, true},
        {"not a number", kNan, 90, false, false},
        {"both ends nan", kNan, kNan, false, false},
        {"infinite", 0, kInf, false, false},
        {"reversed", 90, 0, false, false},
        {"empty", 10, 10, false, false},
        {"beyond any end stop", -400, 900, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlausibleAzimuthRange(c.lo, c.hi), c.az);
        EXPECT_EQ(PlausibleElevationRange(c.lo, c.hi), c.el);
    }
}

// A reading may lie slightly past an end, as 450.6 or -0.5 do, but a target may not. 452 is
// neither. With no range told, 720 is refused while 500/170 passes, so the fallback is wider than
// a compass circle.
TEST(HamlibValues, APositionThatCannotBeTrueIsNoReadingAndNoTarget) {
    RotatorRange dummy;
    dummy.AzKnown = dummy.ElKnown = true;
    dummy.MinAz = -180;
    dummy.MaxAz = 450;
    dummy.MinEl = 0;
    dummy.MaxEl = 90;
    RotatorRange unknown;
    const struct {
        const char* name;
        double az, el;
        const RotatorRange& range;
        bool reading, target;
    } cases[] = {
        {"inside", 171.08, 20, dummy, true, true},
        {"at the ends", 450, 90, dummy, true, true},
        {"a little past the end: a reading, never a target", 450.6, -0.5, dummy, true, false},
        {"well past the end", 452, 20, dummy, false, false},
        {"nan", kNan, kNan, dummy, false, false},
        {"elevation inf", 171.08, kInf, dummy, false, false},
        {"azimuth 720, no range told", 720, 10, unknown, false, false},
        {"no range told, inside the end-stop ranges", 500, 170, unknown, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlausiblePosition(c.az, c.el, c.range), c.reading);
        EXPECT_EQ(SendablePosition(c.az, c.el, c.range), c.target);
    }
}

// A range given for one axis only counts for that axis; the operator's end
// stops hold for the other.
TEST(HamlibValues, OneAxisRangeCountsAlone) {
    HamlibReading r;
    r.AzLimitsKnown = true;
    r.MinAz = -180;
    r.MaxAz = 180;
    TTrackerSettings op;
    op.CCWStop = -90;
    op.CWStop = 400;
    op.ElDownEndStop = 5;
    op.ElUpEndstop = 85;
    // Azimuth takes the tighter end on each side: max(-180, -90) = -90 and min(180, 400) = 180.
    // Elevation is the operator's 5..85 alone.
    const DriveLimits l = TighterLimits(r, op);
    EXPECT_EQ(l.Az.Lo, -90);
    EXPECT_EQ(l.Az.Hi, 180);
    EXPECT_EQ(l.El.Lo, 5);
    EXPECT_EQ(l.El.Hi, 85);
}

TEST(HamlibValues, FailuresInPlainWordsNamingTheRotator) {
    // The first argument is a negated Hamlib code. A given errno names the cause in place of the
    // generic I/O text, and an unknown code falls back to its number.
    EXPECT_EQ(PlainHamlibError(-RIG_EIO, ECONNREFUSED), "connection refused");
    EXPECT_EQ(PlainHamlibError(-RIG_EIO, ENOENT), "no such file or directory");
    EXPECT_EQ(PlainHamlibError(-RIG_EIO), "an input/output error");
    EXPECT_EQ(PlainHamlibError(-RIG_ETIMEOUT), "no answer in time");
    EXPECT_EQ(PlainHamlibError(-RIG_EINVAL), "a value it does not accept");
    EXPECT_EQ(PlainHamlibError(-99), "Hamlib error -99");
    // An address with a port reads "at" and a device path reads "on". An empty device with model 1
    // names the dummy.
    EXPECT_EQ(DescribeRotator(2, "127.0.0.1:4533"), "the Hamlib rotator at 127.0.0.1:4533 (model 2)");
    EXPECT_EQ(DescribeRotator(603, "/dev/ttyUSB0"), "the Hamlib rotator on /dev/ttyUSB0 (model 603)");
    EXPECT_EQ(DescribeRotator(1, ""), "Hamlib's dummy rotator (model 1)");
    // Positions are printed to two decimals, and non-finite values are printed as words.
    EXPECT_EQ(PositionText(kNan, kInf), "azimuth nan, elevation inf");
    EXPECT_EQ(PositionText(171.084, -2), "azimuth 171.08, elevation -2.00");
}
