// Runs a tarnet-machine command in-process and keeps what it said.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "machine/machine_tool.h"

namespace machine {

struct ToolRun {
    int code;
    std::string out;
    std::string err;
};

inline ToolRun tool(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int code = runMachineTool(args, out, err);
    return {code, out.str(), err.str()};
}

}  // namespace machine
