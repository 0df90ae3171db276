// Where the program keeps its files. It reads and writes one folder, its
// working folder: the folder it was started from when that holds the
// operator's files, else the per-user folder $XDG_DATA_HOME/korvo
// (~/.local/share/korvo), which is filled from the shipped copies.
#pragma once

#include <string>
#include <vector>

namespace korvo {

// A file the program reads from its data folder, and what it is.
struct DataFile {
    const char* Name;
    const char* What;
};
const std::vector<DataFile>& DataFiles();

struct DataFolderChoice {
    std::string Folder;          // where the program works
    bool PerUser = false;        // the per-user folder, not the start folder
    std::string ShippedFrom;     // where the shipped copies are ("" if none found)
    std::vector<std::string> Copied;   // shipped files copied into Folder now
    std::vector<std::string> Missing;  // files of DataFiles() Folder still lacks
    std::string Error;           // the per-user folder could not be made or filled
};

// $XDG_DATA_HOME/korvo when XDG_DATA_HOME is an absolute path, else
// $HOME/.local/share/korvo (the password data's home without HOME); "" when
// there is no home at all.
std::string UserDataFolder();

// The shipped copies of the data files for a program in exeDir: the install
// tree's (relative to the program's folder), or the source tree's data folder
// for a program inside the build tree; "" when neither is there.
std::string ShippedDataFolder(const std::string& exeDir);

// Decides the folder for a start in startFolder, and fills a per-user folder
// with the shipped files it lacks (never overwriting one). Writes nothing
// into startFolder unless it is the chosen folder.
DataFolderChoice ChooseDataFolder(const std::string& startFolder, const std::string& userFolder,
                                  const std::string& shippedFolder);

// The one start-up message: the folder, what was copied into it, what is
// missing. Empty when there is nothing to say.
std::string DataFolderMessage(const DataFolderChoice& choice);

// The start of the program: chooses the folder for a start in the current
// folder, fills it, moves into it (every file is then read and written
// there), says on standard error what DataFolderMessage says and returns
// that message. A home data file it names as missing is not reported again
// by the loads (HomeDataMissing). A command-line argument naming a file must
// be made absolute before this call, as the current folder may change.
std::string EnterDataFolder(const std::string& exeDir);

}  // namespace korvo
