// korvo --help and --version: answered before any window or display exists.
#pragma once

#include <optional>

namespace korvo {

// The exit status when the command line asks for the help or the version
// (printed on standard output); nothing for a start of the program.
std::optional<int> AnswerInfoOption(int argc, char** argv);

}  // namespace korvo
