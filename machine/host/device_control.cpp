#include "machine/host/device_control.h"

#include <cctype>

#include "platform/win32/errors.h"

namespace machine {

namespace {
std::string upper(const std::string& s) {
    std::string u(s);
    for (char& c : u) c = char(std::toupper(uint8_t(c)));
    return u;
}

bool endsWithNoCase(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && upper(s.substr(s.size() - suffix.size())) == upper(suffix);
}

IoResult fail(uint32_t error) { return IoResult{false, error, 0}; }

uint32_t errorOfNdis(kern::NDIS_STATUS s) {
    switch (s) {
        case kern::NDIS_STATUS_INVALID_LENGTH:
        case kern::NDIS_STATUS_BUFFER_TOO_SHORT: return uint32_t(win32::ERROR_INSUFFICIENT_BUFFER);
        case kern::NDIS_STATUS_NOT_SUPPORTED: return uint32_t(win32::ERROR_NOT_SUPPORTED);
        case kern::NDIS_STATUS_CLOSING: return uint32_t(win32::ERROR_DEVICE_NOT_CONNECTED);
        default: return uint32_t(win32::ERROR_GEN_FAILURE);
    }
}
}  // namespace

DeviceControl::DeviceControl(kern::Kernel& kernel, kern::Ndis* ndis, kern::VxdEnvironment* vxd)
    : kernel_(kernel), ndis_(ndis), vxd_(vxd) {}

void DeviceControl::registerKernelDevice(const std::string& kernelName, kern::NdisAdapter* adapter) {
    kernelDevices_[upper(kernelName)] = adapter;
}

IoResult DeviceControl::defineDosDevice(uint32_t flags, const std::string& name, const std::string& target) {
    if (name.empty() || name.find('\\') != std::string::npos) return fail(uint32_t(win32::ERROR_INVALID_PARAMETER));
    const std::string key = upper(name);
    if (flags & DDD_REMOVE_DEFINITION) {
        auto it = dosNames_.find(key);
        if (it == dosNames_.end() || ((flags & DDD_EXACT_MATCH_ON_REMOVE) && upper(it->second) != upper(target)))
            return fail(uint32_t(win32::ERROR_FILE_NOT_FOUND));
        dosNames_.erase(it);
        return IoResult{true, 0, 0};
    }
    if (target.empty()) return fail(uint32_t(win32::ERROR_INVALID_PARAMETER));
    dosNames_[key] = target;
    return IoResult{true, 0, 0};
}

std::optional<std::string> DeviceControl::queryDosDevice(const std::string& name) const {
    auto it = dosNames_.find(upper(name));
    if (it == dosNames_.end()) return std::nullopt;
    return it->second;
}

IoResult DeviceControl::open(const std::string& fileName, uint32_t* handle) {
    *handle = 0;
    if (fileName.rfind("\\\\.\\", 0) != 0) return fail(uint32_t(win32::ERROR_FILE_NOT_FOUND));
    const std::string name = fileName.substr(4);
    if (name.empty()) return fail(uint32_t(win32::ERROR_FILE_NOT_FOUND));
    Open o;
    switch (kernel_.edition()) {
        case win32::Edition::Win95:
        case win32::Edition::Win98:
        case win32::Edition::WinME: {
            if (!vxd_ || !endsWithNoCase(name, ".VXD")) return fail(uint32_t(win32::ERROR_FILE_NOT_FOUND));
            const uint32_t e = vxd_->open(name, &o.vxd);
            if (e) return fail(e);
            break;
        }
        case win32::Edition::NT4: {
            auto target = queryDosDevice(name);
            if (!target || !kernelDevices_.count(upper(*target))) return fail(uint32_t(win32::ERROR_FILE_NOT_FOUND));
            o.adapterKey = "K" + upper(*target);
            break;
        }
        case win32::Edition::Win2000:
        case win32::Edition::WinXP:
            if (!ndis_ || !ndis_->adapterByInstanceId(name)) return fail(uint32_t(win32::ERROR_FILE_NOT_FOUND));
            o.adapterKey = "N" + name;
            break;
    }
    *handle = nextHandle_++;
    handles_[*handle] = o;
    return IoResult{true, 0, 0};
}

kern::NdisAdapter* DeviceControl::adapterFor(const Open& o) {
    if (o.adapterKey.empty()) return nullptr;
    if (o.adapterKey[0] == 'N') return ndis_ ? ndis_->adapterByInstanceId(o.adapterKey.substr(1)) : nullptr;
    auto it = kernelDevices_.find(o.adapterKey.substr(1));
    return it != kernelDevices_.end() && it->second->started() ? it->second : nullptr;
}

IoResult DeviceControl::query(kern::NdisAdapter* adapter, uint32_t code, std::span<const uint8_t> in,
                              std::span<uint8_t> out) {
    if (code != IOCTL_NDIS_QUERY_GLOBAL_STATS) return fail(uint32_t(win32::ERROR_INVALID_FUNCTION));
    if (in.size() < 4) return fail(uint32_t(win32::ERROR_INVALID_PARAMETER));
    const kern::NDIS_OID oid = uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
    kern::ULONG written = 0, needed = 0;
    const kern::NDIS_STATUS s =
        adapter->request(true, oid, out.data(), kern::ULONG(out.size()), &written, &needed);
    // Anything but success fails the call, success-class codes included.
    if (s != kern::NDIS_STATUS_SUCCESS) return fail(errorOfNdis(s));
    if (written > out.size()) {
        kernel_.fault("miniport wrote more bytes than the buffer holds");
        written = kern::ULONG(out.size());
    }
    return IoResult{true, 0, written};
}

IoResult DeviceControl::ioctl(uint32_t handle, uint32_t code, std::span<const uint8_t> in, std::span<uint8_t> out) {
    auto it = handles_.find(handle);
    if (it == handles_.end()) return fail(uint32_t(win32::ERROR_INVALID_HANDLE));
    const Open& o = it->second;
    if (o.vxd) {
        auto r = vxd_->control(o.vxd, code, in.data(), uint32_t(in.size()), out.data(), uint32_t(out.size()));
        return IoResult{r.ok, r.error, r.bytesReturned};
    }
    kern::NdisAdapter* a = adapterFor(o);
    if (!a) return fail(uint32_t(win32::ERROR_DEVICE_NOT_CONNECTED));
    return query(a, code, in, out);
}

IoResult DeviceControl::close(uint32_t handle) {
    auto it = handles_.find(handle);
    if (it == handles_.end()) return fail(uint32_t(win32::ERROR_INVALID_HANDLE));
    if (it->second.vxd && vxd_) vxd_->close(it->second.vxd);
    handles_.erase(it);
    return IoResult{true, 0, 0};
}

}  // namespace machine
