// The auto-track window's loop against the rotctld stand-in, on the same
// table of faults korvo-cli track is run against: the operator is told what
// went wrong, tracking ends, the last word to the rotator is a stop, and no
// impossible value is ever sent or shown.
#include <QElapsedTimer>

#include "core/appsettings.h"
#include "rig.h"
#include "tests/tracking/hamlibfaultcases.h"
#include "tests/widgets/qapp_main.h"

namespace korvo::test {
namespace {

class HamlibWindowFaults : public WindowsRig, public ::testing::WithParamInterface<HamlibFaultCase> {
protected:
    void TearDown() override {
        WindowsRig::TearDown();
        RotatorLink = TRotatorLink{};
    }
};

TEST_P(HamlibWindowFaults, StopsTellsAndSendsNothingImpossible) {
    const HamlibFaultCase& c = GetParam();
    FakeRotctld fake(c.script);
    ASSERT_GT(fake.Port(), 0);
    RotatorLink = TRotatorLink{true, 2, fake.Address(), 0};
    QElapsedTimer clock;
    clock.start();
    OpenAutoTrack();
    ASSERT_TRUE(at->Hamlib.Running());
    ASSERT_GT(RotatorState.SourceEl, 0);
    at->AutoClick();
    ASSERT_TRUE(RotatorState.AutoTrackOn);
    bool shownImpossible = false;
    const bool told = CycleUntil(
        [&] {
            const QString az = at->Panel11->text();
            shownImpossible = shownImpossible || az.contains(QStringLiteral("nan")) ||
                              az.contains(QStringLiteral("inf")) || az == QStringLiteral("720.00");
            return !messages.log.empty();
        },
        c.endsTracking ? int(c.withinSeconds * 1000) : 3000);
    EXPECT_FALSE(shownImpossible);
    EXPECT_EQ(BadTarget(fake), "") << "an impossible target was sent";
    if (!c.endsTracking) {
        EXPECT_FALSE(told) << messages.log[0].text;
        EXPECT_TRUE(RotatorState.AutoTrackOn);
        EXPECT_FALSE(fake.MotionCommands().empty());
        at->StopMotorsClick();
        return;
    }
    ASSERT_TRUE(told) << "nothing said within " << c.withinSeconds << " s";
    EXPECT_LT(clock.elapsed(), c.withinSeconds * 1000);
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_NE(messages.log[0].text.find(c.told), std::string::npos) << messages.log[0].text;
    EXPECT_EQ(messages.log[0].text.find("called"), std::string::npos) << "no Hamlib debug trail";
    EXPECT_FALSE(RotatorState.AutoTrackOn);
    EXPECT_FALSE(at->Drive.AnyMotorOn());
    // Without positions the port panel no longer says all is well.
    if (!c.script.RefuseSet) {
        EXPECT_NE(at->PortStatus->text(), QStringLiteral("Rotator open"));
    }
    at->Main1Click();  // leaving ends nothing more than a stop
    at->Hamlib.Rotator().Shutdown();
    ExpectEndedWithAStop(c, fake);
}

INSTANTIATE_TEST_SUITE_P(Window, HamlibWindowFaults, ::testing::ValuesIn(HamlibFaultCases()),
                         [](const ::testing::TestParamInfo<HamlibFaultCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace korvo::test
