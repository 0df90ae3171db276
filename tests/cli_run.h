// Runs the built korvo-cli and collects its exit status and output.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

struct CliRun {
    int code = -1;
    std::string out, err;
};

inline const std::string& KorvoCliPath() {
    static const std::string path = std::string(KORVO_BINARY_DIR) + "/tools/cli/korvo-cli";
    return path;
}

// `command` is run by the shell as it stands.
inline CliRun Shell(const std::string& command) {
    const std::string errFile =
        (std::filesystem::temp_directory_path() / ("korvo_cli_err_" + std::to_string(::getpid()) + ".txt")).string();
    CliRun r;
    FILE* p = popen(("{ " + command + "; } 2>" + errFile).c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream e(errFile);
    std::stringstream ss;
    ss << e.rdbuf();
    r.err = ss.str();
    std::filesystem::remove(errFile);
    return r;
}

// `args` is passed through the shell as it stands.
inline CliRun Korvo(const std::string& args) { return Shell(KorvoCliPath() + " " + args); }
