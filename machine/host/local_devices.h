// The tools' device namespace in the host's own process: CreateFile,
// DeviceIoControl, CloseHandle, DefineDosDevice and QueryDosDevice reach the
// machine's DeviceControl directly, with the same bytes as over the socket.
// Tests install it (win32::setDeviceNamespace) to run tool code against an
// in-process machine.
//
// The calls must come from passive tasks of the machine's scheduler. Once
// the machine is gone (detach), open devices fail with
// ERROR_DEVICE_NOT_CONNECTED and new opens with ERROR_FILE_NOT_FOUND.
#pragma once

#include <memory>

#include "machine/host/device_control.h"
#include "platform/win32/devices.h"

namespace machine {

class LocalDevices : public win32::DeviceNamespace {
  public:
    explicit LocalDevices(DeviceControl& control);
    ~LocalDevices() override;
    // The machine goes away: nothing reaches its DeviceControl any more.
    void detach();

    Opened open(const std::string& name, win32::DWORD access, win32::DWORD share) override;
    win32::LONG defineDosDevice(win32::DWORD flags, const std::string& name,
                                const std::optional<std::string>& target) override;
    win32::LONG queryDosDevice(const std::optional<std::string>& name,
                               std::vector<std::string>& out) override;

  private:
    struct Link {
        DeviceControl* control;
    };
    std::shared_ptr<Link> link_;
};

}  // namespace machine
