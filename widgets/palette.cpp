#include "widgets/palette.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace korvo {

namespace {

double Channel(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// Relative luminance as the accessibility guidelines define it.
double Luminance(const QColor& c) {
    return 0.2126 * Channel(c.redF()) + 0.7152 * Channel(c.greenF()) + 0.0722 * Channel(c.blueF());
}

// Below this a text is hard to read; the meaning colours (red, grey) stay
// above it on the usual dark grounds.
constexpr double kReadable = 2.5;

}  // namespace

bool IsDarkPalette(const QPalette& p) {
    return Luminance(p.color(QPalette::Window)) < Luminance(p.color(QPalette::WindowText));
}

QColor Themed(const QColor& tint, const QPalette& p) {
    // Strong colours (red, yellow, teal) say something and stay as they are.
    if (!tint.isValid() || !IsDarkPalette(p) || tint.lightness() < 160) return tint;
    // The same hue, about as dark as the palette's own windows.
    const QColor window = p.color(QPalette::Window);
    QColor dark = tint.toHsl();
    dark.setHsl(dark.hslHue(), std::min(dark.hslSaturation(), 120), std::clamp(window.lightness() + 20, 30, 90));
    return dark.toRgb();
}

double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableText(const QColor& text, const QColor& background) {
    const QColor t = text.isValid() ? text : QColor(Qt::black);
    if (!background.isValid() || Contrast(t, background) >= kReadable) return t;
    const QColor black(Qt::black), white(Qt::white);
    return Contrast(black, background) >= Contrast(white, background) ? black : white;
}

QColor BackgroundOf(const QWidget* w) {
    for (const QWidget* p = w; p; p = p->isWindow() ? nullptr : p->parentWidget())
        if (p->autoFillBackground() || p->isWindow()) return p->palette().color(p->backgroundRole());
    return QApplication::palette().color(QPalette::Window);
}

void SetTint(QWidget* w, const QColor& tint) {
    QPalette pal = w->palette();
    const QColor back = Themed(tint, QApplication::palette());
    pal.setColor(QPalette::Window, back);
    // The palette's text where it reads on the tint, as it does under a
    // light palette (black) and a dark one (white).
    pal.setColor(QPalette::WindowText, ReadableText(pal.color(QPalette::WindowText), back));
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

bool SetReadableText(QWidget* w, const QColor& text, const QColor& background) {
    const QColor c = ReadableText(text, background.isValid() ? background : BackgroundOf(w));
    QPalette p = w->palette();
    if (p.color(QPalette::WindowText) == c && p.color(QPalette::ButtonText) == c && p.color(QPalette::Text) == c)
        return false;
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::ButtonText, c);
    p.setColor(QPalette::Text, c);
    w->setPalette(p);
    return true;
}

}  // namespace korvo
