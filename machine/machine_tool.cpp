/*
 * Dispatches a word list to one command: runMachineTool looks up the first word in a constant
 * table and calls the function beside it. Each handler gets the whole list, command word included,
 * and its exit code is returned unchanged.
 */
#include "machine/machine_tool.h"

#include <string_view>

#include "machine/show_machine.h"
#include "machine/tool_support.h"

namespace machine {

int showCommand(const ToolArgs& args, std::ostream& out, std::ostream& err) {
    // The command word itself is args[0], so a bare "show" has size 1.
    if (args.size() > 1) return usageError(err, "show takes no arguments");
    if (!useExistingMachine(err)) return kExitFailed;
    return showMachine(out) ? kExitOk : kExitFailed;
}

namespace {

struct Command {
    std::string_view name;
    int (*run)(const ToolArgs&, std::ostream&, std::ostream&);
};

constexpr Command kCommands[] = {
    {"create", createCommand},   {"show", showCommand},
    {"reg", regCommand},         {"atoms", atomsCommand},
    {"demo", demoCommand},       {"start", startCommand},
    {"run", runCommand},         {"stop", stopCommand},
    {"exec", execCommand},       {"processes", processesCommand},
    {"logon", logonCommand},     {"windows", windowsCommand},
    {"shot", shotCommand},       {"power", powerCommand},
    {"service", serviceCommand},
};

}  // namespace

int runMachineTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) return usageError(err, "no command given");
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        out << kToolUsage;
        return kExitOk;
    }
    for (const auto& c : kCommands) {
        if (args[0] != c.name) continue;
        // Only a help word standing alone after the command is answered here; "exec prog --help"
        // has three words and reaches execCommand, which passes the option on to the program.
        if (args.size() == 2 && (args[1] == "--help" || args[1] == "-h")) {
            out << kToolUsage;
            return kExitOk;
        }
        return c.run(args, out, err);
    }
    return usageError(err, "unknown command \"" + args[0] + "\"");
}

}  // namespace machine
