/*
 * Gives the tool's commands their shared usage text, error messages and checks of the machine they
 * work on. A command first calls useExistingMachine, which makes the directory's machine the
 * current one for the process; runningDesktops then asks about that current machine. Each check
 * writes its own message through failure and tells the caller by false or an empty optional, so a
 * caller that gets one has nothing more to print.
 */
#include "machine/tool_support.h"

#include "machine/machine_tool.h"
#include "machine/programs/desktop_file.h"
#include "platform/win32/error_text.h"
#include "platform/win32/host_socket.h"
#include "platform/win32/machine_env.h"
#include "platform/win32/program_entry.h"
#include "platform/win32/registry_store.h"

namespace machine {

// usageError prints this text whole after its message, so a new command or option has to be added
// both in the synopsis at the top and in the descriptions below. A doubled backslash prints as
// one.
const char* const kToolUsage =
    "usage: tarnet-machine create --os 95|98|me|nt4|2000|xp [--adapters N] [--cpus N]\n"
    "                             [--user admin|user] [--wired N] [--winsock2]\n"
    "                             [--without PROGRAM]... [--force]\n"
    "       tarnet-machine show\n"
    "       tarnet-machine reg export [KEY]\n"
    "       tarnet-machine reg import FILE\n"
    "       tarnet-machine atoms\n"
    "       tarnet-machine demo\n"
    "       tarnet-machine start [--driver FILE]\n"
    "       tarnet-machine run [--driver FILE]\n"
    "       tarnet-machine stop\n"
    "       tarnet-machine exec [--wait] PROGRAM [ARGS...]\n"
    "       tarnet-machine processes\n"
    "       tarnet-machine logon\n"
    "       tarnet-machine windows\n"
    "       tarnet-machine shot DIR\n"
    "       tarnet-machine power suspend|resume\n"
    "       tarnet-machine service NAME start|stop\n"
    "The machine directory is $TARNET_MACHINE, else $XDG_STATE_HOME/tarnet/machine,\n"
    "else ~/.local/state/tarnet/machine.\n"
    "  create   makes the machine and installs N RQ630 adapters (0 to 4, default 1) on\n"
    "           N processors (default 1) for an administrator (default) or a plain user;\n"
    "           an existing machine is replaced only with --force, which first stops what\n"
    "           runs on it; --wired N adds N wired Ethernet adapters (0 to 4), --winsock2\n"
    "           installs Windows Sockets 2 on 95, --without leaves out one of the\n"
    "           machine's programs (control.exe, notepad.exe, ipconfig.exe, qlipcfg.exe,\n"
    "           qlipcfg2.exe)\n"
    "  show     prints the machine, its installed adapters, its network (interfaces,\n"
    "           leases, bound endpoints) and its services\n"
    "  reg      writes the registry, or the tree of KEY (HKEY_LOCAL_MACHINE\\...), as\n"
    "           REGEDIT4 text, or applies such a file (all of it or, on an error, nothing)\n"
    "  atoms    lists the global atom table: atom, references and name, one a line\n"
    "  demo     makes an XP machine (replacing an earlier demo machine), starts it and\n"
    "           shows its adapter through the access library, then stops it\n"
    "  start    boots the machine in a background host: enters the edition's driver, plugs\n"
    "           the adapters in and starts them, serves the tools, and says how each went\n"
    "  run      the same in the foreground, until Ctrl-C or tarnet-machine stop\n"
    "  stop     ends the machine's running programs, halts the adapters and the driver\n"
    "           and ends the host\n"
    "  exec     starts PROGRAM (its Windows path, such as C:\\WINDOWS\\notepad.exe) as\n"
    "           CreateProcess does and prints its process id; --wait waits for it and\n"
    "           exits with its code\n"
    "  processes  lists each start and end of a program on the machine\n"
    "  logon    starts the links of the startup folder\n"
    "  windows  lists the top-level windows of the GUI programs: process, caption, class,\n"
    "           visible or hidden, modal, rectangle\n"
    "  shot     writes each GUI program's visible windows and notification-area icons\n"
    "           into DIR as PNG files\n"
    "  power    sends the GUI programs' windows the power events of a suspend (0, 4)\n"
    "           and then halts the started host's adapters as NDIS does for a sleep;\n"
    "           resume starts them again, then sends the events of a resume (18, 7)\n"
    "  service  starts or stops a service of the machine as an administrator\n"
    "           --driver enters that module of the bin folder instead of the edition's\n";

// Returns the exit code, so that a command can report and leave in one statement.
int usageError(std::ostream& err, const std::string& message) {
    err << "tarnet-machine: " << message << '\n' << kToolUsage;
    return kExitUsage;
}

int failure(std::ostream& err, const std::string& message) {
    err << "tarnet-machine: " << message << '\n';
    return kExitFailed;
}

// The steps go from cheap to costly: settings, then the switch, then a trial read of the registry.
// On a registry error the process has already been switched to the machine, though the result is
// false.
bool useExistingMachine(std::ostream& err, bool needsRegistry) {
    const auto dir = win32::MachineEnv::defaultDir();
    // Tested before the switch, so a directory without a machine never becomes the current one.
    if (!win32::loadSettings(dir)) {
        failure(err, win32::noMachineText(dir));
        return false;
    }
    win32::MachineEnv::use(dir);
    // Commands that do not need the registry leave here and so still work on a machine whose
    // registry is damaged.
    if (!needsRegistry) return true;
    // Read once up front, so that a damaged registry is said as such and
    // not taken for a machine with nothing installed.
    const win32::LONG rc =
        win32::regstore::readTx([](win32::regstore::Tx&) { return win32::ERROR_SUCCESS; });
    // Damage has its own message, apart from other failures such as a store that cannot be opened,
    // whose error text is added below.
    if (rc == win32::ERROR_BADDB) {
        failure(err, "the registry of the machine in \"" + dir.string() +
                         "\" is damaged; nothing was read from it or written into it");
        return false;
    }
    if (rc != win32::ERROR_SUCCESS) {
        failure(err, "cannot open the registry of the machine in \"" + dir.string() +
                         "\": " + win32::errorText(rc));
        return false;
    }
    return true;
}

// An empty list and no list mean different things: with the host running but no GUI program the
// result is an empty vector, which is a success; without either it is nullopt and a message. The
// machine must have been made current before, since the host is looked up by the current
// directory.
std::optional<std::vector<long>> runningDesktops(std::ostream& err) {
    std::vector<long> pids = desktopProcesses();
    // The host is looked up only when no program was found; one running program is enough.
    if (pids.empty() && !win32::host::runningHostPid(win32::MachineEnv::current().dir())) {
        failure(err, "no host runs for this machine, and none of its programs shows a window");
        return std::nullopt;
    }
    return pids;
}

}  // namespace machine
