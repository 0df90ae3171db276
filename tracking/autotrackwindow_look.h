// Colours and small widget helpers the auto-track window's two source files
// share (its layout and its behaviour).
#pragma once

#include <QApplication>
#include <QButtonGroup>
#include <QColor>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QWidget>
#include <initializer_list>
#include <string>

#include "main/livetexts.h"
#include "widgets/numedit.h"
#include "widgets/palette.h"

namespace korvo::look {

inline const QColor Navy(0, 0, 128);
inline const QColor Teal(0, 128, 128);
inline const QColor SkyBlue(166, 202, 240);
inline const QColor Face(236, 233, 216);

inline QString Q(const std::string& s) { return QString::fromStdString(s); }

inline QString Fixed(ext v, int width, int decimals) { return FixedText(v, width, decimals); }

// Text on a background (the panel face by default), both readable under the
// desktop's palette: a light tint turns dark under a dark palette, and a text
// colour that would not read on its background gives way to black or white.
inline void SetColours(QWidget* w, const QColor& text, const QColor& back = QColor()) {
    QPalette p = w->palette();
    const QColor bg = Themed(back.isValid() ? back : Face, QApplication::palette());
    const QColor fg = ReadableText(text, bg);
    if (p.color(QPalette::WindowText) == fg && p.color(QPalette::Window) == bg) return;
    p.setColor(QPalette::WindowText, fg);
    p.setColor(QPalette::Window, bg);
    w->setPalette(p);
}

inline void SetBase(QWidget* w, const QColor& base) {
    QPalette p = w->palette();
    if (p.color(QPalette::Base) == base) return;
    p.setColor(QPalette::Base, base);
    w->setPalette(p);
}

inline void SetVisible(QWidget* w, bool on) {
    if (w->isVisibleTo(w->parentWidget()) != on) w->setVisible(on);
}

inline void Check(QButtonGroup* g, int id) {
    if (QAbstractButton* b = g->button(id); b && !b->isChecked()) b->setChecked(true);
}

inline QButtonGroup* Radios(QGroupBox* box, std::initializer_list<const char*> items, int columns = 1) {
    auto* layout = new QGridLayout(box);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setVerticalSpacing(0);
    auto* group = new QButtonGroup(box);
    int id = 0;
    const int rows = (int(items.size()) + columns - 1) / columns;
    for (const char* item : items) {
        auto* b = new QRadioButton(QString::fromUtf8(item), box);
        group->addButton(b, id);
        layout->addWidget(b, id % rows, id / rows);
        ++id;
    }
    return group;
}

inline NumEdit* Edit(QWidget* parent, int decimals, int width = 64) {
    auto* e = new NumEdit(parent);
    e->setDecimals(decimals);
    e->setFixedWidth(width);
    return e;
}

}  // namespace korvo::look
