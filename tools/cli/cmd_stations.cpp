// korvo-cli stations [--csv] FILE: the station data base ("ZELPHAR.ini" or an
// .xls workbook) as CSV, the title row first. Plain output has one line per
// non-empty row; --csv keeps the row numbers (line n is row n, empty rows as
// empty lines), which is what the program reads back after a workbook import.
//
// The workbook library can crash or loop on a damaged file, so a workbook is
// read in a child process with a time limit; whatever goes wrong, the reason
// goes to standard error and the exit status is 2.
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/atomicfile.h"
#include "core/stationfile.h"
#include "core/workbook.h"
#include "tools/cli/cli.h"

namespace korvo::cli {
namespace {

constexpr int WorkbookSeconds = 10;

bool IsWorkbook(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".xls";
}

int Fail(const std::string& path, const std::string& why) {
    std::fprintf(stderr, "korvo-cli stations: %s: %s\n", path.c_str(), why.c_str());
    return 2;
}

// In the child: the whole read, the CSV on fd, problems on stderr.
int ReadWorkbookChild(const std::string& path, bool keepRows, int fd) {
    StationTable table;
    const WorkbookImportResult r = ImportStationWorkbook(path, table);
    if (!r.ok) return Fail(path, r.error);
    if (StationCount(table) == 0) return Fail(path, "holds no station (the first worksheet is empty)");
    if (r.leftOut > 0)
        std::fprintf(stderr, "korvo-cli stations: %s: %d cells outside the table's %d columns and %d rows were left out\n",
                     path.c_str(), r.leftOut, table.Cols(), table.Rows());
    return WriteAll(fd, StationTableCsv(table, keepRows)) ? 0 : 1;
}

int ReadWorkbook(const std::string& path, bool keepRows) {
    int fds[2];
    if (::pipe(fds) != 0) return Fail(path, std::strerror(errno));
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return Fail(path, std::strerror(errno));
    if (pid == 0) {
        ::close(fds[0]);
        const int rc = ReadWorkbookChild(path, keepRows, fds[1]);
        std::fflush(stderr);
        ::_exit(rc);
    }
    ::close(fds[1]);
    std::string csv;
    bool timedOut = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(WorkbookSeconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;  // the deadline check above ends the wait
        char buf[65536];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        csv.append(buf, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    if (timedOut) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) return Fail(path, "reading the workbook took longer than " + std::to_string(WorkbookSeconds) +
                                        " s; it is probably damaged");
    if (WIFSIGNALED(status))
        return Fail(path, "the workbook is damaged: reading it crashed the workbook library (" +
                              std::string(::strsignal(WTERMSIG(status))) + ")");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 2;  // the child told why
    std::fputs(csv.c_str(), stdout);
    return 0;
}

int RunStations(Args& a) {
    const bool keepRows = a.Take("--csv");
    const std::string path = a.Next("station file");
    a.ExpectEnd();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) throw UsageError("station file not found: " + path);
    if (S_ISDIR(st.st_mode)) return Fail(path, "is a folder, not a station file");
    if (IsWorkbook(path)) return ReadWorkbook(path, keepRows);
    StationTable table;
    const StationLoadResult r = LoadStationTable(path, table);
    if (!r.found || !r.error.empty()) return Fail(path, r.error);
    if (StationCount(table) == 0) return Fail(path, "holds no station");
    for (const std::string& m : r.messages) std::fprintf(stderr, "korvo-cli stations: %s: %s\n", path.c_str(), m.c_str());
    std::fputs(StationTableCsv(table, keepRows).c_str(), stdout);
    return 0;
}

const Register reg({"stations", "stations [--csv] FILE   (ZELPHAR.ini or an .xls workbook; --csv: line n is row n)",
                    RunStations});

}  // namespace
}  // namespace korvo::cli
