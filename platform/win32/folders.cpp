/*
 * Maps the edition in the machine's settings to its Windows and system folders, and finds the host
 * folder that holds the built programs. Both Get calls read the current settings anew and leave
 * the buffer rules to copyPathOut.
 */
#include "platform/win32/folders.h"

#include <cstdlib>
#include <cstring>

namespace win32 {

std::string windowsFolder(Edition edition) {
    switch (edition) {
        case Edition::NT4:
        case Edition::Win2000:
            return "C:\\WINNT";
        default:
            return "C:\\WINDOWS";
    }
}

std::string systemFolder(Edition edition) {
    switch (edition) {
        case Edition::Win95:
        case Edition::Win98:
        case Edition::WinME:
            return "C:\\WINDOWS\\SYSTEM";
        case Edition::NT4:
        case Edition::Win2000:
            return "C:\\WINNT\\system32";
        case Edition::WinXP:
            return "C:\\WINDOWS\\system32";
    }
    return "C:\\WINDOWS\\system32";
}

UINT copyPathOut(const std::string& text, char* buffer, UINT size) {
    // The zero counts towards the room needed: `C:\WINNT` is 8 characters, so size 8 writes
    // nothing and returns 9, while size 9 copies it and returns 8.
    if (!buffer || text.size() + 1 > size) return static_cast<UINT>(text.size() + 1);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<UINT>(text.size());
}

UINT GetSystemDirectory(char* buffer, UINT size) {
    return copyPathOut(systemFolder(MachineEnv::current().settings().edition), buffer, size);
}

UINT GetWindowsDirectory(char* buffer, UINT size) {
    return copyPathOut(windowsFolder(MachineEnv::current().settings().edition), buffer, size);
}

std::filesystem::path hostExecutable() {
    // Read once: every path the machine maps asks for the bin folder.
    static const std::filesystem::path exe = [] {
        std::error_code ec;
        auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
        return ec ? std::filesystem::path() : path;
    }();
    return exe;
}

std::filesystem::path binDir() {
    // Read at each call, unlike the executable's path; an empty value counts as unset.
    if (const char* dir = std::getenv("TARNET_BIN_DIR"); dir && *dir) return dir;
    return hostExecutable().parent_path();
}

}  // namespace win32
