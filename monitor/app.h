// The status monitor's application: its start-up, the single instance and
// the second start's command to the first, and the main window's run.
#pragma once

#include <memory>
#include <string>

#include "monitor/areas.h"
#include "monitor/request_seam.h"
#include "platform/win32/types.h"

namespace monitor {

// What the program takes of the process and network stand-ins.
class StartServices {
  public:
    virtual ~StartServices() = default;
    // The named mutex, created owned; existed tells whether it was there.
    virtual win32::HANDLE CreateMutex(const std::string& name, bool& existed) = 0;
    virtual void ReleaseMutex(win32::HANDLE mutex) = 0;
    virtual void CloseMutex(win32::HANDLE mutex) = 0;
    // Windows Sockets 1.1: 0 when started.
    virtual int WSAStartup() = 0;
};

// Mutexes and Windows Sockets of this process.
std::unique_ptr<StartServices> makeProcessStartServices();

struct StartArgs {
    std::string commandLine;  // as GetCommandLine gives it
    std::string modulePath;   // GetModuleFileName(NULL): "C:\Program Files\Tarnet\SMKIV"
};

// CStelApp::InitInstance and the run after it; on the calling task, which
// is the program's user-interface thread. The exit code: 0 after a normal
// end or a second start, 1 after a failed start.
int RunStatusMonitor(const StartArgs& args, RequestSeam& seam, AreaSet& areas,
                     StartServices& services);

}  // namespace monitor
