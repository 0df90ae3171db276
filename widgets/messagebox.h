// The operator's modal message boxes, shown with Qt.
#pragma once

#include <QPointer>
#include <QWidget>

#include "core/services.h"

namespace korvo {

// Confirm is a question with Yes and No, Ask one with Yes, No and Cancel,
// Error the critical box. "\r" in the
// texts breaks lines; the title is the application's name.
class QtMessageService : public IMessageService {
public:
    explicit QtMessageService(QWidget* parent = nullptr) : parent_(parent) {}
    void setParentWidget(QWidget* parent) { parent_ = parent; }

    bool Confirm(const std::string& text) override;
    Answer Ask(const std::string& text) override;
    void Warning(const std::string& text) override;
    void Information(const std::string& text) override;
    void Error(const std::string& text) override;

    // The text as the box shows it.
    static QString displayText(const std::string& text);

private:
    QPointer<QWidget> parent_;
};

}  // namespace korvo
