/*
 * Resolves device names to fake drivers and carries device-control calls to them. The add methods
 * and the DOS names fill two maps keyed by upper-case name; open looks through both and returns a
 * Device, whose ioControl checks the call and passes its output buffer to the driver's query.
 * Drivers are held by plain pointer, so they must outlive the namespace and the devices opened
 * from it.
 */
#include "adapter/tests/fake_devices.h"

#include "adapter/shared/uil_codes.h"
#include "base/bytes.h"
#include "platform/win32/ansi_case.h"
#include "platform/win32/errors.h"

using namespace win32;

namespace fakedriver {

namespace {

// What the relay answers for a refused call; NDIS's path fails the call too.
constexpr LONG kRelayNotRegistered = 100;
constexpr LONG kRelayRefused = 50;

class Device : public DeviceObject {
  public:
    Device(Driver* driver, bool relay) : driver_(driver), relay_(relay) {}

    LONG ioControl(DWORD code, std::span<const BYTE> in, std::span<BYTE> out,
                   DWORD& bytesReturned) override {
        // Only a relay may stand without a driver; an entry of the other kinds needs one.
        if (relay_ && !driver_) return kRelayNotRegistered;
        if (code != kUilDeviceControlCode) return relay_ ? kRelayRefused : ERROR_INVALID_FUNCTION;
        uint32_t oid = 0;
        // The input carries just the OID in its first four bytes. The request itself lies in the
        // output buffer and is answered there.
        if (!bytes::load32(in, 0, oid) || oid != OID_UIL_REQUEST || out.size() < kUilDataOffset)
            return relay_ ? kRelayRefused : ERROR_INVALID_PARAMETER;
        if (driver_->failsCalls()) return ERROR_GEN_FAILURE;
        uint32_t written = 0;
        const uint32_t status = driver_->query(out, written);
        // Set before the status is looked at, so a failed query reports its byte count too.
        bytesReturned = written;
        if (status != kNdisSuccess && !(relay_ && driver_->relayHidesFailures()))
            return ERROR_GEN_FAILURE;
        return ERROR_SUCCESS;
    }

  private:
    Driver* driver_;
    bool relay_;
};

}  // namespace

void Devices::addNdisDevice(const std::string& id, Driver* driver) {
    devices_[upperAnsi(id)] = {driver, false};
}

void Devices::addKernelDevice(const std::string& kernelName, Driver* driver) {
    devices_[upperAnsi(kernelName)] = {driver, false};
}

void Devices::addRelay(const std::string& fileName, Driver* driver) {
    devices_[upperAnsi(fileName)] = {driver, true};
}

DeviceNamespace::Opened Devices::open(const std::string& name, DWORD, DWORD) {
    // Noted before the lookup, so names that are not found appear here as well.
    opened.push_back(name);
    std::string key = upperAnsi(name);
    // A DOS name is followed one step only. The key then differs from the name asked for, which is
    // how the check below tells a kernel device reached this way from one opened directly.
    if (auto dos = dosNames_.find(key); dos != dosNames_.end()) key = upperAnsi(dos->second);
    auto it = devices_.find(key);
    // A kernel device is reached only through a DOS name.
    if (it == devices_.end() || (key.rfind("\\DEVICE\\", 0) == 0 && key == upperAnsi(name)))
        return {ERROR_FILE_NOT_FOUND, nullptr};
    // Each open gets a new Device on the same driver, so a connection is kept in the driver and
    // outlasts the handle.
    return {ERROR_SUCCESS, std::make_unique<Device>(it->second.driver, it->second.relay)};
}

LONG Devices::defineDosDevice(DWORD flags, const std::string& name,
                              const std::optional<std::string>& target) {
    if (flags & DDD_REMOVE_DEFINITION)
        return dosNames_.erase(upperAnsi(name)) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    dosNames_[upperAnsi(name)] = target.value_or("");
    return ERROR_SUCCESS;
}

LONG Devices::queryDosDevice(const std::optional<std::string>& name,
                             std::vector<std::string>& out) {
    if (queryDosError) return *queryDosError;
    // Without a name the defined names are listed, in the upper case they are stored in.
    if (!name) {
        for (const auto& [n, t] : dosNames_) out.push_back(n);
        return ERROR_SUCCESS;
    }
    auto it = dosNames_.find(upperAnsi(*name));
    if (it == dosNames_.end()) return ERROR_FILE_NOT_FOUND;
    out.push_back(it->second);
    return ERROR_SUCCESS;
}

ScopedDevices::ScopedDevices() : devices_(std::make_shared<Devices>()) {
    setDeviceNamespace(devices_);
}

ScopedDevices::~ScopedDevices() {
    // This clears the namespace and does not bring back an earlier one, so two of these must not
    // be nested.
    setDeviceNamespace(nullptr);
}

}  // namespace fakedriver
