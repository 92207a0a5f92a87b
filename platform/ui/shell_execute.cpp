// ShellExecute(Ex): programs and texts opened through the process starter,
// the wireless properties verb answered from the machine's adapters.
#include <cstring>
#include <string>

#include "platform/ui/model.h"
#include "platform/ui/shell.h"
#include "platform/win32/ansi_case.h"
#include "platform/win32/command_line.h"
#include "platform/win32/errors.h"
#include "platform/win32/folders.h"
#include "platform/win32/last_error.h"
#include "platform/win32/processes.h"
#include "platform/win32/registry.h"
#include "platform/win32/registry_path.h"

namespace win32 {

namespace {

using ui::model;

// The enumeration walks the subkeys of this key, and the same text is the front half of the full
// path each value is read from, so both uses must change together.
constexpr const char* kNetClassKey =
    "System\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}";

// The process is set only when a program really started and the caller asked to keep its handle; a
// success code with a null process is normal.
struct Outcome {
    int code = SE_ERR_NOASSOC;  // above 32 on success
    HANDLE process = nullptr;
};

// Several system errors fold into one shell code, so the way back through win32ErrorOf is not
// exact: ERROR_DIRECTORY becomes SE_ERR_PNF and returns as ERROR_PATH_NOT_FOUND. Unlisted errors
// count as no association.
int shellCodeOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
            return SE_ERR_FNF;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_DIRECTORY:
            return SE_ERR_PNF;
        case ERROR_ACCESS_DENIED:
            return SE_ERR_ACCESSDENIED;
        case ERROR_NOT_ENOUGH_MEMORY:
            return SE_ERR_OOM;
        default:
            return SE_ERR_NOASSOC;
    }
}

DWORD win32ErrorOf(int code) {
    switch (code) {
        case SE_ERR_FNF:
            return ERROR_FILE_NOT_FOUND;
        case SE_ERR_PNF:
            return ERROR_PATH_NOT_FOUND;
        case SE_ERR_ACCESSDENIED:
            return ERROR_ACCESS_DENIED;
        case SE_ERR_OOM:
            return ERROR_NOT_ENOUGH_MEMORY;
        default:
            return 1155;  // ERROR_NO_ASSOCIATION
    }
}

// The length test comes first because text.size() - n is unsigned and would wrap for a text
// shorter than the ending. For "a.TXT" and ".txt" the compared part starts at 5 - 4 = 1.
bool endsWithIgnoringCase(const std::string& text, const char* end) {
    const size_t n = std::strlen(end);
    return text.size() >= n && equalsIgnoreCaseAnsi(text.substr(text.size() - n), end);
}

// Runs a program and turns the result into a shell code. The arguments are appended to the line
// exactly as given, so a caller passing a path that may hold spaces must quote it first, as
// execute does for Notepad.
Outcome start(const std::string& program, const std::string& arguments, const char* directory,
              int show, bool keep) {
    std::string line = joinCommandLine({program});
    if (!arguments.empty()) line += " " + arguments;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    // Without this flag the new process would ignore wShowWindow.
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = static_cast<WORD>(show);
    PROCESS_INFORMATION pi{};
    // The command line parameter is a writable buffer, hence data() of a local string. A null or
    // empty directory is passed as null, which lets the new process inherit the current one.
    if (!CreateProcess(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       directory && *directory ? directory : nullptr, &si, &pi)) {
        const DWORD error = GetLastError();
        // A file that is there but runs nothing has no program to open it.
        return {error == ERROR_BAD_EXE_FORMAT ? SE_ERR_NOASSOC : shellCodeOf(error), nullptr};
    }
    // CreateProcess hands over two open handles. The thread's is not needed by either caller; the
    // process handle is closed too unless keep is set, and then whoever receives the Outcome has
    // to close it.
    CloseHandle(pi.hThread);
    if (!keep) {
        CloseHandle(pi.hProcess);
        pi.hProcess = nullptr;
    }
    // ShellExecuteEx takes only codes above 32 as success, so this value must stay above that
    // bound.
    return {42, pi.hProcess};
}

// The installed network adapters: 2 for a GUID none has, 31 for one that is
// not the product's or any off XP, 42 for the product's on XP, whose
// properties window then opens naming the adapter.
int wirelessProperties(const std::string& file) {
    // The file must read as the folder, "::" and then the GUID. A text that ends right after the
    // prefix is refused here as well, so the GUID compared below is not empty.
    const std::string prefix = std::string(kNetworkConnectionsFolder) + "::";
    if (file.size() <= prefix.size() ||
        !equalsIgnoreCaseAnsi(file.substr(0, prefix.size()), prefix))
        return SE_ERR_FNF;
    const std::string guid = file.substr(prefix.size());
    HKEY cls = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kNetClassKey, 0, KEY_READ, &cls) != ERROR_SUCCESS)
        return SE_ERR_FNF;
    // Stays as it is when the enumeration ends without a matching GUID.
    int result = SE_ERR_FNF;
    std::string adapter;
    char name[256];
    for (DWORD i = 0;; ++i) {
        // RegEnumKeyEx overwrites the size with the length of the name found, so it is set again
        // each round; otherwise a short name would leave too little room for a longer one.
        DWORD size = sizeof name;
        if (RegEnumKeyEx(cls, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        const std::string key = std::string(kNetClassKey) + "\\" + name;
        const auto id = reg::readString(HKEY_LOCAL_MACHINE, key, "NetCfgInstanceId");
        if (!id || !equalsIgnoreCaseAnsi(*id, guid)) continue;
        // Only the presence of the value counts, not what it holds.
        const bool product = reg::readDword(HKEY_LOCAL_MACHINE, key, "DriverVariant").has_value();
        const bool xp = MachineEnv::current().settings().edition == Edition::WinXP;
        result = product && xp ? 42 : SE_ERR_NOASSOC;
        if (result == 42)
            adapter = reg::readString(HKEY_LOCAL_MACHINE, key, "DriverDesc").value_or("");
        break;
    }
    RegCloseKey(cls);
    if (result == 42) ui::showWirelessProperties(adapter);
    return result;
}

// The wireless verb is answered before the other checks because its file is an adapter's name, not
// something to run. A null or empty verb means "open", and any other verb has no association.
Outcome execute(const char* verb, const char* file, const char* parameters, const char* directory,
                int show, bool keep) {
    const std::string v = verb ? verb : "";
    const std::string f = file ? file : "";
    if (equalsIgnoreCaseAnsi(v, "wzcproperties")) return {wirelessProperties(f), nullptr};
    if (!v.empty() && !equalsIgnoreCaseAnsi(v, "open")) return {SE_ERR_NOASSOC, nullptr};
    if (f.empty()) return {SE_ERR_FNF, nullptr};
    // For a text the caller's parameters are dropped: the quoted file name is Notepad's whole
    // argument list.
    if (endsWithIgnoringCase(f, ".txt") || endsWithIgnoringCase(f, ".log")) {
        const std::string notepad =
            windowsFolder(MachineEnv::current().settings().edition) + "\\notepad.exe";
        return start(notepad, quoteArgument(f), directory, show, keep);
    }
    return start(f, parameters ? parameters : "", directory, show, keep);
}

// The call is recorded before anything is tried, so refused and failed calls are in the list too.
// A result set in the model then replaces the execution: no process starts, and even a success
// code comes with a null process handle.
Outcome shellExecute(HWND owner, const char* verb, const char* file, const char* parameters,
                     const char* directory, int show, bool keep) {
    auto& m = model();
    m.shell.push_back(ui::ShellCall{owner, verb ? verb : "", file ? file : "",
                                    parameters ? parameters : "", directory ? directory : "",
                                    show});
    if (m.shellResult) return {*m.shellResult, nullptr};
    return execute(verb, file, parameters, directory, show, keep);
}

}  // namespace

HINSTANCE ShellExecute(HWND owner, const char* verb, const char* file, const char* parameters,
                       const char* directory, int show) {
    const Outcome o = shellExecute(owner, verb, file, parameters, directory, show, false);
    // The returned handle is only the code in pointer form, to be compared with 32 and not used as
    // a module.
    return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(o.code));
}

BOOL ShellExecuteEx(SHELLEXECUTEINFOA* info) {
    // The size is checked before any other field is read, since a structure of another size may
    // not have those fields in the same places.
    if (!info || info->cbSize != sizeof(SHELLEXECUTEINFOA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const Outcome o =
        shellExecute(info->hwnd, info->lpVerb, info->lpFile, info->lpParameters, info->lpDirectory,
                     info->nShow, (info->fMask & SEE_MASK_NOCLOSEPROCESS) != 0);
    // Both output fields are written on failure too, so a caller can read the shell code there
    // while the last error holds its Win32 counterpart.
    info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(o.code));
    info->hProcess = o.process;
    if (o.code > 32) return TRUE;
    SetLastError(win32ErrorOf(o.code));
    return FALSE;
}

}  // namespace win32
