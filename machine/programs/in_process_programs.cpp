#include "machine/programs/in_process_programs.h"

#include <mutex>
#include <sstream>
#include <utility>

#include "machine/programs/renewal.h"
#include "platform/win32/command_line.h"
#include "platform/win32/processes.h"

namespace machine {

namespace {

constexpr RenewalProgram kPrograms[] = {RenewalProgram::Ipconfig, RenewalProgram::Qlipcfg,
                                        RenewalProgram::Qlipcfg2};

std::mutex outputMutex;
std::string output;

}  // namespace

void registerRenewalPrograms(win32::Edition edition) {
    for (RenewalProgram p : kPrograms) {
        const std::string path = renewalProgramPath(p, edition);
        if (path.empty()) continue;
        win32::registerInProcessProgram(
            path, [p, edition](const win32::ProgramStart& start) -> win32::DWORD {
                auto args = win32::splitCommandLine(start.commandLine);
                if (!args.empty()) args.erase(args.begin());
                std::ostringstream out;
                const int code = runRenewalProgram(p, edition, args, out);
                std::lock_guard<std::mutex> lock(outputMutex);
                output += out.str();
                return static_cast<win32::DWORD>(code);
            });
    }
}

void unregisterRenewalPrograms(win32::Edition edition) {
    for (RenewalProgram p : kPrograms) {
        const std::string path = renewalProgramPath(p, edition);
        if (!path.empty()) win32::unregisterInProcessProgram(path);
    }
}

std::string takeRenewalOutput() {
    std::lock_guard<std::mutex> lock(outputMutex);
    return std::exchange(output, {});
}

}  // namespace machine
