// Devices: CreateFile of "\\.\NAME" opens NAME in the process's device
// namespace, which the machine provides (its drivers' devices, the relay,
// the DOS device names); DeviceIoControl sends a request to the device
// opened; DefineDosDevice and QueryDosDevice go to the same namespace.
// Until the process sets one, its namespace is the machine host's, reached
// over the host's socket (host_devices.h). With the namespace set to none,
// there are no devices: CreateFile("\\.\X") fails with ERROR_FILE_NOT_FOUND
// (2), QueryDosDevice too, and DefineDosDevice with ERROR_NOT_SUPPORTED (50).
//
// Rules the callers may rely on:
// - DeviceIoControl runs the device's ioControl on the caller's task and
//   returns when it does: it blocks as long as the device takes (a driver
//   that completes the request later from a work item, for instance), so
//   call it at passive level. The input is copied before the call, so the
//   input and output buffers may be the same bytes, as with buffered I/O.
//   Overlapped I/O is not supported (87).
// - It fails (FALSE) with the device's error; *bytesReturned is set also
//   then (the device decides what it counts). A handle that is not open
//   gives ERROR_INVALID_HANDLE (6), a file handle ERROR_INVALID_FUNCTION (1),
//   a null buffer with a non-zero size ERROR_INVALID_PARAMETER (87).
// - ReadFile and WriteFile on a device handle give ERROR_INVALID_FUNCTION.
// - CloseHandle of a device handle calls the device's close() once, when no
//   call on it runs any more.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/win32/types.h"

namespace win32 {

struct OVERLAPPED;

// What a namespace opens.
class DeviceObject {
  public:
    virtual ~DeviceObject() = default;
    // One device-control request: 0 or a Win32 error. bytesReturned starts at 0.
    virtual LONG ioControl(DWORD code, std::span<const BYTE> in, std::span<BYTE> out,
                           DWORD& bytesReturned) = 0;
    // The handle was closed and no call runs any more; called once.
    virtual void close() {}
};

// The machine's device namespace. Names arrive as the caller wrote them;
// the namespace compares them ignoring case, as Windows does.
class DeviceNamespace {
  public:
    virtual ~DeviceNamespace() = default;

    struct Opened {
        LONG error = 0;  // 0: device is set
        std::unique_ptr<DeviceObject> device;
    };
    // access and share as given to CreateFile.
    virtual Opened open(const std::string& name, DWORD access, DWORD share) = 0;
    // target is absent when a definition is removed (DDD_REMOVE_DEFINITION);
    // 0 or a Win32 error.
    virtual LONG defineDosDevice(DWORD flags, const std::string& name,
                                 const std::optional<std::string>& target) = 0;
    // The targets of name, the current one first, or with no name every
    // defined name; 0 or a Win32 error (2 for an unknown name).
    virtual LONG queryDosDevice(const std::optional<std::string>& name,
                                std::vector<std::string>& out) = 0;
};

// Replaces the process's namespace (null: none). Handles already open keep
// their devices. deviceNamespace() gives the host's until this is called.
void setDeviceNamespace(std::shared_ptr<DeviceNamespace> ns);
std::shared_ptr<DeviceNamespace> deviceNamespace();

inline constexpr DWORD DDD_RAW_TARGET_PATH = 0x1;
inline constexpr DWORD DDD_REMOVE_DEFINITION = 0x2;
inline constexpr DWORD DDD_EXACT_MATCH_ON_REMOVE = 0x4;
inline constexpr DWORD DDD_NO_BROADCAST_SYSTEM = 0x8;

BOOL DeviceIoControl(HANDLE device, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                     DWORD* bytesReturned, OVERLAPPED* overlapped);
// target may be null with DDD_REMOVE_DEFINITION (the latest definition goes).
BOOL DefineDosDevice(DWORD flags, const char* name, const char* target);
// Writes each target with its zero and one more zero at the end; returns
// the bytes written, 0 on failure (122 when max is too small).
DWORD QueryDosDevice(const char* name, char* buffer, DWORD max);

// For CreateFile: a handle for the device NAME of "\\.\NAME".
HANDLE openDevice(const std::string& name, DWORD access, DWORD share);

}  // namespace win32
