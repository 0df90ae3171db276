// KORVO ZELPHAR: creates the windows in their fixed order and runs the
// message loop. The main window is the application's main form.
#include <QApplication>
#include <QDir>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "app/datafolder.h"
#include "app/infooptions.h"
#include "app/startup.h"
#include "app/windows.h"
#include "core/appsettings.h"
#include "core/atomicfile.h"
#include "core/version.h"
#include "widgets/messagebox.h"
#if HAVE_KORVO_TRACKING
#include "tracking/stopsignals.h"
#endif

namespace {

#if HAVE_KORVO_TRACKING
// The port the last stop goes to if the process ends without returning from
// the message loop. Qt ends the process with exit() when the connection to
// the display is lost; nothing of the event loop runs after that, but
// atexit handlers do.
korvo::SerialPort* exitPort = nullptr;

void StopMotorsAtExit() {
    if (!exitPort) return;
    const uint8_t stop[2] = {korvo::rotor::AzStop, korvo::rotor::ElStop};
    exitPort->WriteAtExit(stop, sizeof stop);
}
#endif

}  // namespace

int main(int argc, char** argv) {
    // Answered without a display: no QApplication yet.
    if (const auto rc = korvo::AnswerInfoOption(argc, argv)) return *rc;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KORVO EME Auto Track"));
    QApplication::setApplicationDisplayName(QStringLiteral("KORVO EME Auto Track"));
    QApplication::setApplicationVersion(QString::fromUtf8(korvo::KorvoVersion()));
    QGuiApplication::setDesktopFileName(QStringLiteral(KORVO_APP_ID));
    QApplication::setQuitOnLastWindowClosed(false);

    // Read before the data folder is entered, so a relative file name means
    // the folder the operator started the program from.
    const korvo::StartOptions start = korvo::ReadStartOptions(QCoreApplication::arguments());
    if (!start.error.isEmpty()) {
        std::fprintf(stderr, "korvo: %s\n", qPrintable(start.error));
        return 2;
    }

    korvo::QtMessageService messages;
    korvo::SetMessageService(&messages);
    const std::string folderMessage =
        korvo::EnterDataFolder(QCoreApplication::applicationDirPath().toStdString());
    // Saves that were cut short (a kill, a power cut) leave their temporary
    // files in the working folder; nothing of this run has saved yet.
    korvo::RemoveStaleTemporaries(QDir::currentPath().toStdString());
    // Once the program is on its way out, nothing waits on a dialog.
    korvo::StderrMessageService quitMessages;
    korvo::LoadAppSettings();

    korvo::AppWindows windows;
    messages.setParentWidget(windows.General.get());
#if HAVE_KORVO_TRACKING
    // A stop for both motors on SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGABRT
    // (sent from the event loop, not from the handler), on every way out of
    // the loop, and at exit() for the ways that never come back to it. On
    // SIGTSTP both motors stop before the process is suspended; once it is
    // continued the screen carries on with auto tracking off.
    korvo::TAutoTrack* autoTrack = windows.AutoTrack.get();
    auto stopBoth = [autoTrack] {
        autoTrack->Tracker.StopMotorsClick();
        autoTrack->DrawState();
    };
    auto quitting = [&] {
        korvo::SetMessageService(&quitMessages);
        stopBoth();
    };
    korvo::StopSignals onSignals([&](int sig) {
        if (sig == SIGCONT) return;
        if (sig == SIGTSTP) {
            stopBoth();
            return;
        }
        quitting();
        QCoreApplication::exit(0);  // quit() would let a window refuse to close
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, quitting);
    exitPort = &windows.ComScreen->ComPort1;
    std::atexit(StopMotorsAtExit);
#endif
    // The windows first, then the data folder's message over the main window
    // (messages never wait for an answer; a signal while one shows still ends
    // the program); the windows read their files after it.
    QTimer::singleShot(0, &app, [&windows, &folderMessage, &start] {
        windows.Start();
        if (!folderMessage.empty()) korvo::Messages().Information(folderMessage);
        if (!start.importFile.isEmpty()) korvo::ImportAtStart(windows, start.importFile);
    });
    const int rc = app.exec();
#if HAVE_KORVO_TRACKING
    exitPort = nullptr;  // the windows close the port themselves, stopping first
#endif
    korvo::SetMessageService(nullptr);
    return rc;
}
