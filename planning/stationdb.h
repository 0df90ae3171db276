// The DX station data base in the windows: workbook import, and the load,
// save and import commands of the station grids (the data base window's PG1
// and the main window's PG2), which tell the operator through Messages().
#pragma once

#include <QString>
#include <string>

#include "core/stationfile.h"
#include "core/workbook.h"

#include <QDateTime>
#include <functional>
#include <vector>

#include "widgets/grid.h"

class QWidget;

namespace korvo {

// The one station table of the program: the main window's PG2 and the data
// base window's PG1 are two views of it, so an edit in one shows in the other
// and one save writes both. It remembers the file as it was when last loaded
// or saved, so that a save over a file changed since then can ask first.
class StationModel : public GridModel {
    Q_OBJECT
public:
    explicit StationModel(QObject* parent = nullptr);

    // Cells the file held beyond the table: written back by the next save.
    std::vector<StationTable::OutsideCell> outside;

    // The file's state after a load or save of `path` (absent files included).
    void rememberFile(const QString& path);
    // True when the file at `path` is not what the last load or save left.
    bool changedOnDisk(const QString& path) const;
    bool loaded() const { return !filePath_.isEmpty(); }
    bool loadAttempted = false;  // a load of the data base file ran (found or not)

    // Changes since the table was last loaded from or saved to its file: the
    // operator's edits, an undo, a workbook import.
    bool hasUnsavedEdits() const { return changes_ != savedAt_; }
    void markSaved() { savedAt_ = changes_; }
    void markChanged() { ++changes_; }

private:
    long long changes_ = 0, savedAt_ = 0;
    QString filePath_;
    bool fileExisted_ = false;
    QByteArray fileDigest_;
};


// Between the plain table and a grid (texts, fixed counts, merges, widths).
// With undoable the texts shown before are one undo step (Ctrl+Z brings
// them back), else the undo steps of the old table are dropped.
void ShowStationTable(const StationTable& table, GridView& view, bool undoable = false);
StationTable StationTableFromGrid(const GridView& view);
void SetupStationGrid(GridView& view);  // 12 x 450, one title row and column

// The grid commands. Each returns true when the grid or the file changed and
// reports problems (damaged lines, unreadable or unwritable files, a file
// that holds no station) in a message; on failure the grid stays as it was.
// With undoable ("Import *.ini") Ctrl+Z brings back the table shown before.
bool LoadStationGrid(const QString& path, GridView& view, bool undoable = false);  // missing file: false, no message
// Asks first when the file changed on disk since it was loaded or saved.
bool SaveStationGrid(const QString& path, const GridView& view);
// Before a command replaces the whole table ("Import *.ini", "Import *.xls"):
// true when the table holds no unsaved changes or the operator agrees to
// replace them (the import can then be undone with Ctrl+Z).
bool ConfirmReplacingEdits(const GridView& view, const std::string& what);
// Before the program ends: true when it may end. Unsaved changes are saved
// to `path` (Yes), dropped (No) or keep the program running (Cancel).
bool ConfirmQuitWithEdits(const QString& path, const GridView& view);
// The workbook is read by the station reader program (`korvo-cli stations
// --csv FILE`) in a child process with a time limit, so that a workbook that
// crashes or hangs the workbook library cannot take the program down.
bool ImportStationGrid(const QString& path, GridView& view);  // missing file: a message

// The station reader program: by default the first korvo-cli found from the
// running program's own folder, wherever the program was started from: the
// build tree's ../tools/cli/, beside the program, ../libexec/, ../libexec/korvo/.
struct TStationReader {
    QString program;          // empty: korvo-cli looked for as above
    int timeoutMs = 20000;
};
TStationReader& StationReader();

// "Import *.xls": the open dialog in `folder` with `fileName` preselected;
// returns the chosen path or an empty text. Tests replace it.
std::function<QString(QWidget* parent, const QString& folder, const QString& fileName)>& WorkbookDialog();
// The whole "Import *.xls" command: dialog, then import. false when cancelled or failed.
bool ImportWorkbookWithDialog(QWidget* parent, const QString& folder, const QString& fileName, GridView& view);

// SelectDxFromRow / SelectHomeFromRow for the grid's current row (or the given
// one); false (nothing changed) without a current cell, and for a title row or
// a row without a station, which is said in a message (rows counted from 1, as
// the grid shows them).
bool SelectDxFromGrid(const GridView& view, int row = -1);
bool SelectHomeFromGrid(const GridView& view, int row = -1);

}  // namespace korvo
