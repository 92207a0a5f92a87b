// The device namespace the fake drivers (fake_driver.h) are plugged into,
// per edition: NDIS's device named by the adapter's NetCfgInstanceId (2000,
// XP), the kernel device a DOS device name must be defined for (NT 4), the
// request relay under its file names (95, 98, ME). Names compare in any
// case.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "adapter/tests/fake_driver.h"
#include "platform/win32/devices.h"

namespace fakedriver {

class Devices : public win32::DeviceNamespace {
  public:
    // 2000/XP: NDIS's device of the adapter, by its instance id.
    void addNdisDevice(const std::string& netCfgInstanceId, Driver* driver);
    // NT 4: the kernel device \Device\QL<code>52<n>, reached once a DOS name
    // points to it.
    void addKernelDevice(const std::string& kernelName, Driver* driver);
    // 95/98/ME: the relay under a file name, with the driver registered
    // with it (null: loaded, nothing registered).
    void addRelay(const std::string& fileName, Driver* driver);
    // Any other QueryDosDevice failure, for the NT 4 path.
    std::optional<win32::LONG> queryDosError;

    std::vector<std::string> opened;  // names CreateFile reached, as given
    std::map<std::string, std::string> dosNames() const { return dosNames_; }

    Opened open(const std::string& name, win32::DWORD access, win32::DWORD share) override;
    win32::LONG defineDosDevice(win32::DWORD flags, const std::string& name,
                                const std::optional<std::string>& target) override;
    win32::LONG queryDosDevice(const std::optional<std::string>& name,
                               std::vector<std::string>& out) override;

  private:
    struct Entry {
        Driver* driver;
        bool relay;
    };
    std::map<std::string, Entry> devices_;         // upper-case names
    std::map<std::string, std::string> dosNames_;  // upper-case name -> target
};

// Plugs devices into the process's namespace while it lives.
class ScopedDevices {
  public:
    ScopedDevices();
    ~ScopedDevices();
    ScopedDevices(const ScopedDevices&) = delete;
    ScopedDevices& operator=(const ScopedDevices&) = delete;
    Devices& operator*() { return *devices_; }
    Devices* operator->() { return devices_.get(); }

  private:
    std::shared_ptr<Devices> devices_;
};

}  // namespace fakedriver
