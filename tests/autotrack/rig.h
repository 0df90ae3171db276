// The program's windows in a temporary working folder with a home data file
// made for the test, a fixed clock at an instant when the moon is up at the
// sample station, and a recording message service.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/windows.h"
#include "core/homedata.h"
#include "core/services.h"
#include "tracking/rotatordrive.h"
#include "waitfor.h"
#include "window_fixture.h"

namespace korvo::test {

namespace fs = std::filesystem;

inline void WriteText(const char* name, const std::string& text) {
    QFile f(QString::fromLatin1(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.c_str(), qint64(text.size()));
}

class WindowsRig : public ::testing::Test {
protected:
    // The sample home station with tracker settings fit for a test run.
    static HomeDataRecord Home() {
        HomeDataReadResult sample = ReadHomeDataRecord(std::string(KORVO_DATA_DIR) + "/EMEHome.DAT");
        HomeDataRecord r = sample.Record;
        r.PortName.clear();
        r.InterfaceType = 3;
        r.TrackingWindow = 3;  // ± 0.5 degree
        r.TrackMode = 1;       // Exact
        r.PulseAz = r.PulseEl = 50;
        r.PulsePolarity = 1;
        r.Az_Delay = r.El_Delay = 0;
        r.CWStop = 450;
        r.CCWStop = -90;
        r.ElUpEndstop = 90;
        r.ElDownEndStop = -5;
        r.AzIndicatorSet = r.ElIndicatorSet = 0;
        r.DigitalTimer = 5;
        r.PulseTimer = 2;
        r.AnalogTimer = 5;
        r.ClockTimer = 20;
        return r;
    }

    void SetUp() override { Open(Home(), true); }
    void TearDown() override { Close(); }

    void Open(const HomeDataRecord& record, bool withGlyphs) {
        old = fs::current_path();
        dir = fs::temp_directory_path() /
              ("korvo-autotrack-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::current_path(dir);
        if (withGlyphs)
            for (const auto& e : fs::directory_iterator(KORVO_DATA_DIR))
                if (e.path().extension() == ".bmp") fs::copy_file(e.path(), dir / e.path().filename());
        // No real serial device answers to these names.
        WriteText("ComPorts.ini",
                  "COM1=/dev/korvo-none-1\nCOM2=/dev/korvo-none-2\nCOM3=/dev/korvo-none-3\nCOM4=/dev/korvo-none-4\n");
        std::string err;
        ASSERT_TRUE(WriteHomeDataRecord("EMEHome.DAT", record, err)) << err;
        ResetSharedState();
        RotatorState = TRotatorState{};
        SetMessageService(&messages);
        SetTimeZoneQuery(&zone);
        clock.Set(ClockReading{2026, 12, 12, 16, 30, 0, 0});  // the clock is UTC for this station
        SetClock(&clock);
        windows = std::make_unique<AppWindows>();
        g = windows->General.get();
        at = windows->AutoTrack.get();
        com = windows->ComScreen.get();
        g->FormActivate();
        g->Timer1->stop();
        g->MainUpdate();  // reads the home data
        g->MainUpdate();  // the moon for this instant
    }

    void Close() {
        windows.reset();
        SetClock(nullptr);
        SetTimeZoneQuery(nullptr);
        SetMessageService(nullptr);
        fs::current_path(old);
        fs::remove_all(dir);
    }

    // Opens the auto-track screen from the main window, then runs the poll
    // and the cycle by hand (the real timers are stopped so that the test
    // decides the pace).
    void OpenAutoTrack() {
        g->AutoTrack1Click();
        at->StopTimers();
    }
    void Cycle() {
        at->Timer2Timer();
        at->Timer1Timer();
    }
    // Cycles until the condition holds or the time is up.
    bool CycleUntil(const std::function<bool()>& done, int ms) {
        return WaitFor([&] {
            Cycle();
            return done();
        }, ms);
    }

    static inline int serial = 0;
    fs::path old, dir;
    RecordingMessageService messages;
    StandardZone zone;
    FixedClock clock;
    std::unique_ptr<AppWindows> windows;
    TGeneral* g = nullptr;
    TAutoTrack* at = nullptr;
    TComScreen* com = nullptr;
};

}  // namespace korvo::test
