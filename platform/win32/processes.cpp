/*
 * Starts programs and lets handles wait for their end. CreateProcess() finds the program by its
 * Windows path, checks the directory, then spawns either a scheduler task for a registered entry
 * or a host process under the runner. Both kinds share a ProcessState between two handles. A task
 * stores its exit code there and sets the event, while a real child is reaped by whichever wait or
 * GetExitCodeProcess() call first finds it ended.
 */
#include "platform/win32/processes.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "platform/win32/ansi_case.h"
#include "platform/win32/command_line.h"
#include "platform/win32/errors.h"
#include "platform/win32/folders.h"
#include "platform/win32/host_spawn.h"
#include "platform/win32/last_error.h"
#include "platform/win32/machine_env.h"
#include "platform/win32/paths.h"
#include "platform/win32/process_log.h"
#include "platform/win32/process_tasks.h"
#include "platform/win32/program_image.h"

namespace win32 {

namespace {

namespace fs = std::filesystem;

std::atomic<bool> creationFails{false};
// Starts far above the pids Linux hands out and moves in steps of 4, so that an in-process number
// matches no real child and the number after it is free to be the thread id.
std::atomic<uint32_t> nextInProcessId{0x40000000};
std::atomic<uint32_t> nextToken{1};

struct Registry {
    std::mutex mutex;
    std::map<std::string, InProcessProgram> programs;
};

// The object is never deleted, so it stays usable while other static objects are destroyed at
// exit.
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

// Registering and looking up both use this key, so C:/Bin/a.exe and c:\BIN\A.EXE name the same
// entry.
std::string keyOf(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return upperAnsi(path);
}

// Gives a copy made under the lock, so the entry can run, or be unregistered meanwhile, without
// the lock being held.
std::optional<InProcessProgram> registered(const std::string& windowsPath) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.programs.find(keyOf(windowsPath));
    if (it == r.programs.end()) return std::nullopt;
    return it->second;
}

// What a process's handles share: the end and its code.
struct ProcessState {
    sched::Event done{sched::Event::Kind::Manual};
    std::mutex mutex;
    DWORD exitCode = STILL_ACTIVE;
    pid_t pid = -1;  // a real child: its runner; -1 in-process
    int pidfd = -1;
    bool reaped = false;

    ~ProcessState() {
        if (pidfd >= 0) ::close(pidfd);
    }

    bool real() const { return pid > 0; }

    // Collects the exit status once. After that the kernel may give the pid to another process, so
    // reaped prevents a second waitpid(), and the mutex keeps two waiters from racing. A child
    // that cannot be waited for also counts as ended, with code 3.
    bool tryReap() {
        std::lock_guard<std::mutex> lock(mutex);
        if (reaped) return true;
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == 0) return false;
        // Exit statuses of Linux have 8 bits; a death by signal reads as an aborted program.
        exitCode = r == pid && WIFEXITED(status) ? static_cast<DWORD>(WEXITSTATUS(status)) : 3;
        reaped = true;
        return true;
    }

    // Returns whether the process has ended: a timeout of 0 only looks, a negative one sets no
    // limit. The blocking part merely sleeps until something may have changed; the last tryReap()
    // decides.
    bool waitReal(sched::Nanos timeout) {
        if (tryReap()) return true;
        if (timeout == 0) return false;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::nanoseconds(timeout < 0 ? 0 : timeout);
        auto block = [&] {
            for (;;) {
                int wait = -1;
                if (timeout >= 0) {
                    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now());
                    if (left.count() <= 0) return;
                    wait = static_cast<int>(left.count());
                }
                if (pidfd >= 0) {
                    // A signal ends the poll early; the wait goes on.
                    pollfd p{pidfd, POLLIN, 0};
                    const int r = ::poll(&p, 1, wait);
                    if (r > 0 || (r < 0 && errno != EINTR)) return;
                } else {
                    // No process descriptors on this kernel: look again shortly.
                    ::usleep(10000);
                    siginfo_t info{};
                    // WNOWAIT leaves the ended child for tryReap() to collect. With WNOHANG the
                    // call also succeeds when nothing has ended, so si_pid has to be compared.
                    if (::waitid(P_PID, static_cast<id_t>(pid), &info,
                                 WEXITED | WNOHANG | WNOWAIT) == 0 &&
                        info.si_pid == pid)
                        return;
                }
            }
        };
        if (sched::Scheduler::inTask())
            sched::Scheduler::outside(block);
        else
            block();
        return tryReap();
    }
};

class ProcessHandle : public Waitable {
  public:
    explicit ProcessHandle(std::shared_ptr<ProcessState> s) : state(std::move(s)) {}
    std::shared_ptr<ProcessState> state;

    bool waitFor(sched::Nanos timeout) override {
        // Nothing sets done for a real child, so its wait asks the kernel instead.
        return state->real() ? state->waitReal(timeout) : state->done.wait(timeout);
    }
    bool waitsOnHost() const override { return state->real(); }
};

struct Resolved {
    std::string windows;
    fs::path host;
    std::optional<InProcessProgram> inProcess;
};

// The search starts after the last slash, so a dot in a folder name does not count: C:\v1.2\tool
// has no extension.
bool hasExtension(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return path.find('.', slash == std::string::npos ? 0 : slash + 1) != std::string::npos;
}

// Demands a regular file with the owner's execute bit and the four ELF bytes, so a script is
// refused even when it is executable.
bool isProgramFile(const fs::path& host) {
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !(st.st_mode & S_IXUSR))
        return false;
    char magic[4] = {};
    const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool elf = ::read(fd, magic, 4) == 4 && std::memcmp(magic,
                                                              "\x7f"
                                                              "ELF",
                                                              4) == 0;
    ::close(fd);
    return elf;
}

LONG resolveProgram(const std::string& name, Resolved& out) {
    if (!isFullWindowsPath(name)) return ERROR_FILE_NOT_FOUND;
    std::vector<std::string> tries{name};
    if (!hasExtension(name)) tries.push_back(name + ".exe");
    LONG error = ERROR_FILE_NOT_FOUND;
    for (const std::string& t : tries) {
        // A registered entry wins over a file on disk with the same path.
        if ((out.inProcess = registered(t))) {
            out.windows = t;
            return 0;
        }
        const PathResult r = mapPath(t);
        if (r.error) {
            error = r.error == ERROR_INVALID_NAME ? ERROR_FILE_NOT_FOUND : r.error;
            continue;
        }
        out.windows = r.path.windows;
        // A missing file leads on to the name with ".exe", but anything that exists ends the
        // search: a folder C:\x\tool gives ERROR_ACCESS_DENIED even when C:\x\tool.exe is there.
        if (!r.path.exists) continue;
        if (r.path.directory) return ERROR_ACCESS_DENIED;
        out.host = r.path.host;
        return isProgramFile(out.host) ? 0 : ERROR_BAD_EXE_FORMAT;
    }
    return error;
}

LONG resolveDirectory(const char* directory, std::string& windows, fs::path& host) {
    // The Windows path stays empty here, and the log keeps it so.
    if (!directory) {
        std::error_code ec;
        host = fs::current_path(ec);
        return 0;
    }
    const PathResult r = mapPath(directory);
    if (r.error || !r.path.exists || !r.path.directory) return ERROR_DIRECTORY;
    windows = r.path.windows.empty() ? directory : r.path.windows;
    host = r.path.host;
    std::error_code ec;
    // Such a folder can count as existing before the host has it, so it is made before a child has
    // to start in it.
    if (r.path.implicitFolder) fs::create_directories(host, ec);
    return 0;
}

std::string newToken() {
    // The pid keeps processes apart and the counter the starts within one, as in "4711.1" and
    // "4711.2".
    return std::to_string(::getpid()) + "." + std::to_string(nextToken.fetch_add(1));
}

bool fail(LONG error) {
    SetLastError(static_cast<DWORD>(error));
    return false;
}

// Starts a built program under its runner, which logs its end.
pid_t startReal(const ProgramStart& start, const fs::path& program, const fs::path& directory,
                const std::string& token, std::string& output) {
    const fs::path folder = MachineEnv::current().path("processes");
    std::error_code ec;
    fs::create_directories(folder, ec);
    output = (folder / (token + ".out")).string();
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) return -1;
    SpawnPlan plan;
    plan.path = (binDir() / kProgramRunner).string();
    plan.args = {token, program.string()};
    const std::vector<std::string> argv = splitCommandLine(start.commandLine);
    // The host path takes the place of the first word: for "tool a b" the runner gets the token,
    // the host program, a and b. An empty command line adds nothing.
    plan.args.insert(plan.args.end(), argv.empty() ? argv.end() : argv.begin() + 1, argv.end());
    plan.env = {"TARNET_MACHINE=" + MachineEnv::current().dir().string(),
                "TARNET_BIN_DIR=" + binDir().string(),
                std::string(kProgramPathVariable) + "=" + start.path,
                std::string(kCommandLineVariable) + "=" + start.commandLine,
                "TARNET_SHOW_WINDOW=" + std::to_string(start.show),
                "TARNET_RUN_OUTPUT=" + output};
    plan.fds = {{out, 1}, {out, 2}};
    // The new session makes the runner a group leader, which endRunningPrograms() relies on when
    // it kills by negative pid.
    plan.newSession = true;
    plan.blockEndSignals = true;
    plan.directory = directory.string();
    const pid_t pid = spawnProgram(plan);
    ::close(out);
    return pid;
}

}  // namespace

void registerInProcessProgram(const std::string& windowsPath, InProcessProgram entry) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.programs[keyOf(windowsPath)] = std::move(entry);
}

void unregisterInProcessProgram(const std::string& windowsPath) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.programs.erase(keyOf(windowsPath));
}

void setProcessCreationFails(bool fail) {
    creationFails = fail;
}

BOOL CreateProcess(const char* application, char* commandLine, SECURITY_ATTRIBUTES*,
                   SECURITY_ATTRIBUTES*, BOOL, DWORD, void*, const char* directory,
                   STARTUPINFOA* startup, PROCESS_INFORMATION* information) {
    if ((!application && !commandLine) || !information) return fail(ERROR_INVALID_PARAMETER);
    ProgramStart start;
    start.commandLine = commandLine ? commandLine : joinCommandLine({application});
    std::string name = application ? application : "";
    if (!application) {
        const std::vector<std::string> argv = splitCommandLine(start.commandLine);
        if (!argv.empty()) name = argv[0];
    }
    Resolved program;
    if (LONG e = resolveProgram(name, program)) return fail(e);
    fs::path hostDirectory;
    if (LONG e = resolveDirectory(directory, start.directory, hostDirectory)) return fail(e);
    // Tested after the lookups, so a bad path or directory still reports its own error while the
    // switch is on.
    if (creationFails) return fail(ERROR_NOT_ENOUGH_MEMORY);
    start.path = program.windows;
    if (startup && (startup->dwFlags & STARTF_USESHOWWINDOW)) start.show = startup->wShowWindow;

    auto state = std::make_shared<ProcessState>();
    ProcessStartRecord record{newToken(),
                              static_cast<long>(::getpid()),
                              bool(program.inProcess),
                              start.path,
                              start.commandLine,
                              start.directory,
                              start.show,
                              programImage().path};
    DWORD processId = 0;
    if (program.inProcess) {
        processId = nextInProcessId.fetch_add(4);
        // Logged before the task exists, so the start line comes before the end line.
        logProcessStart(record);
        const ProcessId id = processId;
        // The task holds copies and a share of the state, so it does not depend on this call's
        // locals or on either handle staying open.
        sched::Scheduler::current().spawn(
            [state, entry = *program.inProcess, start, id, token = record.token] {
                // Binding comes first, because programImage() goes by the task's number. The event
                // is set last, so that a waiter it wakes finds the exit code stored, the program's
                // handles closed and the end logged.
                bindProcess(id);
                setProgramImage(id, {start.path, start.commandLine});
                const DWORD code = entry(start);
                closeProcessHandles(id);
                dropProgramImage(id);
                state->exitCode = code;
                logProcessEnd(token, code, "");
                state->done.set();
            },
            {"process"});
    } else {
        std::string output;
        const pid_t pid = startReal(start, program.host, hostDirectory, record.token, output);
        if (pid <= 0) return fail(ERROR_NOT_ENOUGH_MEMORY);
        state->pid = pid;
        // On failure this is -1, and waitReal() then looks at intervals instead of polling a
        // descriptor.
        state->pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        record.runner = pid;
        processId = static_cast<DWORD>(pid);
        // The record needs the runner's pid, so it can only follow the start, and the end line of
        // a quick program may come first.
        logProcessStart(record);
    }
    HANDLE process = insertHandle(std::make_shared<ProcessHandle>(state));
    HANDLE thread = insertHandle(std::make_shared<ProcessHandle>(state));
    *information = {process, thread, processId, processId + 1};
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE handle, DWORD* exitCode) {
    const auto process = lookupHandleAs<ProcessHandle>(handle);
    if (!process || !exitCode)
        return fail(process ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    ProcessState& s = *process->state;
    // Perhaps nobody has waited yet, so an ended child is collected here. tryReap() releases the
    // mutex before the next line takes it; holding it across the call would deadlock.
    if (s.real()) s.tryReap();
    std::lock_guard<std::mutex> lock(s.mutex);
    *exitCode = s.exitCode;
    return TRUE;
}

}  // namespace win32
