// notepad.exe: the machine's text viewer.
#include <iostream>
#include <string>
#include <vector>

#include "machine/programs/gui_program.h"
#include "machine/programs/notepad.h"
#include "platform/win32/command_line.h"
#include "platform/win32/program_image.h"

int main(int argc, char** argv) {
    // The arguments come from the Windows command line; argc and argv only go on to runGuiProgram.
    // The program's name is dropped, or runNotepad would join it to the file name.
    std::vector<std::string> args = win32::splitCommandLine(win32::GetCommandLine());
    if (!args.empty()) args.erase(args.begin());
    return machine::runGuiProgram(argc, argv,
                                  [args] { return machine::runNotepad(args, std::cerr); });
}
