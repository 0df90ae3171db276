// Every save of the home data file from a window: the file is overwritten
// only after the operator has seen what will be written and said yes, and
// never with a record that its own loader would refuse at the next start.
#pragma once

#include <string>

namespace korvo {

// The question, with the home station, band, planner limits and the rotator
// settings that the save would write.
std::string HomeSaveQuestion();
// True, after one error naming the field, when the shared home record holds
// a value its loader would refuse: such a record is written nowhere.
bool HomeRecordRefused();
// Refuses a record the loader would refuse; otherwise asks (Messages().Confirm) and saves on Yes. True when the file
// was written.
bool ConfirmAndSaveHomeData();

}  // namespace korvo
