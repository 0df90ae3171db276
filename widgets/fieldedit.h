// A one-line field whose text is taken only when the operator finishes it:
// Enter, or the focus moving to another control of the window. Nothing typed
// reaches what the field sets before that, so a half-typed value never takes
// effect. A finished text the field's check refuses is reported in one
// message and the field shows its last taken text again. Enter is used up by
// the field, so it never presses a dialog's default button; the first Esc
// drops what was typed.
#pragma once

#include <QLineEdit>
#include <functional>
#include <string>

namespace korvo {

class FieldEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit FieldEdit(QWidget* parent = nullptr);

    // Checks a finished text and may tidy it (upper case, trimmed): empty to
    // take it, else the reason the operator is told.
    using TextCheck = std::function<std::string(QString& text)>;
    void setTextCheck(TextCheck check) { textCheck_ = std::move(check); }

    // The text last taken.
    QString takenText() const { return shown_; }
    // Shows and takes a text without telling anyone (a window showing its state).
    void setTakenText(const QString& text);

    // Takes the typed text, as Enter and leaving the field do: true when it
    // was taken or nothing new was typed, false when it was refused.
    bool finishEditing();
    // Typing not yet finished.
    bool isPending() const { return text() != shown_; }

signals:
    // A finished text that was taken.
    void taken(const QString& text);

protected:
    // Why a finished text cannot be taken (empty when it can); may tidy it.
    virtual std::string refusal(QString& text) const;
    // Takes a checked text: remembers and shows it, then tells.
    virtual void take(const QString& text);

    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

    QString shown_;  // the text last taken

private:
    TextCheck textCheck_;
    bool finishing_ = false;
};

// The check of a hemisphere letter field: one of `letters` ("NS", "EW"),
// typed in either case and taken upper-cased; `what` names it ("latitude").
FieldEdit::TextCheck LetterCheck(const QString& letters, const std::string& what);

}  // namespace korvo
