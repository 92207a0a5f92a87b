/*
 * Opens device names by the rules of the running edition and carries control requests to a virtual
 * device or a miniport adapter. open() resolves a name into an Open record and files it under a
 * numeric handle; ioctl() finds the record and passes it through forward(), which calls the
 * virtual device directly or finds the adapter for query(). Adapters are looked up by name at each
 * request, not held by the handle, so one that stops after the open is noticed. Failures come back
 * as Windows error codes in an IoResult.
 */
#include "machine/host/device_control.h"

#include "base/bytes.h"
#include "platform/win32/ansi_case.h"
#include "platform/win32/errors.h"

namespace machine {

namespace {

// The suffix must be given in upper case, since only s is converted. The size check comes first
// because the subtraction would wrap for a shorter s.
bool endsWithNoCase(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() &&
           win32::upperAnsi(s.substr(s.size() - suffix.size())) == suffix;
}

IoResult fail(win32::LONG error) {
    return IoResult{false, uint32_t(error), 0};
}

win32::LONG errorOfNdis(kern::NDIS_STATUS s) {
    switch (s) {
        case kern::NDIS_STATUS_INVALID_LENGTH:
        case kern::NDIS_STATUS_BUFFER_TOO_SHORT:
            return win32::ERROR_INSUFFICIENT_BUFFER;
        case kern::NDIS_STATUS_NOT_SUPPORTED:
            return win32::ERROR_NOT_SUPPORTED;
        case kern::NDIS_STATUS_CLOSING:
            return win32::ERROR_DEVICE_NOT_CONNECTED;
        default:
            return win32::ERROR_GEN_FAILURE;
    }
}

}  // namespace

// ndis and vxd may be null: open() then answers ERROR_FILE_NOT_FOUND for the names that would need
// them.
DeviceControl::DeviceControl(kern::Kernel& kernel, kern::Ndis* ndis, kern::VxdEnvironment* vxd)
    : kernel_(kernel), ndis_(ndis), vxd_(vxd) {}

void DeviceControl::registerKernelDevice(const std::string& kernelName,
                                         kern::NdisAdapter* adapter) {
    // Registering a name again replaces its adapter. The pointer is not owned and entries are not
    // removed, so the adapter must outlive its use here.
    kernelDevices_[win32::upperAnsi(kernelName)] = adapter;
}

win32::LONG DeviceControl::defineDosDevice(uint32_t flags, const std::string& name,
                                           const std::optional<std::string>& target) {
    return dosNames_.define(flags, name, target);
}

win32::LONG DeviceControl::queryDosDevice(const std::optional<std::string>& name,
                                          std::vector<std::string>& out) const {
    return dosNames_.query(name, out);
}

IoResult DeviceControl::open(const std::string& path, uint32_t* handle) {
    *handle = 0;
    const std::string name = path.starts_with("\\\\.\\") ? path.substr(4) : path;
    if (name.empty()) return fail(win32::ERROR_FILE_NOT_FOUND);
    Open o;
    switch (kernel_.edition()) {
        case win32::Edition::Win95:
        case win32::Edition::Win98:
        case win32::Edition::WinME: {
            if (!endsWithNoCase(name, ".VXD")) {
                // An adapter's NDIS statistics, for the system's TCP/IP.
                if (!kernelDevices_.count(win32::upperAnsi(name)))
                    return fail(win32::ERROR_FILE_NOT_FOUND);
                o.kernelName = win32::upperAnsi(name);
                break;
            }
            if (!vxd_) return fail(win32::ERROR_FILE_NOT_FOUND);
            const uint32_t e = vxd_->open(name, &o.vxd);
            if (e) return fail(win32::LONG(e));
            break;
        }
        case win32::Edition::NT4: {
            // The DOS name is resolved once, at open: the handle keeps the target, so redefining
            // the name later does not redirect it.
            const auto target = dosNames_.current(name);
            if (!target || !kernelDevices_.count(win32::upperAnsi(*target)))
                return fail(win32::ERROR_FILE_NOT_FOUND);
            o.kernelName = win32::upperAnsi(*target);
            break;
        }
        case win32::Edition::Win2000:
        case win32::Edition::WinXP:
            if (!ndis_ || !ndis_->adapterByInstanceId(name))
                return fail(win32::ERROR_FILE_NOT_FOUND);
            o.ndisName = name;
            break;
    }
    *handle = nextHandle_++;
    // After 0xFFFFFFFF the counter wraps to 0, which stands for no handle, so numbering restarts
    // at 0x100.
    if (nextHandle_ == 0) nextHandle_ = 0x100;
    handles_[*handle] = o;
    return IoResult{true, 0, 0};
}

// Returns null when the adapter is gone or, for one found by kernel name, not started; forward()
// turns that into ERROR_DEVICE_NOT_CONNECTED.
kern::NdisAdapter* DeviceControl::adapterFor(const Open& o) {
    if (!o.ndisName.empty()) return ndis_ ? ndis_->adapterByInstanceId(o.ndisName) : nullptr;
    auto it = kernelDevices_.find(o.kernelName);
    return it != kernelDevices_.end() && it->second->started() ? it->second : nullptr;
}

IoResult DeviceControl::query(kern::NdisAdapter* adapter, uint32_t code,
                              std::span<const uint8_t> in, std::span<uint8_t> out) {
    if (code != IOCTL_NDIS_QUERY_GLOBAL_STATS) return fail(win32::ERROR_INVALID_FUNCTION);
    bytes::Reader input(in);
    const kern::NDIS_OID oid = input.u32();
    // Input too short for the identifier fails here, before the miniport is asked; bytes after it
    // are ignored.
    if (!input.ok()) return fail(win32::ERROR_INVALID_PARAMETER);
    // needed is not passed on: a caller whose buffer is too small gets ERROR_INSUFFICIENT_BUFFER
    // and a count of 0.
    kern::ULONG written = 0, needed = 0;
    const kern::NDIS_STATUS s =
        adapter->request(true, oid, out.data(), kern::ULONG(out.size()), &written, &needed);
    // Anything but success fails the call, success-class codes included.
    if (s != kern::NDIS_STATUS_SUCCESS) return fail(errorOfNdis(s));
    // The count returned must not exceed the caller's buffer: 20 reported for a 16-byte buffer is
    // recorded as a fault and cut to 16.
    if (written > out.size()) {
        kernel_.fault("miniport wrote more bytes than the buffer holds");
        written = kern::ULONG(out.size());
    }
    return IoResult{true, 0, written};
}

IoResult DeviceControl::ioctl(uint32_t handle, uint32_t code, std::span<const uint8_t> in,
                              std::span<uint8_t> out) {
    auto it = handles_.find(handle);
    if (it == handles_.end()) return fail(win32::ERROR_INVALID_HANDLE);
    // Read only before the call waits (the handle may close meanwhile): a
    // copy would cost each request its device name's allocation.
    const Open& o = it->second;
    if (!requestLog_) return forward(o, code, in, out);
    // The device overwrites out, so the caller's bytes are copied first for the log to hold both.
    // Without a log this copy is spared.
    const std::vector<uint8_t> sent(out.begin(), out.end());
    const IoResult r = forward(o, code, in, out);
    requestLog_->record(code, in, sent, out, r.ok);
    return r;
}

IoResult DeviceControl::forward(const Open& o, uint32_t code, std::span<const uint8_t> in,
                                std::span<uint8_t> out) {
    // A record has vxd set only if vxd_ opened it, so vxd_ needs no null check here.
    if (o.vxd) {
        auto r = vxd_->control(o.vxd, code, in.data(), uint32_t(in.size()), out.data(),
                               uint32_t(out.size()));
        return IoResult{r.ok, r.error, r.bytesReturned};
    }
    kern::NdisAdapter* a = adapterFor(o);
    if (!a) return fail(win32::ERROR_DEVICE_NOT_CONNECTED);
    // The request may wait in here, so o must not be read after this point.
    return query(a, code, in, out);
}

IoResult DeviceControl::close(uint32_t handle) {
    auto it = handles_.find(handle);
    if (it == handles_.end()) return fail(win32::ERROR_INVALID_HANDLE);
    // Taken out before the erase, which destroys the record. The handle is already invalid when
    // the virtual device is told, and a second close gets ERROR_INVALID_HANDLE.
    const kern::VxD_Desc_Block* vxd = it->second.vxd;
    handles_.erase(it);
    if (vxd && vxd_) vxd_->close(vxd);
    return IoResult{true, 0, 0};
}

}  // namespace machine
