/*
 * Makes the machine's programs startable inside the current process: a table pairs each file name
 * with a function, and registering puts a callable for it at every full path the edition gives
 * that file. A start then splits the command line, runs the function with a stream of its own and
 * adds the text to one shared buffer, which takeProgramOutput hands over and empties. Notepad sits
 * in the same table but has its own pair of register calls.
 */
#include "machine/programs/in_process_programs.h"

#include <functional>
#include <mutex>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "machine/programs/control_panel.h"
#include "machine/programs/notepad.h"
#include "machine/programs/renewal.h"
#include "platform/win32/command_line.h"
#include "platform/win32/folders.h"
#include "platform/win32/machine_env.h"
#include "platform/win32/machine_programs.h"
#include "platform/win32/processes.h"

namespace machine {

namespace {

using Entry = std::function<int(win32::Edition, const std::vector<std::string>&, std::ostream&)>;

struct Program {
    const char* file;
    Entry run;
};

constexpr const char* kNotepad = "notepad.exe";

const std::vector<Program>& programs() {
    using namespace std::placeholders;
    // Built at the first call and kept from then on. Every entry ends up with the same signature:
    // the lambdas drop the edition, which their programs don't take, and bind fixes the
    // RenewalProgram and passes the three call arguments on.
    static const std::vector<Program> table{
        {"control.exe", [](win32::Edition, const auto& args,
                           std::ostream& out) { return runControlPanel(args, out); }},
        {kNotepad,
         [](win32::Edition, const auto& args, std::ostream& out) { return runNotepad(args, out); }},
        {"ipconfig.exe", std::bind(runRenewalProgram, RenewalProgram::Ipconfig, _1, _2, _3)},
        {"qlipcfg.exe", std::bind(runRenewalProgram, RenewalProgram::Qlipcfg, _1, _2, _3)},
        {"qlipcfg2.exe", std::bind(runRenewalProgram, RenewalProgram::Qlipcfg2, _1, _2, _3)},
    };
    return table;
}

// Every full path of the program on the edition.
std::vector<std::string> pathsOf(const std::string& file, win32::Edition e) {
    // A set of bits: a file kept in both folders gives two paths, one kept in neither gives none.
    const unsigned places = win32::machineProgramPlaces(file, e);
    std::vector<std::string> paths;
    if (places & win32::kInWindowsFolder) paths.push_back(win32::windowsFolder(e) + "\\" + file);
    if (places & win32::kInSystemFolder) paths.push_back(win32::systemFolder(e) + "\\" + file);
    return paths;
}

// Held for every access to output.
std::mutex outputMutex;
std::string output;

void registerProgram(const Program& p, win32::Edition edition) {
    if (!win32::machineProgramPlaces(p.file, win32::MachineEnv::current().settings())) return;
    for (const std::string& path : pathsOf(p.file, edition))
        win32::registerInProcessProgram(
            path, [run = p.run, edition](const win32::ProgramStart& start) -> win32::DWORD {
                auto args = win32::splitCommandLine(start.commandLine);
                // The first word is the program itself: "ipconfig.exe /renew" hands on just
                // "/renew". An empty command line has nothing to erase.
                if (!args.empty()) args.erase(args.begin());
                std::ostringstream out;
                const int code = run(edition, args, out);
                // Locked only after the run, so a program that waits for its window to close
                // doesn't hold up the others. Each run's text goes in whole, in the order the runs
                // end.
                std::lock_guard<std::mutex> lock(outputMutex);
                output += out.str();
                return static_cast<win32::DWORD>(code);
            });
}

void unregisterProgram(const Program& p, win32::Edition edition) {
    for (const std::string& path : pathsOf(p.file, edition))
        win32::unregisterInProcessProgram(path);
}

bool isNotepad(const Program& p) {
    return std::string_view(p.file) == kNotepad;
}

}  // namespace

void registerMachinePrograms(win32::Edition edition) {
    for (const Program& p : programs())
        if (!isNotepad(p)) registerProgram(p, edition);
}

void unregisterMachinePrograms(win32::Edition edition) {
    for (const Program& p : programs())
        if (!isNotepad(p)) unregisterProgram(p, edition);
}

void registerNotepad(win32::Edition edition) {
    for (const Program& p : programs())
        if (isNotepad(p)) registerProgram(p, edition);
}

void unregisterNotepad(win32::Edition edition) {
    for (const Program& p : programs())
        if (isNotepad(p)) unregisterProgram(p, edition);
}

std::string takeProgramOutput() {
    std::lock_guard<std::mutex> lock(outputMutex);
    return std::exchange(output, {});
}

}  // namespace machine
