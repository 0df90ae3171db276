/*
 * Maps an object's sky visibility to a background colour and a tooltip, and applies both to a
 * widget, giving it its default colours back when clear.
 */
#include "widgets/visibilitylook.h"

namespace korvo {

QColor VisibilityColour(SkyVisibility v) {
    switch (v) {
        case SkyVisibility::BelowHorizon: return BelowHorizonColour;
        case SkyVisibility::BehindMask: return BehindMaskColour;
        case SkyVisibility::Clear: break;
    }
    return {};
}

QString VisibilityText(SkyVisibility v) {
    switch (v) {
        case SkyVisibility::BelowHorizon: return QStringLiteral("Below the horizon");
        case SkyVisibility::BehindMask: return QStringLiteral("Behind the horizon mask");
        case SkyVisibility::Clear: break;
    }
    return {};
}

void ShowVisibility(QWidget* w, SkyVisibility v) {
    const QString tip = VisibilityText(v);
    // Returns early when the tooltip and the stored visibility property already match, so repeated
    // calls with the same state change nothing.
    if (w->toolTip() == tip && w->property("korvoVisibility").toInt() == int(v)) return;
    w->setProperty("korvoVisibility", int(v));
    w->setToolTip(tip);
    const QColor c = VisibilityColour(v);
    if (!c.isValid()) {
        w->setAutoFillBackground(false);
        // A default-built palette drops the tint set earlier.
        w->setPalette(QPalette());
        return;
    }
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

}  // namespace korvo
