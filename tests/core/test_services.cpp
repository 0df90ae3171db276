// A message box text on a terminal: one line, no raw carriage return.
#include <gtest/gtest.h>

#include "core/services.h"

using namespace korvo;

// Checks that OneLine folds a message box text into one terminal line: each run of carriage
// returns, newlines and the indentation after them becomes a single sentence gap, and a full stop
// is added only where the text before it does not already end in one or a question mark.
TEST(OneLine, LineBreaksBecomeSentenceGaps) {
    const std::pair<const char*, const char*> cases[] = {
        {"File not found", "File not found"},
        {"The sky file holds an impossible value (9 K)\rIts sky temperatures are not used",
         "The sky file holds an impossible value (9 K). Its sky temperatures are not used"},
        {"The file you selected is not a Home Data type File.\r         Please choose a correct file.\r\r"
         "        EMEHome.dat is the default file.",
         "The file you selected is not a Home Data type File. Please choose a correct file. EMEHome.dat is the "
         "default file."},
        {"Overwrite?\r\n\r\nHome  K1ABC", "Overwrite? Home  K1ABC"},
        {"ends with a break\r", "ends with a break"},
        {"\rstarts with one", "starts with one"},
        {"", ""},
    };
    // Breaks at either end vanish without a gap, while double spaces inside a line, as in the call
    // sign case, are kept.
    for (const auto& [text, line] : cases) EXPECT_EQ(OneLine(text), line) << text;
}
