// The help texts of korvo-cli, all in help.cpp: an option added to a command
// is described there, beside every other command's.
#pragma once

#include <cstdio>
#include <string>

namespace korvo::cli {

// `korvo-cli --help`: usage, the commands with one line each, the options.
void PrintOverview(std::FILE* to);
// `korvo-cli CMD --help`; false when CMD has no help text.
bool PrintCommandHelp(const std::string& name, std::FILE* to);
// `korvo-cli --help-all`: the overview and every command's help (the manual
// page is made from it).
void PrintAllHelp(std::FILE* to);
// `korvo-cli --version`.
void PrintVersion(std::FILE* to);

}  // namespace korvo::cli
