// tarnet-machine: makes, shows and inspects the simulated PC the system runs on.
#include <iostream>
#include <string>
#include <vector>

#include "machine/machine_tool.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return machine::runMachineTool(args, std::cout, std::cerr);
}
