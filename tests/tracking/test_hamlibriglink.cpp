// The rig link in process: against Hamlib's dummy rig (model 1) each mode's
// frequencies are set and read back, a sequenced station's radio that cannot
// say whether it is keyed keeps its transmit frequency through the transmit
// period, and nothing is set outside the band. Against a real rigctld
// (network model 2): a turn of the knob moves the dial (not when locked),
// nothing changes while the radio transmits, and a refused connection or a
// killed rigctld releases the radio with one message.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "core/services.h"
#include "core/timebase.h"
#include "rigctld.h"
#include "tracking/hamlibdoppler.h"
#include "tracking/hamlibriglink.h"

namespace korvo::test {
namespace {

// Every order in this file is planned from this dial frequency in hertz unless a case passes its
// own. kRates is passed as both rate arguments of DopplerRatios, so each mode's ratios differ only
// by the mode.
constexpr ext Dial = 1296.1e6L;
const TRangeRates kRates{100, 50};

// Posts the order and waits for the pass (or the release) it starts.
RigReading PassOnce(HamlibRigLink& rig, const RigOrder& order, double seconds = 8) {
    const RigReading before = rig.Reading();
    rig.Post(order);
    // With the default 8 s the deadline is 8000 ms. On timeout the current reading is returned
    // anyway, so a caller's assertions fail on stale fields and the test does not hang.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
    while (std::chrono::steady_clock::now() < end) {
        const RigReading r = rig.Reading();
        // A release ends the wait too, because a link that gives up never completes a pass.
        if (r.Passes > before.Passes || r.Released) return r;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return rig.Reading();
}

// The same serial is reused unless a case passes its own.
RigOrder OrderFor(DopplerMode mode, ext dial = Dial, uint64_t serial = 1) {
    RigOrder o;
    o.DialSerial = serial;
    o.DialHz = dial;
    o.Ratios = DopplerRatios(mode, kRates, kRates);
    return o;
}

RigConfig Network(int port) {
    RigConfig c;
    c.Model = 2;
    c.Device = "127.0.0.1:" + std::to_string(port);
    return c;
}

// All four modes run over one started link. The final Opens check proves the link opened once and
// was not reopened for each mode. Expected frequencies come from PlanRigTargets on the same dial
// and ratios and are compared exactly.
TEST(RigLink, DummyRigGetsEachModesFrequencies) {
    HamlibRigLink rig;
    rig.Start(RigConfig{});
    for (DopplerMode mode : {DopplerMode::Off, DopplerMode::Dx, DopplerMode::Echo, DopplerMode::Cfom}) {
        SCOPED_TRACE(DopplerModeWord(mode));
        const RigOrder order = OrderFor(mode);
        const TRigTargets want = PlanRigTargets(Dial, order.Ratios);
        const RigReading r = PassOnce(rig, order);
        ASSERT_TRUE(r.Linked) << r.LastError;
        EXPECT_TRUE(r.RxSet && r.TxSet) << r.Note;
        EXPECT_EQ((double)r.RxHz, (double)want.RxHz) << std::fixed << (double)r.DialHz << " turns " << r.Turns;
        EXPECT_EQ((double)r.TxHz, (double)want.TxHz);
        EXPECT_EQ(r.Ptt, RigPtt::Unknown);  // the dummy's own PTT type says nothing
    }
    EXPECT_EQ(rig.Reading().Opens, 1u);
}

TEST(RigLink, WhatIsNotSetAndWhy) {
    HamlibRigLink rig;
    rig.Start(RigConfig{});
    // The transmit-period case below is read against a link whose transmit frequency has already
    // been set once.
    const RigReading first = PassOnce(rig, OrderFor(DopplerMode::Dx));
    ASSERT_TRUE(first.TxSet);
    const struct {
        const char* name;
        RigOrder order;
        bool rx, tx;
        const char* note;
    } cases[] = {
        {"a radio that cannot tell it is keyed, in the transmit period",
         [] {
             RigOrder o = OrderFor(DopplerMode::Cfom);
             o.TransmitPeriod = true;
             return o;
         }(),
         true, false, "transmit period: transmit frequency set before the next one"},
        {"a dial outside the amateur bands", OrderFor(DopplerMode::Dx, 150e6L, 2), false, false,
         "the dial is outside the amateur bands: nothing set"},
        {"receive below the band edge", OrderFor(DopplerMode::Echo, 1240.0005e6L, 3), false, true,
         "receive frequency outside the band: not set"},
    };
    // Cases run in order on the same link, and each waits for its own pass. The Note text is the
    // only sign of which rule held back a frequency.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RigReading r = PassOnce(rig, c.order);
        EXPECT_EQ(r.RxSet, c.rx);
        EXPECT_EQ(r.TxSet, c.tx);
        EXPECT_EQ(r.Note, c.note);
    }
}

TEST(RigLink, ARefusedConnectionReleasesTheRadio) {
    // No pass can complete, so PassOnce returns on Released. It allows 15 s, but the release must
    // come within 10 s and after exactly RigFailuresToRelease failures in a row.
    const int closed = FreePort();  // nothing listens there
    HamlibRigLink rig;
    rig.Start(Network(closed));
    const auto start = std::chrono::steady_clock::now();
    const RigReading r = PassOnce(rig, OrderFor(DopplerMode::Echo), 15);
    EXPECT_TRUE(r.Released);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(r.FailuresInRow, RigFailuresToRelease);
    EXPECT_EQ(r.Passes, 0u);
    EXPECT_FALSE(r.Linked);
    EXPECT_NE(r.LastError.find("open"), std::string::npos) << r.LastError;
}


TEST_F(RigctldTest, TheKnobMovesTheDialUnlessLocked) {
    HamlibRigLink rig;
    rig.Start(Network(port));
    RigOrder order = OrderFor(DopplerMode::Dx);
    RigReading r = PassOnce(rig, order);
    ASSERT_TRUE(r.RxSet && r.TxSet) << r.LastError << r.Note;
    // Read back through rigctld's own protocol: "f" is the receive frequency, "i" the split
    // transmit frequency, and "s" answers "1" while split is on.
    EXPECT_EQ(RigFrequency(port, "f"), (double)r.RxHz);
    EXPECT_EQ(RigFrequency(port, "i"), (double)r.TxHz);
    EXPECT_EQ(RigAsk(port, "s"), "1");

    // The operator turns the knob 500 Hz up.
    ASSERT_EQ(RigAsk(port, "F " + std::to_string(int64_t(r.RxHz) + 500)), "RPRT 0");
    // The next pass sees the 500 Hz turn as one turn. It moves the dial to 1296.1005 MHz and
    // replans both frequencies from there.
    r = PassOnce(rig, order);
    EXPECT_EQ(r.Turns, 1u);
    EXPECT_EQ((double)r.DialHz, (double)(Dial + 500));
    const TRigTargets moved = PlanRigTargets(Dial + 500, order.Ratios);
    EXPECT_EQ(RigFrequency(port, "f"), (double)moved.RxHz);
    EXPECT_EQ(RigFrequency(port, "i"), (double)moved.TxHz);

    // Locked: the next turn is undone.
    order.Locked = true;
    // Turns stays at 1 because a locked dial counts no turn. The receive frequency is put back to
    // the plan from the moved dial.
    ASSERT_EQ(RigAsk(port, "F 1296000000"), "RPRT 0");
    r = PassOnce(rig, order);
    EXPECT_EQ(r.Turns, 1u);
    EXPECT_EQ(RigFrequency(port, "f"), (double)moved.RxHz);
}

TEST_F(RigctldTest, NothingChangesWhileTheRadioTransmits) {
    HamlibRigLink rig;
    rig.Start(Network(port));
    RigReading r = PassOnce(rig, OrderFor(DopplerMode::Dx));
    ASSERT_TRUE(r.TxSet) << r.LastError << r.Note;
    EXPECT_EQ(r.Ptt, RigPtt::Receive);
    // Frequencies are taken before keying so the keyed pass can be shown to change neither, even
    // though the mode changes to Cfom.
    const double rx = RigFrequency(port, "f"), tx = RigFrequency(port, "i");
    ASSERT_EQ(RigAsk(port, "T 1"), "RPRT 0");
    r = PassOnce(rig, OrderFor(DopplerMode::Cfom));
    EXPECT_EQ(r.Ptt, RigPtt::Transmit);
    EXPECT_EQ(r.Note, "transmitting: nothing changed");
    EXPECT_EQ(RigFrequency(port, "f"), rx);
    EXPECT_EQ(RigFrequency(port, "i"), tx);
    // Unkeyed, the new mode's frequencies go out.
    ASSERT_EQ(RigAsk(port, "T 0"), "RPRT 0");
    r = PassOnce(rig, OrderFor(DopplerMode::Cfom));
    // Once unkeyed, the transmit frequency becomes Cfom's plan for the same dial.
    EXPECT_EQ(RigFrequency(port, "i"), (double)PlanRigTargets(Dial, OrderFor(DopplerMode::Cfom).Ratios).TxHz);
}

TEST_F(RigctldTest, AKilledRigctldSwitchesTheCorrectionOffWithOneMessage) {
    // The shared settings, clock and message service are global. They are reset and restored at
    // the end so no other test inherits this one's rig or fixed time.
    ResetSharedState();
    RecordingMessageService messages;
    SetMessageService(&messages);
    ClockReading at;
    at.Year = 2026, at.Month = 12, at.Day = 12, at.Hour = 16, at.Minute = 30;
    FixedClock clock(at);
    SetClock(&clock);
    HomeStation.ClockMode = "U";
    RigDopplerSettings = TRigDoppler{};
    RigDopplerSettings.Model = 2;
    RigDopplerSettings.Device = "127.0.0.1:" + std::to_string(port);
    RigDopplerSettings.DialHz = Dial;
    RigDopplerSettings.EverySeconds = 0.5L;

    RigDoppler doppler;
    ASSERT_EQ(doppler.SwitchOn(), "");
    // Runs seconds × 50 ticks 20 ms apart, so the limit is about that many seconds. A last check
    // of done() decides the result.
    const auto waitFor = [&](auto done, int seconds) {
        for (int i = 0; i < seconds * 50 && !done(); ++i) {
            doppler.Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return done();
    };
    ASSERT_TRUE(waitFor([&] { return doppler.Status().RxKnown; }, 8)) << doppler.Status().LinkText;
    EXPECT_EQ(doppler.Status().LinkText, "Linked to model 2 at 127.0.0.1:" + std::to_string(port));
    // Killing rigctld mid-link must turn the correction off on its own. The log must then hold
    // exactly one message, which starts with RigReleasedText.
    daemon->Kill();
    EXPECT_TRUE(waitFor([&] { return !doppler.On(); }, 15));
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].text.rfind(RigReleasedText, 0), 0u) << messages.log[0].text;
    EXPECT_EQ(doppler.Status().LinkText, "Off");
    SetClock(nullptr);
    SetMessageService(nullptr);
    RigDopplerSettings = TRigDoppler{};
    ResetSharedState();
}

}  // namespace
}  // namespace korvo::test
