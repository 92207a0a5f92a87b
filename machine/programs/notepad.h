// notepad.exe of the machine: the window "<name> - Editor" showing the text
// of the file its command line names (a missing file: an empty window and a
// line on err). Closing the window ends it (exit 0). Runs on the program's
// user-interface task.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace machine {

// The caption for a file: its name without the folder, "Unbenannt" for none.
std::string notepadCaption(const std::string& file);
int runNotepad(const std::vector<std::string>& args, std::ostream& err);

}  // namespace machine
