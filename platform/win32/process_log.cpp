/*
 * Keeps a text log with a tab-separated line for each program start and end, and works out from it
 * what is still running. The log functions build a list of fields, which append() escapes, joins
 * and writes to the current machine's file. readProcessLog() undoes this, matches starts to ends
 * by token and asks the kernel about the runner of a start without an end. endRunningPrograms()
 * acts on that result: it signals, waits, kills what is left and reads the log again to add
 * missing ends.
 */
#include "platform/win32/process_log.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <map>
#include <thread>

#include "platform/win32/ansi_case.h"
#include "platform/win32/command_line.h"
#include "platform/win32/machine_env.h"
#include "platform/win32/time.h"

namespace win32 {

namespace {

// The backslash is doubled too, or a path would change on reading: C:\temp is written C:\\temp,
// while a real tab becomes \t. The result holds no raw tab or line break, so those can separate
// fields and lines.
std::string escape(const std::string& field) {
    std::string out;
    for (char c : field) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string unescape(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 == field.size()) {
            out += field[i];
            continue;
        }
        const char c = field[++i];
        // An unknown letter stands for itself, which also turns a doubled backslash into one.
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

std::vector<std::string> fields(const std::string& line) {
    // Starting with one field gives even an empty line an f[0] for readProcessLog(). A tab at the
    // end adds an empty field, so an end without output still counts five.
    std::vector<std::string> out(1);
    for (char c : line) {
        if (c == '\t')
            out.emplace_back();
        else
            out.back() += c;
    }
    for (std::string& f : out) f = unescape(f);
    return out;
}

// Failure is silent: when the file cannot be opened, the record is lost and the caller goes on.
void append(const std::vector<std::string>& parts) {
    std::string line;
    for (size_t i = 0; i < parts.size(); ++i) line += (i ? "\t" : "") + escape(parts[i]);
    line += '\n';
    const std::string path = MachineEnv::current().path(kProcessLog).string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    // One write, so that the line lands whole after whatever others appended.
    [[maybe_unused]] const ssize_t n = ::write(fd, line.data(), line.size());
    ::close(fd);
}

}  // namespace

bool processRunning(long pid) {
    // Signal 0 only tests that the pid exists, and EPERM means it does but belongs to another
    // user. Zero and negative pids are refused first, because kill() takes them as process groups.
    if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM)) return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The name in parentheses may itself hold spaces or parentheses, so the last ')' counts: in
    // "71 (a) b) Z 1" the state letter is two places after it. Without such text the answer of
    // kill() stands.
    const size_t close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'Z';
}

namespace {

// The console utility's commands whose arguments carry key material.
bool isKeyCommand(const std::string& command) {
    return command == "W" || command == "w" || command == "K" || command == "E" || command == "e";
}

bool isConsoleUtility(const std::string& program) {
    std::string name = program.substr(program.find_last_of("\\/") + 1);
    const std::string upper = upperAnsi(name);
    return upper == "QCKIV52" || upper == "QCKIV51B" || upper == "QCKIV52.EXE" ||
           upper == "QCKIV51B.EXE";
}

}  // namespace

std::string maskedCommandLine(const std::string& program, const std::string& commandLine) {
    std::vector<std::string> argv = splitCommandLine(commandLine);
    if (argv.size() < 3 || !isConsoleUtility(program) || !isKeyCommand(argv[1])) return commandLine;
    // The program and the command stay readable: the arguments W 12 abcd are logged as W xx xxxx.
    for (size_t i = 2; i < argv.size(); ++i) argv[i].assign(argv[i].size(), 'x');
    return joinCommandLine(argv);
}

// Writes ten fields in the order readProcessLog() takes them by index. A line with another count
// is skipped there, so both must change together.
void logProcessStart(const ProcessStartRecord& r) {
    append({"start", r.token, crtTimeStamp(), std::to_string(r.runner),
            r.inProcess ? "in-process" : "process", r.program,
            maskedCommandLine(r.program, r.commandLine), r.directory, std::to_string(r.show),
            r.starter});
}

void logProcessEnd(const std::string& token, DWORD exitCode, const std::string& output) {
    append({"end", token, crtTimeStamp(), std::to_string(exitCode), output});
}

std::vector<ProcessRecord> readProcessLog() {
    std::vector<ProcessRecord> out;
    struct End {
        std::string time, output;
        DWORD code = 0;
    };
    // A quick program's end can land before its starter wrote the start.
    std::map<std::string, End> ends;
    std::ifstream in(MachineEnv::current().path(kProcessLog), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = fields(line);
        try {
            if (f[0] == "start" && f.size() == 10) {
                ProcessRecord r;
                r.start = {
                    f[1], std::stol(f[3]), f[4] == "in-process", f[5], f[6], f[7], std::stoi(f[8]),
                    f[9]};
                r.started = f[2];
                out.push_back(std::move(r));
            } else if (f[0] == "end" && f.size() == 5) {
                ends[f[1]] = {f[2], f[4], static_cast<DWORD>(std::stoul(f[3]))};
            }
        } catch (const std::exception&) {
            // A damaged line: skipped, the rest still reads.
        }
    }
    for (ProcessRecord& r : out) {
        if (auto it = ends.find(r.start.token); it != ends.end()) {
            r.ended = it->second.time;
            r.exitCode = it->second.code;
            r.output = it->second.output;
        }
        // The runner of an in-process start is its host process, so a start left without an end by
        // a host that died reads as not running.
        r.running = !r.ended && processRunning(r.start.runner);
    }
    return out;
}

int endRunningPrograms() {
    std::vector<ProcessRecord> asked;
    for (const auto& r : readProcessLog()) {
        // The runner of an in-process program is its host, and a signal would end that whole
        // process.
        if (!r.running || r.start.inProcess) continue;
        // The runner passes the request on and logs the end; a program
        // started from a shell is its own runner.
        ::kill(static_cast<pid_t>(r.start.runner), SIGTERM);
        asked.push_back(r);
    }
    // Ended means its runner is gone too, not only that the end is logged.
    auto anyLeft = [&] {
        for (const auto& r : asked)
            if (processRunning(r.start.runner)) return true;
        return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (anyLeft()) {
        if (std::chrono::steady_clock::now() > deadline) {
            // The negative pid reaches a whole process group. A program started from a shell may
            // lead none, so its own pid is killed as well.
            for (const auto& r : asked)
                if (processRunning(r.start.runner)) {
                    ::kill(-static_cast<pid_t>(r.start.runner), SIGKILL);
                    ::kill(static_cast<pid_t>(r.start.runner), SIGKILL);
                }
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // What ended by the signal without a runner to log it gets the end a
    // runner gives a program ended by a signal.
    for (const auto& r : readProcessLog())
        for (const auto& a : asked)
            if (r.start.token == a.start.token && !r.ended && !r.running)
                logProcessEnd(r.start.token, 3, "");
    return static_cast<int>(asked.size());
}

}  // namespace win32
