/*
 * Small builders for coloured panels and buttons. Each background is passed through Themed against
 * the application palette, and its text colour is chosen by ReadableText against that background,
 * so captions stay legible under the current theme. TextPanel and ColourFrame are coloured through
 * the palette, PanelButton through a stylesheet. ClickLabel adds a click signal to a label.
 */
#include "planning/panels.h"

#include <QApplication>
#include <QMouseEvent>

#include "widgets/palette.h"

namespace korvo {

// A sunken framed label with a 2-pixel margin; its colours stay the widget defaults until
// setColours.
TextPanel::TextPanel(QWidget* parent, const QString& text, Qt::Alignment align) : QLabel(text, parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAlignment(align);
    setMargin(2);
}

void TextPanel::setColours(const QColor& background, const QColor& font) {
    QPalette p = palette();
    const QColor back = Themed(background, QApplication::palette());
    // An invalid themed colour turns off background filling, and the text is then made readable
    // against the parent's background instead.
    if (back.isValid()) {
        p.setColor(QPalette::Window, back);
        setAutoFillBackground(true);
    } else {
        setAutoFillBackground(false);
    }
    p.setColor(QPalette::WindowText, ReadableText(font, back.isValid() ? back : BackgroundOf(parentWidget())));
    setPalette(p);
}

QFrame* ColourFrame(QWidget* parent, const QString& name, const QColor& background) {
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameStyle(QFrame::Panel | QFrame::Raised);
    f->setAutoFillBackground(true);
    QPalette p = f->palette();
    const QColor back = Themed(background, QApplication::palette());
    p.setColor(QPalette::Window, back);
    // Black text, adjusted by ReadableText for the themed background.
    p.setColor(QPalette::WindowText, ReadableText(Qt::black, back));
    f->setPalette(p);
    return f;
}

QPushButton* PanelButton(QWidget* parent, const QString& name, const QString& caption, const QColor& background) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setFlat(true);
    b->setAutoFillBackground(true);
    const QColor back = Themed(background, QApplication::palette());
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid #404040; "
                                    "padding: 3px 6px; } QPushButton:pressed { border-style: inset; }")
                         .arg(back.name(), ReadableText(Qt::black, back).name()));
    return b;
}

QToolButton* ArrowButton(QWidget* parent, const QString& name, Qt::ArrowType arrow) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setArrowType(arrow);
    // With auto-repeat, holding the arrow down keeps emitting clicks.
    b->setAutoRepeat(true);
    b->setFixedSize(22, 16);
    return b;
}

void ClickLabel::mousePressEvent(QMouseEvent* e) {
    // Only the left button emits clicked, but every press still reaches QLabel.
    if (e->button() == Qt::LeftButton) emit clicked();
    QLabel::mousePressEvent(e);
}

}  // namespace korvo
