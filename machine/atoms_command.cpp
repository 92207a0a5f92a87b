// tarnet-machine atoms: the machine's global atom table, one atom a line.
#include "machine/machine_tool.h"
#include "machine/tool_support.h"
#include "platform/win32/atoms.h"

namespace machine {

int atomsCommand(const ToolArgs& args, std::ostream& out, std::ostream& err) {
    if (args.size() > 1) return usageError(err, "atoms takes no arguments");
    if (!useExistingMachine(err)) return kExitFailed;
    for (const auto& atom : win32::listGlobalAtoms()) out << win32::formatAtomLine(atom) << '\n';
    return kExitOk;
}

}  // namespace machine
