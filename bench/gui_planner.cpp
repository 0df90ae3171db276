// gui_planner [REPEATS]: the planner's speed and memory goals in the running
// program. A seven-day plan at one-minute steps with a DX station (Dwingeloo
// to Toronto, every spatial offset accepted): the engine alone, and
// "Calculate" until the filled table is laid out and painted once
// (QWidget::grab of the window). Then a year at one-minute steps, home only
// (the most rows): the process's resident memory before, with the table
// shown, and after the window is closed.
// Run under a display (xvfb-run) or with QT_QPA_PLATFORM=offscreen.
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/windows.h"
#include "bench/gui_common.h"
#include "core/planner.h"
#include "core/services.h"
#include "core/stationfile.h"
#include "widgets/grid.h"
#include "widgets/screens.h"

using namespace korvo;
namespace {

struct Figures {
    double min, median;
};

Figures Summary(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms.front(), ms[ms.size() / 2]};
}

// Resident memory of the process, MB.
double ResidentMb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            status >> kb;
            return kb / 1024;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

void WaitUntilDone(TForm12& p) {
    while (p.Busy()) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const bench::SampleFolder work("korvo-gui-planner");
    RecordingMessageService messages;
    SetMessageService(&messages);
    FixedClock clock(ClockReading{2026, 12, 12, 16, 30, 0, 0});
    SetClock(&clock);

    std::vector<double> engine, onScreen;
    std::size_t rows = 0;
    {
        AppWindows windows;
        windows.Start();
        windows.General->FormActivate();
        windows.General->PG2()->setCurrentCell(0, 13);  // Toronto
        windows.General->DXSelectClick();
        windows.General->Planner1Click();
        TForm12& p = *windows.Form12;
        PlannerSettings.PlanStepMinutes = 1;
        PlannerSettings.MaxSpatialOffset = 90;
        PlannerSettings.MinHomeElevation = 0;
        PlannerSettings.MinDxElevation = 0;
        p.DateTimePicker2->setDate(p.DateTimePicker1->date().addDays(6));
        QApplication::processEvents();
        const TPlannerInputs in =
            PlannerInputsFromShared({2026, 12, 12}, {2026, 12, 18}, DxZoneKnown);
        QElapsedTimer t;
        for (int i = 0; i < repeats; ++i) {
            t.start();
            const TPlanResult r = RunPlanner(in);
            engine.push_back(t.nsecsElapsed() / 1e6);
            rows = r.Table.Rows.size();

            p.ClearDataBase->setFocus();  // as if the table had been scrolled and redrawn before
            t.start();
            p.Calculate1Click();
            WaitUntilDone(p);
            const QPixmap shot = p.grab();
            onScreen.push_back(t.nsecsElapsed() / 1e6);
            if (shot.isNull()) std::fprintf(stderr, "grab failed\n");
        }
        p.CloseClick();

        // A year of one-minute rows, home only; twice, to see that closing
        // gives the memory back each time.
        for (int round = 1; round <= 2; ++round) {
            windows.General->Planner1Click();
            QApplication::processEvents();
            p.ClearDataBaseClick();
            p.DateTimePicker2->setDate(p.DateTimePicker1->date().addDays(364));
            QApplication::processEvents();
            const double before = ResidentMb();
            t.start();
            p.Calculate1Click();
            WaitUntilDone(p);
            const double seconds = t.nsecsElapsed() / 1e9;
            p.ProfGrid1->scrollToBottom();
            (void)p.grab();
            const double shown = ResidentMb();
            const std::size_t yearRows = p.LastListing().Size(), storeBytes = p.LastListing().Bytes();
            p.CloseClick();
            QApplication::processEvents();
            const double closed = ResidentMb();
            std::printf("a year at 1-minute steps, home only (round %d): %zu rows in %.1f s; table %.1f MB\n", round,
                        yearRows, seconds, storeBytes / 1048576.0);
            std::printf("  resident memory: %.0f MB before, %.0f MB with the year shown, %.0f MB after closing\n",
                        before, shown, closed);
        }
    }
    const Figures e = Summary(engine), s = Summary(onScreen);
    std::printf("7 days at 1-minute steps with a DX station, %zu table rows, %d runs\n", rows, repeats);
    std::printf("  engine (RunPlanner):                 median %6.1f ms, best %6.1f ms\n", e.median, e.min);
    std::printf("  Calculate to filled table on screen: median %6.1f ms, best %6.1f ms\n", s.median, s.min);
    SetClock(nullptr);
    SetMessageService(nullptr);
    return 0;
}
