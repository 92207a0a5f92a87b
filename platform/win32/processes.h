// Processes: starting the machine's programs, waiting for them and their
// exit codes.
//
// Rules the callers may rely on:
// - CreateProcess(application, commandLine, ...): the program is
//   application when given, else the command line's first word (the
//   runtime's rule, command_line.h). It must be a full Windows path of the
//   machine: it is never searched for, and a bare or relative name fails
//   with ERROR_FILE_NOT_FOUND (2). A name without an extension that does not
//   exist is tried with ".exe". Errors: 2 no such file, 3 no such folder, 5 a
//   folder, 193 (ERROR_BAD_EXE_FORMAT) a file that is no program, 267
//   (ERROR_DIRECTORY) a directory that does not exist, 8 when tests make
//   starts fail, 87 with neither application nor command line.
// - The program gets the command line as its GetCommandLine, exactly as
//   given (or the quoted application when there is none), and the path as
//   its GetModuleFileName(NULL) (program_image.h).
// - A built program runs as a Linux process of its own, never through a
//   shell, its arguments split by the runtime's rule: the machine's
//   environment (TARNET_MACHINE, TARNET_BIN_DIR, the display's settings),
//   the given directory or the starter's, its console output in a file of
//   the machine directory. It outlives its starter. Its exit code has 8
//   bits (a Linux exit status); a death by signal gives 3.
// - A program registered in-process (registerInProcessProgram) runs as a
//   passive task on the simulated CPU with a full 32-bit exit code; its
//   handles close when it ends. It shares this process's working directory
//   (the directory is only logged).
// - Each start and end is logged (process_log.h).
// - On success hProcess and hThread are handles to close; the process's
//   handle is signalled when it has ended (waits.h) and GetExitCodeProcess
//   gives STILL_ACTIVE (259) until then. hThread stands for the program's
//   first thread and is signalled with it.
// - Called on a task or the driving thread; the start itself does not wait
//   on the scheduler.
#pragma once

#include <functional>
#include <string>

#include "platform/win32/types.h"
#include "platform/win32/waits.h"

namespace win32 {

struct SECURITY_ATTRIBUTES;

struct STARTUPINFOA {
    DWORD cb;
    char* lpReserved;
    char* lpDesktop;
    char* lpTitle;
    DWORD dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars, dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    BYTE* lpReserved2;
    HANDLE hStdInput, hStdOutput, hStdError;
};

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};

inline constexpr DWORD STARTF_USESHOWWINDOW = 0x1;
inline constexpr DWORD CREATE_NO_WINDOW = 0x08000000;
inline constexpr int SW_SHOWDEFAULT_START = 10;  // the show mode when the starter gives none

BOOL CreateProcess(const char* application, char* commandLine, SECURITY_ATTRIBUTES* process,
                   SECURITY_ATTRIBUTES* thread, BOOL inheritHandles, DWORD flags, void* environment,
                   const char* directory, STARTUPINFOA* startup, PROCESS_INFORMATION* information);
BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode);

// The pseudo handle that stands for the calling process in the calls that
// take one (OpenProcessToken); it needs no CloseHandle.
inline HANDLE GetCurrentProcess() {
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
}

// What a started program learns of its start.
struct ProgramStart {
    std::string path;         // Windows path
    std::string commandLine;  // the whole text
    std::string directory;    // Windows path, empty when the starter's
    int show = SW_SHOWDEFAULT_START;
};

// In-process programs: a test's stand-ins for programs that must reach the
// in-process driver or network. The entry runs as the program's first
// thread; what it returns is the exit code. Paths compare ignoring case.
using InProcessProgram = std::function<DWORD(const ProgramStart&)>;
void registerInProcessProgram(const std::string& windowsPath, InProcessProgram entry);
void unregisterInProcessProgram(const std::string& windowsPath);

// For tests: while set, CreateProcess fails with ERROR_NOT_ENOUGH_MEMORY.
void setProcessCreationFails(bool fail);

// The supervisor that runs each built program and logs its end, in the bin
// folder.
inline constexpr const char* kProgramRunner = "tarnet-run";

}  // namespace win32
