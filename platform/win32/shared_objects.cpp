/*
 * Opens and closes the host's shared objects through dlopen and looks up symbols in them, telling
 * an object's own symbols from those of its dependencies.
 */
#include "platform/win32/shared_objects.h"

#include <dlfcn.h>
#include <link.h>

namespace win32 {

void* openSharedObject(const std::filesystem::path& path, bool lazy, std::string& error) {
    void* object = ::dlopen(path.c_str(), (lazy ? RTLD_LAZY : RTLD_NOW) | RTLD_LOCAL);
    if (!object) {
        const char* message = ::dlerror();
        error = message ? message : "cannot load";
    }
    return object;
}

void* programObject() {
    static void* const program = ::dlopen(nullptr, RTLD_NOW);
    return program;
}

void closeSharedObject(void* object) {
    // The program's handle is one static shared by every caller, so it stays open.
    if (object && object != programObject()) ::dlclose(object);
}

void* ownSymbol(void* object, const char* name) {
    if (!object || !name) return nullptr;
    void* symbol = ::dlsym(object, name);
    if (!symbol) return nullptr;
    // dlsym also searches the object's dependencies, so the link map that owns the found address
    // must be the object's own.
    link_map* self = nullptr;
    if (::dlinfo(object, RTLD_DI_LINKMAP, &self) != 0 || !self) return nullptr;
    Dl_info info{};
    link_map* owner = nullptr;
    if (!::dladdr1(symbol, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP))
        return nullptr;
    return owner == self ? symbol : nullptr;
}

}  // namespace win32
