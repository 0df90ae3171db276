// gui_idle SECONDS: the program idling at its main window with the moon
// followed and a DX station selected (10 ms tick, real clock), on a real
// display. Prints the processor time it used as a share of one core.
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
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
    const bench::SampleFolder work("korvo-idle");
    RecordingMessageService messages;  // the start-up daylight question is answered No
    SetMessageService(&messages);

    int ticks = 0;
    double cpu0 = 0;
    QElapsedTimer wall;
    {
        AppWindows windows;
        windows.Start();
        QObject::connect(windows.General->Timer1, &QTimer::timeout, [&] { ++ticks; });
        QTimer::singleShot(500, [&] {
            windows.General->PG2()->setCurrentCell(0, 13);
            windows.General->DXSelectClick();
        });
        // Measure from a settled window: start-up loads and first paints excluded.
        QTimer::singleShot(2000, [&] {
            ticks = 0;
            cpu0 = bench::CpuSeconds();
            wall.start();
        });
        QTimer::singleShot(2000 + seconds * 1000, &app, [] { QCoreApplication::exit(0); });
        app.exec();
    }
    const double cpu = bench::CpuSeconds() - cpu0, elapsed = wall.elapsed() / 1000.0;
    std::printf("idle main window: %.1f s wall, %.2f s processor, %.1f%% of one core, %d ticks (%.0f per second)\n",
                elapsed, cpu, 100 * cpu / elapsed, ticks, ticks / elapsed);
    SetMessageService(nullptr);
    return 0;
}
