// Windows on any screen, at any scale and font size: a window keeps its
// arrangement at its natural size, and where the screen is smaller it
// scrolls instead of leaving parts off screen or squeezing them until their
// texts clip. Sizes of fields follow the font, never fixed pixels.
#pragma once

#include <QScrollArea>
#include <QString>
#include <initializer_list>

class QMainWindow;

namespace korvo {

// A scroll area that asks for its content's natural size (a plain one asks
// for at most 36 by 24 lines) and shows its content at no less than the
// content's minimum size, scrolling when the window is smaller.
class FitScrollArea : public QScrollArea {
public:
    explicit FitScrollArea(QWidget* parent = nullptr);
    QSize sizeHint() const override;
};

// Moves everything the window shows (a main window's central widget, or the
// window's own layout with its widgets) into a scroll area that fills it.
// The widgets of `alwaysShown` are taken out of the scrolling part and set
// in a row under it, so they stay on screen at every window size. A window
// not given a size before opens at its natural size. Call once the window's
// layout is complete.
FitScrollArea* ScrollWhenSmall(QWidget* window, std::initializer_list<QWidget*> alwaysShown = {});

// Widths from the widget's font: room for `chars` average characters, or
// for the text `widest` (the widest content a field will hold), including
// the frame and margins of a line edit.
int CharsWide(const QWidget* w, int chars);
int TextWide(const QWidget* w, const QString& widest);
// Room in a line edit (frame, margins and cursor included) for `widest`.
int EditWide(const QWidget* edit, const QString& widest);
// The height of `lines` lines of text in the widget's font.
int LineHigh(const QWidget* w, double lines = 1.0);

}  // namespace korvo
