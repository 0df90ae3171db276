// Doppler for the radio: the correction modes against figures worked by
// hand, the physics each mode promises, the band guard, the dial the operator
// keeps, the transmit instant of a sequenced station, and the range rates of
// an instant against UpdateNow's.
#include <gtest/gtest.h>

#include <cmath>

#include "core/doppler.h"
#include "core/timebase.h"
#include "core/updatenow.h"

using namespace korvo;

namespace {

constexpr ext Dial = 1296.1e6L;
const TRangeRates kRates{100, 50};  // home and DX moving away

class DopplerTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSharedState(); }
    void TearDown() override { ResetSharedState(); }
};

TEST_F(DopplerTest, SpeedOfLightFollowsTheEphemeris) {
    // 100 m/s on 3 cm: the classic 300,000 km/s is 4.8 Hz short on the echo.
    EXPECT_EQ(Ephemeris, EphemerisMode::Precise);
    EXPECT_NEAR((double)DopplerShiftHz(200, 10368e6L), -6916.785078, 1e-6);
    Ephemeris = EphemerisMode::Standard;
    EXPECT_NEAR((double)DopplerShiftHz(200, 10368e6L), -6912.0, 1e-9);
}

TEST_F(DopplerTest, EachModeSetsTheFrequenciesOperatorsExpect) {
    const struct {
        DopplerMode mode;
        double rx, tx;
    } cases[] = {
        {DopplerMode::Off, 1296100000, 1296100000},
        {DopplerMode::Dx, 1296099352, 1296100648},    // dial -/+ 150 m/s of path
        {DopplerMode::Echo, 1296099135, 1296100000},  // dial + own echo, transmit on the dial
        {DopplerMode::Cfom, 1296099568, 1296100432},  // dial -/+ half the echo
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(DopplerModeWord(c.mode));
        const TRigTargets t = PlanRigTargets(Dial, DopplerRatios(c.mode, kRates, kRates));
        EXPECT_TRUE(t.SetRx && t.SetTx);
        EXPECT_EQ((double)t.RxHz, c.rx);
        EXPECT_EQ((double)t.TxHz, c.tx);
        EXPECT_EQ(t.Note, "");
    }
}

TEST_F(DopplerTest, ModesKeepTheirPromises) {
    const ext c = SpeedOfLight();
    // Full Doppler to DX: what we send reaches the DX on the dial.
    TDopplerRatios r = DopplerRatios(DopplerMode::Dx, kRates, kRates);
    const ext tx = Dial * (1 + r.Tx);
    EXPECT_NEAR((double)(tx * (1 - (kRates.Home + kRates.Dx) / c)), (double)Dial, 0.01);
    // Own echo: our transmission comes back where we listen.
    r = DopplerRatios(DopplerMode::Echo, kRates, kRates);
    EXPECT_NEAR((double)(Dial * (1 - 2 * kRates.Home / c)), (double)(Dial * (1 + r.Rx)), 0.01);
    // Constant frequency on the moon: the moon sees the dial, and so would any station listening at the moon.
    r = DopplerRatios(DopplerMode::Cfom, kRates, kRates);
    EXPECT_NEAR((double)(Dial * (1 + r.Tx) * (1 - kRates.Home / c)), (double)Dial, 0.01);
    // The transmit correction may be for another instant than the receive one.
    r = DopplerRatios(DopplerMode::Dx, kRates, TRangeRates{-100, -50});
    EXPECT_NEAR((double)r.Rx, (double)r.Tx, 1e-15);
}

TEST_F(DopplerTest, ShownDopplerIsTheSignalListenedTo) {
    EXPECT_NEAR((double)ShownDopplerHz(DopplerMode::Dx, kRates, Dial), -648.4986, 1e-3);
    EXPECT_NEAR((double)ShownDopplerHz(DopplerMode::Echo, kRates, Dial), -864.6648, 1e-3);
}

TEST_F(DopplerTest, NothingIsSetOutsideTheDialsBand) {
    const struct {
        const char* name;
        ext dial;
        TDopplerRatios ratios;
        bool rx, tx;
        const char* note;
    } cases[] = {
        {"inside", 144.1e6L, {-2e-6L, 2e-6L}, true, true, ""},
        {"receive below the band edge", 144.0001e6L, {-2e-6L, 2e-6L}, false, true,
         "receive frequency outside the band: not set"},
        {"transmit above the band edge", 1299.9995e6L, {-1e-6L, 1e-6L}, true, false,
         "transmit frequency outside the band: not set"},
        {"dial outside every band", 150e6L, {0, 0}, false, false,
         "the dial is outside the amateur bands: nothing set"},
        {"10 GHz", 10368.1e6L, {-3e-7L, 3e-7L}, true, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRigTargets t = PlanRigTargets(c.dial, c.ratios);
        EXPECT_EQ(t.SetRx, c.rx);
        EXPECT_EQ(t.SetTx, c.tx);
        EXPECT_EQ(t.Note, c.note);
    }
    EXPECT_EQ(CheckDialHz(150e6L), "The dial frequency must lie in an amateur band (28 MHz to 250 GHz)");
    EXPECT_EQ(CheckDialHz(std::nanl("")), CheckDialHz(150e6L));
    EXPECT_EQ(CheckDialHz(432.065e6L), "");
}

TEST_F(DopplerTest, TheOperatorKeepsTheDial) {
    TDialFollower f;
    f.Start(Dial);
    EXPECT_FALSE(f.Observe(Dial + 700, false)) << "nothing set yet: the rig's own frequency is no turn";
    // The program set dial - 865 Hz; the rig, tuning in 10 Hz steps, reports dial - 870.
    f.Settled(Dial - 870);
    EXPECT_FALSE(f.Observe(Dial - 870, false));
    EXPECT_FALSE(f.Observe(Dial - 870.4L, false)) << "under 1 Hz is no turn";
    // The operator turns 500 Hz up: the dial moves with the knob.
    EXPECT_TRUE(f.Observe(Dial - 370, false));
    EXPECT_EQ((double)f.Dial(), (double)(Dial + 500));
    f.Settled(Dial + 500 - 866);
    // Locked: the turn is undone by the next setting.
    EXPECT_FALSE(f.Observe(Dial + 20000, true));
    EXPECT_EQ((double)f.Dial(), (double)(Dial + 500));
    // A new dial from the window starts over.
    f.Start(432.1e6L);
    EXPECT_FALSE(f.Observe(432.2e6L, false));
    EXPECT_EQ((double)f.Dial(), 432.1e6);
}

TEST_F(DopplerTest, TransmitCorrectionIsForTheMiddleOfTheComingTransmitPeriod) {
    THomeStation home;
    home.SequenceShown = "Y";
    home.TxPeriod = 1;  // one-minute periods
    ClockReading r;
    r.Year = 2026, r.Month = 12, r.Day = 12, r.Hour = 16;
    auto at = [&](int minute, int second) {
        r.Minute = uint16_t(minute);
        r.Second = uint16_t(second);
        return InstantMs(r);
    };
    const struct {
        int sequence, minute, second;
        bool transmitting;
        int midMinute;  // at mid-minute second 30
    } cases[] = {
        {1, 30, 10, true, 30},   // first period: the even minutes
        {1, 31, 50, false, 32},  // receiving: the next transmit period
        {2, 31, 10, true, 31},   // second period: the odd minutes
        {2, 30, 0, false, 31},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "sequence " << c.sequence << " at " << c.minute << ":" << c.second);
        home.TxSequence = c.sequence;
        EXPECT_EQ(InTransmitPeriod(at(c.minute, c.second), home), c.transmitting);
        EXPECT_EQ(TransmitInstantMs(at(c.minute, c.second), home), at(c.midMinute, 30));
    }
    // Without a sequence the transmit correction is for now.
    home.SequenceShown = "N";
    EXPECT_EQ(TransmitInstantMs(at(31, 50), home), at(31, 50));
    EXPECT_FALSE(InTransmitPeriod(at(30, 10), home));
}

TEST_F(DopplerTest, RangeRatesOfAnInstantAreUpdateNowsAndLeaveTheLiveFiguresAlone) {
    for (EphemerisMode mode : {EphemerisMode::Precise, EphemerisMode::Standard}) {
        SCOPED_TRACE(mode == EphemerisMode::Precise ? "precise" : "standard");
        ResetSharedState();
        Ephemeris = mode;
        HomeLatitude = 52.0L * RadPerDeg;
        HomeLongitude = 5.0L * RadPerDeg;
        DxStation.DxLatitude = -33.9L * RadPerDeg;
        DxStation.DxLongitude = 151.2L * RadPerDeg;
        ClockReading r;
        r.Year = 2026, r.Month = 12, r.Day = 12, r.Hour = 16, r.Minute = 30, r.Second = 5, r.Millisecond = 250;
        FixedClock clock(r);
        SetClock(&clock);
        HomeStation.ClockMode = "U";
        SourceIndex = 1;
        UpdateNow();
        const TPathFigures live = PathFigures;
        SourceIndex = 7;  // the followed source stays as it was too
        const TRangeRates rates = MoonRangeRatesAt(InstantMs(r));
        SetClock(nullptr);
        EXPECT_EQ((double)rates.Home, (double)live.HomeRangeRate);
        EXPECT_EQ((double)rates.Dx, (double)live.DxRangeRate);
        EXPECT_NE((double)rates.Home, 0.0);
        EXPECT_EQ(SourceIndex, 7);
        EXPECT_EQ((double)PathFigures.HomeEchoDoppler, (double)live.HomeEchoDoppler);
        EXPECT_EQ(ClockState.Millisecond, 250);
    }
}

TEST_F(DopplerTest, ModeWordsAndRanges) {
    for (DopplerMode m : {DopplerMode::Off, DopplerMode::Dx, DopplerMode::Echo, DopplerMode::Cfom})
        EXPECT_EQ(ParseDopplerMode(DopplerModeWord(m)), m);
    EXPECT_FALSE(ParseDopplerMode("DX").has_value());
    EXPECT_STREQ(DopplerModeCaption(DopplerMode::Cfom), "Constant frequency on the moon");
    EXPECT_EQ(CheckDopplerEvery(1), "");
    EXPECT_NE(CheckDopplerEvery(0.1L), "");
    EXPECT_NE(CheckDopplerEvery(std::nanl("")), "");
}

TEST_F(DopplerTest, ClockReadingsAndMillisecondsAgree) {
    ClockReading r;
    r.Year = 1950, r.Month = 2, r.Day = 28, r.Hour = 23, r.Minute = 59, r.Second = 59, r.Millisecond = 999;
    for (int64_t step : {0, 1, 86400000}) {
        const ClockReading back = ReadingAtMs(InstantMs(r) + step);
        EXPECT_EQ(InstantMs(back), InstantMs(r) + step);
    }
    EXPECT_EQ(ReadingAtMs(InstantMs(r) + 1).Month, 3);
}

}  // namespace
