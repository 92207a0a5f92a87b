/*
 * Forwards device opens, controls, closes and DOS device names to a DeviceControl by direct calls.
 * The namespace and the devices it opened share one Link that holds the control pointer. detach
 * nulls that pointer, so devices that outlive the machine notice at once, and each forwarding call
 * tests it before use.
 */
#include "machine/host/local_devices.h"

#include "platform/win32/errors.h"

namespace machine {

namespace {

using win32::DWORD;
using win32::LONG;

// A template because Link is a private nested type of LocalDevices, which code in this unnamed
// namespace cannot name; open passes it in as the argument.
template <class Link>
class LocalDevice : public win32::DeviceObject {
  public:
    LocalDevice(std::shared_ptr<Link> link, uint32_t handle)
        : link_(std::move(link)), handle_(handle) {}

    LONG ioControl(DWORD code, std::span<const win32::BYTE> in, std::span<win32::BYTE> out,
                   DWORD& bytesReturned) override {
        if (!link_->control) return win32::ERROR_DEVICE_NOT_CONNECTED;
        const IoResult r = link_->control->ioctl(handle_, code, in, out);
        // Copied before the result is judged, so a failed call reports its byte count too.
        bytesReturned = r.bytesReturned;
        return r.ok ? 0 : LONG(r.error);
    }
    // After detach this does nothing: the handle meant something only to the control that has
    // gone.
    void close() override {
        if (link_->control) link_->control->close(handle_);
    }

  private:
    std::shared_ptr<Link> link_;
    uint32_t handle_;
};

}  // namespace

LocalDevices::LocalDevices(DeviceControl& control)
    : link_(std::make_shared<Link>(Link{&control})) {}

LocalDevices::~LocalDevices() {
    detach();
}

void LocalDevices::detach() {
    link_->control = nullptr;
}

LocalDevices::Opened LocalDevices::open(const std::string& name, DWORD, DWORD) {
    if (!link_->control) return {win32::ERROR_FILE_NOT_FOUND, nullptr};
    uint32_t handle = 0;
    const IoResult r = link_->control->open(name, &handle);
    if (!r.ok) return {LONG(r.error), nullptr};
    return {0, std::make_unique<LocalDevice<Link>>(link_, handle)};
}

LONG LocalDevices::defineDosDevice(DWORD flags, const std::string& name,
                                   const std::optional<std::string>& target) {
    if (!link_->control) return win32::ERROR_NOT_SUPPORTED;
    return link_->control->defineDosDevice(flags, name, target);
}

LONG LocalDevices::queryDosDevice(const std::optional<std::string>& name,
                                  std::vector<std::string>& out) {
    if (!link_->control) return win32::ERROR_FILE_NOT_FOUND;
    return link_->control->queryDosDevice(name, out);
}

}  // namespace machine
