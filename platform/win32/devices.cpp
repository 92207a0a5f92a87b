/*
 * Routes the Win32 device calls to one process-wide namespace and wraps each opened device as a
 * kernel object, so that it lives behind a handle. openDevice asks the namespace for a device and
 * inserts it; DeviceIoControl finds it again from the handle and needs the namespace no more. The
 * DOS name calls go to the namespace directly. nsMutex guards only the choice of namespace:
 * callers take their own shared pointer and call through it unlocked.
 */
#include "platform/win32/devices.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/win32/errors.h"
#include "platform/win32/handles.h"
#include "platform/win32/host_devices.h"
#include "platform/win32/last_error.h"

namespace win32 {

namespace {

std::mutex nsMutex;
std::shared_ptr<DeviceNamespace> currentNs;
// Kept apart from currentNs because null there is a valid choice, no devices at all; testing the
// pointer alone would bring the host's back after a process had set none.
bool nsChosen = false;  // until a namespace is set, the host's is used

class DeviceHandle : public KernelObject {
  public:
    explicit DeviceHandle(std::unique_ptr<DeviceObject> device) : device_(std::move(device)) {}
    // Runs when the last shared pointer goes, so a DeviceIoControl still holding the object delays
    // close(). device_ must not be null here; openDevice checks that before it wraps one.
    ~DeviceHandle() override { device_->close(); }
    DeviceObject& device() { return *device_; }

  private:
    std::unique_ptr<DeviceObject> device_;
};

}  // namespace

void setDeviceNamespace(std::shared_ptr<DeviceNamespace> ns) {
    std::lock_guard<std::mutex> lock(nsMutex);
    // An old namespace with no other owner is destroyed here, under the lock, so its destructor
    // must not call deviceNamespace(): the mutex is not recursive.
    currentNs = std::move(ns);
    nsChosen = true;
}

std::shared_ptr<DeviceNamespace> deviceNamespace() {
    std::lock_guard<std::mutex> lock(nsMutex);
    if (!nsChosen) {
        currentNs = std::make_shared<HostDevices>();
        nsChosen = true;
    }
    return currentNs;
}

HANDLE openDevice(const std::string& name, DWORD access, DWORD share) {
    auto ns = deviceNamespace();
    if (!ns) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    DeviceNamespace::Opened opened = ns->open(name, access, share);
    if (opened.error || !opened.device) {
        // A namespace that reports 0 but hands over no device still fails, as file not found.
        SetLastError(opened.error ? static_cast<DWORD>(opened.error) : ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE h = insertHandle(std::make_shared<DeviceHandle>(std::move(opened.device)));
    if (h != INVALID_HANDLE_VALUE) SetLastError(ERROR_SUCCESS);
    return h;
}

BOOL DeviceIoControl(HANDLE handle, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                     DWORD* bytesReturned, OVERLAPPED* overlapped) {
    if (bytesReturned) *bytesReturned = 0;
    auto object = lookupHandle(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    auto device = std::dynamic_pointer_cast<DeviceHandle>(object);
    if (!device) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return FALSE;
    }
    if (overlapped || (!in && inSize) || (!out && outSize)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The input is the caller's as it was before the call, even where it
    // shares memory with the output; a small one is kept without the heap.
    const auto* from = static_cast<const BYTE*>(in);
    const size_t inBytes = in ? inSize : 0;
    std::array<BYTE, 64> small;
    std::vector<BYTE> large;
    std::span<const BYTE> input;
    if (inBytes <= small.size()) {
        std::copy_n(from, inBytes, small.begin());
        input = std::span<const BYTE>(small).first(inBytes);
    } else {
        large.assign(from, from + inBytes);
        input = large;
    }
    DWORD returned = 0;
    const LONG error = device->device().ioControl(
        code, input, std::span<BYTE>(static_cast<BYTE*>(out), out ? outSize : 0), returned);
    // The count is capped at the output size, also on failure: a device that reports 40 for a
    // 16-byte buffer gives 16.
    if (bytesReturned) *bytesReturned = returned > outSize ? outSize : returned;
    if (error) {
        SetLastError(static_cast<DWORD>(error));
        return FALSE;
    }
    return TRUE;
}

BOOL DefineDosDevice(DWORD flags, const char* name, const char* target) {
    if (!name || !*name || (!target && !(flags & DDD_REMOVE_DEFINITION))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto ns = deviceNamespace();
    if (!ns) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    const std::optional<std::string> t = target ? std::optional<std::string>(target) : std::nullopt;
    if (const LONG error = ns->defineDosDevice(flags, name, t)) {
        SetLastError(static_cast<DWORD>(error));
        return FALSE;
    }
    return TRUE;
}

DWORD QueryDosDevice(const char* name, char* buffer, DWORD max) {
    if (!buffer && max) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto ns = deviceNamespace();
    if (!ns) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    std::vector<std::string> targets;
    const std::optional<std::string> n = name ? std::optional<std::string>(name) : std::nullopt;
    if (const LONG error = ns->queryDosDevice(n, targets)) {
        SetLastError(static_cast<DWORD>(error));
        return 0;
    }
    // One byte for the closing zero, then each target with its own: targets of 3 and 5 bytes need
    // 1 + 4 + 6 = 11. With no targets it is 1, so a null buffer, let through only with max 0,
    // fails here and is never written.
    size_t need = 1;
    for (const auto& t : targets) need += t.size() + 1;
    if (need > max) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    size_t at = 0;
    for (const auto& t : targets) {
        std::memcpy(buffer + at, t.c_str(), t.size() + 1);
        at += t.size() + 1;
    }
    buffer[at] = '\0';
    return static_cast<DWORD>(need);
}

}  // namespace win32
