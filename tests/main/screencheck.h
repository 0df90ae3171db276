// What an operator would see as broken in a shown window: the window not
// wholly on its screen, a widget cut by its parent, laid-out widgets lying
// over each other, a text that does not fit its widget.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <string>
#include <vector>

#include "widgets/palette.h"
#include "widgets/screenfit.h"

namespace korvo::test {

// Builds a one-line label for messages: class name, object name if set, the shown text of a label,
// button, group box or line edit, and geometry in parent coordinates, e.g. QLabel "Zone" at 10,20
// 80x16.
inline std::string Describe(const QWidget* w) {
    QString text;
    if (auto* l = qobject_cast<const QLabel*>(w)) text = l->text();
    else if (auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
    else if (auto* g = qobject_cast<const QGroupBox*>(w)) text = g->title();
    else if (auto* e = qobject_cast<const QLineEdit*>(w)) text = e->text();
    std::string s = w->metaObject()->className();
    if (!w->objectName().isEmpty()) s += " " + w->objectName().toStdString();
    if (!text.isEmpty()) s += " \"" + text.toStdString() + "\"";
    const QRect g = w->geometry();
    s += " at " + std::to_string(g.x()) + "," + std::to_string(g.y()) + " " + std::to_string(g.width()) + "x" +
         std::to_string(g.height());
    return s;
}

// Each check appends "window title: problem" strings to problems. Several windows can be checked
// into the same list, and an empty list means nothing was found.
class ScreenCheck {
public:
    std::vector<std::string> problems;

    void Window(QWidget* win) {
        const std::string name = win->windowTitle().toStdString();
        // The frame includes the title bar and borders. It must lie within the screen area left by
        // task bars, on the screen the window is shown on.
        const QRect avail = win->screen()->availableGeometry();
        if (!avail.contains(win->frameGeometry()))
            Add(name, "the window's frame " + Rect(win->frameGeometry()) + " is not inside the screen " + Rect(avail));
        Children(name, win);
    }

    // Every text of the window can be read on what it is drawn on.
    void Readable(QWidget* win) {
        const std::string name = win->windowTitle().toStdString();
        // Hidden, blank and pixmap labels are skipped; the text colour is the label's foreground
        // role against what BackgroundOf finds behind it.
        for (QLabel* l : win->findChildren<QLabel*>()) {
            if (!l->isVisible() || l->text().trimmed().isEmpty() || !l->pixmap().isNull()) continue;
            const QColor text = l->palette().color(l->foregroundRole()), back = BackgroundOf(l);
            if (Contrast(text, back) < 2.5)
                Add(name, Describe(l) + " is " + text.name().toStdString() + " on " + back.name().toStdString());
        }
        for (QAbstractItemView* v : win->findChildren<QAbstractItemView*>()) {
            if (!v->isVisible() || !v->model()) continue;
            const QAbstractItemModel* m = v->model();
            // Only the first three rows of each model are sampled, all columns. Colours a cell
            // sets itself win; otherwise the view palette's Text on Base is used. A cell is named
            // column first, then row.
            for (int r = 0; r < std::min(3, m->rowCount()); ++r)
                for (int c = 0; c < m->columnCount(); ++c) {
                    const QModelIndex i = m->index(r, c);
                    if (m->data(i).toString().trimmed().isEmpty()) continue;
                    const QVariant fg = m->data(i, Qt::ForegroundRole), bg = m->data(i, Qt::BackgroundRole);
                    const QColor text = fg.isValid() ? fg.value<QColor>() : v->palette().color(QPalette::Text);
                    const QColor back = bg.isValid() ? bg.value<QColor>() : v->palette().color(QPalette::Base);
                    if (Contrast(text, back) < 2.5)
                        Add(name, "cell " + std::to_string(c) + "," + std::to_string(r) + " \"" +
                                      m->data(i).toString().toStdString() + "\" is " + text.name().toStdString() +
                                      " on " + back.name().toStdString());
                }
        }
    }

private:
    static std::string Rect(const QRect& r) {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
               std::to_string(r.height());
    }
    void Add(const std::string& window, const std::string& what) { problems.push_back(window + ": " + what); }

    // Searches nested layouts recursively. A null layout gives false, so widgets placed by hand
    // never enter the overlap check.
    static bool InLayout(const QLayout* layout, const QWidget* w) {
        if (!layout) return false;
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem* item = layout->itemAt(i);
            if (item->widget() == w || InLayout(item->layout(), w)) return true;
        }
        return false;
    }

    void Children(const std::string& name, QWidget* parent) {
        // The insides of tables, lists and menu bars are their own business.
        if (qobject_cast<QAbstractItemView*>(parent) || qobject_cast<QMenuBar*>(parent) ||
            qobject_cast<QAbstractSpinBox*>(parent) || qobject_cast<QComboBox*>(parent))
            return;
        // A scroll area's viewport and scroll bars are not walked; only its content widget and
        // that content's children are.
        if (auto* scroll = qobject_cast<QScrollArea*>(parent)) {
            // What scrolls may lie beyond the viewport; it must not be squeezed.
            if (QWidget* content = scroll->widget()) {
                const QSize min = content->minimumSizeHint();
                if (content->width() < min.width() || content->height() < min.height())
                    Add(name, "scrolled content " + Describe(content) + " is smaller than its minimum " +
                                  std::to_string(min.width()) + "x" + std::to_string(min.height()));
                Children(name, content);
            }
            return;
        }
        std::vector<QWidget*> laidOut;
        // Direct children only, with recursion going deeper, so each widget is compared only to
        // its own parent's rect. Separate windows and hidden widgets are skipped.
        for (QWidget* c : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (c->isWindow() || !c->isVisible()) continue;
            if (!parent->rect().contains(c->geometry()))
                Add(name, Describe(c) + " is cut by its parent " + Describe(parent));
            Text(name, c);
            // Only siblings placed by the parent's layout are tested for overlap, since
            // hand-placed widgets may overlap on purpose.
            if (InLayout(parent->layout(), c)) laidOut.push_back(c);
            Children(name, c);
        }
        // Each pair is compared once.
        for (size_t i = 0; i < laidOut.size(); ++i)
            for (size_t j = i + 1; j < laidOut.size(); ++j)
                if (laidOut[i]->geometry().intersects(laidOut[j]->geometry()))
                    Add(name, Describe(laidOut[i]) + " overlaps " + Describe(laidOut[j]));
    }

    void Text(const std::string& name, QWidget* w) {
        if (auto* l = qobject_cast<QLabel*>(w)) {
            // Wrapped, pixmap and rich-text labels are skipped, since one line of plain font
            // metrics would not measure them.
            if (l->wordWrap() || l->text().isEmpty() || !l->pixmap().isNull() || Qt::mightBeRichText(l->text()))
                return;
            const QSize need = l->fontMetrics().size(0, l->text());
            // The indent is taken on the side the text is aligned to.
            const int mx = 2 * l->margin() + std::max(0, l->indent()), my = 2 * l->margin();
            const QRect cr = l->contentsRect();
            // The height allows one pixel of slack over the contents rect.
            if (need.width() > cr.width() - mx || need.height() > cr.height() - my + 1)
                Add(name, Describe(l) + " does not show its whole text (needs " + std::to_string(need.width()) +
                              "x" + std::to_string(need.height()) + ")");
        } else if (auto* b = qobject_cast<QPushButton*>(w)) {
            if (b->text().isEmpty()) return;
            QStyleOptionButton opt;
            opt.initFrom(b);
            opt.text = b->text();
            const QRect inside = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
            // TextShowMnemonic keeps an "&" marker from being counted as width. An icon adds its
            // width plus 4 pixels of spacing.
            int need = b->fontMetrics().size(Qt::TextShowMnemonic, b->text()).width();
            if (!b->icon().isNull()) need += b->iconSize().width() + 4;
            if (need > inside.width())
                Add(name, Describe(b) + " does not show its whole caption (needs " + std::to_string(need) + ")");
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w) || qobject_cast<QComboBox*>(w) ||
                   qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QGroupBox*>(w)) {
            // Check and radio buttons are held to their full sizeHint, the other controls only to
            // minimumSizeHint.
            const QSize need = qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w) ? w->sizeHint()
                                                                                              : w->minimumSizeHint();
            if (w->width() < need.width() || w->height() < need.height())
                Add(name, Describe(w) + " is smaller than it needs (" + std::to_string(need.width()) + "x" +
                              std::to_string(need.height()) + ")");
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (!e->text().isEmpty() && EditWide(e, e->text()) > e->width())
                Add(name, Describe(e) + " is too narrow for its text");
        }
    }
};

}  // namespace korvo::test
