// What the host's test driver (HOSTTEST.SYS) and its relay (HOSTRLY.VXD)
// answer, for the tests that drive them from a tool.
//
// The driver is a small serialized miniport. Its Initialize needs the driver
// key's "Environment", as the real driver does, and takes "TestTag" (a
// DWORD, default kDefaultTag) to answer with, so that a test sees which
// adapter's key it was started with. With "LoadVxD" 1 it loads HOSTRLY.VXD
// and registers its query with it, as the driver registers with the request
// relay on 98 and ME, and deregisters at halt. It terminates its wrapper when
// its last adapter halts.
//
// Its query of OID_UIL_REQUEST reads the request in the caller's buffer:
// - shorter than the request's head (12 bytes): NDIS_STATUS_INVALID_LENGTH;
// - function kTestRefuse: writes status 8 into the request and fails with
//   NDIS_STATUS_INVALID_DATA;
// - any other function: the record's data bytes inverted, the handle set to
//   the tag, status 0; bytes written 10 plus the record's bytes (2 per word
//   of its length), or NDIS_STATUS_INVALID_LENGTH when the record does not
//   fit the buffer. kTestPend answers the same later from a work item.
// Every other identifier: NDIS_STATUS_NOT_SUPPORTED.
//
// The relay fails (carry set) with 100 while nothing is registered, with 50
// for another code, an input other than OID_UIL_REQUEST or an output under
// 12 bytes, and with 31 when the query fails; else it returns the driver's
// bytes written.
#pragma once

#include <cstdint>

namespace hosttest {

inline constexpr const char* kDriverModule = "HOSTTEST.SYS";
inline constexpr const char* kRelayFile = "HOSTRLY.VXD";
inline constexpr uint16_t kRelayDeviceId = 0x4133;
inline constexpr uint32_t kDefaultTag = 0x00C0FFEE;
inline constexpr uint16_t kTestPend = 0x7E;
inline constexpr uint16_t kTestRefuse = 0x7F;
inline constexpr uint32_t kRelayNotRegistered = 100;
inline constexpr uint32_t kRelayRefused = 50;
inline constexpr uint32_t kRelayQueryFailed = 31;

}  // namespace hosttest
