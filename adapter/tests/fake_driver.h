// The fake drivers of the tests and the device namespace they are plugged
// into: one set for every subsystem whose tests stand in for the adapter's
// driver (the access library's TestDriver, the configuration library's
// KeepingDriver, the kernel stand-in's miniports built on them).
//
// A fake answers the private request in place, as the driver's query of
// OID_UIL_REQUEST does. Devices plugs fakes in per edition: NDIS's device
// named by the adapter's NetCfgInstanceId (2000, XP), the kernel device a
// DOS device name must be defined for (NT 4), the request relay under its
// file names (95, 98, ME). Names compare in any case.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "adapter/shared/uil_request.h"
#include "platform/win32/devices.h"

namespace fakedriver {

inline constexpr uint32_t kNdisSuccess = 0;
inline constexpr uint32_t kNdisInvalidLength = 0xC0010014;

class Driver {
  public:
    virtual ~Driver() = default;
    // One request in place: an NDIS status, and the bytes written.
    virtual uint32_t query(std::span<uint8_t> buffer, uint32_t& written) = 0;
    // The device-control call itself fails (ERROR_GEN_FAILURE) before the
    // driver sees the request.
    virtual bool failsCalls() const { return false; }
    // Behind the relay a failed query still reads as success (the request's
    // own status tells); else it fails the call with ERROR_GEN_FAILURE.
    virtual bool relayHidesFailures() const { return false; }

  protected:
    // The connection every fake keeps as the driver does: a connect gets the
    // handle, or 68 while one is held (or refused); other functions up to a
    // put need that handle (else 70), a disconnect ends the connection, and
    // functions beyond a put do nothing. True when r is left to the fake
    // (an action, diagnostic message, get or put on the connection).
    bool serveConnection(UilRequest& r, uint32_t handle, bool refused = false);
    bool connected_ = false;
};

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
