/*
 * Picks the one folder the program reads and writes at start and moves into it. EnterDataFolder
 * asks UserDataFolder and ShippedDataFolder for candidate folders and passes them, with the
 * current folder, to ChooseDataFolder. That function keeps the start folder when it holds operator
 * files or there is no home. Otherwise it makes the per-user folder, copies in any shipped file it
 * lacks, and then lists the DataFiles() entries still missing from the chosen folder.
 * DataFolderMessage turns that choice into one text with "\r" line breaks, which EnterDataFolder
 * prints to standard error and returns. DataFiles() is the one list that drives copying, the
 * missing check and the grouping in the message.
 */
#include "app/datafolder.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/appsettings.h"
#include "core/atomicfile.h"
#include "core/homedata.h"
#include "core/skytable.h"
#include "core/state.h"

namespace korvo {

namespace fs = std::filesystem;

namespace {

// The station data base, one of the three names that mark a folder as the operator's, and the
// second entry of DataFiles().
const char* const kStationFile = "ZELPHAR.ini";

// The error_code overload means a path that cannot be examined counts as no file instead of
// throwing.
bool IsFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// A folder that holds one of these has been the operator's working folder.
bool HoldsOperatorFiles(const fs::path& folder) {
    for (const char* name : {HomeDataFileName, kStationFile, AppSettingsFileName})
        if (IsFile(folder / name)) return true;
    return false;
}

// Reads the whole file into memory, then writes it through WriteFileAtomically; on failure `error`
// holds the reason and false is returned.
bool CopyFile(const fs::path& from, const fs::path& to, std::string& error) {
    std::ifstream in(from, std::ios::binary);
    if (!in) {
        error = "cannot read " + from.string();
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only a read error (badbit) fails here; reaching the end of the file is the expected way out
    // of the copy above.
    if (in.bad()) {
        error = "cannot read " + from.string();
        return false;
    }
    return WriteFileAtomically(to.string(), bytes, error);
}

// One line for each kind of file among `names`: the names, then what they are.
std::string Listed(const std::vector<std::string>& names) {
    // Walks DataFiles() in its own order, not that of `names`, so a name absent from the table is
    // dropped. Each run of adjacent entries with equal What text becomes one "\r"-ended line. For
    // example, {"Arrow1ROn.bmp", "KORVOSkyMap.bmp", "Arrow1ROff.bmp"} gives "KORVOSkyMap.bmp (the
    // sky map picture)\rArrow1ROff.bmp, Arrow1ROn.bmp (button glyphs of the auto-track window)\r".
    // An empty `names` gives "".
    std::string text, line;
    const char* what = nullptr;
    for (const DataFile& f : DataFiles()) {
        if (std::find(names.begin(), names.end(), f.Name) == names.end()) continue;
        // What texts are compared by content, so equal descriptions held in separate literals
        // still join one line.
        if (what && std::string(what) != f.What) {
            text += line + " (" + what + ")\r";
            line.clear();
        }
        line += (line.empty() ? "" : ", ") + std::string(f.Name);
        what = f.What;
    }
    if (what) text += line + " (" + what + ")\r";
    return text;
}

}  // namespace

// Built once, on the first call. Entries sharing a What text must stay adjacent, or Listed splits
// them over several lines.
const std::vector<DataFile>& DataFiles() {
    static const std::vector<DataFile> files = {
        {HomeDataFileName, "the home station and settings"},
        {kStationFile, "the DX station data base"},
        {SkyDataFileName, "the sky temperature table"},
        {"KORVOSkyMap.bmp", "the sky map picture"},
        {"Arrow1ROff.bmp", "button glyphs of the auto-track window"},
        {"Arrow1ROn.bmp", "button glyphs of the auto-track window"},
        {"Arrow1LOff.bmp", "button glyphs of the auto-track window"},
        {"Arrow1LOn.bmp", "button glyphs of the auto-track window"},
        {"Arrow1UOff.bmp", "button glyphs of the auto-track window"},
        {"Arrow1UOn.bmp", "button glyphs of the auto-track window"},
        {"Arrow1DOff.bmp", "button glyphs of the auto-track window"},
        {"Arrow1DOn.bmp", "button glyphs of the auto-track window"},
        {"PlusPulse.bmp", "button glyphs of the auto-track window"},
        {"MinusPulse.bmp", "button glyphs of the auto-track window"},
    };
    return files;
}

// An empty result tells ChooseDataFolder that there is no per-user folder, so the program stays in
// its start folder.
std::string UserDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // The base directory specification ignores a relative XDG_DATA_HOME.
    if (xdg && xdg[0] == '/') return (fs::path(xdg) / "korvo").string();
    std::string home;
    // HOME counts only when it is absolute; otherwise the password entry's home directory is tried
    // under the same rule.
    if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
        home = h;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') {
        home = pw->pw_dir;
    }
    if (home.empty()) return {};
    return (fs::path(home) / ".local" / "share" / "korvo").string();
}

std::string ShippedDataFolder(const std::string& exeDir) {
#ifdef KORVO_INSTALLED_DATA
    // The installed copy counts only when it holds the home data file. Its canonical form is
    // returned for the message, or the path as built if canonicalising failed.
    const fs::path installed = fs::path(exeDir) / KORVO_INSTALLED_DATA;
    if (IsFile(installed / HomeDataFileName)) {
        std::error_code ec;
        const fs::path clean = fs::weakly_canonical(installed, ec);
        return (ec ? installed : clean).string();
    }
#endif
#if defined(KORVO_BUILD_TREE) && defined(KORVO_BUILD_TREE_DATA)
    // Only a program inside the build tree takes the source tree's copies: an
    // installed one that found none must say so, not lean on the checkout it
    // was built from.
    std::error_code ec;
    const fs::path exe = fs::weakly_canonical(exeDir, ec);
    const fs::path tree = fs::weakly_canonical(KORVO_BUILD_TREE, ec);
    // treeEnd reaches tree.end() when every component of the build tree's path begins the
    // program's path. For example, tree /src/build with exe /src/build/app matches, while exe
    // /usr/bin does not.
    const auto [treeEnd, exeAt] = std::mismatch(tree.begin(), tree.end(), exe.begin(), exe.end());
    if (treeEnd == tree.end() && IsFile(fs::path(KORVO_BUILD_TREE_DATA) / HomeDataFileName))
        return KORVO_BUILD_TREE_DATA;
#endif
    (void)exeDir;
    return {};
}

DataFolderChoice ChooseDataFolder(const std::string& startFolder, const std::string& userFolder,
                                  const std::string& shippedFolder) {
    DataFolderChoice c;
    c.ShippedFrom = shippedFolder;
    // With no per-user folder the start folder is taken even without operator files, and the error
    // says why.
    if (HoldsOperatorFiles(startFolder) || userFolder.empty()) {
        c.Folder = startFolder;
        if (userFolder.empty()) c.Error = "there is no home folder for a data folder of its own";
    } else {
        c.Folder = userFolder;
        c.PerUser = true;
        std::error_code ec;
        // An existing folder is not an error, so a second start reuses it.
        fs::create_directories(userFolder, ec);
        if (ec) {
            c.Error = "the folder " + userFolder + " could not be made: " + ec.message();
            c.Folder = startFolder;
            c.PerUser = false;
        } else if (!shippedFolder.empty()) {
            for (const DataFile& f : DataFiles()) {
                const fs::path to = fs::path(userFolder) / f.Name;
                const fs::path from = fs::path(shippedFolder) / f.Name;
                // A file already in the per-user folder is never overwritten, and one absent from
                // the shipped folder is skipped.
                if (IsFile(to) || !IsFile(from)) continue;
                std::string error;
                if (CopyFile(from, to, error)) c.Copied.push_back(f.Name);
                else if (c.Error.empty()) c.Error = std::string(f.Name) + " could not be copied: " + error;
            }
        }
    }
    // Runs for whichever folder was chosen, including the start folder after a failed create.
    for (const DataFile& f : DataFiles())
        if (!IsFile(fs::path(c.Folder) / f.Name)) c.Missing.push_back(f.Name);
    return c;
}

std::string DataFolderMessage(const DataFolderChoice& c) {
    // With nothing copied, missing or failed, there is no message at all.
    if (c.Copied.empty() && c.Missing.empty() && c.Error.empty()) return {};
    std::ostringstream m;
    m << "KORVO ZELPHAR keeps its files in the folder\r" << c.Folder << "\r";
    if (!c.Error.empty()) m << "\rIts own data folder was not used: " << c.Error << "\r";
    if (!c.Copied.empty()) {
        m << "\rThe shipped files were copied there from " << c.ShippedFrom << ":\r" << Listed(c.Copied);
        // The sample note appears only when the home data file itself was copied in this run.
        if (std::find(c.Copied.begin(), c.Copied.end(), HomeDataFileName) != c.Copied.end())
            m << "The home station is a sample: set up your own with \" Home Data Set Up\".\r";
    }
    if (!c.Missing.empty()) {
        m << "\rThese files are missing there:\r" << Listed(c.Missing);
        if (!c.ShippedFrom.empty()) m << "The shipped copies are in " << c.ShippedFrom << ".\r";
        else m << "No shipped copies were found beside the program.\r";
    }
    std::string text = m.str();
    // Every section ends in "\r", so the last character is always that break.
    text.pop_back();  // the last line break
    return text;
}

std::string EnterDataFolder(const std::string& exeDir) {
    std::error_code ec;
    // If the current folder cannot be read, start is empty.
    const std::string start = fs::current_path(ec).string();
    DataFolderChoice choice = ChooseDataFolder(start, UserDataFolder(), ShippedDataFolder(exeDir));
    // The program changes folder only when the choice differs from where it started. If chdir
    // fails, the error is recorded and the start folder is reported instead.
    if (choice.Folder != start && ::chdir(choice.Folder.c_str()) != 0) {
        choice.Error = "the program could not change to " + choice.Folder;
        choice.Folder = start;
    }
    const std::string message = DataFolderMessage(choice);
    if (!message.empty()) {
        std::string lines = message;
        // The message uses "\r" breaks; the terminal copy gets "\n".
        std::replace(lines.begin(), lines.end(), '\r', '\n');
        std::fprintf(stderr, "korvo: %s\n", lines.c_str());
    }
    // Sets the flag only when the home data file is absent from the chosen folder.
    if (std::find(choice.Missing.begin(), choice.Missing.end(), HomeDataFileName) != choice.Missing.end())
        HomeDataMissing = true;
    return message;
}

}  // namespace korvo
