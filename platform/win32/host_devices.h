// The device namespace of a tool process: the devices of the machine's host,
// reached over its socket (host_socket.h), so that CreateFile, DeviceIoControl,
// CloseHandle, DefineDosDevice and QueryDosDevice carry the caller's bytes to
// the host's drivers and their answers back, as the in-process route does.
//
// This is the namespace every process has until it sets one (devices.h).
//
// Rules the callers may rely on:
// - The machine is the process's current one (MachineEnv) at each call.
// - Each open device has a connection of its own; its calls are serialized.
//   A call made from a task waits outside the scheduler, so the process's
//   other tasks go on meanwhile.
// - No host serving the machine: CreateFile fails with ERROR_FILE_NOT_FOUND
//   (2), as for a device nobody provides. DOS device names then live in the
//   process alone, so that a name defined can be queried and removed.
// - A host that goes away under an open device: its calls fail with
//   ERROR_DEVICE_NOT_CONNECTED (1167); one that answers nonsense with
//   ERROR_GEN_FAILURE (31). Buffers above 64 KiB are refused with
//   ERROR_INVALID_PARAMETER (87).
// - A host that lets an idle device's connection go costs the caller
//   nothing: the next call connects again, opens the device again and sends
//   its request there. A host that refuses the connection for load fails
//   the call (CreateFile, DeviceIoControl, DefineDosDevice, QueryDosDevice)
//   with ERROR_BUSY (170).
#pragma once

#include <memory>
#include <mutex>

#include "platform/win32/devices.h"
#include "platform/win32/dos_device_names.h"

namespace win32 {

class HostDevices : public DeviceNamespace {
  public:
    Opened open(const std::string& name, DWORD access, DWORD share) override;
    LONG defineDosDevice(DWORD flags, const std::string& name,
                         const std::optional<std::string>& target) override;
    LONG queryDosDevice(const std::optional<std::string>& name,
                        std::vector<std::string>& out) override;

  private:
    std::mutex localMutex_;
    DosDeviceNames local_;  // while no host serves
};

}  // namespace win32
