/*
 * Connects station tables to the editable grid. It converts between a StationTable and a
 * GridView's model, loads, saves and imports files, and asks before unsaved edits are lost.
 * StationModel remembers the absolute path and SHA-1 digest of the file it last loaded or saved,
 * so a later save can notice that the file changed underneath. Loads and imports fill a table
 * taken from the grid with StationTableFromGrid, and show it only when it holds at least one
 * station. Workbook imports run korvo-cli as a child process and parse the CSV it prints.
 */
#include "planning/stationdb.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QProcess>
#include <algorithm>

#include "core/services.h"
#include "widgets/grid.h"

namespace korvo {

namespace {

// Only the bare file name goes into messages.
std::string FileNameOf(const QString& path) { return QFileInfo(path).fileName().toStdString(); }

// exists is always set. The digest is empty when the file is missing or cannot be opened, so an
// unreadable file reads as existing with an empty digest.
QByteArray FileDigest(const QString& path, bool& exists) {
    QFile f(path);
    exists = f.exists();
    if (!exists || !f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

}  // namespace

// ---------------------------------------------------------------- the shared model

StationModel::StationModel(QObject* parent) : GridModel(StationColumns, StationRows, parent) {
    // Any cell edit by the user marks the table as changed.
    connect(this, &GridModel::cellEdited, this, [this] { markChanged(); });
}

void StationModel::rememberFile(const QString& path) {
    // The path is stored absolute, so a relative and an absolute spelling of one file compare
    // equal later.
    filePath_ = QFileInfo(path).absoluteFilePath();
    fileDigest_ = FileDigest(path, fileExisted_);
}

bool StationModel::changedOnDisk(const QString& path) const {
    bool exists = false;
    const QByteArray digest = FileDigest(path, exists);
    // Suppose a.csv was loaded and another path is now saved to: true if a file already exists at
    // that path.
    if (QFileInfo(path).absoluteFilePath() != filePath_) return exists;  // never loaded: any file there is news
    // Suppose a.csv was missing when loaded (fileExisted_ false) and has appeared since: exists
    // differs, so this reports a change.
    return exists != fileExisted_ || digest != fileDigest_;
}

// ---------------------------------------------------------------- grid <-> table

void SetupStationGrid(GridView& view) {
    GridModel& m = *view.gridModel();
    m.setSize(StationColumns, StationRows);
    m.setFixed(1, 1);
    m.setSpreadsheetHeadings(true);
    m.setEditable(true);
}

void ShowStationTable(const StationTable& t, GridView& view, bool undoable) {
    GridModel& m = *view.gridModel();
    // The whole current grid is recorded before it is replaced, so undo brings back the old table.
    if (undoable) m.recordUndo(QRect(0, 0, m.colCount(), m.rowCount()));
    {
        GridModel::BulkUpdate bulk(m);
        // The grid is emptied and resized first, and only non-empty cells are written.
        m.clear();
        m.setSize(t.Cols(), t.Rows());
        for (int r = 0; r < t.Rows(); ++r)
            for (int c = 0; c < t.Cols(); ++c)
                if (!t.Cell(c, r).empty()) m.setCell(c, r, QString::fromStdString(t.Cell(c, r)));
    }
    m.setFixed(t.fixedCols, t.fixedRows);
    if (!undoable) m.clearUndo();  // a new table: the old edits no longer apply
    // The outside value is carried only when the model is a StationModel.
    if (auto* sm = qobject_cast<StationModel*>(&m)) sm->outside = t.outside;
    QList<QRect> spans;
    // Both corners are inclusive: QRect from two points keeps lastCol and lastRow as right() and
    // bottom().
    for (const auto& u : t.unions) spans << QRect(QPoint(u.col, u.row), QPoint(u.lastCol, u.lastRow));
    m.setSpans(spans);
    const int defaultWidth = view.horizontalHeader()->defaultSectionSize();
    for (int c = 0; c < t.Cols(); ++c)
        view.setColumnWidth(c, c < int(t.colWidths.size()) && t.colWidths[c] > 0 ? t.colWidths[c] : defaultWidth);
}

StationTable StationTableFromGrid(const GridView& view) {
    const GridModel& m = *view.gridModel();
    // The result has the grid's full size; empty cells are left unset.
    StationTable t(m.colCount(), m.rowCount());
    for (int r = 0; r < m.rowCount(); ++r)
        for (int c = 0; c < m.colCount(); ++c) {
            const QString s = m.cell(c, r);
            if (!s.isEmpty()) t.SetCell(c, r, s.toStdString());
        }
    t.fixedCols = m.fixedCols();
    t.fixedRows = m.fixedRows();
    if (auto* sm = qobject_cast<const StationModel*>(&m)) t.outside = sm->outside;
    for (const QRect& s : m.spans()) t.unions.push_back({s.left(), s.top(), s.right(), s.bottom()});
    // Only widths the operator changed are worth keeping.
    const int defaultWidth = view.horizontalHeader()->defaultSectionSize();
    for (int c = 0; c < m.colCount(); ++c)
        if (view.columnWidth(c) != defaultWidth && view.columnWidth(c) > 0) {
            // colWidths is grown only on the first width that differs from the default. With all
            // widths at the default it stays empty; later resize calls to the same size do
            // nothing.
            t.colWidths.resize(m.colCount(), 0);
            t.colWidths[c] = view.columnWidth(c);
        }
    return t;
}

// ---------------------------------------------------------------- selections

namespace {

// The one row the selections read, as a table of its own.
StationTable RowOf(const GridView& view, int row) {
    const GridModel& m = *view.gridModel();
    // The table has row + 1 rows and only the requested row is filled, so the row keeps its own
    // index when passed on with row.
    StationTable t(m.colCount(), row + 1);
    for (int c = 0; c < m.colCount(); ++c) t.SetCell(c, row, m.cell(c, row).toStdString());
    return t;
}

}  // namespace

namespace {

// A title row or a row without any text is no station: selecting it would
// make a station of the column titles, or of nothing at 0°, 0°.
bool RowHoldsStation(const GridView& view, int row) {
    const GridModel& m = *view.gridModel();
    // Messages number rows from 1, while row counts from 0.
    const std::string shown = std::to_string(row + 1);  // the grid numbers its rows from 1
    if (row < m.fixedRows()) {
        Messages().Information("Row " + shown + " is the title row, not a station: nothing was selected.");
        return false;
    }
    // Only the first StationColumns columns are looked at for text.
    for (int c = 0; c < std::min(m.colCount(), StationColumns); ++c)
        if (!m.cell(c, row).trimmed().isEmpty()) return true;
    Messages().Information("Row " + shown + " holds no station: nothing was selected.");
    return false;
}

}  // namespace

bool SelectDxFromGrid(const GridView& view, int row) {
    // A negative row means "the current row". If there is none, the call returns false without a
    // message.
    if (row < 0) row = view.currentRow();
    if (row < 0 || !RowHoldsStation(view, row)) return false;
    return SelectDxFromRow(RowOf(view, row), row);
}

bool SelectHomeFromGrid(const GridView& view, int row) {
    if (row < 0) row = view.currentRow();
    if (row < 0 || !RowHoldsStation(view, row)) return false;
    return SelectHomeFromRow(RowOf(view, row), row);
}

// ---------------------------------------------------------------- commands

namespace {

void RememberFile(const GridView& view, const QString& path) {
    if (auto* sm = qobject_cast<StationModel*>(view.gridModel())) sm->rememberFile(path);
}

// The table is what its file holds now.
void MarkSaved(const GridView& view) {
    if (auto* sm = qobject_cast<StationModel*>(view.gridModel())) sm->markSaved();
}

bool HasUnsavedEdits(const GridView& view) {
    const auto* sm = qobject_cast<const StationModel*>(view.gridModel());
    return sm && sm->hasUnsavedEdits();
}

// With no messages nothing is shown.
void WarnAbout(const std::string& name, const std::vector<std::string>& messages) {
    if (messages.empty()) return;
    std::string text = name + ":";
    // A single message follows the name on the same line; several go on separate lines. For
    // example, "a.csv" with {"x", "y"} gives "a.csv:\rx.\ry.".
    for (const std::string& m : messages) text += (messages.size() == 1 ? " " : "\r") + m + ".";
    Messages().Warning(text);
}

}  // namespace

bool LoadStationGrid(const QString& path, GridView& view, bool undoable) {
    // The file is read into a table taken from the grid, not into the grid itself, so a failed
    // read leaves the grid as it was.
    StationTable t = StationTableFromGrid(view);
    const StationLoadResult res = LoadStationTable(path.toStdString(), t);
    const std::string name = FileNameOf(path);
    // loadAttempted is set whatever the outcome.
    if (auto* sm = qobject_cast<StationModel*>(view.gridModel())) sm->loadAttempted = true;
    if (!res.found) {
        // A missing file is not reported here; it returns false silently.
        RememberFile(view, path);  // a file that turns up later is news to a save
        return false;
    }
    if (!res.error.empty()) {
        Messages().Error(name + " could not be read: " + res.error + ".\rThe data base table is unchanged.");
        return false;
    }
    if (StationCount(t) == 0) {
        std::string text = name + " holds no station";
        for (const std::string& m : res.messages) text += "\r" + m + ".";
        Messages().Error(text + "\rThe data base table is unchanged.");
        return false;
    }
    // Shown, then remembered, then marked saved: the grid now matches the file's digest.
    ShowStationTable(t, view, undoable);
    RememberFile(view, path);
    MarkSaved(view);
    WarnAbout(name, res.messages);
    return true;
}

bool SaveStationGrid(const QString& path, const GridView& view) {
    const auto* sm = qobject_cast<const StationModel*>(view.gridModel());
    // A declined confirmation aborts before anything is written.
    if (sm && sm->changedOnDisk(path) &&
        !Messages().Confirm(FileNameOf(path) + " has been changed on disk since it was loaded.\r"
                                               "Overwrite it with the data base table shown here?"))
        return false;
    const StationTable table = StationTableFromGrid(view);
    if (StationCount(table) == 0) {
        // An empty table over a file of stations is almost never meant.
        StationTable onDisk;
        const StationLoadResult res = LoadStationTable(path.toStdString(), onDisk);
        // The file counts only if it was found and read without error; otherwise no confirmation
        // is asked for the empty table.
        const int stations = res.found && res.error.empty() ? StationCount(onDisk) : 0;
        if (stations > 0 && !Messages().Confirm("The data base table holds no station.\rOverwrite the " +
                                                std::to_string(stations) + " stations in " + FileNameOf(path) +
                                                " with an empty table?"))
            return false;
    }
    std::string error;
    if (SaveStationTable(path.toStdString(), table, &error)) {
        // The written file's digest is stored, so the next save compares against what was written
        // here.
        RememberFile(view, path);
        MarkSaved(view);
        return true;
    }
    Messages().Error(FileNameOf(path) + " could not be saved: " + error + ".\rThe file on disk is unchanged.");
    return false;
}

bool ConfirmReplacingEdits(const GridView& view, const std::string& what) {
    // With no unsaved edits, the replacement goes ahead without asking.
    if (!HasUnsavedEdits(view)) return true;
    return Messages().Confirm("The data base table has changes that are not saved.\rReplace the table with " + what +
                              "?\r(Ctrl+Z in the table brings it back.)");
}

bool ConfirmQuitWithEdits(const QString& path, const GridView& view) {
    if (!HasUnsavedEdits(view)) return true;
    switch (Messages().Ask("The data base table has changes that are not saved.\rSave them to " + FileNameOf(path) +
                           " before quitting?")) {
        // Yes lets quitting go on only if the save succeeds. No quits and drops the edits. Cancel
        // falls through to false.
        case IMessageService::Answer::Yes: return SaveStationGrid(path, view);
        case IMessageService::Answer::No: return true;
        case IMessageService::Answer::Cancel: break;
    }
    return false;
}

TStationReader& StationReader() {
    // One reader setting is shared by every caller for the program's lifetime.
    static TStationReader reader;
    return reader;
}

namespace {

// Where korvo-cli stands relative to the running program: in the build tree
// (build/app/korvo, build/tools/cli/korvo-cli), beside it (an installed bin/),
// or in an installed libexec/.
QStringList StationReaderCandidates() {
    const QDir here(QCoreApplication::applicationDirPath());
    return {QDir::cleanPath(here.filePath(QStringLiteral("../tools/cli/korvo-cli"))),
            here.filePath(QStringLiteral("korvo-cli")),
            QDir::cleanPath(here.filePath(QStringLiteral("../libexec/korvo-cli"))),
            QDir::cleanPath(here.filePath(QStringLiteral("../libexec/korvo/korvo-cli")))};
}

QString StationReaderProgram() {
    // A program set explicitly wins. Otherwise the first candidate, in listed order, that is an
    // executable file is used; if none is, the result is empty.
    if (!StationReader().program.isEmpty()) return StationReader().program;
    for (const QString& candidate : StationReaderCandidates()) {
        const QFileInfo f(candidate);
        if (f.isFile() && f.isExecutable()) return candidate;
    }
    return {};
}

// The reader's own lines on stderr, without its "korvo-cli stations: FILE: " prefix.
std::vector<std::string> ReaderLines(const QByteArray& err, const QString& path) {
    std::vector<std::string> lines;
    const QString prefix = QStringLiteral("korvo-cli stations: ") + path + QStringLiteral(": ");
    for (QString line : QString::fromUtf8(err).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(prefix)) line = line.mid(prefix.size());
        else if (line.startsWith(QStringLiteral("korvo-cli stations: "))) line = line.mid(20);
        lines.push_back(line.trimmed().toStdString());
    }
    return lines;
}

}  // namespace

bool ImportStationGrid(const QString& path, GridView& view) {
    const std::string name = FileNameOf(path);
    const std::string unchanged = "\rThe data base table is unchanged.";
    // Checked before looking for the reader, so a wrong path gets its own message.
    if (!QFileInfo::exists(path)) {
        Messages().Error(name + " was not found in " + QDir::toNativeSeparators(QFileInfo(path).absolutePath()).toStdString() +
                         "." + unchanged);
        return false;
    }
    const QString program = StationReaderProgram();
    if (program.isEmpty()) {
        Messages().Error(name + " could not be imported: the workbook reader korvo-cli was not found (looked for " +
                         StationReaderCandidates().join(QStringLiteral(", ")).toStdString() + ")." + unchanged);
        return false;
    }
    QProcess reader;
    // The reader is started as: stations --csv with the workbook path.
    reader.start(program, {QStringLiteral("stations"), QStringLiteral("--csv"), path});
    if (!reader.waitForStarted(5000)) {
        Messages().Error(name + " could not be imported: the workbook reader " + program.toStdString() +
                         " could not be started (" + reader.errorString().toStdString() + ")." + unchanged);
        return false;
    }
    // Closing stdin means the reader cannot wait for input.
    reader.closeWriteChannel();
    if (!reader.waitForFinished(StationReader().timeoutMs)) {
        reader.kill();
        // After kill, the process gets up to 2 s to end. A timeout of 30000 ms is shown as "30"
        // seconds.
        reader.waitForFinished(2000);
        Messages().Error(name + " could not be imported: reading it took longer than " +
                         QString::number(StationReader().timeoutMs / 1000.0).toStdString() +
                         " s; the workbook is probably damaged." + unchanged);
        return false;
    }
    const QByteArray out = reader.readAllStandardOutput();
    // stderr is read before the exit checks, so a failing reader's first line can serve as the
    // reason.
    const std::vector<std::string> notes = ReaderLines(reader.readAllStandardError(), path);
    if (reader.exitStatus() == QProcess::CrashExit) {
        Messages().Error(name + " could not be imported: the workbook is damaged (reading it crashed the workbook "
                                "library)." + unchanged);
        return false;
    }
    if (reader.exitCode() != 0) {
        std::string why = notes.empty() ? "the workbook reader failed (exit status " +
                                              std::to_string(reader.exitCode()) + ")"
                                        : notes.front();
        Messages().Error(name + " could not be imported: " + why + "." + unchanged);
        return false;
    }
    StationTable t = StationTableFromGrid(view);
    int leftOut = 0;
    // A parse failure and an empty result give the same message, and the grid stays unchanged.
    if (!ParseStationCsv(out.toStdString(), t, &leftOut) || StationCount(t) == 0) {
        Messages().Error(name + " could not be imported: it holds no station." + unchanged);
        return false;
    }
    // The import can be undone. It is marked changed because the grid no longer matches any file
    // on disk.
    ShowStationTable(t, view, true);
    if (auto* sm = qobject_cast<StationModel*>(view.gridModel())) sm->markChanged();  // not what the file holds
    WarnAbout(name, notes);
    return true;
}

std::function<QString(QWidget*, const QString&, const QString&)>& WorkbookDialog() {
    // The dialog is a replaceable static function. By default it opens at folder/fileName and
    // lists .xls workbooks first.
    static std::function<QString(QWidget*, const QString&, const QString&)> dialog =
        [](QWidget* parent, const QString& folder, const QString& fileName) {
            return QFileDialog::getOpenFileName(parent, QStringLiteral("Import *.xls"),
                                                QDir(folder).filePath(fileName),
                                                QStringLiteral("Workbooks (*.xls);;All files (*)"));
        };
    return dialog;
}

bool ImportWorkbookWithDialog(QWidget* parent, const QString& folder, const QString& fileName, GridView& view) {
    // An empty function or a cancelled dialog returns false and imports nothing.
    const QString file = WorkbookDialog() ? WorkbookDialog()(parent, folder, fileName) : QString();
    if (file.isEmpty()) return false;
    return ImportStationGrid(file, view);
}

}  // namespace korvo
