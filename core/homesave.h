// "Save as Home Data": the home data file is overwritten only after the
// operator has seen what will be written and said yes.
#pragma once

#include <string>

namespace korvo {

// The question, with the home station, band and planner limits that the
// save would write.
std::string HomeSaveQuestion();
// Asks (Messages().Confirm) and saves on Yes; true when the file was written.
bool ConfirmAndSaveHomeData();

}  // namespace korvo
