// What the tarnet-machine commands share: their usage, their messages and
// the machine they work on.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace machine {

using ToolArgs = std::vector<std::string>;

extern const char* const kToolUsage;

// "tarnet-machine: message" and the usage on err; the usage exit code.
int usageError(std::ostream& err, const std::string& message);
// "tarnet-machine: message" on err; the failure exit code.
int failure(std::ostream& err, const std::string& message);

// Switches the process to the machine of the machine directory; false, with
// a message on err, when the directory holds none (nothing is made there)
// or, with needsRegistry, when its registry is damaged or cannot be opened.
bool useExistingMachine(std::ostream& err, bool needsRegistry = true);

// The current machine's GUI programs that run now (desktop_file.h); none,
// with a message on err, when neither one of them nor its host runs.
std::optional<std::vector<long>> runningDesktops(std::ostream& err);

// The tool's commands; args[0] is the command's own name.
int createCommand(const ToolArgs& args, std::ostream& out, std::ostream& err);
int demoCommand(const ToolArgs& args, std::ostream& out, std::ostream& err);
int showCommand(const ToolArgs& args, std::ostream& out, std::ostream& err);
int regCommand(const ToolArgs& args, std::ostream& out, std::ostream& err);
int atomsCommand(const ToolArgs& args, std::ostream& out, std::ostream& err);
int startCommand(const ToolArgs& args, std::ostream& out, std::ostream& err);
int runCommand(const ToolArgs& args, std::ostream& out, std::ostream& err);
int stopCommand(const ToolArgs& args, std::ostream& out, std::ostream& err);
int execCommand(const ToolArgs& args, std::ostream& out, std::ostream& err);
int processesCommand(const ToolArgs& args, std::ostream& out, std::ostream& err);
int logonCommand(const ToolArgs& args, std::ostream& out, std::ostream& err);
int windowsCommand(const ToolArgs& args, std::ostream& out, std::ostream& err);
int shotCommand(const ToolArgs& args, std::ostream& out, std::ostream& err);
int powerCommand(const ToolArgs& args, std::ostream& out, std::ostream& err);
int serviceCommand(const ToolArgs& args, std::ostream& out, std::ostream& err);

}  // namespace machine
