// How a hidden object is shown, the same in every window: grey below the
// horizon (the colour the tables have always used), sand behind the horizon
// mask, so that the two are told apart at a glance; nothing when it is clear.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include "core/horizonmask.h"

namespace korvo {

inline const QColor BelowHorizonColour(160, 160, 164);
inline const QColor BehindMaskColour(222, 196, 140);

// An invalid colour for Clear.
QColor VisibilityColour(SkyVisibility v);
// "Below the horizon", "Behind the horizon mask", or empty.
QString VisibilityText(SkyVisibility v);
// Paints the widget's background and sets its tooltip by the visibility of
// the object it shows; a clear object gives the widget its own colours back.
void ShowVisibility(QWidget* w, SkyVisibility v);

}  // namespace korvo
