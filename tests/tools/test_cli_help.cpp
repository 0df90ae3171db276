// korvo-cli's help and version, from the built program.
#include <gtest/gtest.h>

#include <sstream>

#include "cli_run.h"

namespace {

// The command names of the overview's "Commands:" list.
std::vector<std::string> ListedCommands() {
    // ListedCommands takes the entries from the --help output. It starts after a line that is
    // exactly "Commands:" and stops at the next empty line. Each name runs from column 2 up to the
    // next space, so an entry "  sources  Lists objects" gives "sources".
    const CliRun r = Korvo("--help");
    std::vector<std::string> names;
    std::istringstream in(r.out);
    std::string line;
    bool inList = false;
    while (std::getline(in, line)) {
        if (line == "Commands:") inList = true;
        else if (line.empty()) inList = false;
        else if (inList) names.push_back(line.substr(2, line.find(' ', 2) - 2));
    }
    return names;
}

}  // namespace

// Every listed command is asked for help in three ways. Each must exit 0, print usage starting
// with its own name on standard output, list "-h, --help", and write nothing to standard error.
TEST(CliHelp, EveryCommandHasItsOwnHelpOnStandardOutputAndExitsZero) {
    const std::vector<std::string> commands = ListedCommands();
    ASSERT_FALSE(commands.empty());
    for (const std::string& c : commands) {
        SCOPED_TRACE(c);
        for (const std::string& ask : {c + " --help", c + " -h", "help " + c}) {
            const CliRun r = Korvo(ask);
            EXPECT_EQ(r.code, 0) << ask;
            // rfind(x, 0) == 0 tests that the output begins with x.
            EXPECT_EQ(r.out.rfind("Usage: korvo-cli " + c, 0), 0u) << r.out;
            EXPECT_NE(r.out.find("  -h, --help"), std::string::npos);
            EXPECT_EQ(r.err, "");
        }
    }
}

TEST(CliHelp, OverviewVersionAndMistakes) {
    struct Case {
        std::string args;
        int code;
        std::string outStart;  // "" when nothing goes to standard output
        std::string errStart;
    } cases[] = {
        {"--help", 0, "Usage: korvo-cli COMMAND", ""},
        {"help", 0, "Usage: korvo-cli COMMAND", ""},
        {"--help-all", 0, "Usage: korvo-cli COMMAND", ""},
        {"--version", 0, "korvo-cli ", ""},
        {"", 2, "", "Usage: korvo-cli COMMAND"},
        {"help nosuch", 2, "", "korvo-cli: unknown command 'nosuch'"},
        {"nosuch --help", 2, "", "korvo-cli: unknown command 'nosuch'"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.args);
        const CliRun r = Korvo(k.args);
        EXPECT_EQ(r.code, k.code);
        // With an empty outStart, rfind("", 0) is always 0, so the check below is what demands
        // empty output.
        EXPECT_EQ(r.out.rfind(k.outStart, 0), 0u) << r.out;
        if (k.outStart.empty()) {
            EXPECT_EQ(r.out, "");
        }
        EXPECT_EQ(r.err.rfind(k.errStart, 0), 0u) << r.err;
    }
    // The whole reference holds every command's help.
    const std::string all = Korvo("--help-all").out;
    // The --help-all text must contain every command's usage line.
    for (const std::string& c : ListedCommands())
        EXPECT_NE(all.find("Usage: korvo-cli " + c), std::string::npos) << c;
}
