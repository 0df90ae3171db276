// korvo-cli: the program's scriptable face. Every figure a window shows for a
// given instant is reachable from here too.
#include <cstdio>
#include <exception>
#include <iostream>

#include "tools/cli/cli.h"

using namespace korvo::cli;

// Lists each command's usage line from the command table, then the --band note; the caller picks
// the stream.
static void PrintUsage(std::FILE* to) {
    std::fprintf(to, "usage: korvo-cli COMMAND [options]\ncommands:\n");
    for (const Command& c : Commands()) std::fprintf(to, "  %s\n", c.Usage);
    std::fprintf(to, "--band N: %s (or the frequency in MHz)\n", BandHelp().c_str());
}

int main(int argc, char** argv) {
    std::vector<std::string> words(argv + 1, argv + argc);
    // Bare invocation is a misuse, so usage goes to stderr with exit 2; an explicit help request
    // goes to stdout with exit 0.
    if (words.empty() || words[0] == "--help" || words[0] == "-h" || words[0] == "help") {
        PrintUsage(words.empty() ? stderr : stdout);
        return words.empty() ? 2 : 0;
    }
    const std::string name = words[0];
    words.erase(words.begin());
    // The first word picks a command by exact name, and the remaining words become its Args.
    for (const Command& c : Commands()) {
        if (name != c.Name) continue;
        Args args(std::move(words));
        try {
            return c.Run(args);
        } catch (const UsageError& e) {
            std::fprintf(stderr, "korvo-cli %s: %s\n", name.c_str(), e.what());
            return 2;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "korvo-cli %s: %s\n", name.c_str(), e.what());
            return 1;
        }
    }
    // Reached only when no command name matched.
    std::fprintf(stderr, "korvo-cli: unknown command '%s' (try korvo-cli --help)\n", name.c_str());
    return 2;
}
