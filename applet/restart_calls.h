// What a restart needs of the system: the shutdown privilege on the NT
// family and the reboot request. One table, so that a test can answer for
// the system.
#pragma once

namespace applet {

struct RestartCalls {
    // Opens the process token for adjusting privileges and querying; false
    // when it cannot be opened.
    bool (*openToken)();
    // Enables the privilege of that name in the open token.
    void (*enablePrivilege)(const char* name);
    void (*reboot)();
};

const RestartCalls& restartCalls();

class ScopedRestartCalls {
  public:
    explicit ScopedRestartCalls(const RestartCalls& calls);
    ~ScopedRestartCalls();
    ScopedRestartCalls(const ScopedRestartCalls&) = delete;
    ScopedRestartCalls& operator=(const ScopedRestartCalls&) = delete;

  private:
    const RestartCalls* previous_;
};

void RestartWindows();

}  // namespace applet
