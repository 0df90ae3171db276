// KORVO ZELPHAR: creates the windows in their fixed order and runs the
// message loop. The main window is the application's main form.
#include <QApplication>

#include "app/windows.h"
#include "core/appsettings.h"
#include "widgets/messagebox.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KORVO EME Auto Track"));
    QApplication::setApplicationDisplayName(QStringLiteral("KORVO EME Auto Track"));
    QApplication::setQuitOnLastWindowClosed(false);

    korvo::QtMessageService messages;
    korvo::SetMessageService(&messages);
    korvo::LoadAppSettings();

    korvo::AppWindows windows;
    messages.setParentWidget(windows.General.get());
    windows.Start();
    const int rc = app.exec();
    korvo::SetMessageService(nullptr);
    return rc;
}
