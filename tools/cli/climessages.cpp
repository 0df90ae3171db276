/*
 * Sends the core's messages to standard error under the command's name while installed; every
 * confirmation is answered No.
 */
#include "tools/cli/climessages.h"

#include <cstdio>

namespace korvo::cli {

CommandMessages::CommandMessages(std::string command) : command_(std::move(command)) { SetMessageService(this); }

CommandMessages::~CommandMessages() { SetMessageService(nullptr); }

bool CommandMessages::Confirm(const std::string& text) {
    Print(text + " [answered No]");
    return false;
}

void CommandMessages::Print(std::string text) const {
    // Each carriage return becomes "; ", keeping a message on one line.
    for (std::size_t at; (at = text.find('\r')) != std::string::npos;) text.replace(at, 1, "; ");
    std::fprintf(stderr, "korvo-cli %s: %s\n", command_.c_str(), text.c_str());
}

}  // namespace korvo::cli
