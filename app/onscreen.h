// Keeps every top-level window of the program wholly on its screen: a window
// placed at a fixed position (the main window at 1,1) or larger than the
// screen would otherwise put its title bar and close box out of reach.
#pragma once

#include <QObject>

class QWidget;

namespace korvo {

// Moves (and if need be shrinks) a shown window so that its frame, window
// manager decorations included, lies inside the screen's available area.
void FitOnScreen(QWidget* window);

// Watches the application's windows and fits each one as it is shown.
class OnScreenGuard : public QObject {
public:
    explicit OnScreenGuard(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace korvo
