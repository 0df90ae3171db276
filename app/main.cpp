// KORVO ZELPHAR: creates the windows in their fixed order and runs the
// message loop. The main window is the application's main form.
#include <QApplication>
#include <csignal>
#include <cstdlib>

#include "app/windows.h"
#include "core/appsettings.h"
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
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KORVO EME Auto Track"));
    QApplication::setApplicationDisplayName(QStringLiteral("KORVO EME Auto Track"));
    QApplication::setQuitOnLastWindowClosed(false);

    korvo::QtMessageService messages;
    korvo::SetMessageService(&messages);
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
    windows.Start();
    const int rc = app.exec();
#if HAVE_KORVO_TRACKING
    exitPort = nullptr;  // the windows close the port themselves, stopping first
#endif
    korvo::SetMessageService(nullptr);
    return rc;
}
