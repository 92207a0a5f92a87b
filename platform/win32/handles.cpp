/*
 * Keeps one process-wide map from tokens to shared objects, with a single mutex over the map and
 * the token counter. Inserting records the program that is current, so that its remaining handles
 * can be closed together at its end. Lookups hand out shared ownership, and both closing paths
 * take objects out under the lock but release them after it.
 */
#include "platform/win32/handles.h"

#include <map>
#include <mutex>
#include <vector>

#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "platform/win32/process_tasks.h"

namespace win32 {

namespace {

constexpr uintptr_t kFirstToken = 4;
constexpr uintptr_t kLastToken = 0x00FFFFFC;

struct Entry {
    std::shared_ptr<KernelObject> object;
    ProcessId owner = 0;
};

struct Table {
    std::mutex mutex;
    std::map<uintptr_t, Entry> objects;
    uintptr_t next = kFirstToken;
};

Table& table() {
    static Table* t = new Table;  // lives to the end of the process, past every static object
    return *t;
}

}  // namespace

HANDLE insertHandle(std::shared_ptr<KernelObject> object) {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    constexpr size_t kTokens = (kLastToken - kFirstToken) / 4 + 1;
    // The full-table test must come before the search below, which would never end with all
    // 4194303 tokens taken.
    if (!object || t.objects.size() >= kTokens) {
        SetLastError(object ? ERROR_TOO_MANY_OPEN_FILES : ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    while (t.objects.count(t.next)) t.next = t.next >= kLastToken ? kFirstToken : t.next + 4;
    const uintptr_t token = t.next;
    // Moving on even now keeps a closed token from being given again until the counter has gone
    // round.
    t.next = t.next >= kLastToken ? kFirstToken : t.next + 4;
    t.objects.emplace(token, Entry{std::move(object), currentProcessId()});
    return reinterpret_cast<HANDLE>(token);
}

std::shared_ptr<KernelObject> lookupHandle(HANDLE handle) {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
    return it == t.objects.end() ? nullptr : it->second.object;
}

BOOL CloseHandle(HANDLE handle) {
    std::shared_ptr<KernelObject> closing;
    {
        Table& t = table();
        std::lock_guard<std::mutex> lock(t.mutex);
        auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
        if (it == t.objects.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        // Destroying the object here, under the lock, would deadlock if its destructor used the
        // table, since the mutex is not recursive.
        closing = std::move(it->second.object);
        t.objects.erase(it);
    }
    // The object ends here, outside the table's lock, unless a call still holds it.
    closing.reset();
    return TRUE;
}

void closeProcessHandles(ProcessId process) {
    std::vector<std::shared_ptr<KernelObject>> closing;
    {
        Table& t = table();
        std::lock_guard<std::mutex> lock(t.mutex);
        for (auto it = t.objects.begin(); it != t.objects.end();) {
            if (it->second.owner == process) {
                closing.push_back(std::move(it->second.object));
                it = t.objects.erase(it);
            } else {
                ++it;
            }
        }
    }
    closing.clear();
}

}  // namespace win32
