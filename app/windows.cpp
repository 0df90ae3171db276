#include "app/windows.h"

#include <QTimer>

#include "core/updatenow.h"
#include "widgets/screens.h"

namespace korvo {

AppWindows::AppWindows() {
    General = std::make_unique<TGeneral>();
    Form3 = std::make_unique<TForm3>(General.get());
    Form5 = std::make_unique<TForm5>(nullptr);
    Form5->RunUpdateNow = [] { UpdateNow(); };
    Screens().DataBaseSelect = [this] { Form5->DXSelectClick(); };
}

AppWindows::~AppWindows() { Screens().DataBaseSelect = nullptr; }

void AppWindows::Start() {
    Form5->hide();
    General->show();
    // The start-up work must not wait for a window manager to activate the
    // window (there may be none).
    QTimer::singleShot(0, General.get(), [g = General.get()] { g->FormActivate(); });
}

}  // namespace korvo
