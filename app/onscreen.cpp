#include "app/onscreen.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace korvo {

void FitOnScreen(QWidget* w) {
    if (!w || !w->isWindow() || !w->isVisible() || (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect avail = screen->availableGeometry();
    QRect frame = w->frameGeometry();
    const QRect inner = w->geometry();
    const int extraW = frame.width() - inner.width();
    const int extraH = frame.height() - inner.height();
    // A pixel's room at the far edges absorbs the rounding of fractional
    // scale factors (1.25, 1.5), which can make a frame a pixel larger than
    // its size in the program's units.
    const int room = 1;
    if (frame.width() > avail.width() - room || frame.height() > avail.height() - room) {
        w->resize(std::min(inner.width(), avail.width() - room - extraW),
                  std::min(inner.height(), avail.height() - room - extraH));
        frame = w->frameGeometry();
    }
    const int x = std::clamp(frame.x(), avail.left(), std::max(avail.left(), avail.right() - frame.width() + 1 - room));
    const int y = std::clamp(frame.y(), avail.top(), std::max(avail.top(), avail.bottom() - frame.height() + 1 - room));
    // The frame's corner, decorations included (a plain move() may place the client area).
    if ((x != frame.x() || y != frame.y()) && w->windowHandle()) w->windowHandle()->setFramePosition(QPoint(x, y));
}

OnScreenGuard::OnScreenGuard(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

bool OnScreenGuard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        const Qt::WindowType type = w->windowType();
        if (w->isWindow() && type != Qt::Popup && type != Qt::ToolTip) {
            // The window manager adds its frame after the show: fit once it is known.
            QPointer<QWidget> guarded(w);
            for (int ms : {0, 250, 1000})
                QTimer::singleShot(ms, this, [guarded] { FitOnScreen(guarded); });
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace korvo
