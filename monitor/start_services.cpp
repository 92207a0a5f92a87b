// The single-instance mutex and sockets through the platform: named
// mutexes are machine-wide, so a second start in any process of the
// machine finds the first.
#include "monitor/app.h"
#include "platform/net/winsock.h"
#include "platform/win32/errors.h"
#include "platform/win32/handles.h"
#include "platform/win32/last_error.h"
#include "platform/win32/mutexes.h"

namespace monitor {

namespace {

class PlatformStartServices final : public StartServices {
  public:
    win32::HANDLE CreateMutex(const std::string& name, bool& existed) override {
        win32::HANDLE h = win32::CreateMutex(nullptr, win32::TRUE, name.c_str());
        existed = h && win32::GetLastError() == win32::ERROR_ALREADY_EXISTS;
        return h;
    }
    void ReleaseMutex(win32::HANDLE mutex) override {
        if (mutex) win32::ReleaseMutex(mutex);
    }
    void CloseMutex(win32::HANDLE mutex) override {
        if (mutex) win32::CloseHandle(mutex);
    }
    // Version 1.1 is all the program asks of the sockets layer.
    int WSAStartup() override {
        net::WSADATA data{};
        return net::WSAStartup(net::MAKEWORD(1, 1), &data);
    }
};

}  // namespace

std::unique_ptr<StartServices> makeProcessStartServices() {
    return std::make_unique<PlatformStartServices>();
}

}  // namespace monitor
