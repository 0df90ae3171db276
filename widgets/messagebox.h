// The operator's message boxes, shown with Qt.
//
// A box belongs to the window that raised it (the window the operator works
// in) and is shown over it, so the live display, the tracking cycle and the
// other windows go on while it is open. Warnings, information and errors
// block nothing and return at once (a box raised from a timer's tick must
// not stop that timer); a question blocks only its window and waits for its
// answer in a local event loop, in which every timer keeps running. A window
// marked with SetNeverBlocked (the auto-track window, whose Stop Motors must
// always answer) is not blocked even by a question.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "core/services.h"

class QMessageBox;

namespace korvo {

// Confirm is a question with Yes and No, Ask one with Yes, No and Cancel,
// Error the critical box. "\r" in the
// texts breaks lines; the title is the application's name.
// Questions raised over `window` leave it usable.
void SetNeverBlocked(QWidget* window);

class QtMessageService : public IMessageService {
public:
    // `parent` is the window boxes go to when no window of the program is
    // active or was active before (the main window).
    explicit QtMessageService(QWidget* parent = nullptr);
    void setParentWidget(QWidget* parent) { parent_ = parent; }

    bool Confirm(const std::string& text) override;
    Answer Ask(const std::string& text) override;
    void Warning(const std::string& text) override;
    void Information(const std::string& text) override;
    void Error(const std::string& text) override;

    // The text as the box shows it.
    static QString displayText(const std::string& text);

    // The window a box raised now would belong to.
    QWidget* Owner() const;

    // The boxes open now, oldest first.
    static QList<QMessageBox*> OpenBoxes();

private:
    void Show(int icon, const std::string& text);
    // Shows a question with `buttons` over its window and waits, every timer
    // running, for the button pressed; `fallback` when the box goes unanswered.
    int WaitForAnswer(int buttons, int fallback, const std::string& text);
    void RememberActiveWindow();

    QPointer<QWidget> parent_;
    QPointer<QWidget> lastActive_;
    QObject watching_;  // ends the watch of the active window with the service
};

}  // namespace korvo
