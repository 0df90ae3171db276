// korvo-shots OUT_DIR [SUFFIX]: drives the program's windows to a fixed instant
// with the shipped sample data and saves a picture of each, as the README
// shows them; SUFFIX goes before ".png" (pictures at another scale factor).
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <filesystem>

#include "app/windows.h"
#include "core/appsettings.h"
#include "core/services.h"
#include "widgets/grid.h"
#include "widgets/screens.h"
#if HAVE_KORVO_TRACKING
#include "tracking/serialsetupwindow_hamlib.h"
#endif

using namespace korvo;
namespace fs = std::filesystem;

namespace {

struct NoDaylightQuestion : ITimeZoneQuery {
    TimeZoneState Query() override { return TimeZoneState::Failed; }
};

void Settle(int ms) {
    QTimer t;
    t.setSingleShot(true);
    t.start(ms);
    while (t.isActive()) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool Save(QWidget* w, const QString& path) {
    const bool ok = w->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.toLocal8Bit().constData());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KORVO EME Auto Track"));
    if (argc < 2) {
        std::fprintf(stderr, "usage: korvo-shots OUT_DIR [SUFFIX]\n");
        return 2;
    }
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QString suffix = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QDir().mkpath(out);
    const fs::path work = fs::temp_directory_path() / ("korvo-shots-" + std::to_string(::getpid()));
    fs::create_directories(work);
    for (const auto& e : fs::directory_iterator(KORVO_DATA_DIR))
        if (e.is_regular_file()) fs::copy_file(e.path(), work / e.path().filename(), fs::copy_options::overwrite_existing);
    fs::current_path(work);
    // No bytes go to this machine's own serial ports.
    if (QFile map(QStringLiteral("ComPorts.ini")); map.open(QIODevice::WriteOnly))
        map.write("COM1=/dev/korvo-shots-1\nCOM2=/dev/korvo-shots-2\nCOM3=/dev/korvo-shots-3\nCOM4=/dev/korvo-shots-4\n");

    RecordingMessageService messages;
    SetMessageService(&messages);
    NoDaylightQuestion zone;
    SetTimeZoneQuery(&zone);
    FixedClock clock(ClockReading{2026, 12, 12, 16, 30, 0, 0});
    clock.SetStep(10);
    SetClock(&clock);

    int failures = 0;
    {
        AppWindows windows;
        windows.Start();
        TGeneral& g = *windows.General;
        Settle(300);
        g.PG2()->setCurrentCell(0, 13);  // Toronto
        g.DXSelectClick();
        Settle(500);
        failures += !Save(&g, out + QStringLiteral("/main-window") + suffix + QStringLiteral(".png"));
        Call(Screens().ShowHomeSetup);
        Settle(300);
        failures += !Save(windows.Form3.get(), out + QStringLiteral("/home-setup") + suffix + QStringLiteral(".png"));
        // The planner: three days from the fixed instant with the DX station.
        g.Planner1Click();
        Settle(300);
        windows.Form12->DateTimePicker2->setDate(windows.Form12->DateTimePicker1->date().addDays(2));
        for (int i = 0; i < 10; ++i) windows.Form12->Spatial_UpClick();  // every spatial offset
        windows.Form12->Calculate1Click();
        while (windows.Form12->Busy()) Settle(20);  // the listing runs on a worker thread
        Settle(300);
        failures += !Save(windows.Form12.get(), out + QStringLiteral("/planner") + suffix + QStringLiteral(".png"));
        // Its message lies over the date panel; no button moves.
        const QDate end = windows.Form12->DateTimePicker2->date();
        windows.Form12->DateTimePicker2->setDate(windows.Form12->DateTimePicker1->date().addDays(-1));
        Settle(200);
        failures += !Save(windows.Form12.get(), out + QStringLiteral("/planner-message") + suffix + QStringLiteral(".png"));
        windows.Form12->DateTimePicker2->setDate(end);
        windows.Form12->CloseClick();
        g.Spatialoffset1Click();
        Settle(800);
        failures += !Save(windows.Form2.get(), out + QStringLiteral("/global-spatial") + suffix + QStringLiteral(".png"));
        windows.Form2->CloseButtonClick();
        g.DistanceCalculator1Click();
        Settle(300);
        failures += !Save(windows.Form11.get(), out + QStringLiteral("/distance-calculator") + suffix + QStringLiteral(".png"));
        windows.Form11->CloseButtonClick();
        // The data base window: the same table as the main window's grid.
        Call(Screens().ShowDataBase);
        windows.Form5->PG1->setCurrentCell(0, 4);
        Settle(300);
        failures += !Save(windows.Form5.get(), out + QStringLiteral("/data-base") + suffix + QStringLiteral(".png"));
        windows.Form5->hide();
#if HAVE_KORVO_SKY
        windows.Form3->close();
        g.Sources1Click();
        windows.Form9->Timer1Timer();
        Settle(300);
        failures += !Save(windows.Form9.get(), out + QStringLiteral("/tracking-sources") + suffix + QStringLiteral(".png"));
        windows.Form9->ProfGrid1SelectCell(0, 1);  // follow the moon again
        windows.Form9->ProfGrid1DblClick();
        g.NoiseScreen1Click();
        Settle(300);
        failures += !Save(windows.Form7.get(), out + QStringLiteral("/sky-map") + suffix + QStringLiteral(".png"));
        windows.Form7->CloseButtonClick();
#endif
#if HAVE_KORVO_TRACKING
        // Auto tracking in Demo: the simulated antenna on its way to the moon.
        g.AutoTrack1Click();
        TAutoTrack& at = *windows.AutoTrack;
        at.StopTimers();
        at.AutoClick();
        for (int i = 0; i < 60; ++i) at.Timer1Timer();
        at.Label9Click();
        Settle(300);
        failures += !Save(&at, out + QStringLiteral("/auto-track") + suffix + QStringLiteral(".png"));
        at.ComPortSetup1Click();
        Settle(300);
        failures += !Save(windows.ComScreen.get(), out + QStringLiteral("/comport-setup") + suffix + QStringLiteral(".png"));
        // The same window with a Hamlib rotator chosen (shown only: no link is started).
        RotatorLink = TRotatorLink{true, 603, "/dev/ttyUSB0", 9600};
        windows.ComScreen->HamlibSetup->Search->setText(QStringLiteral("yaesu"));
        windows.ComScreen->HamlibSetup->ShowSettings();
        Settle(300);
        failures += !Save(windows.ComScreen.get(), out + QStringLiteral("/hamlib-setup") + suffix + QStringLiteral(".png"));
        RotatorLink = TRotatorLink{};
        windows.ComScreen->CloseButtonClick();
        at.Main1Click();
#endif
    }
    SetClock(nullptr);
    SetTimeZoneQuery(nullptr);
    SetMessageService(nullptr);
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(work);
    return failures ? 1 : 0;
}
