#include "widgets/screenfit.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <cmath>

namespace korvo {

FitScrollArea::FitScrollArea(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // The content's own background (the windows' colours) shows through.
    setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(false);
}

QSize FitScrollArea::sizeHint() const {
    if (!widget()) return QScrollArea::sizeHint();
    const int f = 2 * frameWidth();
    return widget()->sizeHint().expandedTo(widget()->minimumSizeHint()) + QSize(f, f);
}

namespace {

// Removes `w` from whichever layout under `layout` holds it.
bool TakeOut(QLayout* layout, QWidget* w) {
    if (!layout) return false;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w) {
            delete layout->takeAt(i);
            return true;
        }
        if (TakeOut(item->layout(), w)) return true;
    }
    return false;
}

}  // namespace

FitScrollArea* ScrollWhenSmall(QWidget* window, std::initializer_list<QWidget*> alwaysShown) {
    const bool sized = window->testAttribute(Qt::WA_Resized);
    auto* scroll = new FitScrollArea;
    // A main window keeps its central widget (and whatever watches it); the
    // central widget's layout moves, as a plain window's does.
    auto* main = qobject_cast<QMainWindow*>(window);
    QWidget* holder = main && main->centralWidget() ? main->centralWidget() : window;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("scrolledContent"));
    if (QLayout* layout = holder->layout()) {
        content->setLayout(layout);  // takes the layout and the widgets it holds
        // Widgets placed by hand (overlays) go with the rest.
        for (QWidget* child : holder->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->isWindow() && child != content && !(main && holder == window && main->menuWidget() == child))
                child->setParent(content);
    }
    for (QWidget* w : alwaysShown) TakeOut(content->layout(), w);
    scroll->setWidget(content);
    auto* outer = new QVBoxLayout(holder);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(scroll, 1);
    if (alwaysShown.size() > 0) {
        auto* row = new QHBoxLayout;
        const QMargins m = content->layout() ? content->layout()->contentsMargins() : QMargins(6, 6, 6, 6);
        row->setContentsMargins(m.left(), 0, m.right(), m.bottom());
        for (QWidget* w : alwaysShown) {
            w->setParent(holder);
            row->addWidget(w);
        }
        outer->addLayout(row);
    }
    if (!sized) window->resize(window->sizeHint());
    return scroll;
}

int CharsWide(const QWidget* w, int chars) { return chars * w->fontMetrics().averageCharWidth(); }

int TextWide(const QWidget* w, const QString& widest) { return w->fontMetrics().horizontalAdvance(widest); }

int EditWide(const QWidget* edit, const QString& widest) {
    // As QLineEdit sizes itself: text, the fixed text margins of 2 px each
    // side and the cursor, then the style's frame.
    const QFontMetrics fm = edit->fontMetrics();
    QStyleOptionFrame opt;
    opt.initFrom(edit);
    opt.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit);
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    opt.features = QStyleOptionFrame::None;
    const int inner = fm.horizontalAdvance(widest) + 2 * 2 + fm.horizontalAdvance(QLatin1Char(' '));
    const QSize s = edit->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(inner, fm.height()), edit);
    return s.width();
}

int LineHigh(const QWidget* w, double lines) {
    return static_cast<int>(std::ceil(w->fontMetrics().height() * lines));
}

}  // namespace korvo
