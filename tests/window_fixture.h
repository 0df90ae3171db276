// The program's windows in a temporary working folder (by default holding the
// shipped sample home data and sky map), at a fixed instant (2026-12-12
// 16:30 UTC, home Dwingeloo), with recorded message boxes and a time zone in
// standard time.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>

#include "app/windows.h"
#include "planning/stationdb.h"
#include "core/services.h"
#include "core/state.h"
#include "widgets/screens.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace korvo::test {

namespace fs = std::filesystem;
using namespace korvo;

struct StandardZone : ITimeZoneQuery {
    TimeZoneState Query() override { return TimeZoneState::Standard; }
};

class WindowsTest : public ::testing::Test {
protected:
    // Files copied from data/ into the working folder.
    virtual std::vector<std::string> DataFiles() const { return {"EMEHome.DAT", "KORVOSkyMap.bmp"}; }
    // Runs in the working folder before the windows are made (fixture files,
    // another instant).
    virtual void BeforeWindows() {}

    void SetUp() override {
        old = fs::current_path();
        dir = fs::temp_directory_path() /
              ("korvo-windows-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const std::string& f : DataFiles()) fs::copy_file(fs::path(KORVO_DATA_DIR) / f, dir / f);
        fs::current_path(dir);
        ResetSharedState();
        SetMessageService(&messages);
        SetTimeZoneQuery(&zone);
        SetClock(&clock);
        clock.Set(ClockReading{2026, 12, 12, 16, 30, 0, 0});
        // The workbook import's reader is the korvo-cli of this build.
        StationReader() = {QStringLiteral(KORVO_BINARY_DIR "/tools/cli/korvo-cli"), 20000};
        BeforeWindows();
        windows = std::make_unique<AppWindows>();
        g = windows->General.get();
        g->FormActivate();  // loads the home data and runs the first update
    }
    void TearDown() override {
        windows.reset();
        StationReader() = {};
        SetClock(nullptr);
        SetTimeZoneQuery(nullptr);
        SetMessageService(nullptr);
        ResetSharedState();
        fs::current_path(old);
        fs::remove_all(dir);
    }

    fs::path old, dir;
    RecordingMessageService messages;
    StandardZone zone;
    FixedClock clock;
    std::unique_ptr<AppWindows> windows;
    TGeneral* g = nullptr;
};

}  // namespace korvo::test
