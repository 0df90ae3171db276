#include "main/dialogs.h"

#include <QFileDialog>

namespace korvo {

// Builds the default file dialogs once, as a function-local static; tests replace its members
// through the returned reference.
TDialogs& Dialogs() {
    static TDialogs dialogs{
        [](QWidget* parent, const QString& folder) {
            return QFileDialog::getOpenFileName(parent, QString(), folder + QStringLiteral("/*.dat"),
                                                QStringLiteral("Data (*.dat)"));
        },
        [](QWidget* parent, const QString& folder) {
            QFileDialog d(parent, QString(), folder, QStringLiteral("Data (*.dat)"));
            d.setAcceptMode(QFileDialog::AcceptSave);
            d.setDefaultSuffix(QStringLiteral("dat"));
            // The file name field starts as "*.dat", and setDefaultSuffix adds ".dat" to a name
            // typed without an extension.
            d.selectFile(QStringLiteral("*.dat"));
            // The dialog asks before overwriting an existing file.
            return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().first()
                                                                                  : QString();
        },
    };
    return dialogs;
}

}  // namespace korvo
