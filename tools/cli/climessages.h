// What the core tells the operator while a long-running command works, on
// standard error under the command's name, one line each (a window's line
// breaks become "; "). Confirmations are answered No.
#pragma once

#include <string>

#include "core/services.h"

namespace korvo::cli {

class CommandMessages : public IMessageService {
public:
    // Installed as the message service while it lives.
    explicit CommandMessages(std::string command);
    ~CommandMessages() override;
    bool Confirm(const std::string& text) override;
    void Warning(const std::string& text) override { Print(text); }
    void Information(const std::string& text) override { Print(text); }
    void Error(const std::string& text) override { Print(text); }
    void Print(std::string text) const;

private:
    std::string command_;
};

}  // namespace korvo::cli
