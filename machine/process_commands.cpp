// tarnet-machine exec, processes and logon: the machine's programs started
// through CreateProcess, the process log, the startup links.
#include "machine/process_commands.h"

#include <fstream>
#include <iostream>

#include "machine/machine_tool.h"
#include "machine/startup_links.h"
#include "machine/tool_support.h"
#include "platform/ui/codepage.h"
#include "platform/win32/command_line.h"
#include "platform/win32/error_text.h"
#include "platform/win32/handles.h"
#include "platform/win32/last_error.h"
#include "platform/win32/process_log.h"
#include "platform/win32/processes.h"
#include "platform/win32/time.h"

namespace machine {

namespace {

// Starts the command line; the process information, or nothing with a
// message on err.
std::optional<win32::PROCESS_INFORMATION> start(std::string line, const std::string& directory,
                                                std::ostream& err) {
    // CreateProcess wants a command line it may write to, so line is taken by value. With no
    // application name given, the program is found from the line's first word.
    win32::PROCESS_INFORMATION pi{};
    if (!win32::CreateProcess(nullptr, line.data(), nullptr, nullptr, win32::FALSE, 0, nullptr,
                              directory.empty() ? nullptr : directory.c_str(), nullptr, &pi)) {
        failure(err, "cannot start " + line + ": " +
                         win32::errorText(static_cast<win32::LONG>(win32::GetLastError())));
        return std::nullopt;
    }
    // Only the process handle is left open, and the caller has to close it.
    win32::CloseHandle(pi.hThread);
    return pi;
}

}  // namespace

// Prints the new process's id and returns at once, or with --wait stays until the program ends and
// returns its exit code as the tool's own. A 1 or 2 may then come from the program as well as from
// a failed start or bad arguments.
int execCommand(const ToolArgs& args, std::ostream& out, std::ostream& err) {
    size_t at = 1;
    // The option counts only directly before the program. In "exec --wait PROG --wait" the second
    // one belongs to the program.
    const bool wait = at < args.size() && args[at] == "--wait";
    if (wait) ++at;
    if (at >= args.size()) return usageError(err, "exec needs a program (its Windows path)");
    if (!useExistingMachine(err)) return kExitFailed;
    // The terminal's words are UTF-8; the machine's are ANSI (1252).
    std::vector<std::string> words;
    // All words are converted before anything is started, so one that has no form in the code page
    // ends the command with a usage error and no process.
    for (size_t i = at; i < args.size(); ++i) {
        const auto ansi = ui::utf8ToAnsi(args[i]);
        if (!ansi)
            return usageError(err,
                              "\"" + args[i] + "\" cannot be written in the machine's code page");
        words.push_back(*ansi);
    }
    std::string line = win32::joinCommandLine({words[0]});
    // Each word is quoted separately, so an argument with a space in it reaches the program as one
    // argument.
    for (size_t i = 1; i < words.size(); ++i) line += " " + win32::quoteArgument(words[i]);
    const auto pi = start(line, "", err);
    if (!pi) return kExitFailed;
    out << pi->dwProcessId << '\n';
    if (!wait) {
        win32::CloseHandle(pi->hProcess);
        return kExitOk;
    }
    // There is no time limit: a program that does not end keeps the command waiting.
    win32::WaitForSingleObject(pi->hProcess, win32::INFINITE);
    win32::DWORD code = 0;
    win32::GetExitCodeProcess(pi->hProcess, &code);
    // The handle is no longer needed, because the output is found through the process log: the
    // entry whose runner is this process id names the file to copy.
    win32::CloseHandle(pi->hProcess);
    // What the program wrote on its console follows its id.
    for (const auto& r : win32::readProcessLog())
        if (r.start.runner == static_cast<long>(pi->dwProcessId) && !r.output.empty())
            out << std::ifstream(r.output).rdbuf();
    return static_cast<int>(code);
}

// Prints one line per log entry with its fields separated by tabs; the output file comes last and
// only where there is one.
int processesCommand(const ToolArgs& args, std::ostream& out, std::ostream& err) {
    if (args.size() > 1) return usageError(err, "processes takes no arguments");
    if (!useExistingMachine(err)) return kExitFailed;
    for (const auto& r : win32::readProcessLog()) {
        // An entry that is not running counts as ended when it has an exit code and as gone when
        // it has none. The ended branch reads the end time unchecked, so the log must set it
        // together with the exit code.
        out << r.start.runner << (r.start.inProcess ? " in-process" : "") << '\t' << r.started
            << '\t';
        if (r.running)
            out << "running";
        else if (r.exitCode)
            out << "ended " << *r.ended << " exit " << *r.exitCode;
        else
            out << "gone";
        // The machine's texts are ANSI (1252); the terminal reads UTF-8.
        out << '\t' << ui::ansiToUtf8(r.start.commandLine) << "\tdirectory "
            << (r.start.directory.empty() ? "(starter's)" : ui::ansiToUtf8(r.start.directory))
            << "\tshow " << r.start.show << "\tby " << ui::ansiToUtf8(r.start.starter);
        if (!r.output.empty()) out << "\toutput " << r.output;
        out << '\n';
    }
    return kExitOk;
}

// Starts each startup link without waiting for the programs. A bad link or a failed start is
// counted and the rest still run: with three links and one broken, two programs start and the
// command returns 1.
int logonCommand(const ToolArgs& args, std::ostream& out, std::ostream& err) {
    if (args.size() > 1) return usageError(err, "logon takes no arguments");
    if (!useExistingMachine(err)) return kExitFailed;
    int failed = 0;
    for (const auto& s : startupLinks()) {
        if (!s.link || s.link->target.empty()) {
            err << "tarnet-machine: " << s.file << " is no shell link\n";
            ++failed;
            continue;
        }
        // Only the target is quoted. The link's arguments are already written as a command line's
        // tail, and quoting them would turn "/a /b" into a single argument.
        std::string line = win32::joinCommandLine({s.link->target});
        if (!s.link->arguments.empty()) line += " " + s.link->arguments;
        // An empty working directory reaches CreateProcess as null, so the program starts in this
        // process's current directory.
        if (auto pi = start(line, s.link->workingDirectory, err)) {
            out << s.file << ": " << pi->dwProcessId << '\n';
            win32::CloseHandle(pi->hProcess);
        } else {
            ++failed;
        }
    }
    return failed ? kExitFailed : kExitOk;
}

int endRunningProcesses(std::ostream& out) {
    const int ended = win32::endRunningPrograms();
    // Nothing is printed when no program was running.
    if (ended) out << "ended " << ended << " running program" << (ended == 1 ? "" : "s") << '\n';
    return ended;
}

}  // namespace machine
