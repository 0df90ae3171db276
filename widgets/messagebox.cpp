#include "widgets/messagebox.h"

#include <QApplication>
#include <QMessageBox>

namespace korvo {

namespace {
QString Title() {
    const QString name = QApplication::applicationDisplayName();
    return name.isEmpty() ? QApplication::applicationName() : name;
}
}  // namespace

QString QtMessageService::displayText(const std::string& text) {
    QString s = QString::fromStdString(text);
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

bool QtMessageService::Confirm(const std::string& text) {
    return QMessageBox::question(parent_, Title(), displayText(text), QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

IMessageService::Answer QtMessageService::Ask(const std::string& text) {
    switch (QMessageBox::question(parent_, Title(), displayText(text),
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel)) {
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        default: return Answer::Cancel;
    }
}

void QtMessageService::Warning(const std::string& text) {
    QMessageBox::warning(parent_, Title(), displayText(text));
}

void QtMessageService::Information(const std::string& text) {
    QMessageBox::information(parent_, Title(), displayText(text));
}

void QtMessageService::Error(const std::string& text) {
    QMessageBox::critical(parent_, Title(), displayText(text));
}

}  // namespace korvo
