/*
 * Imitates the service control manager over a fixed table of services. Each state is kept in a
 * small file with the time it was entered, and no timer moves it on: a reader works out from the
 * elapsed time whether a pending state has ended. Handles carry the table row and the rights asked
 * for at opening, which later calls check before acting. Every read or write of a state file
 * happens under FileLock, so processes sharing the machine directory take turns.
 */
#include "platform/win32/services.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>

#include "base/whole_file.h"
#include "platform/sched/scheduler.h"
#include "platform/win32/ansi_case.h"
#include "platform/win32/errors.h"
#include "platform/win32/handles.h"
#include "platform/win32/last_error.h"
#include "platform/win32/machine_env.h"
#include "platform/win32/registry_path.h"

namespace win32 {

namespace {

namespace fs = std::filesystem;

// Half a second in nanoseconds, the length of both pending states; fill() reports the same time as
// 500 ms.
constexpr int64_t kTransitionNs = 500'000'000;
constexpr DWORD kAutomatic = 2;
constexpr DWORD kDisabled = 4;
constexpr std::string_view kServicesKey = "System\\CurrentControlSet\\Services";

struct ServiceRow {
    std::string_view name;
    Edition edition;
    std::string_view displayName;
    std::string_view image;
};

// Rows have static lifetime, so service handles can keep plain pointers to them.
constexpr ServiceRow kServices[] = {
    {"WZCSVC", Edition::WinXP, "Wireless Zero Configuration",
     "%SystemRoot%\\System32\\svchost.exe -k netsvcs"},
};

// Callers go on with the row's own name, not the text passed in, so "wzcsvc" and "WZCSVC" lead to
// the same state file and registry key.
const ServiceRow* findService(std::string_view name) {
    const Edition e = MachineEnv::current().settings().edition;
    for (const auto& s : kServices)
        if (s.edition == e && equalsIgnoreCaseAnsi(s.name, name)) return &s;
    return nullptr;
}

// A state and the calendar time it was entered; pending states end by time.
struct Stored {
    // These defaults also stand for a service whose state file is missing or unreadable.
    DWORD state = SERVICE_STOPPED;
    int64_t since = 0;
};

// The value is written to disk and compared by other processes, so it must be calendar time, not a
// clock that starts anew with each process.
int64_t calendarNow() {
    if (auto* s = sched::Scheduler::currentOrNull()) return s->calendarNow();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

fs::path stateFile(std::string_view name) {
    return MachineEnv::current().path("services") / std::string(name);
}

// Holds an exclusive lock for the lifetime of the object, waiting for it if necessary. Each
// instance opens the file anew, so threads of one process exclude each other too, and a second
// FileLock in a scope that already holds one would wait for itself forever.
class FileLock {
  public:
    FileLock() {
        std::error_code ec;
        // Must come before the open, since O_CREAT makes the file but not its directory. The state
        // files need the directory as well.
        fs::create_directories(MachineEnv::current().path("services"), ec);
        // O_CLOEXEC keeps a program executed meanwhile from inheriting the descriptor, which would
        // keep the lock alive after this object is gone.
        fd_ = ::open(MachineEnv::current().path("services/.lock").c_str(),
                     O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~FileLock() {
        // Closing the descriptor releases the lock.
        if (fd_ >= 0) ::close(fd_);
    }

  private:
    int fd_ = -1;
};

// Ends a pending state whose time is up, dating the new state from the end of the transition, not
// from the moment of reading. A start entered at 1,000,000,000 is still pending at 1,400,000,000;
// read at 1,600,000,000 it is running since 1,500,000,000. The result is not written back, so
// later reads work it out again.
Stored settle(Stored s) {
    if ((s.state == SERVICE_START_PENDING || s.state == SERVICE_STOP_PENDING) &&
        calendarNow() - s.since >= kTransitionNs)
        return {s.state == SERVICE_START_PENDING ? SERVICE_RUNNING : SERVICE_STOPPED,
                s.since + kTransitionNs};
    return s;
}

// The caller must hold FileLock. A state outside 1 to 4 or a line that does not parse counts as
// stopped since 0.
Stored readStored(std::string_view name) {
    Stored s;
    std::ifstream in(stateFile(name));
    DWORD state = 0;
    long long since = 0;
    if (in >> state >> since && state >= SERVICE_STOPPED && state <= SERVICE_RUNNING)
        s = {state, since};
    return settle(s);
}

// The caller must hold FileLock, from the read its decision rests on up to this write.
void writeStored(std::string_view name, Stored s) {
    base::writeWholeFile(stateFile(name),
                         std::to_string(s.state) + " " + std::to_string(s.since) + "\n");
}

// Failures armed by tests. They live in memory, so other processes do not see them.
struct Testing {
    std::mutex mutex;
    std::set<std::string> failStart, refuseStop;
};
Testing& testingState() {
    static Testing t;
    return t;
}
// Uses up one armed failure, so it strikes once. The set passed in must belong to testingState(),
// whose mutex is the one taken here. The set itself is case-sensitive: "WZCSVC" and "wzcsvc" are
// two entries and serve two calls.
bool takeKnob(std::set<std::string>& set, std::string_view name) {
    std::lock_guard<std::mutex> lock(testingState().mutex);
    for (auto it = set.begin(); it != set.end(); ++it)
        if (equalsIgnoreCaseAnsi(*it, name)) {
            set.erase(it);
            return true;
        }
    return false;
}

struct ManagerObject : KernelObject {
    DWORD access;
    explicit ManagerObject(DWORD a) : access(a) {}
};
struct ServiceObject : KernelObject {
    const ServiceRow* row;
    DWORD access;
    ServiceObject(const ServiceRow* r, DWORD a) : row(r), access(a) {}
};

// Returns false so that a BOOL call can set its error and leave in one statement; calls that
// return a handle add ", nullptr".
bool failed(LONG error) {
    SetLastError(static_cast<DWORD>(error));
    return false;
}

bool notImplementedHere() {
    return !isNtFamily(MachineEnv::current().settings().edition);
}

// Beyond querying: what only an administrator may ask for.
bool beyondQuery(DWORD access, DWORD queryRights) {
    // Any bit left after removing the query rights counts as more than querying.
    // SERVICE_QUERY_STATUS with READ_CONTROL leaves 0, while adding SERVICE_START leaves 0x10.
    return (access & ~(queryRights | 0x00020000 /* READ_CONTROL */ | GENERIC_READ)) != 0;
}

// Sets the last error itself, so callers just return FALSE on null.
std::shared_ptr<ServiceObject> serviceOf(SC_HANDLE h) {
    auto s = lookupHandleAs<ServiceObject>(reinterpret_cast<HANDLE>(h));
    if (!s) SetLastError(ERROR_INVALID_HANDLE);
    return s;
}

void fill(SERVICE_STATUS* out, DWORD state) {
    // StartService has no status to fill, but the other callers may rely on null being ignored
    // here.
    if (!out) return;
    std::memset(out, 0, sizeof *out);
    out->dwServiceType = SERVICE_WIN32_SHARE_PROCESS;
    out->dwCurrentState = state;
    // A stop is accepted only while running, which matches the refusal of pending states in
    // ControlService.
    out->dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
    out->dwWaitHint = state == SERVICE_START_PENDING || state == SERVICE_STOP_PENDING ? 500 : 0;
}

}  // namespace

SC_HANDLE OpenSCManager(const char* machineName, const char* databaseName, DWORD access) {
    if (notImplementedHere()) return failed(ERROR_CALL_NOT_IMPLEMENTED), nullptr;
    if (databaseName && !equalsIgnoreCaseAnsi(databaseName, "ServicesActive"))
        return failed(ERROR_DATABASE_DOES_NOT_EXIST), nullptr;
    if (!MachineEnv::current().settings().admin &&
        beyondQuery(access, SC_MANAGER_CONNECT | SC_MANAGER_ENUMERATE_SERVICE |
                                SC_MANAGER_QUERY_LOCK_STATUS))
        return failed(ERROR_ACCESS_DENIED), nullptr;
    HANDLE h = insertHandle(std::make_shared<ManagerObject>(access));
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    return reinterpret_cast<SC_HANDLE>(h);
}

SC_HANDLE OpenService(SC_HANDLE manager, const char* serviceName, DWORD access) {
    if (notImplementedHere()) return failed(ERROR_CALL_NOT_IMPLEMENTED), nullptr;
    if (!lookupHandleAs<ManagerObject>(reinterpret_cast<HANDLE>(manager)))
        return failed(ERROR_INVALID_HANDLE), nullptr;
    if (!serviceName) return failed(ERROR_INVALID_PARAMETER), nullptr;
    const ServiceRow* row = findService(serviceName);
    if (!row) return failed(ERROR_SERVICE_DOES_NOT_EXIST), nullptr;
    // Rights are judged against the user once, here; later calls look only at the bits stored in
    // the handle.
    if (!MachineEnv::current().settings().admin &&
        beyondQuery(access, SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS |
                                SERVICE_ENUMERATE_DEPENDENTS | SERVICE_INTERROGATE))
        return failed(ERROR_ACCESS_DENIED), nullptr;
    HANDLE h = insertHandle(std::make_shared<ServiceObject>(row, access));
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    return reinterpret_cast<SC_HANDLE>(h);
}

BOOL QueryServiceStatus(SC_HANDLE service, SERVICE_STATUS* status) {
    if (notImplementedHere()) return failed(ERROR_CALL_NOT_IMPLEMENTED);
    auto s = serviceOf(service);
    if (!s) return FALSE;
    if (!(s->access & SERVICE_QUERY_STATUS)) return failed(ERROR_ACCESS_DENIED);
    if (!status) return failed(ERROR_INVALID_PARAMETER);
    // Taken before the read so that a file another process is still writing is not seen half done.
    FileLock lock;
    fill(status, readStored(s->row->name).state);
    return TRUE;
}

BOOL StartService(SC_HANDLE service, DWORD, const char**) {
    if (notImplementedHere()) return failed(ERROR_CALL_NOT_IMPLEMENTED);
    auto s = serviceOf(service);
    if (!s) return FALSE;
    if (!(s->access & SERVICE_START)) return failed(ERROR_ACCESS_DENIED);
    const std::string key = std::string(kServicesKey) + "\\" + std::string(s->row->name);
    // A missing "Start" value counts as automatic here, so only an explicit 4 refuses the start.
    if (reg::readDword(HKEY_LOCAL_MACHINE, key, "Start").value_or(kAutomatic) == kDisabled)
        return failed(ERROR_SERVICE_DISABLED);
    // Held until the return, so two callers cannot both find the service stopped and both start
    // it.
    FileLock lock;
    const Stored now = readStored(s->row->name);
    if (now.state != SERVICE_STOPPED) return failed(ERROR_SERVICE_ALREADY_RUNNING);
    // Asked last, so a start refused for another reason leaves the armed failure for the next one.
    // The service stays stopped.
    if (takeKnob(testingState().failStart, s->row->name))
        return failed(ERROR_SERVICE_REQUEST_TIMEOUT);
    writeStored(s->row->name, {SERVICE_START_PENDING, calendarNow()});
    return TRUE;
}

BOOL ControlService(SC_HANDLE service, DWORD control, SERVICE_STATUS* status) {
    if (notImplementedHere()) return failed(ERROR_CALL_NOT_IMPLEMENTED);
    auto s = serviceOf(service);
    if (!s) return FALSE;
    if (!status) return failed(ERROR_INVALID_PARAMETER);
    FileLock lock;
    const Stored now = readStored(s->row->name);
    // Interrogation is answered in every state, pending or stopped, and changes nothing.
    if (control == SERVICE_CONTROL_INTERROGATE) {
        if (!(s->access & SERVICE_INTERROGATE)) return failed(ERROR_ACCESS_DENIED);
        fill(status, now.state);
        return TRUE;
    }
    if (control != SERVICE_CONTROL_STOP) return failed(ERROR_INVALID_SERVICE_CONTROL);
    if (!(s->access & SERVICE_STOP)) return failed(ERROR_ACCESS_DENIED);
    if (now.state == SERVICE_STOPPED) return failed(ERROR_SERVICE_NOT_ACTIVE);
    // Only the two pending states get this far. The status is filled although the call fails, so
    // the caller can see which one it met.
    if (now.state != SERVICE_RUNNING) {
        fill(status, now.state);
        return failed(ERROR_SERVICE_CANNOT_ACCEPT_CTRL);
    }
    // Reached only by a stop that would otherwise succeed; the service keeps running.
    if (takeKnob(testingState().refuseStop, s->row->name)) {
        fill(status, now.state);
        return failed(ERROR_INVALID_SERVICE_CONTROL);
    }
    writeStored(s->row->name, {SERVICE_STOP_PENDING, calendarNow()});
    fill(status, SERVICE_STOP_PENDING);
    return TRUE;
}

BOOL CloseServiceHandle(SC_HANDLE handle) {
    const HANDLE h = reinterpret_cast<HANDLE>(handle);
    // Both kinds of service handle are accepted, but another kernel object's handle is refused
    // here even though CloseHandle might close it.
    if (!lookupHandleAs<ManagerObject>(h) && !lookupHandleAs<ServiceObject>(h))
        return failed(ERROR_INVALID_HANDLE);
    return CloseHandle(h);
}

namespace services {

std::vector<std::string> machineServices() {
    std::vector<std::string> out;
    const Edition e = MachineEnv::current().settings().edition;
    for (const auto& s : kServices)
        if (s.edition == e) out.emplace_back(s.name);
    return out;
}

DWORD stateOf(std::string_view name) {
    const ServiceRow* row = findService(name);
    // 0 cannot be mistaken for a state, since SERVICE_STOPPED is 1.
    if (!row) return 0;
    FileLock lock;
    return readStored(row->name).state;
}

const char* stateName(DWORD state) {
    switch (state) {
        case SERVICE_STOPPED:
            return "stopped";
        case SERVICE_START_PENDING:
            return "starting";
        case SERVICE_STOP_PENDING:
            return "stopping";
        case SERVICE_RUNNING:
            return "running";
    }
    return "unknown";
}

void startAutomaticServices() {
    const Edition e = MachineEnv::current().settings().edition;
    FileLock lock;
    for (const auto& s : kServices) {
        if (s.edition != e) continue;
        const std::string key = std::string(kServicesKey) + "\\" + std::string(s.name);
        // Here a missing "Start" value counts as 0 and the service is not started, unlike in
        // StartService. RUNNING is written directly, without a pending phase.
        if (reg::readDword(HKEY_LOCAL_MACHINE, key, "Start").value_or(0) == kAutomatic)
            writeStored(s.name, {SERVICE_RUNNING, calendarNow()});
    }
}

LONG installServices() {
    const Edition e = MachineEnv::current().settings().edition;
    for (const auto& s : kServices) {
        if (s.edition != e) continue;
        const std::string key = std::string(kServicesKey) + "\\" + std::string(s.name);
        LONG r = reg::writeDword(HKEY_LOCAL_MACHINE, key, "Type", SERVICE_WIN32_SHARE_PROCESS);
        // Each write runs only if the ones before it succeeded. The first error is returned, and
        // the values already written stay.
        if (!r) r = reg::writeDword(HKEY_LOCAL_MACHINE, key, "Start", kAutomatic);
        if (!r) r = reg::writeDword(HKEY_LOCAL_MACHINE, key, "ErrorControl", 1);
        if (!r) r = reg::writeString(HKEY_LOCAL_MACHINE, key, "DisplayName", s.displayName);
        if (!r) r = reg::writeString(HKEY_LOCAL_MACHINE, key, "ImagePath", s.image);
        if (r) return r;
    }
    return 0;
}

namespace testing {
void failNextStart(std::string_view name) {
    std::lock_guard<std::mutex> lock(testingState().mutex);
    // Arming the same spelling twice before a start still fails only one start, because a set
    // keeps it once.
    testingState().failStart.emplace(name);
}
void refuseNextStop(std::string_view name) {
    std::lock_guard<std::mutex> lock(testingState().mutex);
    testingState().refuseStop.emplace(name);
}
void clear() {
    std::lock_guard<std::mutex> lock(testingState().mutex);
    testingState().failStart.clear();
    testingState().refuseStop.clear();
}
}  // namespace testing
}  // namespace services
}  // namespace win32
