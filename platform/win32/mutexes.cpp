#include "platform/win32/mutexes.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>

#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "platform/win32/machine_env.h"
#include "platform/win32/paths.h"
#include "platform/win32/threads.h"

namespace win32 {

namespace {

namespace fs = std::filesystem;

// A mutex of this process. Its presence machine-wide is a shared lock on a
// file of the machine directory's "mutexes" folder, held while the mutex
// lives here: the host drops it when the process ends, however it ends.
struct MutexState {
    std::string key;
    sched::Event free{sched::Event::Kind::AutoReset, true};
    DWORD owner = 0;
    DWORD count = 0;
    int presence = -1;

    ~MutexState();
};

struct Names {
    std::mutex mutex;
    std::map<std::string, std::weak_ptr<MutexState>> live;
};

Names& names() {
    static Names* n = new Names;  // outlives every handle closed at exit
    return *n;
}

MutexState::~MutexState() {
    if (presence >= 0) ::close(presence);
    if (key.empty()) return;
    Names& n = names();
    std::lock_guard<std::mutex> lock(n.mutex);
    auto it = n.live.find(key);
    if (it != n.live.end() && it->second.expired()) n.live.erase(it);
}

class MutexHandle : public Waitable {
  public:
    explicit MutexHandle(std::shared_ptr<MutexState> s) : state(std::move(s)) {}
    std::shared_ptr<MutexState> state;

    bool waitFor(sched::Nanos timeout) override {
        const DWORD self = GetCurrentThreadId();
        if (state->owner == self) {
            ++state->count;
            return true;
        }
        if (!state->free.wait(timeout)) return false;
        state->owner = self;
        state->count = 1;
        return true;
    }
};

// The file standing for a name: its bytes in hex, so that any name (with
// backslashes, say) is one plain file name.
std::string fileNameOf(const std::string& name) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : name) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

class FileLock {
  public:
    // A signal must not let the caller on without the lock.
    explicit FileLock(int fd) : fd_(fd) {
        while (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }

  private:
    int fd_;
};

// Opens the name's presence file and tells whether another process holds
// it: the whole check runs under the folder's guard lock, so that two
// processes creating one name at once see one of them first.
LONG joinMachine(const std::string& name, int& presence, bool& existed) {
    const fs::path folder = MachineEnv::current().path("mutexes");
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return win32ErrorFromErrno(ec.value());
    FileLock guard(::open((folder / ".guard").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (!guard.ok()) return win32ErrorFromErrno(errno);
    presence = ::open((folder / fileNameOf(name)).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (presence < 0) return win32ErrorFromErrno(errno);
    int r;
    while ((r = ::flock(presence, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    existed = r != 0;
    while (::flock(presence, LOCK_SH) != 0 && errno == EINTR) {
    }
    return ERROR_SUCCESS;
}

HANDLE handleFor(std::shared_ptr<MutexState> state) {
    HANDLE h = insertHandle(std::make_shared<MutexHandle>(std::move(state)));
    return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

}  // namespace

HANDLE CreateMutex(SECURITY_ATTRIBUTES*, BOOL initialOwner, const char* name) {
    auto take = [&](MutexState& s) {
        if (!initialOwner) return;
        s.free.reset();
        s.owner = GetCurrentThreadId();
        s.count = 1;
    };
    if (!name) {
        auto state = std::make_shared<MutexState>();
        take(*state);
        HANDLE h = handleFor(state);
        if (h) SetLastError(ERROR_SUCCESS);
        return h;
    }
    const std::string key = MachineEnv::current().dir().string() + '\n' + name;
    Names& n = names();
    std::unique_lock<std::mutex> lock(n.mutex);
    if (auto existing = n.live[key].lock()) {
        lock.unlock();
        HANDLE h = handleFor(existing);
        if (h) SetLastError(ERROR_ALREADY_EXISTS);
        return h;
    }
    auto state = std::make_shared<MutexState>();
    bool existed = false;
    if (LONG error = joinMachine(name, state->presence, existed)) {
        SetLastError(static_cast<DWORD>(error));
        return nullptr;
    }
    state->key = key;
    n.live[key] = state;
    lock.unlock();
    if (!existed) take(*state);
    HANDLE h = handleFor(state);
    if (h) SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

BOOL ReleaseMutex(HANDLE handle) {
    const auto mutex = lookupHandleAs<MutexHandle>(handle);
    if (!mutex) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    MutexState& s = *mutex->state;
    if (s.count == 0 || s.owner != GetCurrentThreadId()) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    if (--s.count == 0) {
        s.owner = 0;
        s.free.set();
    }
    return TRUE;
}

}  // namespace win32
