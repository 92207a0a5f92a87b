// What the adapter access library keeps for the whole process: the system
// it found, the driver key path the locator filled, the last registry
// error, and the one global connection of the global request level.
//
// A tool owns one of these, as a process owns its copy of the library. The
// tools of the system are separate processes; a test that runs several
// tools in one process gives each tool's task its own state with
// ScopedAccessState.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32/types.h"

struct DriverConnection;

// The longest texts the library keeps, without their terminating zero.
inline constexpr size_t kDriverKeyPathMax = 127;
inline constexpr size_t kOsTextMax = 255;

struct AccessState {
    bool osKnown = false;
    uint32_t osType = 0;
    std::string osText;
    std::string driverKeyPath;
    win32::LONG lastRegError = 0;
    DriverConnection* globalConnection = nullptr;
    std::string connectingProductCode;  // during uil_connect's walk
    uint16_t globalConnectStatus = 0;   // what the walk's connect answered
};

// The calling tool's state: the innermost ScopedAccessState of the running
// task (outside tasks, of the thread), else the process's.
AccessState& accessState();

// For in-process tests of several tools: while it lives, the library calls
// of the task that made it use a fresh state, whatever other tasks do
// meanwhile on the simulated CPU. At its end the global connection it left
// is closed.
class ScopedAccessState {
  public:
    ScopedAccessState();
    ~ScopedAccessState();
    ScopedAccessState(const ScopedAccessState&) = delete;
    ScopedAccessState& operator=(const ScopedAccessState&) = delete;
    AccessState& state() { return state_; }

  private:
    AccessState state_;
    AccessState* outer_;
};

// The library-wide values others read.
const std::string& driverKeyPath();
win32::LONG lastRegistryError();
