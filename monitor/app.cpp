// CStelApp::InitInstance: the resource library, the single instance, the
// identity table, sockets, the switches, and the main window's run.
#include "monitor/app.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "adapter/shared/uil_codes.h"
#include "monitor/main_window.h"
#include "monitor/monitor.h"
#include "monitor/resources.h"
#include "monitor/texts.h"
#include "platform/ui/user32.h"
#include "platform/win32/last_error.h"
#include "platform/win32/modules.h"

namespace monitor {

namespace {

constexpr int kExitNormal = 0, kExitFailed = 1;
constexpr win32::LPARAM kOpenStatus = 1, kOpenEditor = 2, kQuitRunning = 3;

using GetpOemCisProc = const char* const* (*)();

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return s;
}

bool has(const std::string& commandLine, const char* sw) {
    return commandLine.find(sw) != std::string::npos;
}

void stop(const std::string& text, const char* caption) {
    win32::MessageBox(nullptr, text.c_str(), caption, win32::MB_OK | win32::MB_ICONSTOP);
}

// The quit a menu, a second start or a failed tool timer posted stays for
// the outermost loop; the program's end takes it, with its exit code.
int takeQuit() {
    win32::MSG msg;
    int code = 0;
    while (win32::PeekMessage(&msg, nullptr, win32::WM_QUIT, win32::WM_QUIT, win32::PM_REMOVE))
        code = static_cast<int>(msg.wParam);
    return code;
}

// The program's folder and name from its path.
void TakeProgramPath(Monitor& m, const std::string& modulePath) {
    const size_t slash = modulePath.find_last_of('\\');
    m.programFolder = slash == std::string::npos ? std::string() : modulePath.substr(0, slash);
    m.appName = slash == std::string::npos ? modulePath : modulePath.substr(slash + 1);
}

// The resource library by full path from the program's folder only, of this
// release only; false after the reason was shown.
bool OpenResourceLibrary(Monitor& m) {
    const char* caption = m.appName.c_str();
    std::string name = lower(m.appName);
    if (name.find('.') == std::string::npos)
        name += text::LibrarySuffix;
    else if (size_t exe = name.find(".exe"); exe != std::string::npos)
        name.replace(exe, 4, text::LibrarySuffix);
    auto pathOf = [&](const std::string& n) { return m.programFolder + "\\" + n; };
    if (!LoadResourceLibrary(m, pathOf(name))) {
        if (size_t nls = name.find(text::LibrarySuffix); nls != std::string::npos)
            name.replace(nls, std::string_view(text::LibrarySuffix).size(),
                         text::LibraryFallbackSuffix);
        if (!LoadResourceLibrary(m, pathOf(name))) {
            stop(name + text::NotFound, caption);
            return false;
        }
    }
    if (!CheckLibraryVersion(pathOf(name), 1, 2, 90)) {
        FreeResourceLibrary(m);
        stop(name + text::NotCompatible, caption);
        return false;
    }
    return true;
}

// A second start hands its command to the monitor already running.
void HandCommandToRunningMonitor(win32::UINT message, const std::string& commandLine) {
    if (!message) return;
    const win32::LPARAM command = has(commandLine, "/d")   ? kOpenEditor
                                  : has(commandLine, "/q") ? kQuitRunning
                                                           : kOpenStatus;
    win32::PostMessage(win32::HWND_BROADCAST, message, kInstanceCommandWParam, command);
}

// The identity table the resource library hands out; a library without one
// is named in a message and the monitor goes on without it.
void TakeIdentityTable(Monitor& m) {
    if (auto proc = reinterpret_cast<GetpOemCisProc>(
            win32::GetProcAddress(m.resourceLibrary, "GetpOemCis"))) {
        m.oemIdentityTable = proc();
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, text::DllProblem, static_cast<int>(win32::GetLastError()));
    win32::MessageBox(nullptr, text, m.appName.c_str(), win32::MB_OK);
}

void TakeSwitches(Monitor& m, const std::string& commandLine) {
    m.switches.demo = has(commandLine, "/s");
    m.switches.statusAtStart = has(commandLine, "/m");
    m.switches.editorThenQuit = has(commandLine, "/d");
    m.switches.quit = has(commandLine, "/q");
    if (m.switches.demo) {
        if (RequestSeam* demo = m.demo.StartDemo()) m.UseSeam(*demo);
    }
}

}  // namespace

int RunStatusMonitor(const StartArgs& args, RequestSeam& seam, AreaSet& areas,
                     StartServices& services) {
    Monitor m(seam, areas);
    const std::string commandLine = lower(args.commandLine);
    TakeProgramPath(m, args.modulePath);
    if (!OpenResourceLibrary(m)) return kExitFailed;
    // One monitor at a time.
    const std::string instanceName = LoadText(m, sid::InstanceName);
    const win32::UINT message = win32::RegisterWindowMessage(instanceName.c_str());
    bool existed = false;
    win32::HANDLE mutex = services.CreateMutex(instanceName, existed);
    if (existed) {
        FreeResourceLibrary(m);
        services.CloseMutex(mutex);
        HandCommandToRunningMonitor(message, commandLine);
        return kExitNormal;
    }
    auto endInstance = [&] {
        services.ReleaseMutex(mutex);
        services.CloseMutex(mutex);
    };
    TakeIdentityTable(m);
    // The sockets the gateway modem needs.
    if (services.WSAStartup() != 0) {
        win32::MessageBox(nullptr, LoadText(m, sid::SocketsFailed).c_str(), m.appName.c_str(),
                          win32::MB_OK | win32::MB_ICONSTOP);
        FreeResourceLibrary(m);
        endInstance();
        return kExitFailed;
    }
    // The framework's three-dimensional look is the stand-in's own.
    TakeSwitches(m, commandLine);
    ResetMonitorState(m);
    // The main window's loop is the program's.
    int exitCode = kExitNormal;
    const int windowQuit = areas.RunMainWindow(m, message);
    if (const int quitCode = takeQuit(); windowQuit || quitCode) exitCode = kExitFailed;
    // What the run learnt of the access points is kept for the next.
    m.stations.SaveNames();
    m.stations.SaveCache();
    FreeResourceLibrary(m);
    endInstance();
    return exitCode;
}

}  // namespace monitor
