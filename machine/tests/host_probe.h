// One private request as a tool sends it to the host's test driver, in the
// tests and in the probe program alike: the 8204-byte request with a known
// pattern, the call through the Win32 stand-in, and what the driver's answer
// must look like (host_test_driver.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "adapter/shared/uil_codes.h"
#include "adapter/shared/uil_request.h"
#include "base/bytes.h"
#include "platform/win32/devices.h"
#include "platform/win32/files.h"
#include "platform/win32/last_error.h"

namespace hosttest {

// Status preset and record type of every probe.
inline constexpr uint16_t kProbeType = 0x0825;

inline std::vector<uint8_t> probeRequest(uint16_t function, uint16_t length) {
    std::vector<uint8_t> r(kUilRequestBytes);
    for (size_t i = kUilDataOffset; i < r.size(); ++i) r[i] = uint8_t(i * 7 + 1);
    bytes::store32(r, kUilHandleOffset, 0);
    bytes::store16(r, kUilStatusOffset, UIL_ERR_NSTL);
    bytes::store16(r, kUilFunctionOffset, function);
    bytes::store16(r, kUilLengthOffset, length);
    bytes::store16(r, kUilTypeOffset, kProbeType);
    return r;
}

// What the test driver makes of a probe it answers.
inline std::vector<uint8_t> answeredProbe(uint16_t function, uint16_t length, uint32_t tag) {
    std::vector<uint8_t> r = probeRequest(function, length);
    for (size_t i = kUilDataOffset; i < kUilWrittenBase + 2 * size_t(length); ++i)
        r[i] = uint8_t(~r[i]);
    bytes::store32(r, kUilHandleOffset, tag);
    bytes::store16(r, kUilStatusOffset, UIL_SUCCESS);
    return r;
}

inline uint64_t fingerprint(std::span<const uint8_t> b) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (uint8_t c : b) h = (h ^ c) * 0x100000001B3ull;
    return h;
}

struct ProbeResult {
    bool ok = false;
    win32::DWORD error = 0;
    win32::DWORD returned = 0;
    std::vector<uint8_t> buffer;
    bool operator==(const ProbeResult&) const = default;
};

// DeviceIoControl(0x170002) with OID_UIL_REQUEST as input and a request
// already made as the output buffer, as the adapter access library sends it;
// the driver rewrites it in place.
inline bool sendRequest(win32::HANDLE device, std::span<uint8_t> request, win32::DWORD& returned,
                        uint32_t oid = OID_UIL_REQUEST) {
    uint8_t in[4];
    bytes::store32(in, 0, oid);
    return win32::DeviceIoControl(device, kUilDeviceControlCode, in, sizeof in, request.data(),
                                  win32::DWORD(request.size()), &returned, nullptr) != 0;
}

// The same with a fresh probe.
inline ProbeResult sendProbe(win32::HANDLE device, uint16_t function, uint16_t length,
                             uint32_t oid = OID_UIL_REQUEST) {
    ProbeResult p;
    p.buffer = probeRequest(function, length);
    p.ok = sendRequest(device, p.buffer, p.returned, oid);
    p.error = p.ok ? 0 : win32::GetLastError();
    return p;
}

inline win32::HANDLE openDevice(const std::string& name) {
    return win32::CreateFile(("\\\\.\\" + name).c_str(), win32::GENERIC_READ,
                             win32::FILE_SHARE_READ | win32::FILE_SHARE_WRITE, nullptr,
                             win32::OPEN_EXISTING, 0, nullptr);
}

}  // namespace hosttest
