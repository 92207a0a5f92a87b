#include "adapter/tests/access_test_driver.h"

#include <algorithm>

#include "base/bytes.h"
#include "platform/win32/errors.h"

using namespace win32;

namespace accesstest {

namespace {

constexpr uint16_t kSupplierRange = 0x0827;
// What the relay answers for a refused call; NDIS's path fails the call too.
constexpr LONG kRelayNotRegistered = 100;
constexpr LONG kRelayRefused = 50;

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

class Device : public DeviceObject {
public:
    Device(TestDriver* driver, bool relay) : driver_(driver), relay_(relay) {}

    LONG ioControl(DWORD code, std::span<const BYTE> in, std::span<BYTE> out,
                   DWORD& bytesReturned) override {
        if (relay_ && !driver_) return kRelayNotRegistered;
        if (code != kUilDeviceControlCode)
            return relay_ ? kRelayRefused : ERROR_INVALID_FUNCTION;
        uint32_t oid = 0;
        if (!bytes::load32(in, 0, oid) || oid != OID_UIL_REQUEST || out.size() < kUilDataOffset)
            return relay_ ? kRelayRefused : ERROR_INVALID_PARAMETER;
        uint32_t written = 0;
        if (driver_->query(out, written) != kNdisSuccess) return ERROR_GEN_FAILURE;
        bytesReturned = written;
        return ERROR_SUCCESS;
    }

private:
    TestDriver* driver_;
    bool relay_;
};

}  // namespace

uint32_t TestDriver::query(std::span<uint8_t> buffer, uint32_t& written) {
    written = 0;
    if (faults.failCalls) return kNdisInvalidLength;
    auto request = readUilRequest(buffer);
    if (!request) return kNdisInvalidLength;
    received.push_back(*request);
    if (faults.untouched) {
        written = kUilWrittenBase;
        return kNdisSuccess;
    }
    const uint32_t size = static_cast<uint32_t>(buffer.size()) & 0xFFFF;
    const bool record =
        request->function == UIL_FUNC_GET_INFO || request->function == UIL_FUNC_PUT_INFO;
    if (2u * request->length + 2 > size || (record && 10u + 2u * request->length > size))
        return kNdisInvalidLength;
    request->status = UIL_SUCCESS;
    serve(*request, written);
    written += kUilWrittenBase;
    writeUilRequest(*request, buffer, std::min<size_t>(buffer.size() - kUilDataOffset, kUilDataBytes));
    return kNdisSuccess;
}

void TestDriver::serve(UilRequest& r, uint32_t& written) {
    if (r.function == UIL_FUNC_CONNECT) {
        if (connected_ || faults.inUseConnects > 0) {
            if (!connected_) --faults.inUseConnects;
            r.status = UIL_ERR_IN_USE;
            return;
        }
        connected_ = !faults.zeroHandle;
        r.handle = faults.zeroHandle ? 0 : handle_;
        return;
    }
    if (r.function > UIL_FUNC_PUT_INFO) return;  // unknown functions do nothing
    if (r.handle != handle_) {
        r.status = UIL_ERR_WRONG_IFB;
        return;
    }
    switch (r.function) {
        case UIL_FUNC_DISCONNECT:
            r.handle = 0;
            connected_ = false;
            return;
        case UIL_FUNC_SEND_DIAG_MSG:
            written += r.length;
            return;
        case UIL_FUNC_GET_INFO: {
            std::vector<uint16_t> value;
            if (r.type == kSupplierRange) {
                value = {0, 5, faults.variant, faults.bottom, faults.top};
            } else if (auto it = records.find(r.type); it != records.end()) {
                value = it->second;
                if (faults.getStatus) r.status = *faults.getStatus;
            }
            r.length = static_cast<uint16_t>(value.size() + 1);
            for (size_t i = 0; i < value.size(); ++i) bytes::store16(r.data, 2 * i, value[i]);
            written += 2u * r.length;
            return;
        }
        case UIL_FUNC_PUT_INFO: {
            std::vector<uint16_t> value(r.length > 1 ? r.length - 1u : 0);
            for (size_t i = 0; i < value.size(); ++i) bytes::load16(r.data, 2 * i, value[i]);
            records[r.type] = value;
            written += 2u * r.length;
            return;
        }
        default:
            return;  // actions are answered 0
    }
}

int TestDriver::count(uint16_t function) const {
    return static_cast<int>(std::count_if(received.begin(), received.end(),
                                          [&](const UilRequest& r) { return r.function == function; }));
}

void TestDevices::addNdisDevice(const std::string& id, TestDriver* driver) {
    devices_[lower(id)] = {driver, false};
}

void TestDevices::addKernelDevice(const std::string& kernelName, TestDriver* driver) {
    devices_[lower(kernelName)] = {driver, false};
}

void TestDevices::addRelay(const std::string& fileName, TestDriver* driver) {
    devices_[lower(fileName)] = {driver, true};
}

DeviceNamespace::Opened TestDevices::open(const std::string& name, DWORD, DWORD) {
    opened.push_back(name);
    std::string key = lower(name);
    if (auto dos = dosNames_.find(key); dos != dosNames_.end()) key = lower(dos->second);
    auto it = devices_.find(key);
    // A kernel device is reached only through a DOS name.
    if (it == devices_.end() || (key.rfind("\\device\\", 0) == 0 && key == lower(name)))
        return {ERROR_FILE_NOT_FOUND, nullptr};
    return {ERROR_SUCCESS, std::make_unique<Device>(it->second.driver, it->second.relay)};
}

LONG TestDevices::defineDosDevice(DWORD flags, const std::string& name,
                                  const std::optional<std::string>& target) {
    if (flags & DDD_REMOVE_DEFINITION) {
        return dosNames_.erase(lower(name)) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    }
    dosNames_[lower(name)] = target.value_or("");
    return ERROR_SUCCESS;
}

LONG TestDevices::queryDosDevice(const std::optional<std::string>& name,
                                 std::vector<std::string>& out) {
    if (queryDosError) return *queryDosError;
    if (!name) {
        for (const auto& [n, t] : dosNames_) out.push_back(n);
        return ERROR_SUCCESS;
    }
    auto it = dosNames_.find(lower(*name));
    if (it == dosNames_.end()) return ERROR_FILE_NOT_FOUND;
    out.push_back(it->second);
    return ERROR_SUCCESS;
}

ScopedDevices::ScopedDevices() : devices_(std::make_shared<TestDevices>()) {
    setDeviceNamespace(devices_);
}

ScopedDevices::~ScopedDevices() { setDeviceNamespace(nullptr); }

}  // namespace accesstest
