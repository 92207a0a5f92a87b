// What a tool's CreateFile("\\.\NAME"), DeviceIoControl, CloseHandle,
// DefineDosDevice and QueryDosDevice become on the machine, by its edition:
// - 2000/XP: NAME is an adapter's NetCfgInstanceId; code 0x170002 with a
//   4-byte object identifier as input is NDIS's query of that identifier on
//   the adapter's miniport, serialized with NDIS's own requests. The call
//   succeeds only for NDIS_STATUS_SUCCESS and returns the bytes written.
// - NT 4: NAME is a DOS device name whose target is a kernel device name
//   ("\Device\QLKIV521" ...) that a miniport adapter serves; the same query.
// - 95/98/ME: "NAME.VXD" opens that virtual device (loading it when it is not
//   loaded); DeviceIoControl is its Win32 device-control message.
// A name that does not exist fails with ERROR_FILE_NOT_FOUND (2); a device
// whose adapter has stopped with ERROR_DEVICE_NOT_CONNECTED (1167). The DOS
// device names are the machine's one table (dos_device_names.h).
//
// The tools reach this in-process (local_devices.h) or over the host's
// socket (device_server.h) with the same bytes. Calls that reach a miniport
// wait: make them from a passive task of the kernel's scheduler (a tool's
// thread); one task at a time, so nothing here is locked.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "machine/host/request_log.h"
#include "platform/kernel/ndis_host.h"
#include "platform/kernel/vxd_env.h"
#include "platform/win32/dos_device_names.h"

namespace machine {

inline constexpr uint32_t IOCTL_NDIS_QUERY_GLOBAL_STATS = 0x00170002;

struct IoResult {
    bool ok = false;
    uint32_t error = 0;  // Windows error code when !ok
    uint32_t bytesReturned = 0;
};

class DeviceControl {
  public:
    DeviceControl(kern::Kernel& kernel, kern::Ndis* ndis, kern::VxdEnvironment* vxd);

    // A kernel device name served by a miniport adapter: on NT 4 reached
    // through a DOS name, on 98 and ME by the name itself.
    void registerKernelDevice(const std::string& kernelName, kern::NdisAdapter* adapter);

    // As DefineDosDevice and QueryDosDevice: 0 or a Windows error.
    win32::LONG defineDosDevice(uint32_t flags, const std::string& name,
                                const std::optional<std::string>& target);
    win32::LONG queryDosDevice(const std::optional<std::string>& name,
                               std::vector<std::string>& out) const;

    // name: the NAME of "\\.\NAME" (the whole path is taken too). handle
    // out: a non-zero token.
    IoResult open(const std::string& name, uint32_t* handle);
    // out holds the caller's bytes on the way in, the device's on the way out.
    IoResult ioctl(uint32_t handle, uint32_t code, std::span<const uint8_t> in,
                   std::span<uint8_t> out);
    IoResult close(uint32_t handle);
    size_t openHandles() const { return handles_.size(); }
    // Keeps every private request's action, get and put in log from now on
    // (nullptr: none); the log outlives the calls made while it is set.
    void setRequestLog(RequestLog* log) { requestLog_ = log; }

  private:
    struct Open {
        std::string ndisName;    // 2000/XP: NetCfgInstanceId, looked up again at each call
        std::string kernelName;  // NT 4: upper-case kernel device name
        const kern::VxD_Desc_Block* vxd = nullptr;
    };
    kern::NdisAdapter* adapterFor(const Open& o);
    IoResult forward(const Open& o, uint32_t code, std::span<const uint8_t> in,
                     std::span<uint8_t> out);
    IoResult query(kern::NdisAdapter* adapter, uint32_t code, std::span<const uint8_t> in,
                   std::span<uint8_t> out);

    kern::Kernel& kernel_;
    kern::Ndis* ndis_;
    kern::VxdEnvironment* vxd_;
    std::map<std::string, kern::NdisAdapter*> kernelDevices_;  // upper-case names
    win32::DosDeviceNames dosNames_;
    std::map<uint32_t, Open> handles_;
    uint32_t nextHandle_ = 0x100;
    RequestLog* requestLog_ = nullptr;
};

}  // namespace machine
