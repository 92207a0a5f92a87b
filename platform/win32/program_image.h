// The running program's own image: the Windows path it was started by and
// its command line, as GetModuleFileName(NULL) and GetCommandLine give them.
//
// Rules the callers may rely on:
// - A program started through CreateProcess (processes.h) has the path and
//   the text its starter gave, byte for byte, in-process programs too (each
//   its own).
// - A program started from a Linux shell is the file of its name in the
//   program folder ("C:\Program Files\Tarnet\SMKIV"), and its command line
//   that path followed by its arguments, each quoted as the Windows runtime
//   needs (command_line.h): never the host's own path.
// - Neither call blocks or fails; the text stays valid while the program
//   runs.
#pragma once

#include <string>

#include "platform/win32/process_tasks.h"

namespace win32 {

// Environment variables a starter hands its real child.
inline constexpr const char* kProgramPathVariable = "TARNET_PROGRAM_PATH";
inline constexpr const char* kCommandLineVariable = "TARNET_COMMAND_LINE";
// The runner (processes.h) tells its program the process id it is known by.
inline constexpr const char* kProcessIdVariable = "TARNET_PROCESS_ID";

struct ProgramImage {
    std::string path;         // Windows path
    std::string commandLine;  // the whole text
};

// The running task's program.
const ProgramImage& programImage();

// In-process programs: their image while they run.
void setProgramImage(ProcessId process, ProgramImage image);
void dropProgramImage(ProcessId process);

const char* GetCommandLine();

// The id the machine knows this program by, the one CreateProcess gave its
// starter: its runner's while that runs it, else its own.
long machineProcessId();

}  // namespace win32
