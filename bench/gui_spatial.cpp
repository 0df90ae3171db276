// gui_spatial [SECONDS]: the global spatial window running its loop with the
// real clock and a DX station, on a real display. Prints how often the whole
// table (50 places and panels) was refreshed and the processor time used as a
// share of one core.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/windows.h"
#include "bench/gui_common.h"
#include "core/services.h"
#include "widgets/grid.h"

using namespace korvo;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    const bench::SampleFolder work("korvo-gui-spatial");
    RecordingMessageService messages;  // the start-up daylight question is answered No
    SetMessageService(&messages);

    long passes = 0;
    double cpu0 = 0;
    QElapsedTimer wall;
    {
        AppWindows windows;
        windows.Start();
        QObject::connect(windows.Form2->LoopTimer, &QTimer::timeout, [&] { passes += TForm2::PassesPerTick; });
        QTimer::singleShot(500, [&] {
            windows.General->PG2()->setCurrentCell(0, 13);
            windows.General->DXSelectClick();
            windows.General->Spatialoffset1Click();
        });
        QTimer::singleShot(2000, [&] {
            passes = 0;
            cpu0 = bench::CpuSeconds();
            wall.start();
        });
        QTimer::singleShot(2000 + seconds * 1000, &app, [] { QCoreApplication::exit(0); });
        app.exec();
    }
    const double cpu = bench::CpuSeconds() - cpu0, elapsed = wall.elapsed() / 1000.0;
    std::printf("global spatial loop: %.1f s wall, %.2f s processor, %.1f%% of one core, %.1f whole tables per second\n",
                elapsed, cpu, 100 * cpu / elapsed, passes / 50.0 / elapsed);
    SetMessageService(nullptr);
    return 0;
}
