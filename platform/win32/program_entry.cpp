/*
 * Lets a program start only on an existing machine, and logs the starts that no runner logs.
 * enterMachineProgram() loads the settings first and ends the process when there are none. It then
 * writes a start line unless a runner is the parent, and an exit handler writes the matching end.
 */
#include "platform/win32/program_entry.h"

#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/win32/machine_env.h"
#include "platform/win32/process_log.h"
#include "platform/win32/processes.h"
#include "platform/win32/program_image.h"

namespace win32 {

namespace {

// Kept for the end: on_exit hands over a pointer only.
std::string shellStartToken;

// Runs on exit() or a return from main, not on a death by signal; endRunningPrograms() adds the
// end of those it stopped.
void logShellEnd(int status, void*) {
    // As a Linux exit status carries it, the same the runner logs.
    logProcessEnd(shellStartToken, static_cast<DWORD>(status & 0xFF), "");
}

void logShellStart() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // The time keeps the token unique when a pid is used again.
    shellStartToken =
        std::to_string(::getpid()) + ".shell." +
        std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    const ProgramImage& image = programImage();
    logProcessStart({shellStartToken, static_cast<long>(::getpid()), false, image.path,
                     image.commandLine, "", SW_SHOWDEFAULT_START, "(Linux shell)"});
    ::on_exit(logShellEnd, nullptr);
}

}  // namespace

std::string noMachineText(const std::filesystem::path& dir) {
    return "no machine in \"" + dir.string() + "\" (tarnet-machine create --os ... makes one)";
}

bool loadMachineOrTell() {
    const auto dir = MachineEnv::defaultDir();
    if (loadSettings(dir)) return true;
    const std::string text =
        std::string(program_invocation_short_name) + ": " + noMachineText(dir) + "\n";
    [[maybe_unused]] const ssize_t n = ::write(2, text.data(), text.size());
    return false;
}

void enterMachineProgram() {
    // _exit() skips exit handlers and static destructors.
    if (!loadMachineOrTell()) ::_exit(kExitNoMachine);
    if (machineProcessId() == ::getpid()) logShellStart();
}

}  // namespace win32
