// File dialogs of the home data commands, replaceable so that tests can
// answer them without a person.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace korvo {

struct TDialogs {
    // Each returns the chosen file, or an empty text when cancelled.
    std::function<QString(QWidget* parent, const QString& folder)> OpenFile;
    std::function<QString(QWidget* parent, const QString& folder)> SaveFile;
};

TDialogs& Dialogs();

}  // namespace korvo
