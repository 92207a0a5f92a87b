// The machine's process log, "processes.log" of the machine directory: a
// line for each start and each end of a program, from every process of the
// machine, as `tarnet-machine processes` shows them.
//
// Rules the callers may rely on:
// - A start gives the program's Windows path, its command line (the console
//   utility's key arguments masked, each as long as it was), the directory,
//   the show mode, the starting program and the time; an end the exit code
//   and where the program's console output went. Fields are escaped so
//   that tabs and line breaks in a command line cannot forge a line.
// - Lines are appended whole, so that processes writing at once do not mix
//   them; a line that does not read back is skipped.
// - A program counts as running while its start has no end and the host
//   process that runs it is alive.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/types.h"

namespace win32 {

inline constexpr const char* kProcessLog = "processes.log";

struct ProcessStartRecord {
    std::string token;  // names the start in the log, unique on the machine
    long runner = 0;    // the host process that runs it
    bool inProcess = false;
    std::string program;  // Windows path
    std::string commandLine;
    std::string directory;
    int show = 0;
    std::string starter;  // the starting program's Windows path
};

struct ProcessRecord {
    ProcessStartRecord start;
    std::string started;  // "YYYY-MM-DD HH:MM:SS"
    std::optional<std::string> ended;
    std::optional<DWORD> exitCode;
    std::string output;  // host file of the console output, empty when none
    bool running = false;
};

void logProcessStart(const ProcessStartRecord& record);
void logProcessEnd(const std::string& token, DWORD exitCode, const std::string& output);
std::vector<ProcessRecord> readProcessLog();

// True while the process runs: one that has ended but is not reaped yet
// counts as gone.
bool processRunning(long pid);

// Ends every real program the log shows running (its runner is asked first,
// and killed with its group after 5 s); the number asked to end.
int endRunningPrograms();

// The command line as the log keeps it: the arguments after a key command
// of the console utility are masked.
std::string maskedCommandLine(const std::string& program, const std::string& commandLine);

}  // namespace win32
