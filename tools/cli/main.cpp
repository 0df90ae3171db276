// korvo-cli: the program's scriptable face. Every figure a window shows for a
// given instant is reachable from here too.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <iostream>

#include "tools/cli/cli.h"
#include "tools/cli/help.h"

using namespace korvo::cli;

namespace {
bool IsHelp(const std::string& w) { return w == "--help" || w == "-h"; }
}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words(argv + 1, argv + argc);
    if (words.empty()) {
        PrintOverview(stderr);
        return 2;
    }
    if (IsHelp(words[0]) || words[0] == "help") {
        // `korvo-cli help CMD` is `korvo-cli CMD --help`.
        if (words.size() > 1 && words[0] == "help") {
            if (PrintCommandHelp(words[1], stdout)) return 0;
            std::fprintf(stderr, "korvo-cli: unknown command '%s' (try korvo-cli --help)\n", words[1].c_str());
            return 2;
        }
        PrintOverview(stdout);
        return 0;
    }
    if (words[0] == "--help-all") {
        PrintAllHelp(stdout);
        return 0;
    }
    if (words[0] == "--version" || words[0] == "-v") {
        PrintVersion(stdout);
        return 0;
    }
    const std::string name = words[0];
    words.erase(words.begin());
    for (const Command& c : Commands()) {
        if (name != c.Name) continue;
        if (std::any_of(words.begin(), words.end(), IsHelp)) {
            if (!PrintCommandHelp(name, stdout)) std::printf("usage: korvo-cli %s\n", c.Usage);
            return 0;
        }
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
    std::fprintf(stderr, "korvo-cli: unknown command '%s' (try korvo-cli --help)\n", name.c_str());
    return 2;
}
