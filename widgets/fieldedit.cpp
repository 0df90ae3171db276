#include "widgets/fieldedit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QScopedValueRollback>

#include "core/services.h"

namespace korvo {

FieldEdit::FieldEdit(QWidget* parent) : QLineEdit(parent) {}

void FieldEdit::setTakenText(const QString& text) {
    shown_ = text;
    if (this->text() != text) setText(text);
}

std::string FieldEdit::refusal(QString& text) const { return textCheck_ ? textCheck_(text) : std::string(); }

void FieldEdit::take(const QString& text) {
    setTakenText(text);
    emit taken(text);
}

bool FieldEdit::finishEditing() {
    if (finishing_ || !isPending()) return true;
    const QScopedValueRollback<bool> guard(finishing_, true);
    QString typed = text();
    const std::string why = refusal(typed);
    if (!why.empty()) {
        // Back to the last text before the message, so that the focus the
        // message box takes finds nothing left to finish.
        const QString kept = shown_;
        setText(kept);
        Messages().Error(why + ".\rThe field keeps " + (kept.isEmpty() ? std::string("its empty text")
                                                                       : "\"" + kept.toStdString() + "\"") +
                         ".");
        return false;
    }
    take(typed);
    return true;
}

void FieldEdit::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Used up here: Enter finishes the field and presses no button.
            finishEditing();
            e->accept();
            return;
        case Qt::Key_Escape:
            if (isPending()) {
                setText(shown_);
                e->accept();
                return;
            }
            break;
        default:
            break;
    }
    QLineEdit::keyPressEvent(e);
}

// Leaving the field for another control finishes it; a popup (the context
// menu) or another window taking the keyboard does not.
void FieldEdit::focusOutEvent(QFocusEvent* e) {
    if (e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason) finishEditing();
    QLineEdit::focusOutEvent(e);
}

FieldEdit::TextCheck LetterCheck(const QString& letters, const std::string& what) {
    return [letters, what](QString& t) -> std::string {
        t = t.trimmed().toUpper();
        if (t.size() == 1 && letters.contains(t)) return {};
        std::string choices;
        for (int i = 0; i < letters.size(); ++i)
            choices += (i == 0 ? "" : i + 1 == letters.size() ? " or " : ", ") + letters.mid(i, 1).toStdString();
        return (t.isEmpty() ? std::string("An empty field") : "\"" + t.toStdString() + "\"") + " is no " + what +
               " letter: it must be " + choices;
    };
}

}  // namespace korvo
