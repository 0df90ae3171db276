// The main window's Doppler panel in the whole program, with Hamlib's dummy
// radio (model 1): switched on it shows the frequencies the radio took, a
// dial outside the bands is refused as the settings file refuses it, "Full
// Doppler to DX" wants a DX station, and each choice lands in KORVOSettings.ini.
#include <QTest>
#include <fstream>
#include <sstream>

#include "core/appsettings.h"
#include "core/doppler.h"
#include "core/timebase.h"
#include "main/dopplerpanel.h"
#include "widgets/numedit.h"
#include "tests/widgets/qapp_main.h"
#include "window_fixture.h"

namespace korvo::test {
namespace {

class DopplerPanelTest : public WindowsTest {
protected:
    void BeforeWindows() override {
        RigDopplerSettings = TRigDoppler{};
        RigDopplerSettings.DialHz = 432.1e6L;
    }
    void TearDown() override {
        WindowsTest::TearDown();
        RigDopplerSettings = TRigDoppler{};
    }
    DopplerPanel& Panel() { return *g->Doppler; }
    std::string SettingsFile() {
        std::ifstream in(AppSettingsFileName);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

QString MHz(ext hz) { return QString::number(double(hz / 1e6L), 'f', 6) + QStringLiteral(" MHz"); }

TEST_F(DopplerPanelTest, SwitchedOnItShowsWhatTheRadioTook) {
    DopplerPanel& p = Panel();
    EXPECT_EQ(p.OnOff->text(), "Doppler Off");
    EXPECT_EQ(p.Link->text(), "Off");
    HomeStation.SequenceShown = "N";  // no transmit period holds the transmit frequency back
    QTest::mouseClick(p.OnOff, Qt::LeftButton);
    EXPECT_EQ(p.OnOff->text(), "Doppler On");
    QTRY_VERIFY_WITH_TIMEOUT(!p.Rx->text().isEmpty(), 5000);
    const TRangeRates now = MoonRangeRatesAt(InstantMs(ClockReading{2026, 12, 12, 16, 30, 0, 0}));
    const TRigTargets t = PlanRigTargets(432.1e6L, DopplerRatios(DopplerMode::Echo, now, now));
    EXPECT_EQ(p.Rx->text(), MHz(t.RxHz));
    EXPECT_EQ(p.Tx->text(), "432.100000 MHz");
    EXPECT_TRUE(p.Link->text().startsWith("Linked to model 1")) << p.Link->text().toStdString();
    EXPECT_EQ(p.Doppler->text(), QString::number(double(std::trunc(ShownDopplerHz(DopplerMode::Echo, now, 432.1e6L)))) + " Hz");
    QTest::mouseClick(p.OnOff, Qt::LeftButton);
    EXPECT_EQ(p.OnOff->text(), "Doppler Off");
    EXPECT_EQ(p.Rx->text(), "");
    EXPECT_TRUE(messages.log.empty());
}

TEST_F(DopplerPanelTest, ADialOutsideTheBandsIsRefusedAndChoicesAreKept) {
    DopplerPanel& p = Panel();
    p.Dial->setFocus();
    p.Dial->setText("150");
    QTest::keyClick(p.Dial, Qt::Key_Return);  // a field is taken when finished
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].text.rfind(CheckDialHz(150e6L), 0), 0u);  // the reason first, then the value kept
    EXPECT_EQ(RigDopplerSettings.DialHz, 432.1e6L);
    EXPECT_EQ(p.Dial->text(), "432.100000");
    p.Dial->setText("1296.065");
    QTest::keyClick(p.Dial, Qt::Key_Return);  // a field is taken when finished
    EXPECT_EQ(RigDopplerSettings.DialHz, 1296.065e6L);
    p.Mode->setCurrentIndex(p.Mode->findData(int(DopplerMode::Cfom)));
    emit p.Mode->activated(p.Mode->currentIndex());
    QTest::mouseClick(p.Lock, Qt::LeftButton);
    EXPECT_NE(SettingsFile().find("DopplerMode=cfom\nDopplerDialHz=1296065000\nDopplerLock=On\n"), std::string::npos)
        << SettingsFile();
}

TEST_F(DopplerPanelTest, FullDopplerToDxWantsADxStation) {
    DopplerPanel& p = Panel();
    DxStation.DxSelected = false;
    RigDopplerSettings.Mode = DopplerMode::Dx;
    p.Refresh();
    QTest::mouseClick(p.OnOff, Qt::LeftButton);
    EXPECT_EQ(p.OnOff->text(), "Doppler Off");
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].text, "Full Doppler to DX needs a DX station: select one first");
}

}  // namespace
}  // namespace korvo::test
