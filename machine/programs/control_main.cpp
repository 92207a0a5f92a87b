// control.exe: the machine's control-panel host.
#include <iostream>
#include <string>
#include <vector>

#include "machine/programs/control_panel.h"
#include "machine/programs/gui_program.h"
#include "platform/win32/command_line.h"
#include "platform/win32/program_image.h"

int main(int argc, char** argv) {
    // The arguments as Windows handed them over, not as a Linux shell split them.
    std::vector<std::string> args = win32::splitCommandLine(win32::GetCommandLine());
    if (!args.empty()) args.erase(args.begin());
    return machine::runGuiProgram(argc, argv,
                                  [args] { return machine::runControlPanel(args, std::cerr); });
}
