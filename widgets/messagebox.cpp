/*
 * Shows the operator's message boxes with QMessageBox and picks a window to own each one. Every
 * box carries a dynamic property, so OpenBoxes and Usable can tell these boxes from other windows,
 * and each box deletes itself when closed. The service follows focus changes to remember the last
 * usable active window; Owner falls back from the active window to that one, then to the given
 * parent, then to any usable top-level window. Notices return at once, and a notice identical to
 * one still open only raises that box; questions wait in a local event loop until their box
 * finishes or is destroyed.
 */
#include "widgets/messagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QWindow>

namespace korvo {

namespace {

const char* const kServiceBox = "korvoMessageBox";
const char* const kNeverBlocked = "korvoNeverBlocked";

QString Title() {
    const QString name = QApplication::applicationDisplayName();
    return name.isEmpty() ? QApplication::applicationName() : name;
}

// Null and widgets without the property are not boxes.
bool IsBox(const QWidget* w) { return w && w->property(kServiceBox).toBool(); }

// A window a box can belong to: shown, and not itself a box (a box owned by a
// box would be deleted with it).
QWidget* Usable(QWidget* w) {
    while (IsBox(w)) w = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    // Popups and tooltips are windows but cannot own a box, and a hidden window gives null.
    return w && w->isVisible() && w->isWindow() && !(w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
               ? w
               : nullptr;
}

QMessageBox* MakeBox(QWidget* owner, QMessageBox::Icon icon, const QString& text,
                     QMessageBox::StandardButtons buttons) {
    auto* box = new QMessageBox(icon, Title(), text, buttons, owner);
    box->setProperty(kServiceBox, true);
    // Because a closed box frees itself, WaitForAnswer holds it through a QPointer.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // A notice blocks nothing; a question blocks the window it belongs to,
    // unless that window must stay usable.
    const bool question = icon == QMessageBox::Question;
    // Only a question with an owner not marked by SetNeverBlocked is window-modal; every other box
    // is non-modal.
    box->setWindowModality(question && owner && !owner->property(kNeverBlocked).toBool() ? Qt::WindowModal
                                                                                           : Qt::NonModal);
    return box;
}

}  // namespace

// The window must not be null.
void SetNeverBlocked(QWidget* window) { window->setProperty(kNeverBlocked, true); }

QtMessageService::QtMessageService(QWidget* parent) : parent_(parent) {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QObject::connect(app, &QGuiApplication::focusWindowChanged, &watching_, [this](QWindow*) { RememberActiveWindow(); });
}

void QtMessageService::RememberActiveWindow() {
    // When the active window is not usable (a box or a popup has focus), the previous one is kept.
    if (QWidget* w = Usable(QApplication::activeWindow())) lastActive_ = w;
}

QWidget* QtMessageService::Owner() const {
    if (QWidget* w = Usable(QApplication::activeWindow())) return w;
    if (QWidget* w = Usable(lastActive_)) return w;
    if (QWidget* w = Usable(parent_)) return w;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (QWidget* u = Usable(w)) return u;
    return nullptr;
}

QList<QMessageBox*> QtMessageService::OpenBoxes() {
    QList<QMessageBox*> boxes;
    // The first pass finds the boxes shown without an owner, which are top-level themselves.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (IsBox(w) && w->isVisible()) boxes << static_cast<QMessageBox*>(w);
    // Children of a window are not top-level widgets of the application.
    for (QWidget* top : QApplication::topLevelWidgets())
        for (QMessageBox* b : top->findChildren<QMessageBox*>(Qt::FindDirectChildrenOnly))
            if (IsBox(b) && b->isVisible() && !boxes.contains(b)) boxes << b;
    return boxes;
}

QString QtMessageService::displayText(const std::string& text) {
    QString s = QString::fromStdString(text);
    // "\r\n" is replaced first so that it becomes one line break, not two.
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

void QtMessageService::Show(int icon, const std::string& text) {
    const QString shown = displayText(text);
    // The same message still open (a fault reported by each tick) is brought
    // forward rather than stacked.
    for (QMessageBox* open : OpenBoxes())
        if (open->text() == shown && open->icon() == icon) {
            open->raise();
            return;
        }
    // A notice has only an OK button.
    QMessageBox* box = MakeBox(Owner(), static_cast<QMessageBox::Icon>(icon), shown, QMessageBox::Ok);
    box->show();
}

int QtMessageService::WaitForAnswer(int buttons, int fallback, const std::string& text) {
    QPointer<QMessageBox> box = MakeBox(Owner(), QMessageBox::Question, displayText(text),
                                        QMessageBox::StandardButtons(buttons));
    // The fallback is also the default button, the one Enter presses.
    box->setDefaultButton(static_cast<QMessageBox::StandardButton>(fallback));
    // The answer stays at the fallback unless a button click is reported, as when the box is
    // destroyed first.
    int answer = fallback;
    QEventLoop loop;
    QObject::connect(box, &QMessageBox::buttonClicked, &loop, [&answer, box](QAbstractButton* b) {
        // The box is checked because it may already have been deleted.
        if (box) answer = box->standardButton(b);
    });
    QObject::connect(box, &QMessageBox::finished, &loop, &QEventLoop::quit);
    // A box deleted with its window (the window closed meanwhile) gives the
    // cautious answer, as closing the box does.
    QObject::connect(box, &QObject::destroyed, &loop, &QEventLoop::quit);
    box->show();
    // Returns once the box has finished or been destroyed; timers and other windows keep running
    // meanwhile.
    loop.exec(QEventLoop::DialogExec);
    return answer;
}

bool QtMessageService::Confirm(const std::string& text) {
    return WaitForAnswer(QMessageBox::Yes | QMessageBox::No, QMessageBox::No, text) == QMessageBox::Yes;
}

IMessageService::Answer QtMessageService::Ask(const std::string& text) {
    // Anything but Yes or No, the fallback included, counts as Cancel.
    switch (WaitForAnswer(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel, text)) {
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        default: return Answer::Cancel;
    }
}

void QtMessageService::Warning(const std::string& text) { Show(QMessageBox::Warning, text); }

void QtMessageService::Information(const std::string& text) { Show(QMessageBox::Information, text); }

void QtMessageService::Error(const std::string& text) { Show(QMessageBox::Critical, text); }

}  // namespace korvo
