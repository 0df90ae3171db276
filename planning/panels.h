// Small building blocks of the planning windows: sunken text panels,
// coloured group panels and buttons drawn as coloured panels.
#pragma once

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "core/catalogue.h"

namespace korvo {

inline QColor ToQColor(TRgb c) { return QColor(c.R, c.G, c.B); }

// A sunken panel showing one text; setting the same text again costs nothing.
class TextPanel : public QLabel {
    Q_OBJECT
public:
    explicit TextPanel(QWidget* parent = nullptr, const QString& text = QString(), Qt::Alignment align = Qt::AlignCenter);
    void show(const QString& text) {
        if (text != this->text()) setText(text);
    }
    // Background and text colour (an invalid background leaves the window's).
    void setColours(const QColor& background, const QColor& font = Qt::black);
};

// A raised panel with a background colour that holds other controls.
QFrame* ColourFrame(QWidget* parent, const QString& name, const QColor& background);

// A flat button drawn as a coloured panel.
QPushButton* PanelButton(QWidget* parent, const QString& name, const QString& caption, const QColor& background);

// A small arrow button of the limits panels.
QToolButton* ArrowButton(QWidget* parent, const QString& name, Qt::ArrowType arrow);

// A label that reports clicks.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* e) override;
};

}  // namespace korvo
