// A driver of our own for the access library's tests: it answers the
// private request as the real driver does (one connection per adapter, one
// handle, 68 for a second connect, 70 for a wrong handle, the length rules,
// the supplier range 0x0827, records kept as put), and records what it was
// sent. Faults are switched on by name in its Faults.
//
// TestDevices is the device namespace it is plugged into, per edition: the
// relay under its file names (95, 98, ME), the kernel device a DOS device
// name must be defined for (NT 4), NDIS's device named by the adapter's
// NetCfgInstanceId (2000, XP).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "adapter/shared/uil_request.h"
#include "platform/win32/devices.h"

namespace accesstest {

inline constexpr uint32_t kNdisSuccess = 0;
inline constexpr uint32_t kNdisInvalidLength = 0xC0010014;

class TestDriver {
public:
    struct Faults {
        int inUseConnects = 0;        // this many connects answer 68 as if another tool held it
        bool failCalls = false;       // every request fails at the device-control level
        bool zeroHandle = false;      // connect answers success without a handle
        bool untouched = false;       // requests come back as they went
        std::optional<uint16_t> getStatus;  // status of every get not of 0x0827
        uint16_t variant = 51;        // the supplier range answered for 0x0827
        uint16_t bottom = 7;
        uint16_t top = 7;
    };

    explicit TestDriver(uint32_t handle = 0x00C0FFEE) : handle_(handle) {}

    // Serves one request in place, as the driver's query of OID_UIL_REQUEST:
    // an NDIS status, and the bytes written.
    uint32_t query(std::span<uint8_t> buffer, uint32_t& written);

    Faults faults;
    std::map<uint16_t, std::vector<uint16_t>> records;  // value words by type
    std::vector<UilRequest> received;                   // every request, as it arrived
    bool connected() const { return connected_; }
    uint32_t handle() const { return handle_; }
    int count(uint16_t function) const;

private:
    void serve(UilRequest& r, uint32_t& written);
    uint32_t handle_;
    bool connected_ = false;
};

class TestDevices : public win32::DeviceNamespace {
public:
    // 2000/XP: NDIS's device of the adapter, by its instance id.
    void addNdisDevice(const std::string& netCfgInstanceId, TestDriver* driver);
    // NT 4: the kernel device \Device\QL<code>52<n>, reached once a DOS name
    // points to it.
    void addKernelDevice(const std::string& kernelName, TestDriver* driver);
    // 95/98/ME: the relay under a file name, with the driver registered
    // with it (null: loaded, nothing registered).
    void addRelay(const std::string& fileName, TestDriver* driver);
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
        TestDriver* driver;
        bool relay;
    };
    std::map<std::string, Entry> devices_;      // lower-case names
    std::map<std::string, std::string> dosNames_;  // lower-case name -> target
};

// Plugs devices into the process's namespace while it lives.
class ScopedDevices {
public:
    ScopedDevices();
    ~ScopedDevices();
    TestDevices& operator*() { return *devices_; }
    TestDevices* operator->() { return devices_.get(); }

private:
    std::shared_ptr<TestDevices> devices_;
};

}  // namespace accesstest
