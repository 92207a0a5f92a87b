// The tarnet-machine commands, callable in-process: args are the words after
// the program name; output goes to out, messages and usage to err. Returns
// the exit code: 0 done, 1 the command failed, 2 bad arguments.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace machine {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

int runMachineTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace machine
