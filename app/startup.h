// The options an operator may start the program with, beside Qt's own.
#pragma once

#include <QString>
#include <QStringList>

namespace korvo {

struct AppWindows;

struct StartOptions {
    QString importFile;  // --import FILE: a workbook to import into the data base table
    QString error;       // why the arguments cannot be used
};

// Reads the arguments Qt left (the program's name first).
StartOptions ReadStartOptions(const QStringList& arguments);

// "Import *.xls" of the main window for the given workbook, as if the operator
// had chosen it in the dialog: the table shows its stations, not yet saved.
// Prints "FILE: N stations imported" on standard output when it worked; every
// message shown meanwhile is also written to standard error, one line each,
// so that a start from a terminal or a script tells what happened.
bool ImportAtStart(AppWindows& windows, const QString& file);

}  // namespace korvo
