/*
 * Gives the process Windows-style module calls on top of the host's shared objects. LoadLibrary
 * maps a Windows path, opens the object and files it under a made-up token, which is the handle
 * the other calls look up; FreeLibrary takes it out when the last reference goes. The table, the
 * symbol caches and the last error text sit in one Loader behind its mutex. That mutex is not
 * recursive and is released before a DllMain runs, since the library's code may call back into
 * these functions.
 */
#include "platform/win32/modules.h"

#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>

#include "platform/win32/ansi_case.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "platform/win32/paths.h"
#include "platform/win32/program_image.h"
#include "platform/win32/shared_objects.h"

namespace win32 {

namespace {

// Module handles look like the image bases Windows gives: the program at
// 0x00400000, libraries 64 KiB apart from 0x10000000.
constexpr uintptr_t kProgramToken = 0x00400000;
constexpr uintptr_t kFirstModuleToken = 0x10000000;
constexpr uintptr_t kModuleTokenStep = 0x10000;

// Symbols looked up in a module, found or not: a loaded object's symbols do
// not change, and the resource table is asked for at every text loaded.
using Symbols = std::map<std::string, void*, std::less<>>;

// One entry per open object, however often it was loaded: references counts the loads, while a
// single host open is kept for all of them.
struct Module {
    void* object = nullptr;
    unsigned references = 0;
    std::string path;  // the Windows path it was loaded by
    Symbols symbols;
};

struct Loader {
    std::mutex mutex;
    std::map<uintptr_t, Module> modules;  // a token is never given twice
    uintptr_t next = kFirstModuleToken;
    std::string lastError;
    Symbols programSymbols;
};

// The symbols known of the module, nullptr when it is not loaded; with
// the loader's lock held.
Symbols* symbolsOf(Loader& l, uintptr_t token) {
    if (token == kProgramToken) return &l.programSymbols;
    auto it = l.modules.find(token);
    return it == l.modules.end() ? nullptr : &it->second.symbols;
}

Loader& loader() {
    static Loader* l = new Loader;  // outlives every static object that might free a module
    return *l;
}

uintptr_t tokenOf(HMODULE m) {
    return reinterpret_cast<uintptr_t>(m);
}
HMODULE moduleOf(uintptr_t token) {
    return reinterpret_cast<HMODULE>(token);
}

std::string fileNameOf(const std::string& windowsPath) {
    const size_t slash = windowsPath.find_last_of("\\/");
    return slash == std::string::npos ? windowsPath : windowsPath.substr(slash + 1);
}

std::string programPath() {
    return programImage().path;
}

}  // namespace

HMODULE LoadLibrary(const char* path) {
    if (!path || !*path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!isFullWindowsPath(path)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    const PathResult r = mapPath(path);
    if (r.error || !r.path.exists) {
        // Nothing at the path and a missing folder both become ERROR_MOD_NOT_FOUND; other mapping
        // errors go through unchanged.
        const bool missing = !r.error || r.error == ERROR_PATH_NOT_FOUND;
        SetLastError(static_cast<DWORD>(missing ? ERROR_MOD_NOT_FOUND : r.error));
        return nullptr;
    }
    if (r.path.directory) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    Loader& l = loader();
    std::string error;
    // Opened without the lock, as the library's static constructors may run here and call back in.
    void* object = openSharedObject(r.path.host, false, error);
    if (!object) {
        std::lock_guard<std::mutex> lock(l.mutex);
        l.lastError = error;
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    uintptr_t token = 0;
    {
        std::lock_guard<std::mutex> lock(l.mutex);
        // Relies on the host giving the same object pointer for a library already open, so another
        // path to it gets the first token.
        for (auto& [t, m] : l.modules)
            if (m.object == object) {
                ++m.references;
                closeSharedObject(object);  // the host counts its own reference per open
                return moduleOf(t);
            }
        while (l.modules.count(l.next)) l.next += kModuleTokenStep;
        // next moves on even when the library is freed or fails to start, so a stale handle finds
        // nothing rather than another library. The first gets 0x10000000, the second 0x10010000.
        token = l.next;
        l.next += kModuleTokenStep;
        l.modules.emplace(token, Module{object, 1, r.path.windows, {}});
    }
    // The entry is already in the table, so DllMain can use its own handle. A library without
    // DllMain counts as started.
    if (auto entry = reinterpret_cast<DllMainProc>(ownSymbol(object, "DllMain"))) {
        if (!entry(moduleOf(token), DLL_PROCESS_ATTACH, nullptr)) {
            {
                std::lock_guard<std::mutex> lock(l.mutex);
                l.modules.erase(token);
            }
            closeSharedObject(object);
            SetLastError(ERROR_DLL_INIT_FAILED);
            return nullptr;
        }
    }
    return moduleOf(token);
}

BOOL FreeLibrary(HMODULE module) {
    Loader& l = loader();
    void* object = nullptr;
    {
        std::lock_guard<std::mutex> lock(l.mutex);
        auto it = l.modules.find(tokenOf(module));
        if (it == l.modules.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        if (--it->second.references > 0) return TRUE;
        object = it->second.object;
        // Taken out before DllMain hears of the detach, so from then on the handle is unknown to
        // lookups, even those DllMain makes.
        l.modules.erase(it);
    }
    if (auto entry = reinterpret_cast<DllMainProc>(ownSymbol(object, "DllMain")))
        entry(module, DLL_PROCESS_DETACH, nullptr);
    closeSharedObject(object);
    return TRUE;
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
    // Values below 0x10000 are ordinals in Win32, not pointers; they are refused, and a null name
    // with them.
    if (reinterpret_cast<uintptr_t>(name) < 0x10000) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    Loader& l = loader();
    const uintptr_t token = tokenOf(module);
    // Three states: nullopt for a name not asked for before, nullptr for one known to be missing,
    // otherwise the address.
    std::optional<void*> known;
    void* object = nullptr;
    {
        std::lock_guard<std::mutex> lock(l.mutex);
        if (Symbols* symbols = symbolsOf(l, token)) {
            auto it = symbols->find(std::string_view(name));
            if (it != symbols->end()) known = it->second;
            object = token == kProgramToken ? programObject() : l.modules.at(token).object;
        }
    }
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    void* symbol = known ? *known : nullptr;
    if (!known) {
        // Looked up without the lock: the system's loader has a lock of its
        // own, which a library's start may hold while it calls us.
        symbol = ownSymbol(object, name);
        std::lock_guard<std::mutex> lock(l.mutex);
        // Found anew, as the module may have been freed while the lock was open. If another thread
        // stored the name first, emplace keeps that entry.
        if (Symbols* symbols = symbolsOf(l, token)) symbols->emplace(name, symbol);
    }
    if (!symbol) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

HMODULE GetModuleHandle(const char* name) {
    if (!name) return moduleOf(kProgramToken);
    Loader& l = loader();
    std::lock_guard<std::mutex> lock(l.mutex);
    // Walks in token order, which is load order, so of two libraries with the same file name the
    // one loaded first wins. No reference is added.
    for (const auto& [token, m] : l.modules)
        if (equalsIgnoreCaseAnsi(m.path, name) || equalsIgnoreCaseAnsi(fileNameOf(m.path), name))
            return moduleOf(token);
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

DWORD GetModuleFileName(HMODULE module, char* buffer, DWORD size) {
    std::string path;
    if (!module || tokenOf(module) == kProgramToken) {
        path = programPath();
    } else {
        Loader& l = loader();
        std::lock_guard<std::mutex> lock(l.mutex);
        auto it = l.modules.find(tokenOf(module));
        if (it == l.modules.end()) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return 0;
        }
        path = it->second.path;
    }
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // A path of 8 characters needs size 9 and then returns 8. With size 8 it is cut to 7 and a
    // terminator, and also returns 8: a result equal to size means it was cut.
    if (path.size() + 1 > size) {
        std::memcpy(buffer, path.data(), size - 1);
        buffer[size - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

std::string lastModuleLoadError() {
    Loader& l = loader();
    std::lock_guard<std::mutex> lock(l.mutex);
    // Set only by a failed open; a later success leaves the old text.
    return l.lastError;
}

}  // namespace win32
