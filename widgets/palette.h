// Colours under any desktop palette. The colours that carry a meaning (a
// running motor red, below the horizon grey, the transmit period red, the
// sun red) are kept; a window's tint follows the palette's lightness, and a
// text colour that could not be read on its background gives way to black or
// white, so that a dark desktop palette leaves every text readable.
#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

namespace korvo {

// The palette's windows are dark (light text on dark ground).
bool IsDarkPalette(const QPalette& p);

// The tint a window or panel is known by (money green, sky blue, white ...),
// as it is under a light palette and as a dark shade of the same hue under a
// dark one; a strong colour (red, yellow) is returned as it is.
QColor Themed(const QColor& tint, const QPalette& p);

// Contrast of two colours, 1 (none) to 21 (black on white).
double Contrast(const QColor& a, const QColor& b);

// `text` when it can be read on `background`, else black or white, whichever
// reads better; an invalid `text` stands for black.
QColor ReadableText(const QColor& text, const QColor& background);

// The colour `w` is drawn on: its own background if it fills it, else its
// nearest ancestor's that does, else the palette's window colour.
QColor BackgroundOf(const QWidget* w);

// Sets the window's or panel's background to the themed tint.
void SetTint(QWidget* w, const QColor& tint);

// Sets the text colour of `w` (window text, button text and text roles) to
// `text` made readable on `background`, or on the background `w` is drawn on
// when `background` is invalid. Returns whether anything changed.
bool SetReadableText(QWidget* w, const QColor& text, const QColor& background = QColor());

}  // namespace korvo
